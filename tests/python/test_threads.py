"""Threads, as the client library's rule says: an object per thread, one object called from many
threads (its module runs one call at a time), a proxy released while other threads call it, many
objects at once; and the GIL let go while a call waits."""

import gc
import os
import sys
import threading
import time

import tavrel
from terminal import Terminal

E_POINTER = -2147467261
THREADS = 8


def run_threads(target, count=THREADS):
    errors = []

    def guarded(index):
        try:
            target(index)
        except BaseException as error:  # noqa: B902 - every failure is the test's
            errors.append(error)

    threads = [threading.Thread(target=guarded, args=(i,)) for i in range(count)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join(timeout=120)
    assert not any(thread.is_alive() for thread in threads), "a thread hangs"
    assert errors == []


def test_an_object_per_thread():
    def work(index):
        with tavrel.Dispatch("Tavrel.Record") as recorder:
            for round_ in range(2):
                key = "clip %d.%d" % (index, round_)
                recorder.StartRecord(key)
                time.sleep(0.3)
                recorder.StopRecord()
                recorder.PlayRecord(key)
                recorder.PausePlay()
                recorder.ResumePlay()
                time.sleep(0.1)
                recorder.StopPlay()

    run_threads(work)


def test_one_object_called_from_many_threads():
    recorder = tavrel.Dispatch("Tavrel.Record")
    commands = ["StartRecord", "StopRecord", "PlayRecord", "PausePlay", "ResumePlay", "StopPlay"]

    def work(index):
        for step in range(60):
            name = commands[(index + step) % len(commands)]
            method = getattr(recorder, name)
            if name in ("StartRecord", "PlayRecord"):
                method("shared")
            else:
                method()

    run_threads(work)
    recorder.StopRecord()
    recorder.StopPlay()


def test_a_proxy_released_while_threads_call_it():
    recorder = tavrel.Dispatch("Tavrel.Record")
    started = threading.Barrier(THREADS + 1)
    outcomes = []

    def work(index):
        started.wait()
        calls = 0
        while True:
            try:
                recorder.PlayRecord("none")
                recorder.StopPlay()
                calls += 1
            except tavrel.com_error as error:
                outcomes.append((error.hresult, calls))
                return

    threads = [threading.Thread(target=work, args=(i,)) for i in range(THREADS)]
    for thread in threads:
        thread.start()
    started.wait()
    time.sleep(0.2)
    recorder.__exit__(None, None, None)
    for thread in threads:
        thread.join(timeout=60)
    assert len(outcomes) == THREADS
    assert all(hresult == E_POINTER for hresult, _ in outcomes)
    # The object went once the last running call had returned.
    assert recorder._pointer is None and recorder._calls == 0


def test_many_objects_at_once_from_many_threads():
    def work(index):
        objects = [tavrel.Dispatch("Tavrel.Record") for _ in range(40)]
        for number, recorder in enumerate(objects):
            recorder.PlayRecord("none %d" % number)
        del objects, recorder
        gc.collect()

    for _ in range(2):
        run_threads(work)


CHILD = r"""
import sys, threading, time
import tavrel
recorder = tavrel.Dispatch("Tavrel.Record")
recorder.StartRecord("clip")
time.sleep(0.3)
recorder.StopRecord()
saver = threading.Thread(target=recorder.SaveRecord, args=(sys.argv[1],))
saver.start()
tick = 0
while saver.is_alive():
    tick += 1
    print("alive %d" % tick, flush=True)
    time.sleep(0.05)
print("saved", flush=True)
"""


def test_other_threads_run_while_a_call_waits(tmp_path):
    mp3 = tmp_path / "waited.mp3"
    terminal = Terminal([sys.executable, "-c", CHILD, str(mp3)], dict(os.environ))
    asked = terminal.read_until("File name [%s]: " % mp3, timeout=60)
    after_prompt = len(terminal.output)
    # While SaveRecord waits for the answer, the main thread goes on printing.
    went_on = asked and terminal.read_until("alive", timeout=30, start=after_prompt)
    terminal.write("\n")
    status = terminal.finish(timeout=60)
    assert asked, terminal.text()
    assert went_on, terminal.text()
    assert status == 0, terminal.text()
    assert "saved" in terminal.text()
    assert mp3.stat().st_size > 0
