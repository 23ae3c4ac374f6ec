"""A private desktop: its own X server, session bus, window manager and tray host.

Started in this order, each waited for until it is ready, and ended in the
reverse order by pid: Xvfb on a free display number, a D-Bus session bus,
openbox (EWMH window manager), JWM, or none, or late_frame_wm.py (one that
frames windows but does not answer frame-extents requests), tint2 (task bar and
XEmbed tray). Nothing of the
developer's own desktop is used or touched: the session has its own HOME and
XDG directories, and the window manager and panel read only the configuration
files written here."""

import os
import select
import shutil
import subprocess
import sys
import tempfile
import time

import dbus

import x_window
from polling import wait_until
from processes import ProcessKeeper, session_of
from x_server import XServer

HERE = os.path.dirname(os.path.abspath(__file__))
READY_TIMEOUT = 20.0
TOOL_TIMEOUT = 10.0


def _read_line(fd, timeout, what):
    """One line written to a pipe by a starting process, within `timeout`."""
    data = b""
    deadline = time.monotonic() + timeout
    while not data.endswith(b"\n"):
        remaining = deadline - time.monotonic()
        if remaining <= 0:
            raise TimeoutError(f"timed out after {timeout:g} s waiting for {what}")
        ready, _, _ = select.select([fd], [], [], remaining)
        if ready:
            chunk = os.read(fd, 256)
            if not chunk:
                raise RuntimeError(f"{what}: the pipe closed before a line came ({data!r})")
            data += chunk
    return data.decode().strip()


