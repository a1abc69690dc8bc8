"""The main job from Python: records a few seconds from the default input under a key, plays
the clip back with a pause in the middle, and saves it as MP3 through the Save dialog.

    python3 demo.py [SECONDS] [FILE-NAME]

SECONDS to record (default 3), the FILE-NAME the Save dialog proposes (default demo.mp3). Exit
code 0, or 1 when a call failed. On Windows the same script runs with win32com.client.Dispatch
in place of tavrel.Dispatch."""

import sys
import time

try:
    from tavrel import Dispatch, com_error
except ImportError:
    from pywintypes import com_error
    from win32com.client import Dispatch

PAUSE_SECONDS = 1.0


def main(argv):
    seconds = float(argv[1]) if len(argv) > 1 else 3.0
    file_name = argv[2] if len(argv) > 2 else "demo.mp3"
    try:
        recorder = Dispatch("Tavrel.Record")
    except com_error as error:
        print("cannot create Tavrel.Record: error %d %s" % (error.hresult, error.strerror))
        return 1
    try:
        print('recording %g s from the default input under the key "demo"' % seconds)
        recorder.StartRecord("demo")
        time.sleep(seconds)
        recorder.StopRecord()
        print("playing it back on the default output, pausing %g s half way" % PAUSE_SECONDS)
        recorder.PlayRecord(key="demo")
        time.sleep(seconds / 2)
        recorder.PausePlay()
        time.sleep(PAUSE_SECONDS)
        recorder.ResumePlay()
        time.sleep(seconds / 2 + 0.3)
        recorder.StopPlay()
        print("saving it as MP3; the Save dialog proposes " + file_name)
        recorder.SaveRecord(file_name)
    except com_error as error:
        print("a call failed: error %d %s" % (error.hresult, error.strerror))
        return 1
    del recorder
    print("done")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
