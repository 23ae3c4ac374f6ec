"""Start-up time and resident memory of velnor next to a bare Qt window.

Each program is started RUNS times, alternating, on one private desktop (X
server, session bus, window manager, tray host). Start-up time runs from just
before the process is created to the moment its top-level window is seen
viewable; resident memory is VmRSS read SETTLE_S seconds after that, when the
program has done its start-up work. Files come from the page cache after the
first run, as for any program started a second time.

usage: bench_startup.py [--runs N] PROGRAM [PROGRAM...]"""

import argparse
import os
import statistics
import sys
import time

from map_watch import MapWatch
from x_session import XSession

SETTLE_S = 1.0
WINDOW_TIMEOUT = 30.0


def resident_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise RuntimeError(f"no VmRSS for process {pid}")


def measure_once(session, watch, binary):
    env = session.env(QT_QPA_PLATFORM="xcb")
    started = time.monotonic()
    process = session.start_process(os.path.basename(binary), [binary], env)
    try:
        _, shown = watch.wait_viewable(process.pid, WINDOW_TIMEOUT, gone=process.has_exited)
        # A deliberate pause, not a wait for a condition: memory is read once
        # the start-up work that follows the first frame is over.
        time.sleep(SETTLE_S)
        return (shown - started) * 1000.0, resident_kib(process.pid) / 1024.0
    finally:
        process.end()


def summary(values):
    return statistics.median(values), min(values), max(values)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("programs", nargs="+")
    options = parser.parse_args()

    times = {program: [] for program in options.programs}
    memory = {program: [] for program in options.programs}
    with XSession() as session:
        watch = MapWatch(session.display)
        try:
            for _ in range(options.runs):
                for program in options.programs:
                    elapsed, resident = measure_once(session, watch, program)
                    times[program].append(elapsed)
                    memory[program].append(resident)
        finally:
            watch.close()

    width = max(len(os.path.basename(program)) for program in options.programs) + 2
    print(f"{options.runs} runs each, on Xvfb with openbox and tint2")
    print(f"{'':{width}}{'start-up to window shown (ms)':>34}   {'resident memory (MiB)':>28}")
    print(f"{'program':{width}}{'median':>12}{'min':>11}{'max':>11}   "
          f"{'median':>10}{'min':>9}{'max':>9}")
    for program in options.programs:
        t = summary(times[program])
        m = summary(memory[program])
        print(f"{os.path.basename(program):{width}}{t[0]:12.1f}{t[1]:11.1f}{t[2]:11.1f}   "
              f"{m[0]:10.1f}{m[1]:9.1f}{m[2]:9.1f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
