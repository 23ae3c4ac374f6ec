"""What a screen reader finds of velnor over the accessibility bus (AT-SPI):
its windows, the names, roles and actions of its controls and menu items,
and nothing of its own plumbing."""

import json
import os
import subprocess
import unittest

import clipboard
import x_window
from line_pipe import LinePipe
from polling import wait_until
from velnor_case import SETTLE_TIMEOUT, VelnorTestCase

HERE = os.path.dirname(os.path.abspath(__file__))
PROBE = os.path.join(HERE, "atspi_probe.py")
# pyatspi serves the system interpreter.
PYTHON = "/usr/bin/python3"
# Qt speaks AT-SPI once a screen reader asks for it; here it is asked at start.
ACCESSIBLE = {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}


def children(node):
    return [(child["role"], child["name"]) for child in node["children"]]


def find(node, role, name):
    if node["role"] == role and node["name"] == name:
        return node
    for child in node["children"]:
        found = find(child, role, name)
        if found:
            return found
    return None


class AccessibilityTest(VelnorTestCase):
    def setUp(self):
        super().setUp()
        reader = self.session.start_process("atspi_probe", [PYTHON, PROBE, "serve"],
                                            stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.reader = LinePipe(reader, "atspi_probe serve")
        self.reader.wait_line(lambda line: line == "ready", SETTLE_TIMEOUT, "the reader ready")

    def ask(self, *request):
        """The screen reader's answer to a request (atspi_probe.py serve)."""
        start = len(self.reader.lines)
        self.reader.write_line(json.dumps(request))
        _, line = self.reader.wait_line(lambda text: text.startswith("{"), SETTLE_TIMEOUT,
                                        f"the answer to {request!r}", start)
        return json.loads(line)

    def tree(self, window_count=1):
        """velnor's accessible tree, once it shows `window_count` windows."""
        def windows():
            tree = self.ask("tree", "velnor").get("tree")
            return tree if tree and len(tree["children"]) == window_count else None

        return wait_until(windows, SETTLE_TIMEOUT, f"velnor's {window_count} accessible window(s)",
                          interval=0.2)

    def test_main_window_controls_have_roles_and_names(self):
        self.start_velnor(**ACCESSIBLE)
        window = self.tree()["children"][0]
        self.assertEqual((window["role"], window["name"]), ("frame", "Velnor"))
        expected = [
            ("push button", "↓ 変換"),
            ("text", "変換元文字列"),
            ("text", "変換後文字列"),
            ("push button", "変換(C)"),
        ]
        for role, name in expected:
            with self.subTest(name=name):
                self.assertIn((role, name), children(window))
        label = find(window, "push button", "↓ 変換")
        self.assertIn("Press", [name for name, _ in label["actions"]])
        # Nothing empty, hidden or nameless at the top: the program's message
        # window is not there.
        for child in window["children"]:
            with self.subTest(child=(child["role"], child["name"])):
                self.assertTrue(child["showing"])
                self.assertNotEqual(child["size"], [0, 0])

    def test_pressing_the_convert_label_converts(self):
        self.start_velnor("/3", "/m", **ACCESSIBLE)
        self.type("abc")
        self.tree()
        self.assertEqual(self.ask("press", "velnor", "↓ 変換"), {"pressed": True, "error": None})
        self.assertEqual(self.copy_result_line(), "abc")

    def test_enlarged_display_is_a_window_with_its_line_and_a_described_close_button(self):
        self.start_velnor(**ACCESSIBLE)
        clipboard.write_clipboard(self.session, "大きく")
        self.keys("ctrl+v", "shift+F1")
        band = [window for window in self.tree(window_count=2)["children"]
                if window["name"] != "Velnor"][0]
        self.assertEqual(band["role"], "frame")
        close = find(band, "push button", "×")
        self.assertIsNotNone(close)
        self.assertEqual(close["description"], "閉じる")
        self.assertIsNotNone(find(band, "label", "大きく"))

    def test_menu_items_are_named_by_caption_with_the_shortcut_as_key_binding(self):
        app = self.start_velnor(**ACCESSIBLE)
        self.tree()
        listener = self.session.start_process("atspi_probe", [PYTHON, PROBE, "focus", "30"],
                                              stdout=subprocess.PIPE)
        pipe = LinePipe(listener, "atspi_probe")
        pipe.wait_line(lambda line: line == "ready", SETTLE_TIMEOUT, "the listener ready")
        rect = x_window.client_rect(self.session, app.window)
        self.session.run(["xdotool", "mousemove", str(rect.x + rect.width // 2),
                          str(rect.y + rect.height // 2), "click", "3"])
        self.keys("Down")  # the menu's first item: convert
        _, line = pipe.wait_line(lambda line: line.startswith("{"), SETTLE_TIMEOUT,
                                 "a menu item focused")
        item = json.loads(line)
        self.assertEqual((item["role"], item["name"]), ("menu item", "変換 (D)"))
        self.assertEqual(item["actions"], [["Press", "Ctrl+Z"]])
        self.keys("Escape")
        pipe.close()


if __name__ == "__main__":
    unittest.main()
