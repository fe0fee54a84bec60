#!/usr/bin/python3
"""The updater as a screen reader meets it, through Debian's AT-SPI client (pyatspi) on the
session bus of the test: what it reads on each screen, and an update carried out by AT-SPI
actions alone.

    screen_reader.py enable                 switch accessibility on, as a screen reader does
    screen_reader.py disable                switch it off, as a desktop without assistive technology has it
    screen_reader.py update LANG STRINGS    read every screen of a whole update and press through it
    screen_reader.py error LANG STRINGS     OK without a controller: read the error screen, then Close
    screen_reader.py absent                 accessibility is off: the program stays off the bus

LANG is the language the program was started in (en, ja, ...); STRINGS the table of every text
(table, language, text). Exits 0 when everything read as expected, else prints what did not.
"""

import csv
import sys
import time

from gi.repository import Gio, GLib

SETTLE_S = 0.3


def switch(on):
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                  GLib.Variant("(ssv)", ("org.a11y.Status", "IsEnabled", GLib.Variant("b", on))),
                  None, Gio.DBusCallFlags.NONE, 10000, None)


class Strings:
    def __init__(self, path, lang):
        self.lang = lang
        self.table = {}
        with open(path, encoding="utf-8") as f:
            for row in csv.reader(f, delimiter="\t", quoting=csv.QUOTE_NONE):
                if len(row) == 3:
                    self.table[(row[0], row[1])] = row[2]

    def __call__(self, name, lang=None):
        return self.table[(name, lang or self.lang)]

    def languages(self):
        return [self.table[("LANGUAGE_SELECTION", code)]
                for code in ("en", "fr", "de", "es", "it", "nl", "ru", "pt", "zh-Hans", "zh-Hant", "ko", "ja")]


def expect(condition, what):
    if not condition:
        raise AssertionError(what)


def wait_for(what, check, timeout=30.0):
    """Objects come and go while a screen changes: a read that fails is tried again."""
    end = time.time() + timeout
    last = None
    while time.time() < end:
        try:
            result = check()
            if result:
                return result
        except (AssertionError, ValueError, GLib.Error, RuntimeError, AttributeError) as e:
            last = e
        time.sleep(0.1)
    raise AssertionError("timed out waiting for %s%s" % (what, " (%s)" % last if last else ""))


class Screen:
    """The program's objects as the registry hands them out."""

    def __init__(self, pyatspi):
        self.pyatspi = pyatspi
        self.app = wait_for("the program on the accessibility bus", self.find_app)

    def find_app(self):
        for app in self.pyatspi.Registry.getDesktop(0):
            if app is not None and app.get_toolkit_name() == "JUCE":
                return app
        return None

    def all(self, root=None):
        root = root or self.app
        for i in range(root.childCount):
            child = root.getChildAtIndex(i)
            if child is not None:
                yield child
                yield from self.all(child)

    def by_role(self, role):
        return [a for a in self.all() if a.getRole() == role]

    def showing(self, role):
        return [a for a in self.by_role(role) if a.getState().contains(self.pyatspi.STATE_SHOWING)]

    def text(self):
        (panel,) = self.by_role(self.pyatspi.ROLE_PANEL)
        return panel.queryText().getText(0, -1)

    def buttons(self):
        return sorted(b.name for b in self.showing(self.pyatspi.ROLE_PUSH_BUTTON))

    def focused(self):
        return [a for a in self.all() if a.getState().contains(self.pyatspi.STATE_FOCUSED)]

    def button(self, name):
        (b,) = [b for b in self.showing(self.pyatspi.ROLE_PUSH_BUTTON) if b.name == name]
        return b

    def press(self, name):
        action = self.button(name).queryAction()
        expect(action.getName(0) == "click", "the button's action is %r" % action.getName(0))
        expect(action.doAction(0), "the button refused its action")

    def expect_screen(self, what, text_parts, buttons, focus, locale):
        """Waits until the screen reads as expected, then checks the locale of what it read."""
        def reads():
            text = self.text()
            missing = [p for p in text_parts if p not in text]
            expect(not missing, "%s: %r lacks %r" % (what, text, missing))
            expect(self.buttons() == sorted(buttons), "%s: buttons %r, not %r" % (what, self.buttons(), sorted(buttons)))
            focused = [a.name for a in self.focused()]
            expect(focused == [focus], "%s: the focus is on %r, not %r" % (what, focused, focus))
            return True

        wait_for(what, reads)
        for obj in [self.by_role(self.pyatspi.ROLE_PANEL)[0], self.button(focus)]:
            expect(obj.get_object_locale() == locale, "%s: %s has the locale %r, not %r"
                   % (what, obj.name, obj.get_object_locale(), locale))
        print("%s reads: %r; buttons %r, focus on %r, locale %s" % (what, self.text(), self.buttons(), focus, locale))


