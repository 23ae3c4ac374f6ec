"""What velnor costs while it sits in the tray: CPU time per second while its
icon animates, resident memory after start and after a long run, and the time
from Ctrl+End to the end of the process.

usage: bench_presence.py [--minutes M] PROGRAM"""

import argparse
import os
import sys
import time

import x_window
from app_under_test import AppUnderTest
from polling import wait_until
from status_notifier_host import StatusNotifierHost
from x_session import XSession

CPU_WINDOW_S = 30.0
TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    # utime and stime are fields 14 and 15; the split drops the first two.
    return (int(fields[11]) + int(fields[12])) / TICKS


def memory_kib(pid):
    values = {}
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            key, _, value = line.partition(":")
            if key in ("VmRSS", "RssAnon"):
                values[key] = int(value.split()[0])
    return values


def cpu_ms_per_second(pid, seconds):
    start_cpu, start = cpu_seconds(pid), time.monotonic()
    # A measuring interval, not a wait for a condition.
    time.sleep(seconds)
    return (cpu_seconds(pid) - start_cpu) * 1000.0 / (time.monotonic() - start)


def signals_per_second(host, item, seconds):
    """NewIcon and NewToolTip signals the host hears from the item in `seconds`, a second.
    The host reads the picture or the tip back after each: one call and its answer more."""
    def heard():
        state = host.items()[item]
        return state["new_icon"] + state["new_tooltip"]

    start = heard()
    time.sleep(seconds)  # a measuring interval
    return (heard() - start) / seconds


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--minutes", type=float, default=10.0)
    parser.add_argument("--host", choices=("xembed", "dbus"), default="xembed")
    parser.add_argument("program")
    options = parser.parse_args()
    options.program = os.path.abspath(options.program)

    with XSession(tray=options.host == "xembed") as session:
        host = StatusNotifierHost(session) if options.host == "dbus" else None
        app = AppUnderTest(session, options.program)
        app.wait_window(name="^Velnor$", window_type="NORMAL")
        time.sleep(2.0)  # start-up work done, the animation running
        at_start = memory_kib(app.pid)
        shown_cpu = cpu_ms_per_second(app.pid, CPU_WINDOW_S)
        messages = None
        if host:
            item = wait_until(lambda: next(iter(host.items()), None), 10.0, "the item")
            messages = signals_per_second(host, item, CPU_WINDOW_S / 3)
        x_window.press_keys(session, "ctrl+q")
        wait_until(lambda: not x_window.is_viewable(session, app.window), 10.0, "minimized")
        tray_cpu = cpu_ms_per_second(app.pid, CPU_WINDOW_S)
        # Resident memory once a minute, to tell a level from a growth.
        samples = []
        deadline = time.monotonic() + max(0.0, options.minutes * 60.0 - 2 * CPU_WINDOW_S)
        while time.monotonic() < deadline:
            time.sleep(min(60.0, max(0.0, deadline - time.monotonic())))
            samples.append(memory_kib(app.pid)["VmRSS"])
        after = memory_kib(app.pid)
        app.end()

        # Quitting, half a second into a frame pause: the animator must not
        # make the program wait for the rest of it.
        quits = []
        for _ in range(5):
            app = AppUnderTest(session, options.program)
            app.wait_window(name="^Velnor$", window_type="NORMAL")
            time.sleep(1.5)
            started = time.monotonic()
            x_window.press_keys(session, "ctrl+End")
            status = app.wait_exit()
            quits.append((time.monotonic() - started) * 1000.0)
            if status != 0:
                raise RuntimeError(f"velnor ended with status {status}")

    print(f"host:                      {options.host}")
    print(f"CPU, shown and animating:  {shown_cpu:6.2f} ms per second, over {CPU_WINDOW_S:g} s")
    if messages is not None:
        print(f"item's change signals:     {messages:6.2f} a second while animating "
              "(each read back once by the host)")
    print(f"CPU, in the tray:          {tray_cpu:6.2f} ms per second, over {CPU_WINDOW_S:g} s")
    print(f"resident after start:      {at_start['VmRSS']} KiB (anonymous {at_start['RssAnon']})")
    print(f"resident after {options.minutes:g} min:     {after['VmRSS']} KiB "
          f"(anonymous {after['RssAnon']})")
    print("resident each minute (KiB): " + " ".join(str(kib) for kib in samples))
    print("Ctrl+End to exit (ms):     " + " ".join(f"{q:.0f}" for q in quits))
    return 0


if __name__ == "__main__":
    sys.exit(main())
