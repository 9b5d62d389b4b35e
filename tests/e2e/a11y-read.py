#!/usr/bin/python3
# Reads the running window program over AT-SPI, as a screen reader does.
#   a11y-read.py tree                 every object of the application Vizedo: role and name
#   a11y-read.py await TEXT SECONDS   waits until an object is named TEXT; prints its role and
#                                     its parent's
#   a11y-read.py listen               prints "listening", then each name or value change of the
#                                     application as it comes: event | role | name, until killed
# Exits 1 (with what it saw) when the application or the text does not come in time.
import sys
import time

import pyatspi


def application(seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name.lower() == "vizedo":
                return app
        time.sleep(0.1)
    return None


def walk(node, depth, out, parent_role=""):
    if node is None:
        return
    out.append((depth, node.getRoleName(), node.name, parent_role))
    for child in node:
        walk(child, depth + 1, out, node.getRoleName())


def listen(app):
    def heard(event):
        source = event.source
        if source is None or source.getApplication() != app:
            return
        print("%s | %s | %s" % (event.type, source.getRoleName(), source.name), flush=True)

    pyatspi.Registry.registerEventListener(
        heard, "object:property-change:accessible-name", "object:property-change:accessible-value",
        "object:value-changed", "object:text-changed")
    print("listening", flush=True)
    pyatspi.Registry.start()
    return 0


def main():
    app = application(20)
    if app is None:
        names = [a.name for a in pyatspi.Registry.getDesktop(0) if a is not None]
        print("a11y-read: no application Vizedo on the accessibility bus, only %s" % names, file=sys.stderr)
        return 1
    if sys.argv[1] == "listen":
        return listen(app)
    if sys.argv[1] == "tree":
        out = []
        walk(app, 0, out)
        for depth, role, name, _ in out:
            print("%s%s | %s" % ("  " * depth, role, name))
        return 0
    text, seconds = sys.argv[2], float(sys.argv[3])
    deadline = time.monotonic() + seconds
    out = []
    while time.monotonic() < deadline:
        out = []
        walk(app, 0, out)
        for _, role, name, parent_role in out:
            if name == text:
                print("%s in %s" % (role, parent_role))
                return 0
        time.sleep(0.2)
    print("a11y-read: nothing named %r; the tree:" % text, file=sys.stderr)
    for depth, role, name, _ in out:
        print("%s%s | %s" % ("  " * depth, role, name), file=sys.stderr)
    return 1


sys.exit(main())
