"""Waiting for a condition on the desktop: poll it until it holds or a deadline passes."""

import time

# Short enough to notice a change within a frame or two, long enough not to
# keep a two-core machine busy with requests to the X server.
DEFAULT_INTERVAL = 0.02


class WaitTimeout(AssertionError):
    """A condition did not hold before its deadline.

    Derives from AssertionError so that unittest reports it as a failure of
    the behaviour under test, not as an error in the test."""


def wait_until(condition, timeout, what, interval=DEFAULT_INTERVAL):
    """Calls condition() until it returns a true value and returns that value.

    Raises WaitTimeout naming `what` and the last value seen when `timeout`
    seconds pass first. The condition is always tried once more after the
    deadline so that a slow last poll cannot make a wait fail spuriously."""
    deadline = time.monotonic() + timeout
    last = None
    while True:
        last = condition()
        if last:
            return last
        if time.monotonic() >= deadline:
            last = condition()
            if last:
                return last
            raise WaitTimeout(f"timed out after {timeout:g} s waiting for {what} "
                              f"(last seen: {last!r})")
        time.sleep(interval)


def wait_for_equal(getter, expected, timeout, what, interval=DEFAULT_INTERVAL):
    """Calls getter() until it returns `expected`; on timeout the failure
    shows the last value seen next to the expected one."""
    seen = []

    def matches():
        seen[:] = [getter()]
        return seen[0] == expected

    try:
        wait_until(matches, timeout, what, interval)
    except WaitTimeout:
        raise WaitTimeout(f"timed out after {timeout:g} s waiting for {what}: "
                          f"expected {expected!r}, last seen {seen[0]!r}") from None
