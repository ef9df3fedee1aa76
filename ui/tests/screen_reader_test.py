#!/usr/bin/python3
"""The real window as a screen reader meets it over AT-SPI: the typical use
and a practice step typed with real keys (xdotool), and what a reader is told
after each key: the notifications it speaks, the focus and its text, the
states and relations it reads. Runs inside a D-Bus session with the AT-SPI
registry and an X display: see scripts/screen-reader-test.
Usage: screen_reader_test.py ARITH_EXECUTABLE (SCREEN_READER_TEST_TRACE=1 prints each event as it comes)"""

import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

MAIN_TITLE = "Трансляция Арифметических Выражений"
STEPS_TITLE = "Пошаговый разбор"
VERDICTS = ("Верно", "Неверно", "Показано")

events = []   # (step, kind, role, name) as they come
results = []  # (name, ok, detail)


def note(event):
    kind = {"object:state-changed:showing": "shown", "object:state-changed:focused": "focus"}.get(event.type)
    if kind is None or not event.detail1:
        return
    try:
        event.source.clear_cache()  # read as a reader does now, not as first met
        events.append((current[0], kind, event.source.getRoleName(), event.source.name or ""))
        if os.environ.get("SCREEN_READER_TEST_TRACE"):
            print("%.2f" % time.monotonic(), events[-1], flush=True)
    except Exception:  # an object gone before it could be read
        pass


def find(root, predicate, depth=0):
    """The first object under root, root too, for which predicate holds, read afresh."""
    if root is None or depth > 40:
        return None
    try:
        root.clear_cache()
        if predicate(root):
            return root
        children = list(root)
    except Exception:  # gone meanwhile
        return None
    for child in children:
        found = find(child, predicate, depth + 1)
        if found is not None:
            return found
    return None


def frame(title):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        for window in app or []:
            if window is not None and window.name == title:
                return window
    return None


def named(root, role, name):
    return find(root, lambda o: o.getRole() == role and o.name == name)


def check(name, ok, detail=""):
    results.append((name, bool(ok), detail))


def said(step):
    return [n for (s, kind, role, n) in events if s == step and kind == "shown" and role == "notification"]


def focused(step):
    return [(role, n) for (s, kind, role, n) in events if s == step and kind == "focus"]


def keys(*args):
    subprocess.run(["xdotool", *args], check=True)


# ---- what a reader must have been told: (name, holds, detail) ---------------


def caption_labels(caption, role):
    label = named(frame(MAIN_TITLE), pyatspi.ROLE_LABEL, caption)
    targets = []
    if label is not None:
        for relation in label.getRelationSet():
            if relation.getRelationType() == pyatspi.RELATION_LABEL_FOR:
                targets += [relation.getTarget(i) for i in range(relation.getNTargets())]
    return ("caption «%s» labels its control" % caption, any(t.getRole() == role for t in targets),
            [str(t) for t in targets])


def tabs_selected(expected):
    tabs = find(frame(STEPS_TITLE), lambda o: o.getRole() == pyatspi.ROLE_PAGE_TAB_LIST)
    states = {}
    for tab in tabs or []:
        tab.clear_cache()
        if tab.getRole() == pyatspi.ROLE_PAGE_TAB:
            states[tab.name] = tab.getState().contains(pyatspi.STATE_SELECTED)
    return ("only the tab «%s» is selected" % expected,
            bool(states) and all(on == (name == expected) for name, on in states.items()), states)


def verdict_label(step):
    spoken = [n for n in said(step) if n.startswith(VERDICTS)]
    label = find(frame(STEPS_TITLE), lambda o: o.getRole() == pyatspi.ROLE_LABEL and o.name.startswith(VERDICTS))
    return ("a practice answer says its verdict, which its label holds and Tab reaches",
            label is not None and bool(spoken) and label.name == spoken[-1]
            and label.getState().contains(pyatspi.STATE_FOCUSABLE), (label and label.name, spoken))


def none():
    pass


