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


# ---- the checks, each on what one step of keys brought -----------------------


def relations():
    main = frame(MAIN_TITLE)
    for caption, role in [("Арифметическое выражение", pyatspi.ROLE_TEXT), ("Полиз", pyatspi.ROLE_TEXT),
                          ("Таблица Операндов и их Значений", pyatspi.ROLE_TABLE),
                          ("Значение Выражения", pyatspi.ROLE_TEXT)]:
        label = named(main, pyatspi.ROLE_LABEL, caption)
        targets = []
        if label is not None:
            for relation in label.getRelationSet():
                if relation.getRelationType() == pyatspi.RELATION_LABEL_FOR:
                    targets += [relation.getTarget(i) for i in range(relation.getNTargets())]
        check("caption «%s» labels its control" % caption,
              any(t.getRole() == role for t in targets), [str(t) for t in targets])


def tabs_selected(expected):
    steps = frame(STEPS_TITLE)
    tabs = find(steps, lambda o: o.getRole() == pyatspi.ROLE_PAGE_TAB_LIST)
    states = {}
    for tab in tabs or []:
        tab.clear_cache()
        states[tab.name] = tab.getState().contains(pyatspi.STATE_SELECTED)
    check("only the tab «%s» is selected" % expected,
          states and all(on == (name.replace("&", "") == expected) for name, on in states.items()), states)


def feedback_label():
    steps = frame(STEPS_TITLE)
    spoken = [n for n in said(current[0] - 1) if n.startswith(VERDICTS)]
    label = find(steps, lambda o: o.getRole() == pyatspi.ROLE_LABEL and o.name.startswith(VERDICTS))
    check("the verdict's label holds what was said and takes the keyboard focus",
          label is not None and spoken and label.name == spoken[-1]
          and label.getState().contains(pyatspi.STATE_FOCUSABLE), (label and label.name, spoken))


# Each step: a name, the keys (or a call), and what a reader must have been told after it.
STEPS = [
    ("typed", lambda: keys("type", "--delay", "30", "a+b*2"), None),
    ("Создать Полиз", lambda: keys("key", "Tab", "space"),
     lambda s: check("«Создать Полиз» says the POLIZ", "Полиз: a b 2 * +" in said(s), said(s))),
    ("to a's value", lambda: keys("key", "Tab", "Tab", "Tab", "Tab", "Right", "Right"), None),
    ("a = 3", lambda: keys("type", "3"), None),
    ("Enter in a's cell", lambda: keys("key", "Return"),
     lambda s: check("after Enter the focus is on the cell, read as committed",
                     focused(s) and focused(s)[-1] == ("table cell", "3"), focused(s))),
    ("b = 4", lambda: keys("key", "Down", "4", "Return"),
     lambda s: check("the second cell too", focused(s) and focused(s)[-1] == ("table cell", "4"), focused(s))),
    ("Изменить Таблицу", lambda: keys("key", "Tab", "Tab", "Tab", "space"),
     lambda s: check("«Изменить Таблицу» says what was applied", "a = 3, b = 4" in said(s), said(s))),
    ("ВЫЧИСЛИТЬ!!!", lambda: keys("key", "shift+Tab", "space"),
     lambda s: check("«ВЫЧИСЛИТЬ!!!» says the value", "Значение Выражения: 11" in said(s), said(s))),
    ("captions", relations, None),
    ("Пошагово…", lambda: keys("key", "Tab", "Tab", "Tab", "space"), None),
    ("tab selected", lambda: tabs_selected("Трансляция"), None),
    ("→", lambda: keys("key", "Right"),
     lambda s: check("→ says the step and its rule", any(n.startswith("Шаг 2 из 7. ") for n in said(s)), said(s))),
    ("Ctrl+Tab", lambda: keys("key", "ctrl+Tab"),
     lambda s: check("Ctrl+Tab takes the focus into the new page",
                     ("table", "Шаги вычисления") in focused(s), focused(s))),
    ("tab selected after Ctrl+Tab", lambda: tabs_selected("Вычисление"), None),
    ("back", lambda: keys("key", "ctrl+shift+Tab"), None),
    ("practice", lambda: keys("key", "ctrl+t"), None),
    ("answer 1", lambda: keys("key", "1"),
     lambda s: check("a practice answer says its verdict", any(n.startswith(VERDICTS) for n in said(s)), said(s))),
    ("verdict label", feedback_label, None),
]

current = [0]


def run():
    step = current[0]
    if step > 0 and STEPS[step - 1][2]:
        STEPS[step - 1][2](step)  # its events carry the count of steps begun
    if step == len(STEPS):
        pyatspi.Registry.stop()
        return False
    current[0] += 1
    if os.environ.get("SCREEN_READER_TEST_TRACE"):
        print("%.2f step" % time.monotonic(), STEPS[step][0], flush=True)
    try:
        STEPS[step][1]()
    except Exception as error:
        check(STEPS[step][0], False, repr(error))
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
        GLib.timeout_add(900, run)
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
