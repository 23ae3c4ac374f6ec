"""Time from Shift+F1 to the enlarged display drawn, on a private X desktop
(X server, window manager, tray host): runs the in-process benchmark
enlarged_bench there on the xcb platform, so that mapping the band, the
window manager's part and the flush to the X server are counted.

usage: bench_enlarged.py BENCHMARK [benchmark options...]"""

import subprocess
import sys

from x_session import XSession

TIMEOUT_S = 600


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    with XSession() as session:
        env = session.env(QT_QPA_PLATFORM="xcb")
        done = subprocess.run(sys.argv[1:], env=env, timeout=TIMEOUT_S)
    return done.returncode


if __name__ == "__main__":
    sys.exit(main())