# Each step: the keys (or nothing), and what must then hold, polled until it
# does or the wait is over; a step with nothing to hold waits for the window to settle.
STEPS = [
    (lambda: keys("type", "--delay", "30", "a+b*2"), None),
    (lambda: keys("key", "Tab", "space"),
     lambda s: ("«Создать Полиз» says the POLIZ", "Полиз: a b 2 * +" in said(s), said(s))),
    (lambda: keys("key", "Tab", "Tab", "Tab", "Tab", "Right", "Right"), None),
    (lambda: keys("type", "3"), None),
    (lambda: keys("key", "Return"),
     lambda s: ("after Enter the focus is on the cell, read as committed",
                bool(focused(s)) and focused(s)[-1] == ("table cell", "3"), focused(s))),
    (lambda: keys("key", "Down", "4", "Return"),
     lambda s: ("the second cell too", bool(focused(s)) and focused(s)[-1] == ("table cell", "4"), focused(s))),
    (lambda: keys("key", "Tab", "Tab", "Tab", "space"),
     lambda s: ("«Изменить Таблицу» says what was applied", "a = 3, b = 4" in said(s), said(s))),
    (lambda: keys("key", "shift+Tab", "space"),
     lambda s: ("«ВЫЧИСЛИТЬ!!!» says the value", "Значение Выражения: 11" in said(s), said(s))),
    (none, lambda s: caption_labels("Арифметическое выражение", pyatspi.ROLE_TEXT)),
    (none, lambda s: caption_labels("Полиз", pyatspi.ROLE_TEXT)),
    (none, lambda s: caption_labels("Таблица Операндов и их Значений", pyatspi.ROLE_TABLE)),
    (none, lambda s: caption_labels("Значение Выражения", pyatspi.ROLE_TEXT)),
    (lambda: keys("key", "Tab", "Tab", "Tab", "space"),
     lambda s: ("«Пошагово…» opens the step window on its table",
                ("table", "Шаги трансляции") in focused(s), focused(s))),
    (none, lambda s: tabs_selected("Трансляция")),
    (lambda: keys("key", "Right"),
     lambda s: ("→ says the step and its rule", any(n.startswith("Шаг 2 из 7. ") for n in said(s)), said(s))),
    (lambda: keys("key", "ctrl+Tab"),
     lambda s: ("Ctrl+Tab takes the focus into the new page", ("table", "Шаги вычисления") in focused(s),
                focused(s))),
    (none, lambda s: tabs_selected("Вычисление")),
    (lambda: keys("key", "ctrl+shift+Tab"), lambda s: tabs_selected("Трансляция")),
    (lambda: keys("key", "ctrl+t"), None),
    (lambda: keys("key", "1"), verdict_label),
]

WAIT = 10.0   # seconds an expectation may take to hold
SETTLE = 0.7  # seconds after keys that expect nothing
POLL = 150    # milliseconds between looks

current = [0]  # the count of steps begun: the tag of the events that come now
state = {"since": 0.0}


def run():
    step = current[0]
    if step > 0:
        expect = STEPS[step - 1][1]
        waited = time.monotonic() - state["since"]
        if expect is None:
            if waited < SETTLE:
                return True
        else:
            name, ok, detail = expect(step)
            if not ok and waited < WAIT:
                return True
            check(name, ok, detail)
    if step == len(STEPS):
        pyatspi.Registry.stop()
        return False
    current[0] += 1
    state["since"] = time.monotonic()
    if os.environ.get("SCREEN_READER_TEST_TRACE"):
        print("%.2f step %d" % (time.monotonic(), step), flush=True)
    try:
        STEPS[step][0]()
    except Exception as error:
        check("step %d" % step, False, repr(error))
    return True


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1", QT_QPA_PLATFORM="xcb")
    for t in ["object:state-changed:showing", "object:state-changed:focused"]:
        pyatspi.Registry.registerEventListener(note, t)
    app = subprocess.Popen([sys.argv[1]], env=env)
    try:
        deadline = time.monotonic() + 30
        while frame(MAIN_TITLE) is None and time.monotonic() < deadline:
            time.sleep(0.2)
        if frame(MAIN_TITLE) is None:
            print("screen-reader-test: the window never reached the AT-SPI registry")
            print("0 passed, 1 failed")
            return 1
        # No window manager gives the focus: the window is given it as a click would.
        keys("search", "--sync", "--name", MAIN_TITLE, "windowfocus", "--sync")
        GLib.timeout_add(POLL, run)
        pyatspi.Registry.start()
    finally:
        app.terminate()
        app.wait(10)
    failed = [r for r in results if not r[1]]
    for name, ok, detail in results:
        print("%s  %s%s" % ("ok  " if ok else "FAIL", name, "" if ok else "  (%s)" % (detail,)))
    print("screen-reader-test: %d passed, %d failed" % (len(results) - len(failed), len(failed)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
