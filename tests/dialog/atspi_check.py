#!/usr/bin/python3
"""Reads the open page-setup dialog through AT-SPI, as a screen reader does, and checks that every
control of the inventory file is there with its role and accessible name. Then chooses two options
through their AT-SPI actions, as a screen-reader user does: "do not print" foreign currencies and
centimetres (the caller checks that the dialog wrote them).

usage: atspi_check.py INVENTORY TITLE LANG
"""
import sys
import time

import pyatspi

# Qt's accessibility roles as AT-SPI names them.
ROLES = {
    "Button": "push button",
    "RadioButton": "radio button",
    "StaticText": "label",
    "EditableText": "text",
    "ComboBox": "combo box",
    "Grouping": "panel",
    "PageTab": "page tab",
    "Client": "filler",
}


def find_dialog(title, timeout=30):
    end = time.time() + timeout
    while time.time() < end:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is None:
                continue
            for window in app:
                if window is not None and window.name == title:
                    return window
        time.sleep(0.2)
    return None


def walk(node, seen, radios, panel=None):
    """Collects (role, name, label names) of every node once, and each radio button with the name
    of the panel it is in; the inner parts of lists and text fields are not controls of their own."""
    role = node.getRoleName()
    seen.append((role, node.name, labels_of(node) if role in ("combo box", "text", "entry") else []))
    if role == "radio button":
        radios.append((panel, node.name, node))
    if role in ("combo box", "text", "entry", "label", "push button", "radio button"):
        return
    if role == "panel":
        panel = node.name
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            walk(child, seen, radios, panel)


def labels_of(node):
    names = []
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            for i in range(relation.getNTargets()):
                names.append(relation.getTarget(i).name)
    return names


# The options chosen, per session language: (the frame of the group or None, the option).
OPTIONS = {
    "CHS": [("打印外币", "不打印"), (None, "厘米")],
    "ENG": [("Foreign currency", "Do not print"), (None, "Centimetres")],
}


def choose(radios, frame, option):
    node = next((n for panel, name, n in radios if name == option and frame in (None, panel)), None)
    if node is None:
        return "no radio button %r%s" % (option, " in %r" % frame if frame else "")
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    for i, name in enumerate(names):
        if name.lower() in ("toggle", "press", "click"):
            action.doAction(i)
            return None
    return "radio button %r offers no toggle or press action (%s)" % (option, ", ".join(names))


def main():
    inventory, title = sys.argv[1], sys.argv[2]
    lang = sys.argv[3] if len(sys.argv) > 3 else None
    dialog = find_dialog(title)
    if dialog is None:
        print("FAIL: no accessible window named %r" % title)
        return 1
    started = time.time()
    nodes = []
    radios = []
    walk(dialog, nodes, radios)
    print("read %d accessible nodes in %.1f s" % (len(nodes), time.time() - started))
    found = {}
    for role, name, labels in nodes:
        found.setdefault(role, []).append((name, labels))
    missing = []
    expected = 0
    with open(inventory, encoding="utf-8") as f:
        for line in f:
            name, qt_role, accessible = line.rstrip("\n").split("\t")
            expected += 1
            role = ROLES.get(qt_role)
            if role is None:
                missing.append("%s: no AT-SPI role known for %s" % (name, qt_role))
                continue
            candidates = found.get(role, [])
            if role == "text" and not candidates:
                candidates = found.get("entry", [])
            ok = any(name == accessible or accessible in labels for name, labels in candidates)
            if not ok:
                missing.append("%s (%s %r)" % (name, role, accessible))
    if missing:
        print("FAIL: %d of %d controls not found:" % (len(missing), expected))
        for m in missing:
            print("  " + m)
        return 1
    print("PASS: %d controls found with their roles and names" % expected)
    for frame, option in OPTIONS.get(lang, []):
        problem = choose(radios, frame, option)
        if problem:
            print("FAIL: " + problem)
            return 1
        time.sleep(0.3)
    return 0


if __name__ == "__main__":
    sys.exit(main())