class XSession:
    """Use as a context manager, or call start() and stop()."""

    # The window managers the session can run: how each is started and the
    # name it gives in _NET_SUPPORTING_WM_CHECK once it manages the screen.
    WINDOW_MANAGERS = {
        "openbox": (["openbox", "--config-file", os.path.join(HERE, "openbox-rc.xml"),
                     "--sm-disable"], "Openbox"),
        "late-frame": ([sys.executable, os.path.join(HERE, "late_frame_wm.py")], "Late frame"),
        "jwm": (["jwm", "-f", os.path.join(HERE, "jwmrc")], "JWM"),
        # IceWM's own task bar holds an XEmbed tray; its name goes on with the version.
        "icewm": (["icewm", "--config=/dev/null", "--theme=default"], "IceWM"),
    }

    # The real panels a session can run beside its window manager (start_panel):
    # the command, the configuration file it reads (from panels/, copied under
    # the session's own XDG_CONFIG_HOME) and its instance name. Both show
    # StatusNotifierItems, each with a watcher of its own.
    PANELS = {
        "xfce4-panel": (["xfce4-panel"], "xfce4-panel.xml",
                        "xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml", "xfce4-panel"),
        "lxqt-panel": (["lxqt-panel"], "lxqt-panel.conf", "lxqt/panel.conf", "lxqt-panel"),
    }

    def __init__(self, width=1280, height=800, tray=True, window_manager="openbox"):
        """window_manager: a key of WINDOW_MANAGERS, or None for none at all."""
        self.width = width
        self.height = height
        self.tray = tray
        self.window_manager = window_manager
        self.display = None
        self.bus_address = None
        self.dir = None
        # The desktop's own processes, and the programs run on it (ended
        # first, and by a test as soon as it is done: end_programs).
        self.keeper = self.programs = None
        self.xserver = None
        self._bus = None
        self.xvfb = self.bus = self.wm = self.tint2 = None

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.stop()
        return False

    # Starting and stopping

    def start(self):
        self.dir = tempfile.mkdtemp(prefix="velnor-desktop-")
        for sub in ("home", "config", "cache", "runtime"):
            os.mkdir(os.path.join(self.dir, sub), 0o700)
        self.keeper = ProcessKeeper(self.dir)
        self.programs = ProcessKeeper(self.dir, self.keeper.numbers)
        try:
            self._start_xvfb()
            self.xserver = XServer(self.display)
            self._start_bus()
            if self.window_manager:
                self._start_window_manager()
            if self.tray:
                self._start_tint2()
        except BaseException:
            self.stop()
            raise

    def stop(self):
        """Ends every process this session started and removes its files."""
        if self.programs is not None:
            self.programs.end_all()
            self.programs = None
        if self._bus is not None:
            self._bus.close()
            self._bus = None
        if self.xserver is not None:
            self.xserver.close()
            self.xserver = None
        if self.keeper is not None:
            self.keeper.end_all()
            self.keeper = None
        if self.dir is not None:
            shutil.rmtree(self.dir, ignore_errors=True)
            self.dir = None

    def copy_logs(self, target_dir):
        """Copies the output of the desktop's processes and of the programs
        not yet ended (those of the current test) into target_dir."""
        os.makedirs(target_dir, exist_ok=True)
        for process in self.keeper.started + self.programs.started:
            shutil.copy(process.log_path, target_dir)

    def _start_xvfb(self):
        read_fd, write_fd = os.pipe()
        try:
            self.xvfb = self.keeper.start(
                "Xvfb",
                ["Xvfb", "-displayfd", str(write_fd), "-screen", "0",
                 f"{self.width}x{self.height}x24", "-dpi", "96", "-nolisten", "tcp", "-noreset"],
                self.base_env(), pass_fds=(write_fd,))
            os.close(write_fd)
            write_fd = None
            number = _read_line(read_fd, READY_TIMEOUT, "Xvfb to report its display number")
        finally:
            os.close(read_fd)
            if write_fd is not None:
                os.close(write_fd)
        self.display = f":{int(number)}"

    def _start_bus(self):
        read_fd, write_fd = os.pipe()
        try:
            self.bus = self.keeper.start(
                "dbus-daemon",
                ["dbus-daemon", "--session", "--nofork", "--nopidfile",
                 f"--print-address={write_fd}"],
                self.base_env(), pass_fds=(write_fd,))
            os.close(write_fd)
            write_fd = None
            self.bus_address = _read_line(read_fd, READY_TIMEOUT, "the session bus address")
        finally:
            os.close(read_fd)
            if write_fd is not None:
                os.close(write_fd)

    def _start_window_manager(self):
        argv, name = self.WINDOW_MANAGERS[self.window_manager]
        self.wm = self.keeper.start(self.window_manager, argv, self.env())
        wait_until(lambda: self._window_manager_ready(name), READY_TIMEOUT,
                   f"{self.window_manager} to manage the screen")

    def _window_manager_ready(self, expected_name):
        self._check_alive(self.wm)
        check = self.xserver.first_window(None, "_NET_SUPPORTING_WM_CHECK")
        name = (self.xserver.strings(check, "_NET_WM_NAME") or [""])[0] if check else ""
        return name == expected_name or name.startswith(f"{expected_name} ")

    def start_panel(self, name):
        """Starts a real panel (a key of PANELS) and waits until a host of its
        has registered with the StatusNotifierItem watcher; returns the process."""
        argv, source, target, instance = self.PANELS[name]
        config = os.path.join(self.dir, "config", target)
        os.makedirs(os.path.dirname(config), exist_ok=True)
        shutil.copy(os.path.join(HERE, "panels", source), config)
        panel = self.keeper.start(name, argv, self.env())

        def ready():
            self._check_alive(panel)
            return (self.status_notifier_host_registered() and
                    x_window.search_windows(self, classname=f"^{instance}$") != [])

        wait_until(ready, READY_TIMEOUT, f"{name} to show its panel and register a host")
        return panel

    def status_notifier_host_registered(self):
        try:
            return bool(self.session_bus().call_blocking(
                "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                "org.freedesktop.DBus.Properties", "Get", "ss",
                ("org.kde.StatusNotifierWatcher", "IsStatusNotifierHostRegistered")))
        except dbus.DBusException:  # no watcher yet
            return False

    def session_bus(self):
        """One connection to this desktop's session bus, for the harness's own calls."""
        if self._bus is None:
            self._bus = dbus.bus.BusConnection(self.bus_address)
        return self._bus

    def name_owned(self, name):
        """Whether a program owns `name` on the session bus (asking starts nothing)."""
        return bool(self.session_bus().name_has_owner(name))

    def start_tray(self):
        """Starts tint2 on a session made without it, or again after stop_tray."""
        self._start_tint2()

    def stop_tray(self):
        """Ends tint2 and waits until nothing owns the tray selection."""
        self.tint2.end()
        self.tint2 = None
        wait_until(lambda: self.xserver.selection_owner("_NET_SYSTEM_TRAY_S0") == 0,
                   READY_TIMEOUT, "the tray selection to be let go")

    def _start_tint2(self):
        if self.window_manager is None:
            # tint2 waits 15 s for a window manager to say how many desktops
            # there are before it shows its panel; with none, the session says it.
            self.xserver.set_cardinal(None, "_NET_NUMBER_OF_DESKTOPS", 1)
        self.tint2 = self.keeper.start(
            "tint2", ["tint2", "-c", os.path.join(HERE, "tint2rc")], self.env())
        wait_until(self._tray_ready, READY_TIMEOUT, "tint2 to own the tray and show its panel")

    def _tray_ready(self):
        self._check_alive(self.tint2)
        if self.xserver.selection_owner("_NET_SYSTEM_TRAY_S0") == 0:
            return False
        return x_window.search_windows(self, classname="tint2") != []

    @staticmethod
    def _check_alive(process):
        if process.has_exited():
            raise RuntimeError(f"{process.name} ended while starting:\n{process.log()}")

    # Environment and tools

    def base_env(self):
        """A clean environment: nothing of the developer's desktop leaks in."""
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": os.path.join(self.dir, "home"),
            "XDG_CONFIG_HOME": os.path.join(self.dir, "config"),
            "XDG_CACHE_HOME": os.path.join(self.dir, "cache"),
            "XDG_RUNTIME_DIR": os.path.join(self.dir, "runtime"),
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
        }
        if "TZ" in os.environ:
            env["TZ"] = os.environ["TZ"]
        return env

    def env(self, **overrides):
        """The environment for a client of this desktop. An override of None
        removes the variable."""
        env = self.base_env()
        env["DISPLAY"] = self.display
        if self.bus_address:
            env["DBUS_SESSION_BUS_ADDRESS"] = self.bus_address
        for key, value in overrides.items():
            if value is None:
                env.pop(key, None)
            else:
                env[key] = value
        return env

    def run(self, argv, input=None, timeout=TOOL_TIMEOUT):
        """Runs a short-lived tool on this desktop and returns its
        CompletedProcess with stdout as text."""
        return subprocess.run(argv, env=self.env(), input=input, capture_output=True,
                              timeout=timeout, text=True)

    def start_process(self, name, argv, env=None, **popen_args):
        """Starts a program on this desktop; end_programs ends it, or the
        session when it stops (unless it ended before)."""
        return self.programs.start(name, argv, env or self.env(), **popen_args)

    def start_piece(self, name, argv, env=None, **popen_args):
        """Starts a piece of the desktop itself (an input method framework),
        which lives as long as the session."""
        return self.keeper.start(name, argv, env or self.env(), **popen_args)

    def end_programs(self):
        """Ends every program started on this desktop, newest first, each
        waited for; the desktop's own processes go on."""
        self.programs.end_all()

    def windows_of_programs(self):
        """The viewable windows, and the clipboard's owner, that belong to no
        process of the desktop itself: what programs run on it left behind.
        (The desktop's processes lead sessions of their own, which their
        helpers share.)"""
        desktop = {process.pid for process in self.keeper.started}
        windows = self.xserver.viewable_windows()
        clipboard_owner = self.xserver.selection_owner("CLIPBOARD")
        if clipboard_owner:
            windows.append(clipboard_owner)
        left = []
        for wid in windows:
            pid = self.xserver.owner_pid(wid)
            if pid is not None and session_of(pid) not in desktop:
                left.append(wid)
        return left