LOCALES = {"zh-Hans": "zh_CN", "zh-Hant": "zh_TW"}


def language_screen(screen, s):
    pyatspi = screen.pyatspi
    screen.expect_screen("the language screen", [s("STR_0005"), s("STR_0006")], [s("STR_0001"), s("STR_0003")],
                         s("STR_0001"), LOCALES.get(s.lang, s.lang))

    (frame,) = screen.by_role(pyatspi.ROLE_FRAME)
    expect(frame.name == s("STR_0000"), "the window is called %r" % frame.name)
    expect(frame.getState().contains(pyatspi.STATE_ACTIVE), "the window is not active")

    (box,) = screen.showing(pyatspi.ROLE_COMBO_BOX)
    items = [box.getChildAtIndex(i) for i in range(box.childCount)]
    expect([i.name for i in items] == s.languages(), "the list offers %r" % [i.name for i in items])
    expect(all(i.getRole() == pyatspi.ROLE_LIST_ITEM for i in items), "the list's items are not list items")
    selection = box.querySelection()
    expect(selection.nSelectedChildren == 1 and selection.getSelectedChild(0).name == s("LANGUAGE_SELECTION"),
           "the list has not the program's language chosen")
    print("the language list offers %r, %r chosen" % ([i.name for i in items], box.name))
    return box


def switch_language(screen, s, box):
    """Picks Japanese in the list and back again by the list's selection, as a screen reader's user does."""
    languages = s.languages()
    box.querySelection().selectChild(languages.index(s("LANGUAGE_SELECTION", "ja")))
    wait_for("the buttons in Japanese", lambda: screen.buttons() == sorted([s("STR_0001", "ja"), s("STR_0003", "ja")]))
    wait_for("the screen in Japanese", lambda: s("STR_0005", "ja") in screen.text())
    box.querySelection().selectChild(languages.index(s("LANGUAGE_SELECTION")))
    wait_for("the buttons back in the program's language", lambda: screen.buttons() == sorted([s("STR_0001"), s("STR_0003")]))


def update(screen, s):
    pyatspi = screen.pyatspi
    locale = LOCALES.get(s.lang, s.lang)
    box = language_screen(screen, s)
    if s.lang != "ja":
        switch_language(screen, s, box)

    screen.press(s("STR_0001"))
    name = s("NAME_001")
    screen.expect_screen("the confirmation", [s("STR_0009") % name, s("STR_0010") % ("1", "00"), s("STR_0011") % ("1", "05")],
                         [s("STR_0002"), s("STR_0004")], s("STR_0002"), locale)

    screen.press(s("STR_0002"))

    def progress():
        (bar,) = screen.showing(pyatspi.ROLE_PROGRESS_BAR)
        return bar

    bar = wait_for("the progress bar", progress)
    value = bar.queryValue()
    expect(value.minimumValue == 0 and value.maximumValue == 100, "the progress goes from %r to %r" % (value.minimumValue, value.maximumValue))
    first = value.currentValue
    risen = wait_for("the progress to rise", lambda: value.currentValue > first and value.currentValue)
    print("the writing screen reads %r; progress %.1f, then %.1f" % (screen.text(), first, risen))
    expect(s("STR_0013") in screen.text(), "the writing screen lacks %r" % s("STR_0013"))

    screen.expect_screen("the completion", [s("STR_0014") % name], [s("STR_0001")], s("STR_0001"), locale)
    screen.press(s("STR_0001"))


def error(screen, s):
    language_screen(screen, s)
    screen.press(s("STR_0001"))
    screen.expect_screen("the error screen", [s("STR_0008") % s("NAME_001"), "Error ID: 0x0E21"], [s("STR_0004")],
                         s("STR_0004"), LOCALES.get(s.lang, s.lang))
    screen.press(s("STR_0004"))


def main():
    if sys.argv[1] in ("enable", "disable"):
        switch(sys.argv[1] == "enable")
        return 0

    import pyatspi  # connects to the accessibility bus: only once it is switched on
    if sys.argv[1] == "absent":
        time.sleep(3)
        apps = [a for a in pyatspi.Registry.getDesktop(0) if a is not None and a.get_toolkit_name() == "JUCE"]
        expect(not apps, "the program is on the accessibility bus with accessibility off")
        print("accessibility off: no JUCE application on the bus")
        return 0

    mode, lang, strings = sys.argv[1:4]
    screen = Screen(pyatspi)
    {"update": update, "error": error}[mode](screen, Strings(strings, lang))
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except AssertionError as e:
        print("screen reader: %s" % e, file=sys.stderr)
        sys.exit(1)
