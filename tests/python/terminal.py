"""A program run on a pseudo-terminal of its own, as its controlling terminal: the Save dialog
asks there when there is no display."""

import os
import pty
import select
import signal
import time


class Terminal:
    def __init__(self, argv, env):
        self.output = b""
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            try:
                os.execve(argv[0], argv, env)
            finally:
                os._exit(127)

    def read_until(self, text, timeout, start=0):
        """Reads until `text` has appeared at or after offset `start` of the output (True), or
        the time or the output ends (False)."""
        wanted = text.encode()
        deadline = time.monotonic() + timeout
        while self.output.find(wanted, start) < 0:
            left = deadline - time.monotonic()
            if left <= 0 or not self._read(left):
                return False
        return True

    def write(self, text):
        os.write(self.fd, text.encode())

    def finish(self, timeout):
        """Reads the rest and waits for the exit: the exit status, or None after the time."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline and self._read(deadline - time.monotonic()):
            pass
        while time.monotonic() < deadline:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                os.close(self.fd)
                return os.waitstatus_to_exitcode(status)
            time.sleep(0.05)
        os.kill(self.pid, signal.SIGKILL)
        os.waitpid(self.pid, 0)
        os.close(self.fd)
        return None

    def text(self):
        return self.output.decode("utf-8", "replace").replace("\r", "")

    def _read(self, timeout):
        ready, _, _ = select.select([self.fd], [], [], timeout)
        if not ready:
            return False
        try:
            chunk = os.read(self.fd, 4096)
        except OSError:  # the other side closed: the program ended
            return False
        self.output += chunk
        return bool(chunk)
