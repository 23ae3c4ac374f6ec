"""A picture of the whole screen of an XSession, as PNG, for failed tests."""

import window_pixels


def save_screenshot(session, path):
    """Writes the screen to `path` as PNG."""
    window_pixels.capture(session).save(path)
