"""Start-up time and memory of velnor next to two yardsticks: a bare Qt window
with one Japanese label, and velnor's main form built from plain Qt widgets.

All run on one private desktop (Xvfb, session bus, window manager, tint2).
Each round starts every program in turn, first cold, then warm:

- cold: just before the run, the page cache of every file the program opens
  (binary, libraries, plugins, fonts, configuration; listed once by running it
  under strace) is dropped with posix_fadvise(DONTNEED), or, with
  --cold=system, the whole page cache with /proc/sys/vm/drop_caches. What
  stays cached because the desktop's own processes map it is reported.
- warm: right after the cold run, with the program's files in the cache.

Times run from just before the process is created to its top-level window
mapped (MapNotify) and to the first frame drawn into it (the first report of
the X DAMAGE extension on that window). Memory is read from smaps_rollup
SETTLE_S seconds after the first frame of each warm run.

usage: bench_startup.py [--runs N] [--cold files|system|none]
                        [--window-manager openbox|late-frame|none] [NAME=]PROGRAM..."""

import argparse
import os
import statistics
import sys
import tempfile
import time

import page_cache
from first_frame_watch import FirstFrameWatch, WindowSeenLate
from processes import session_of
from x_session import XSession

SETTLE_S = 1.0
WINDOW_TIMEOUT = 30.0
# Runs whose window the watch saw only once mapped are made again, this often at most.
LATE_RETRIES = 5
MIB = 1024.0 * 1024.0


def memory_mib(pid):
    """RSS, PSS and anonymous memory of a process, in MiB."""
    values = {}
    with open(f"/proc/{pid}/smaps_rollup") as rollup:
        for line in rollup:
            key, _, rest = line.partition(":")
            if key in ("Rss", "Pss", "Anonymous"):
                values[key] = int(rest.split()[0]) / 1024.0
    return values["Rss"], values["Pss"], values["Anonymous"]


