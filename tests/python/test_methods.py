"""The seven methods on the private sound server, whose default input is a 440 Hz tone and whose
sink is listened to: the example script records, plays with a pause and saves as MP3 through
the terminal's Save dialog; calls by keyword and in any case of the name reach the same
methods."""

import array
import os
import subprocess
import sys
import time

import pytest

from terminal import Terminal

RATE = 32000
BLOCK = RATE // 50  # 20 ms


class Listener:
    """parec on the sink's monitor: what the object plays."""

    def __init__(self, path):
        self.path = path
        self._out = open(path, "wb")
        self._process = subprocess.Popen(
            ["parec", "--device=testsink.monitor", "--raw", "--rate=%d" % RATE, "--channels=1",
             "--format=s16le", "--latency-msec=20"], stdout=self._out, stderr=subprocess.DEVNULL)
        # The monitor delivers silence from the start: the first bytes say parec listens.
        deadline = time.monotonic() + 20
        while os.path.getsize(path) == 0 and time.monotonic() < deadline:
            time.sleep(0.02)

    def stop(self):
        self._process.terminate()
        self._process.wait(timeout=10)
        self._out.close()
        samples = array.array("h")
        with open(self.path, "rb") as heard:
            samples.frombytes(heard.read())
        return samples


def loud_blocks(samples):
    """One flag per 20 ms block: True where the tone (half scale) is heard."""
    return [max(abs(s) for s in samples[i:i + BLOCK]) > 4000
            for i in range(0, len(samples) - BLOCK + 1, BLOCK)]


def longest_quiet_run(flags):
    """The longest run of quiet blocks between the first and the last loud one."""
    loud = [i for i, flag in enumerate(flags) if flag]
    longest = run = 0
    for flag in flags[loud[0]:loud[-1] + 1]:
        run = 0 if flag else run + 1
        longest = max(longest, run)
    return longest


def decoded_seconds_and_peak(mp3):
    # The file's own format: mono, 32000 Hz; raw 16-bit samples on standard output.
    decoded = subprocess.run(["mpg123", "-q", "-s", str(mp3)], check=True,
                             stdout=subprocess.PIPE).stdout
    samples = array.array("h")
    samples.frombytes(decoded)
    return len(samples) / RATE, max(abs(s) for s in samples) / 32768


def test_example_records_plays_with_a_pause_and_saves_through_the_dialog(tmp_path):
    seconds = 2.0
    mp3 = tmp_path / "clip.mp3"
    listener = Listener(tmp_path / "heard.raw")
    try:
        terminal = Terminal([sys.executable, os.environ["TAVREL_DEMO_PY"], str(seconds), str(mp3)],
                            dict(os.environ))
        asked = terminal.read_until("File name [%s]: " % mp3, timeout=60)
        if asked:
            terminal.write("\n")
        status = terminal.finish(timeout=60)
    finally:
        heard = listener.stop()
    output = terminal.text()
    assert asked, output
    assert status == 0, output
    assert output.rstrip().endswith("done"), output
    duration, peak = decoded_seconds_and_peak(mp3)
    # The clip is what the capture delivered between the two calls (a loaded machine may start
    # it late), plus the encoder's padding.
    assert seconds - 0.6 < duration < seconds + 1.0
    assert peak > 0.3  # the tone at half scale, not silence
    flags = loud_blocks(heard)
    assert any(flags), "nothing was heard on the sink"
    # The pause of one second, between the two halves of the clip.
    assert longest_quiet_run(flags) * 0.02 >= 0.6
    # All of the clip was played: at least the recording's length, less a little at each end.
    assert sum(flags) * 0.02 > seconds - 0.8


@pytest.mark.parametrize("start, stop, play", [
    ("StartRecord", "StopRecord", "PlayRecord"),
    ("startrecord", "STOPRECORD", "playRecord"),
])
def test_names_in_any_case_and_keywords_reach_the_methods(recorder, tmp_path, start, stop, play):
    getattr(recorder, start)(key="tone")
    time.sleep(1.0)
    assert getattr(recorder, stop)() is None
    listener = Listener(tmp_path / "heard.raw")
    try:
        getattr(recorder, play)(key="tone")
        time.sleep(1.5)
        recorder.StopPlay()
        time.sleep(0.2)
    finally:
        heard = listener.stop()
    assert sum(loud_blocks(heard)) * 0.02 > 0.3


def test_commands_that_do_not_fit_the_state_are_ignored(recorder):
    # Nothing recorded, nothing playing: every command returns normally.
    for name in ("StopRecord", "PausePlay", "ResumePlay", "StopPlay"):
        assert getattr(recorder, name)() is None
    assert recorder.PlayRecord("no such key") is None
