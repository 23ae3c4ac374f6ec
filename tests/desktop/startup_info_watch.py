"""Prints the startup-notification messages sent to the root window of
$DISPLAY, one line each as put together from its 20-byte pieces, after a
first line "ready"."""

import sys

from Xlib import X, display


def main():
    screen = display.Display()
    root = screen.screen().root
    begin = screen.intern_atom("_NET_STARTUP_INFO_BEGIN")
    more = screen.intern_atom("_NET_STARTUP_INFO")
    root.change_attributes(event_mask=X.PropertyChangeMask)
    screen.sync()
    print("ready", flush=True)
    pending = {}
    while True:
        event = screen.next_event()
        if event.type != X.ClientMessage or event.client_type not in (begin, more):
            continue
        sender = event.window.id
        if event.client_type == begin:
            pending[sender] = b""
        elif sender not in pending:
            continue
        pending[sender] += bytes(event.data[1])
        if b"\0" in pending[sender]:
            message = pending.pop(sender).split(b"\0")[0]
            print(message.decode("utf-8", "replace"), flush=True)


if __name__ == "__main__":
    sys.exit(main())
