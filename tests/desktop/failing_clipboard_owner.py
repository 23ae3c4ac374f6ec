"""A clipboard owner that offers text and then fails to hand it over.

Run as its own process on the test's display: it takes the CLIPBOARD
selection, prints its window id, answers TARGETS with UTF8_STRING, and then
fails the text transfer the way its first argument says:

  dies         ends without answering the request for the text
  goes-silent  never answers the request for the text
  breaks-incr  starts an incremental (INCR) transfer, sends one piece, then
               stops sending

It ends when another program takes the clipboard."""

import sys

from Xlib import X, Xatom, display
from Xlib.protocol import event

MODES = ("dies", "goes-silent", "breaks-incr")
ANNOUNCED_SIZE = 100000
PIECE = b"x" * 1000


def answer(requestor, selection, target, prop, time):
    requestor.send_event(event.SelectionNotify(time=time, requestor=requestor,
                                               selection=selection, target=target,
                                               property=prop),
                         event_mask=0)


def main():
    mode = sys.argv[1] if len(sys.argv) > 1 else ""
    if mode not in MODES:
        sys.exit(f"usage: failing_clipboard_owner.py {'|'.join(MODES)}")
    d = display.Display()
    window = d.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
    clipboard = d.intern_atom("CLIPBOARD")
    targets = d.intern_atom("TARGETS")
    utf8 = d.intern_atom("UTF8_STRING")
    incr = d.intern_atom("INCR")
    window.set_selection_owner(clipboard, X.CurrentTime)
    if d.get_selection_owner(clipboard) != window:
        sys.exit("could not take the clipboard")
    print(window.id, flush=True)

    incr_transfer = None  # (requestor, property) while an INCR transfer runs
    while True:
        e = d.next_event()
        if e.type == X.SelectionClear:
            return
        if e.type == X.PropertyNotify and incr_transfer is not None:
            requestor, prop = incr_transfer
            if e.window == requestor and e.atom == prop and e.state == X.PropertyDelete:
                # The requestor took the INCR announcement: one piece, then nothing more.
                requestor.change_property(prop, utf8, 8, PIECE)
                d.flush()
                incr_transfer = (None, None)
            continue
        if e.type != X.SelectionRequest:
            continue
        requestor, prop = e.requestor, e.property or e.target
        if e.target == targets:
            requestor.change_property(prop, Xatom.ATOM, 32, [targets, utf8])
            answer(requestor, e.selection, e.target, prop, e.time)
        elif e.target == utf8:
            if mode == "dies":
                d.close()
                return
            if mode == "breaks-incr" and incr_transfer is None:
                requestor.change_attributes(event_mask=X.PropertyChangeMask)
                requestor.change_property(prop, incr, 32, [ANNOUNCED_SIZE])
                answer(requestor, e.selection, e.target, prop, e.time)
                incr_transfer = (requestor, prop)
            # goes-silent (and a second request after a broken transfer): no answer
        else:
            answer(requestor, e.selection, e.target, X.NONE, e.time)
        d.flush()


if __name__ == "__main__":
    main()
