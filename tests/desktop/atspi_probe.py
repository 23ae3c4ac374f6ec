"""What a screen reader sees of a program, over the accessibility bus (AT-SPI).

Run with the system interpreter (python3-pyatspi) in the desktop's client
environment:

    atspi_probe.py tree APP          the program's windows and controls, as JSON
    atspi_probe.py press APP NAME    runs the press action of the control NAME
    atspi_probe.py focus SECONDS     the menu items that take the focus meanwhile,
                                     one JSON line each ("ready" first)
    atspi_probe.py serve             answers requests, a JSON list a line on stdin
                                     (["tree", APP], ["press", APP, NAME]), with a
                                     JSON object a line ("ready" first), until
                                     stdin ends
"""

import json
import sys

import pyatspi


def _application(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == name:
            return app
    return None


def _actions(accessible):
    try:
        action = accessible.queryAction()
    except NotImplementedError:
        return []
    return [[action.getName(i), action.getKeyBinding(i)] for i in range(action.nActions)]


def _size(accessible):
    try:
        extents = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    except NotImplementedError:  # the application itself
        return None
    return [extents.width, extents.height]


def _describe(accessible):
    states = accessible.getState()
    return {
        "role": accessible.getRoleName(),
        "name": accessible.name,
        "description": accessible.description,
        "size": _size(accessible),
        "showing": states.contains(pyatspi.STATE_SHOWING),
        "actions": _actions(accessible),
    }


def _tree(accessible):
    node = _describe(accessible)
    node["children"] = [_tree(accessible.getChildAtIndex(i)) for i in range(accessible.childCount)]
    return node


def _find(accessible, name):
    if accessible.name == name and accessible.getRoleName() != "application":
        return accessible
    for i in range(accessible.childCount):
        found = _find(accessible.getChildAtIndex(i), name)
        if found is not None:
            return found
    return None


def _app_tree(app_name):
    app = _application(app_name)
    return _tree(app) if app is not None else None


def _press(app_name, control_name):
    """None when pressed, else what is wrong."""
    app = _application(app_name)
    control = _find(app, control_name) if app is not None else None
    if control is None:
        return f"no control {control_name!r} in {app_name!r}"
    action = control.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    action.doAction(names.index("Press"))
    return None


def tree(app_name):
    print(json.dumps(_app_tree(app_name)))


def press(app_name, control_name):
    problem = _press(app_name, control_name)
    if problem:
        sys.exit(problem)


def _answer(request):
    command, *args = request
    if command == "tree":
        return {"tree": _app_tree(*args)}
    if command == "press":
        problem = _press(*args)
        return {"pressed": problem is None, "error": problem}
    return {"error": f"unknown request {request!r}"}


def serve():
    """Runs the main loop, as a screen reader does, and answers each request
    from what the programs say over the bus then: nothing cached is read."""
    from gi.repository import GLib

    desktop = pyatspi.Registry.getDesktop(0)

    def answer(channel, condition):
        line = sys.stdin.readline()
        if not line:
            pyatspi.Registry.stop()
            return False
        desktop.clear_cache()
        try:
            reply = _answer(json.loads(line))
        except Exception as error:  # a window gone while read: asked again
            reply = {"error": f"{type(error).__name__}: {error}"}
        print(json.dumps(reply), flush=True)
        return True

    GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_IN | GLib.IO_HUP, answer)
    GLib.idle_add(lambda: print("ready", flush=True) and False)
    pyatspi.Registry.start()


def focus(seconds):
    from gi.repository import GLib

    def focused(event):
        if event.detail1 and event.source.getRoleName().endswith("menu item"):
            print(json.dumps(_describe(event.source)), flush=True)

    pyatspi.Registry.registerEventListener(focused, "object:state-changed:focused")
    GLib.timeout_add(int(seconds * 1000), pyatspi.Registry.stop)
    GLib.idle_add(lambda: print("ready", flush=True) and False)
    pyatspi.Registry.start()


if __name__ == "__main__":
    command, *args = sys.argv[1:]
    {"tree": tree, "press": press, "focus": lambda s: focus(float(s)),
     "serve": serve}[command](*args)
