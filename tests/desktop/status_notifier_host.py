"""sni_host.py on an XSession's bus: the StatusNotifierItem watcher and host
the desktop tests use in place of a panel that speaks D-Bus."""

import json
import os
import subprocess

from line_pipe import LinePipe
from polling import wait_until

HERE = os.path.dirname(os.path.abspath(__file__))
# dbus-python and PyGObject are Debian's, for the system interpreter.
SYSTEM_PYTHON = "/usr/bin/python3"
TIMEOUT = 20.0


class StatusNotifierHost:
    def __init__(self, session, host=True):
        """host=False: a watcher whose host has not come (yet)."""
        argv = [SYSTEM_PYTHON, os.path.join(HERE, "sni_host.py")] + ([] if host else ["--no-host"])
        self.process = session.start_process(
            "sni_host", argv, session.env(),
            stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.pipe = LinePipe(self.process, "sni_host")
        self.pipe.wait_line(lambda line: line.startswith("{"), TIMEOUT, "its first line")
        if json.loads(self.pipe.lines[0]) != {"ready": True}:
            raise RuntimeError(f"sni_host did not start: {self.pipe.lines[0]}")

    def request(self, command):
        start = len(self.pipe.lines)
        self.pipe.write_line(command)
        _, line = self.pipe.wait_line(lambda text: text.startswith("{"), TIMEOUT,
                                      f"the answer to {command!r}", start)
        return json.loads(line)

    def items(self):
        """{item: {"tooltip": [title, text], "pixmaps": [[w, h, "#AARRGGBB"]...],
        "new_icon": count, "new_tooltip": count}}"""
        return self.request("state")["items"]

    def wait_item(self, condition, what, timeout=TIMEOUT):
        """The (item, state) of the one registered item, once condition(state) holds."""

        def found():
            items = self.items()
            if len(items) == 1:
                (item, state), = items.items()
                if condition(state):
                    return item, state
            return None

        return wait_until(found, timeout, what, interval=0.1)

    def wait_no_items(self, timeout=TIMEOUT):
        wait_until(lambda: self.items() == {}, timeout, "no item registered", interval=0.1)

    def set_host(self, present):
        answer = self.request("host on" if present else "host off")
        if answer != {"ok": True}:
            raise AssertionError(f"host {present}: {answer}")

    def press(self, kind, item):
        """kind: "activate", "secondary" or "context"; returns once the item answered."""
        answer = self.request(f"{kind} {item} 10 10")
        if answer != {"ok": True}:
            raise AssertionError(f"{kind} on {item}: {answer}")

    def stop(self):
        self.process.end()
        self.pipe.close()
