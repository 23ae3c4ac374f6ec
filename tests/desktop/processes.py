"""Processes started by a test, and ending exactly those again.

Every process is started as the leader of a new session, so its session id is
its own pid. Ending it signals its process group, then any process left in its
session (helpers that the D-Bus daemon activates, for instance), and only then
reaps the leader: an unreaped leader keeps its pid, so no unrelated process can
be mistaken for one of ours."""

import itertools
import os
import signal
import subprocess
import time

from polling import wait_until


def session_of(pid):
    """The session id of process `pid`, None once it is gone."""
    try:
        with open(f"/proc/{pid}/stat", "rb") as stat:
            text = stat.read()
    except OSError:
        return None
    # The command name in parentheses may hold blanks; the fields after it
    # are: state ppid pgrp session.
    return int(text[text.rindex(b")") + 2:].split()[3])


def _session_members(sid):
    """Pids of the processes whose session id is `sid`."""
    return [int(entry) for entry in os.listdir("/proc")
            if entry.isdigit() and session_of(int(entry)) == sid]


def _signal_pids(pids, signum):
    for pid in pids:
        try:
            os.kill(pid, signum)
        except ProcessLookupError:
            pass


class StartedProcess:
    """One process this harness started, with its log file."""

    def __init__(self, name, argv, env, log_path, **popen_args):
        self.name = name
        self.argv = list(argv)
        self.log_path = log_path
        with open(log_path, "wb") as log:
            self.popen = subprocess.Popen(argv, env=env, stdin=popen_args.pop("stdin", subprocess.DEVNULL),
                                          stdout=popen_args.pop("stdout", log),
                                          stderr=popen_args.pop("stderr", log), start_new_session=True,
                                          **popen_args)
        self.pid = self.popen.pid
        self._exit_status = None

    def has_exited(self):
        """True once the leader has ended. It stays unreaped until end(), so
        that its pid, and with it its session id, cannot be reused before then."""
        if self._exit_status is not None or self.popen.returncode is not None:
            return True
        info = os.waitid(os.P_PID, self.pid, os.WEXITED | os.WNOHANG | os.WNOWAIT)
        if info is None:
            return False
        if info.si_code == os.CLD_EXITED:
            self._exit_status = info.si_status
        else:
            self._exit_status = -info.si_status
        return True

    def wait_exit(self, timeout):
        """Waits for the process to end by itself and returns its exit status
        (negative: the signal that ended it)."""
        wait_until(self.has_exited, timeout, f"{self.name} (pid {self.pid}) to exit")
        return self._exit_status if self._exit_status is not None else self.popen.returncode

    def is_running(self):
        return not self.has_exited()

    def log(self):
        try:
            with open(self.log_path, "rb") as log:
                return log.read().decode("utf-8", "replace")
        except OSError:
            return ""

    def end(self, grace=5.0):
        """Ends the process, its group and whatever is left in its session."""
        if self.popen.returncode is not None:
            return
        sid = self.pid
        if not self.has_exited():
            try:
                os.killpg(self.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            try:
                wait_until(self.has_exited, grace, f"{self.name} to end on SIGTERM")
            except AssertionError:
                try:
                    os.killpg(self.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                wait_until(self.has_exited, grace, f"{self.name} to end on SIGKILL")
        left = [pid for pid in _session_members(sid) if pid != self.pid]
        if left:
            _signal_pids(left, signal.SIGTERM)
            deadline = time.monotonic() + grace
            while time.monotonic() < deadline:
                left = [pid for pid in _session_members(sid) if pid != self.pid]
                if not left:
                    break
                time.sleep(0.02)
            _signal_pids(left, signal.SIGKILL)
        self.popen.wait()


class ProcessKeeper:
    """The processes one owner started, ended in the reverse order of starting."""

    def __init__(self, log_dir, numbers=None):
        """numbers: the counter that numbers the log files, shared by the
        keepers that write into one directory."""
        self.log_dir = log_dir
        self.numbers = numbers or itertools.count()
        self.started = []

    def start(self, name, argv, env, **popen_args):
        log_path = os.path.join(self.log_dir, f"{next(self.numbers):02d}-{name}.log")
        process = StartedProcess(name, argv, env, log_path, **popen_args)
        self.started.append(process)
        return process

    def end_all(self):
        while self.started:
            self.started.pop().end()
