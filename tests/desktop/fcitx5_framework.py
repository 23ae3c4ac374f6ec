"""fcitx5 with anthy on a private desktop: the Japanese input method
framework Debian installs by default, on that desktop's X display and
session bus, configured only by the files written here."""

import os

import dbus

from polling import wait_until

READY_TIMEOUT = 20.0

# The keyboard first, anthy second: a new input context starts in Latin
# input, as a user's usually does.
PROFILE = """[Groups/0]
Name=Default
Default Layout=us
DefaultIM=anthy

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=anthy
Layout=

[GroupOrder]
0=Default
"""

# What a Qt program needs to use fcitx5.
CLIENT_ENV = {"QT_IM_MODULE": "fcitx", "XMODIFIERS": "@im=fcitx"}

# Only what typing into a Qt field needs: no panels, tray items or pop-ups.
ADDONS = ("anthy,keyboard,dbus,dbusfrontend,fcitx4frontend,xcb")


def start_fcitx5(session):
    """Starts fcitx5 on `session` (ended with it, by pid) and waits until it
    answers on the session bus."""
    config = os.path.join(session.dir, "config", "fcitx5")
    os.makedirs(config, exist_ok=True)
    with open(os.path.join(config, "profile"), "w") as profile:
        profile.write(PROFILE)
    process = session.start_piece("fcitx5", ["fcitx5", "--enable", ADDONS, "--disable", "all"])
    wait_until(lambda: _answers(session, process), READY_TIMEOUT, "fcitx5 on the session bus",
               interval=0.1)
    return process


def controller(session, method):
    """Calls a method of fcitx5's controller and returns its answer."""
    return session.session_bus().call_blocking("org.fcitx.Fcitx5", "/controller",
                                               "org.fcitx.Fcitx.Controller1", method, "", ())


def running(session):
    """Whether fcitx5 runs on the session bus (asking does not start it)."""
    return session.name_owned("org.fcitx.Fcitx5")


def current_input_method(session):
    """The input method of the input context that had the focus last:
    "keyboard-us" while it is off, "anthy" while it is on; None when fcitx5
    does not answer."""
    try:
        return str(controller(session, "CurrentInputMethod"))
    except dbus.DBusException:
        return None


def _answers(session, process):
    if process.has_exited():
        raise RuntimeError(f"fcitx5 ended while starting:\n{process.log()}")
    return current_input_method(session) is not None
