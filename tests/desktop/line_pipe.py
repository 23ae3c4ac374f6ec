"""Lines a started process writes to its stdout pipe, read with a deadline,
and lines written to its stdin."""

import os
import select
import time

from polling import WaitTimeout


class LinePipe:
    def __init__(self, process, what):
        """`process` is a StartedProcess started with stdin and stdout pipes."""
        self.process = process
        self.what = what
        self.lines = []
        self._pending = b""

    def close(self):
        """Closes both pipes; the process sees the end of its input."""
        for stream in (self.process.popen.stdin, self.process.popen.stdout):
            if stream is not None:
                stream.close()

    def write_line(self, line):
        self.process.popen.stdin.write(line.encode() + b"\n")
        self.process.popen.stdin.flush()

    def _read_some(self, timeout):
        """Adds what arrives within `timeout` seconds to self.lines; False at end of output."""
        stream = self.process.popen.stdout
        ready, _, _ = select.select([stream], [], [], max(timeout, 0))
        if not ready:
            return True
        chunk = os.read(stream.fileno(), 65536)
        if not chunk:
            return False
        self._pending += chunk
        *complete, self._pending = self._pending.split(b"\n")
        self.lines.extend(line.decode("utf-8", "replace") for line in complete)
        return True

    def wait_line(self, matches, timeout, what, start=0):
        """The first line from index `start` on for which matches(line) holds,
        as (index, line), once it has arrived."""
        deadline = time.monotonic() + timeout
        index = start
        while True:
            for index in range(index, len(self.lines)):
                if matches(self.lines[index]):
                    return index, self.lines[index]
            index = len(self.lines)
            left = deadline - time.monotonic()
            if left <= 0:
                raise WaitTimeout(f"timed out after {timeout:g} s waiting for {what} from "
                                  f"{self.what}; it wrote {self.lines!r}; its log:\n"
                                  f"{self.process.log()}")
            if not self._read_some(min(left, 0.2)):
                raise WaitTimeout(f"{self.what} ended its output before {what}; it wrote "
                                  f"{self.lines!r}; its log:\n{self.process.log()}")