def cpu_ms(pid):
    """Processor time the process's threads have had so far, in ms."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as schedstat:
                total += int(schedstat.read().split()[0])
        except OSError:
            continue
    return total / 1e6


class Bench:
    def __init__(self, session, watch, cold):
        self.session = session
        self.watch = watch
        self.cold = cold
        self.files = {}
        self.left_cached = {}
        self.repeated = 0

    def run(self, binary, argv_prefix=(), settle=False):
        for _ in range(LATE_RETRIES):
            try:
                return self.run_once(binary, argv_prefix, settle)
            except WindowSeenLate:
                self.repeated += 1
        raise RuntimeError(f"{binary}: its window was mapped before the watch could see it, "
                           f"{LATE_RETRIES} times")

    def run_once(self, binary, argv_prefix=(), settle=False):
        """Starts the program, waits for its first frame and ends it; returns
        (ms to mapped, ms to first frame, processor ms to the first frame,
        memory or None)."""
        env = self.session.env(QT_QPA_PLATFORM="xcb")
        self.watch.begin()
        started = time.monotonic()
        process = self.session.start_process(os.path.basename(binary),
                                             [*argv_prefix, binary], env)
        try:
            # Behind a prefix the program is a child in the session of the process started.
            owns = (lambda pid: session_of(pid) == process.pid) if argv_prefix else (
                lambda pid: pid == process.pid)
            mapped, drawn = self.watch.wait(owns, WINDOW_TIMEOUT, gone=process.has_exited)
            cpu = cpu_ms(process.pid)
            memory = None
            if settle:
                # A deliberate pause, not a wait for a condition: memory is
                # read once the start-up work that follows the first frame is over.
                time.sleep(SETTLE_S)
                memory = memory_mib(process.pid)
            return (mapped - started) * 1000.0, (drawn - started) * 1000.0, cpu, memory
        finally:
            process.end()

    def list_files(self, binary):
        """The files the program opens up to its first frame and a second after."""
        with tempfile.TemporaryDirectory(prefix="velnor-strace-") as log_dir:
            self.run(binary, page_cache.tracing_prefix(log_dir), settle=True)
            self.files[binary] = page_cache.opened_files(log_dir, skip_under=(self.session.dir,))

    def make_cold(self, binary):
        if self.cold == "system":
            if not page_cache.drop_everything():
                raise RuntimeError("/proc/sys/vm/drop_caches cannot be written here")
        else:
            page_cache.drop(self.files[binary])
        for path, (cached, _) in page_cache.cached(self.files[binary]).items():
            self.left_cached.setdefault(binary, {}).setdefault(path, []).append(cached)


def summary(values):
    return f"{statistics.median(values):7.1f} ({min(values):5.1f}-{max(values):5.1f})"


def cold_report(bench, programs):
    lines = []
    for program, binary in programs.items():
        files = bench.files[binary]
        total = sum(os.path.getsize(path) for path in files)
        left = {path: statistics.median(values)
                for path, values in bench.left_cached.get(binary, {}).items()}
        stayed = sum(left.values())
        biggest = sorted((value, path) for path, value in left.items() if value > 0)[::-1][:6]
        lines.append(f"  {program}: {len(files)} files, {total / MIB:.1f} MiB; "
                     f"{stayed / MIB:.1f} MiB stayed cached (running processes map it), most of: "
                     + (", ".join(os.path.basename(path) for _, path in biggest) or "none"))
    return lines


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--cold", choices=("files", "system", "none"), default="files")
    parser.add_argument("--window-manager", choices=("openbox", "late-frame", "none"),
                        default="openbox")
    parser.add_argument("programs", nargs="+")
    options = parser.parse_args()

    cold = options.cold
    if cold == "files" and not page_cache.can_trace():
        print("strace is missing: the files to drop cannot be listed; all runs are warm")
        cold = "none"
    if cold == "system" and not page_cache.drop_everything():
        print("/proc/sys/vm/drop_caches cannot be written; dropping the program's files instead")
        cold = "files"

    manager = None if options.window_manager == "none" else options.window_manager
    # NAME=PATH names a program; otherwise its file name does.
    programs = dict(program.split("=", 1) if "=" in program else (os.path.basename(program),
                                                                  program)
                    for program in options.programs)
    results = {program: {"cold": [], "warm": [], "memory": []} for program in programs}
    with XSession(window_manager=manager) as session:
        watch = FirstFrameWatch(session.display)
        try:
            bench = Bench(session, watch, cold)
            for program, binary in programs.items():
                if cold != "none":
                    bench.list_files(binary)
                # One untimed run, so the first warm-up is nobody's figure.
                bench.run(binary)
            for _ in range(options.runs):
                for program, binary in programs.items():
                    if cold != "none":
                        bench.make_cold(binary)
                        results[program]["cold"].append(bench.run(binary)[:3])
                    mapped, drawn, cpu, memory = bench.run(binary, settle=True)
                    results[program]["warm"].append((mapped, drawn, cpu))
                    results[program]["memory"].append(memory)
        finally:
            watch.close()

    print_report(options, cold, bench, programs, results)
    return 0


def print_report(options, cold, bench, programs, results):
    desktop = {"openbox": "openbox", "late-frame": "a window manager that tells frames late",
               "none": "no window manager"}[options.window_manager]
    order = "cold, then warm" if cold != "none" else "once"
    print(f"{options.runs} rounds on Xvfb with {desktop} and tint2; each round starts every "
          f"program {order}, in turn")
    print("times: ms from just before the process is created to its window mapped (MapNotify) "
          "and to the first frame drawn into it (first X DAMAGE report); median (min-max)")
    if cold == "files":
        print("cold: the program's files dropped from the page cache (posix_fadvise DONTNEED) "
              "before each cold run:")
        for line in cold_report(bench, programs):
            print(line)
    elif cold == "system":
        print("cold: the whole page cache, dentries and inodes dropped (drop_caches) before "
              "each cold run")
    else:
        print("cold runs not made: every run is warm")
    print(f"memory: MiB from smaps_rollup {SETTLE_S:g} s after the first frame of each warm "
          "run; median")
    print("processor: ms of processor time the program's threads had up to the first frame")
    if bench.repeated:
        print(f"{bench.repeated} runs made again: the window was mapped before the watch "
              "could see it")
    width = max(len(program) for program in programs) + 2
    columns = ["mapped", "first frame", "processor"]
    header = f"{'program':{width}}"
    if cold != "none":
        header += "".join(f"{'cold ' + column:>22}" for column in columns)
    header += "".join(f"{'warm ' + column:>22}" for column in columns)
    header += f"{'RSS':>8}{'PSS':>8}{'anon':>8}"
    print(header)
    for program in programs:
        result = results[program]
        row = f"{program:{width}}"
        if cold != "none":
            row += "".join(f"{summary([run[i] for run in result['cold']]):>22}" for i in (0, 1, 2))
        row += "".join(f"{summary([run[i] for run in result['warm']]):>22}" for i in (0, 1, 2))
        row += "".join(f"{statistics.median(m[i] for m in result['memory']):8.1f}"
                       for i in (0, 1, 2))
        print(row)


if __name__ == "__main__":
    sys.exit(main())
