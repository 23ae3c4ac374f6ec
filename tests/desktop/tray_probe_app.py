"""tray_probe (tray_probe/main.cpp) on an XSession: commands to the
notification-area backend, and the callback messages and area changes it reports."""

import os
import subprocess

from line_pipe import LinePipe

# Sanitizer settings of the test run reach the program.
_PASSED_THROUGH = ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS")

WM_LBUTTONDOWN = 0x0201
WM_LBUTTONDBLCLK = 0x0203
WM_RBUTTONDOWN = 0x0204
WM_MBUTTONDOWN = 0x0207
CALLBACK_MESSAGE = 0x0400 + 200

# A sanitizer build on a busy machine starts slowly.
START_TIMEOUT = 30.0
ANSWER_TIMEOUT = 20.0


def probe_binary():
    binary = os.environ.get("VELNOR_TRAY_PROBE")
    if not binary or not os.access(binary, os.X_OK):
        raise RuntimeError(f"VELNOR_TRAY_PROBE must name the tray_probe executable "
                           f"(it is {binary!r}); ctest sets it")
    return binary


class TrayProbe:
    def __init__(self, session, **env_overrides):
        passed = {key: os.environ[key] for key in _PASSED_THROUGH if key in os.environ}
        env = session.env(QT_QPA_PLATFORM="xcb", **passed, **env_overrides)
        self.process = session.start_process("tray_probe", [probe_binary()], env,
                                             stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.pipe = LinePipe(self.process, "tray_probe")
        self.pipe.wait_line(lambda line: line == "ready", START_TIMEOUT, "ready")

    def end(self):
        self.process.end()
        self.pipe.close()

    def quit(self):
        """Asks it to end as a program does, its icons still in the tray; returns its exit status."""
        self.pipe.write_line("quit")
        return self.process.wait_exit(ANSWER_TIMEOUT)

    def command(self, line, timeout=ANSWER_TIMEOUT):
        """Sends a command and returns its answer: (accepted, milliseconds taken)."""
        start = self.mark()
        self.pipe.write_line(line)
        name, icon_id = line.split()[:2]
        return self.wait_answer(name, icon_id, start, timeout)

    def wait_answer(self, name, icon_id, start, timeout=ANSWER_TIMEOUT):
        """The answer to command `name` for `icon_id` from line `start` on:
        (accepted, milliseconds taken)."""
        _, answer = self.pipe.wait_line(lambda text: text.startswith(f"{name} {icon_id} "),
                                        timeout, f"the answer to {name} {icon_id}", start)
        _, _, verdict, milliseconds = answer.split()
        return verdict == "ok", int(milliseconds)

    def add(self, icon_id, colour, tip=""):
        return self.command(f"add {icon_id} {colour} {tip}".rstrip())[0]

    def modify(self, icon_id, colour, tip=""):
        return self.command(f"modify {icon_id} {colour} {tip}".rstrip())[0]

    def delete(self, icon_id):
        return self.command(f"delete {icon_id}")[0]

    def animate_result(self, icon_id):
        """After "animate": how many of the worker's modifies were accepted, once it is done."""
        _, line = self.pipe.wait_line(lambda text: text.startswith(f"animated {icon_id} "),
                                      ANSWER_TIMEOUT, "the end of the animation")
        return int(line.split()[2])

    def messages(self):
        """The callback messages so far, as (message, wparam, lparam)."""
        return [tuple(int(word) for word in line.split()[1:])
                for line in self.pipe.lines if line.startswith("message ")]

    def wait_message(self, lparam, start, timeout=ANSWER_TIMEOUT):
        """The first callback message with this LParam from line `start` on, as
        (message, wparam, lparam); and the index of its line."""
        index, line = self.pipe.wait_line(
            lambda text: text.startswith("message ") and text.endswith(f" {lparam}"), timeout,
            f"a callback with LParam {lparam:#x}", start)
        return tuple(int(word) for word in line.split()[1:]), index

    def wait_area(self, present, start=0, timeout=ANSWER_TIMEOUT):
        want = "area present" if present else "area absent"
        return self.pipe.wait_line(lambda text: text == want, timeout, want, start)[0]

    def mark(self):
        """The index of the next line it writes, to wait for what comes after now."""
        return len(self.pipe.lines)
