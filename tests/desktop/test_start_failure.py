"""A start-up that fails where nobody reads stderr: besides the message on
stderr and the exit status 1, the desktop's notification service shows the
same text. With a terminal, stderr is enough."""

import json
import os
import pty
import subprocess
import unittest

from line_pipe import LinePipe
from velnor_case import SETTLE_TIMEOUT, VelnorTestCase

HERE = os.path.dirname(os.path.abspath(__file__))
NO_DISPLAY = "velnor: DISPLAY is not set; Velnor needs an X11 display, or XWayland"
NO_TRAY = "タスクトレイにアイコンを登録できません。"


class StartFailureTest(VelnorTestCase):
    with_tray = False

    def setUp(self):
        super().setUp()
        server = self.session.start_process(
            "notification_server", ["/usr/bin/python3", os.path.join(HERE, "notification_server.py")],
            stdout=subprocess.PIPE)
        self.addCleanup(server.end)
        self.notifications = LinePipe(server, "notification_server")
        self.notifications.wait_line(lambda line: line == '{"ready": true}', SETTLE_TIMEOUT,
                                     "the notification service")

    def notified(self):
        _, line = self.notifications.wait_line(lambda line: line.startswith('{"app_name"'),
                                               SETTLE_TIMEOUT, "a notification", start=1)
        return json.loads(line)

    def test_without_a_display_the_message_goes_to_stderr_and_to_a_notification(self):
        app = self.start_app(self.binary, (), DISPLAY=None)
        self.assertEqual(app.wait_exit(), 1)
        self.assertEqual(app.log().strip(), NO_DISPLAY)
        self.assertEqual(self.notified(),
                         {"app_name": "Velnor", "summary": "Velnor", "body": NO_DISPLAY})

    def test_without_a_notification_area_the_error_box_comes_with_a_notification(self):
        app = self.start_app(self.binary, (), VELNOR_TRAY_WAIT_MS="500")
        self.assertEqual(self.notified()["body"], NO_TRAY)
        app.wait_window(name="^Velnor$", window_type="DIALOG")
        self.keys("Return")
        self.assertEqual(app.wait_exit(), 1, app.log())

    def test_with_a_terminal_on_stderr_there_is_no_notification(self):
        leader, terminal = pty.openpty()
        self.addCleanup(os.close, leader)
        try:
            velnor = self.session.start_process(
                "velnor", [self.binary], self.session.env(DISPLAY=None), stderr=terminal)
        finally:
            os.close(terminal)
        self.addCleanup(velnor.end)
        self.assertEqual(velnor.wait_exit(SETTLE_TIMEOUT), 1)
        self.assertIn(NO_DISPLAY, os.read(leader, 4096).decode())
        # The service answers a later notification: none came before it.
        self.session.run(["notify-send", "after"])
        self.assertEqual(self.notified()["summary"], "after")


if __name__ == "__main__":
    unittest.main()
