#!/usr/bin/python3
"""The updater as a screen reader meets it, through Debian's AT-SPI client (pyatspi) on the
session bus of the test: what it reads on each screen, and an update carried out by AT-SPI
actions alone.

    screen_reader.py enable                 switch accessibility on, as a screen reader does
    screen_reader.py disable                switch it off, as a desktop without assistive technology has it
    screen_reader.py registry               start the registry (D-Bus starts it on a call), as a screen
                                            reader running in the session has it before any program
    screen_reader.py update LANG STRINGS HOW     read every screen of a whole update and press through it
    screen_reader.py error LANG STRINGS HOW      OK without a controller: read the error screen, then Close
    screen_reader.py recovery LANG STRINGS HOW   OK with a controller whose version cannot be read: the
                                                 recovery steps, then Close
    screen_reader.py absent PID                  accessibility is off: the program stays off the bus
    screen_reader.py late                        the program comes onto the bus once accessibility is
                                                 switched on after its start
    screen_reader.py still PID                   a still screen sends nothing to a listening reader
    screen_reader.py registry-restarts           the registry ends and is started again: the program
                                                 joins the new one's desktop by itself
    screen_reader.py shows SECONDS LANG STRINGS SCREEN [DETAIL...]
                                                 waits until the window reads as SCREEN (see
                                                 expected_screen) and shows its buttons, then prints
                                                 its text and each button's name and screen extents
    screen_reader.py where NAME [SECONDS]        prints the centre of the showing button called NAME,
                                                 in screen coordinates, for a pointer to click

LANG is the language the program was started in (en, ja, ...); STRINGS the table of every text
(table, language, text); HOW the way this reader listens for a screen's message: "announcement"
(object:announcement, as Orca 45 and later) or "notification" (a notification's showing, as Orca
43). Every new screen's message must be heard once, as it appears, and nothing for a redraw of the
same screen. Exits 0 when everything read and was heard as expected, else prints what did not.
"""

import csv
import glob
import sys
import time

from gi.repository import Gio, GLib

DONE = "reader script: done"


def switch(on):
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                  GLib.Variant("(ssv)", ("org.a11y.Status", "IsEnabled", GLib.Variant("b", on))),
                  None, Gio.DBusCallFlags.NONE, 10000, None)


def bounded_ranges(obj, box):
    """The texts of obj's lines within box (screen coordinates), asked over the accessibility bus
    itself: pyatspi's own getBoundedRanges crashes in Debian 12's client library."""
    bus = accessibility_bus()
    x, y, w, h = box
    (ranges,) = bus.call_sync(obj.app.bus_name, obj.path, "org.a11y.atspi.Text", "GetBoundedRanges",
                              GLib.Variant("(iiiiuuu)", (x, y, w, h, 0, 0, 0)), GLib.VariantType("(a(iisv))"),
                              Gio.DBusCallFlags.NONE, 10000, None).unpack()
    bus.close_sync(None)
    return [content for _, _, content, _ in ranges]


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


def version_parts(version):
    """A version as its line on the confirmation takes it: "1.05" gives ("1", "05")."""
    major, minor = version.split(".")
    return major, minor


def error_line(identifier):
    """An error screen's identifier as it reads: four upper-case hexadecimal digits."""
    return "Error ID: 0x%04X" % identifier


def expected_screen(s, screen, *details):
    """What a screen must read, as parts of its text, and the captions of its buttons, from the
    program's own strings: the language screen; the confirmation, DETAILS being the controller's
    version and the update file's ("1.00", "1.05"); the writing notice; the completion; the
    controller not connected, and the update file refused (DETAILS: its identifier, "0x0E01"),
    each with its identifier; the recovery steps."""
    name = s("NAME_001")
    if screen == "language":
        return [s("STR_0005"), s("STR_0006")], [s("STR_0001"), s("STR_0003")]
    if screen == "confirmation":
        current, update = details
        return ([s("STR_0009") % name, s("STR_0010") % version_parts(current), s("STR_0011") % version_parts(update)],
                [s("STR_0002"), s("STR_0004")])
    if screen == "writing":
        return [s("STR_0012") % name, s("STR_0013")], []
    if screen == "completion":
        return [s("STR_0014") % name], [s("STR_0001")]
    if screen == "not-connected":
        return [s("STR_0008") % name, error_line(0xE21)], [s("STR_0004")]
    if screen == "file-refused":
        (identifier,) = details
        return [s("STR_0007"), error_line(int(identifier, 16))], [s("STR_0004")]
    if screen == "recovery":
        return [s("STR_00%02d" % n) for n in (15, 16, 17, 18, 19, 21)], [s("STR_0004")]
    raise ValueError("no screen called %r" % screen)


def expect(condition, what):
    if not condition:
        raise AssertionError(what)


def pump(seconds):
    """Lets the events that came meanwhile reach their listeners, for a while."""
    end = time.time() + seconds
    context = GLib.MainContext.default()
    while time.time() < end:
        while context.iteration(False):
            pass
        time.sleep(0.02)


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
        pump(0.1)
    raise AssertionError("timed out waiting for %s%s" % (what, " (%s)" % last if last else ""))


class Heard:
    """The messages the program gave this reader, in the way it listens for them: each as
    (text, assertive)."""

    EVENTS = {"announcement": "object:announcement", "notification": "object:state-changed:showing"}

    def __init__(self, pyatspi, how):
        self.pyatspi = pyatspi
        self.how = how
        self.messages = []
        pyatspi.Registry.registerEventListener(self.on_event, self.EVENTS[how])
        # The program learns who listens from the registry: give it a moment to hear of this one.
        pump(0.5)

    def on_event(self, event):
        try:
            if event.host_application is None or event.host_application.get_toolkit_name() != "JUCE":
                return
            if self.how == "announcement":
                self.messages.append((event.any_data, event.detail1 == 2))
            elif event.source.getRole() == self.pyatspi.ROLE_NOTIFICATION and event.detail1:
                attributes = dict(a.split(":", 1) for a in event.source.getAttributes())
                self.messages.append((event.source.name, attributes.get("container-live") == "assertive"))
        except GLib.Error:
            pass

    def expect_once(self, what, message, assertive):
        """The screen's message was the next one given, once, and as urgently as it should be;
        what came after it is kept for the screens after this one."""
        wait_for("%s's message to be heard" % what, lambda: any(m == message for m, _ in self.messages), 10)
        pump(0.5)
        heard = [a for m, a in self.messages if m == message]
        expect(len(heard) == 1, "%s: the message was heard %d times" % (what, len(heard)))
        expect(self.messages[0][0] == message, "%s: heard before it: %r" % (what, self.messages[0][0]))
        expect(heard[0] == assertive, "%s: the message was %s" % (what, "assertive" if heard[0] else "polite"))
        print("%s was heard once, %s: %r" % (what, "assertive" if assertive else "polite", message))
        self.messages = self.messages[1:]

    def expect_none(self, what):
        pump(0.5)
        expect(not self.messages, "%s: messages heard: %r" % (what, self.messages))
        print("%s: nothing heard, as it should be" % what)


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

    def centre(self, name):
        """The middle of the button called name, in screen coordinates: where a pointer clicks it."""
        x, y, w, h = self.button(name).queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
        expect(w > 0 and h > 0, "the button %r has no place on the screen" % name)
        return x + w // 2, y + h // 2

    def reads(self, what, text_parts, buttons):
        """Whether the window reads as expected and shows exactly these buttons; says what not."""
        text = self.text()
        missing = [p for p in text_parts if p not in text]
        expect(not missing, "%s: the window reads %r, which lacks %r" % (what, text, missing))
        expect(self.buttons() == sorted(buttons), "%s: buttons %r, not %r" % (what, self.buttons(), sorted(buttons)))
        return True

    def describe(self):
        """The screen's text and every showing button's name and extents, as a user sees them."""
        lines = ["text: %r" % self.text()]
        for b in self.showing(self.pyatspi.ROLE_PUSH_BUTTON):
            x, y, w, h = b.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
            lines.append("button %r at %d,%d, %dx%d" % (b.name, x, y, w, h))
        return "\n".join(lines)

    def expect_text_in_place(self, what):
        """Each line of the screen's text is where the screen draws it, top to bottom, inside the
        window, as flat review and a magnifier find it; the point at a line's first character
        names that character."""
        pyatspi = self.pyatspi
        (panel,) = self.by_role(pyatspi.ROLE_PANEL)
        text = panel.queryText()
        px, py, pw, ph = panel.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        start, lines, last_top = 0, [], -1
        for line in text.getText(0, -1).split("\n"):
            end = start + len(line)
            if line.strip():
                x, y, w, h = text.getRangeExtents(start, end, pyatspi.DESKTOP_COORDS)
                expect(w > 0 and h > 0, "%s: the line %r has no place" % (what, line))
                expect(px <= x and py <= y and x + w <= px + pw and y + h <= py + ph,
                       "%s: the line %r at %r lies outside the screen at %r" % (what, line, (x, y, w, h), (px, py, pw, ph)))
                expect(y > last_top, "%s: the line %r is not below the one before it" % (what, line))
                cx, cy, cw, ch = text.getCharacterExtents(start, pyatspi.DESKTOP_COORDS)
                at = text.getOffsetAtPoint(cx + cw // 2, cy + ch // 2, pyatspi.DESKTOP_COORDS)
                expect(at == start, "%s: the point on %r's first character names offset %d, not %d" % (what, line, at, start))
                last_top = y
                lines.append(line)
            start = end + 1
        bounded = [content.rstrip("\n") for content in bounded_ranges(panel, (px, py, pw, ph))]
        expect([b for b in bounded if b.strip()] == lines, "%s: the ranges within the screen are %r" % (what, bounded))

    def expect_screen(self, what, text_parts, buttons, focus, locale):
        """Waits until the screen reads as expected, then checks the locale of what it read."""
        def reads():
            self.reads(what, text_parts, buttons)
            focused = [a.name for a in self.focused()]
            expect(focused == [focus], "%s: the focus is on %r, not %r" % (what, focused, focus))
            return True

        wait_for(what, reads)
        self.expect_text_in_place(what)
        for obj in [self.by_role(self.pyatspi.ROLE_PANEL)[0], self.button(focus)]:
            expect(obj.get_object_locale() == locale, "%s: %s has the locale %r, not %r"
                   % (what, obj.name, obj.get_object_locale(), locale))
        print("%s reads: %r; buttons %r, focus on %r, locale %s" % (what, self.text(), self.buttons(), focus, locale))


LOCALES = {"zh-Hans": "zh_CN", "zh-Hant": "zh_TW"}


def language_screen(screen, s):
    pyatspi = screen.pyatspi
    screen.expect_screen("the language screen", *expected_screen(s, "language"), s("STR_0001"), LOCALES.get(s.lang, s.lang))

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


def update(screen, s, heard):
    pyatspi = screen.pyatspi
    locale = LOCALES.get(s.lang, s.lang)
    box = language_screen(screen, s)
    if s.lang != "ja":
        switch_language(screen, s, box)
        heard.expect_none("the language screen in another language and back")

    screen.press(s("STR_0001"))
    screen.expect_screen("the confirmation", *expected_screen(s, "confirmation", "1.00", "1.05"), s("STR_0002"), locale)
    heard.expect_once("the confirmation", screen.text(), False)

    screen.press(s("STR_0002"))

    def progress():
        (bar,) = screen.showing(pyatspi.ROLE_PROGRESS_BAR)
        return bar

    bar = wait_for("the progress bar", progress)
    value = bar.queryValue()
    expect(value.minimumValue == 0 and value.maximumValue == 100, "the progress goes from %r to %r" % (value.minimumValue, value.maximumValue))
    first = value.currentValue
    risen = wait_for("the progress to rise", lambda: value.currentValue > first and value.currentValue)
    writing = screen.text()
    print("the writing screen reads %r; progress %.1f, then %.1f" % (writing, first, risen))
    missing = [p for p in expected_screen(s, "writing")[0] if p not in writing]
    expect(not missing, "the writing screen lacks %r" % missing)
    heard.expect_once("the writing screen", writing, False)

    screen.expect_screen("the completion", *expected_screen(s, "completion"), s("STR_0001"), locale)
    heard.expect_once("the completion", screen.text(), False)
    screen.press(s("STR_0001"))


def error(screen, s, heard):
    language_screen(screen, s)
    heard.expect_none("the language screen")
    screen.press(s("STR_0001"))
    screen.expect_screen("the error screen", *expected_screen(s, "not-connected"), s("STR_0004"), LOCALES.get(s.lang, s.lang))
    heard.expect_once("the error screen", screen.text(), True)
    screen.press(s("STR_0004"))


def recovery(screen, s, heard):
    language_screen(screen, s)
    screen.press(s("STR_0001"))
    screen.expect_screen("the recovery steps", *expected_screen(s, "recovery"), s("STR_0004"), LOCALES.get(s.lang, s.lang))
    heard.expect_once("the recovery steps", screen.text(), True)
    screen.press(s("STR_0004"))


def program_on_bus(pyatspi):
    return [a for a in pyatspi.Registry.getDesktop(0) if a is not None and a.get_toolkit_name() == "JUCE"]


def late(pyatspi):
    """Accessibility is switched on after the program started, as a screen reader does when it
    starts: the program must come onto the bus by itself."""
    expect(not program_on_bus(pyatspi), "the program is on the accessibility bus with accessibility off")
    switched = time.time()
    switch(True)
    wait_for("the program on the bus after accessibility was switched on", lambda: program_on_bus(pyatspi), 10)
    took = time.time() - switched
    print("the program came onto the accessibility bus %.2f s after accessibility was switched on" % took)
    expect(took <= 2.0, "the program took %.2f s to come onto the bus" % took)


def accessibility_bus():
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    (address,) = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                                   GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, 10000, None).unpack()
    return Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)


def program_on_desktop(bus):
    """Whether the registry's desktop holds the program, asked of the registry itself (which
    D-Bus starts on the call when it is not running)."""
    (children,) = bus.call_sync("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root", "org.a11y.atspi.Accessible",
                                "GetChildren", None, GLib.VariantType("(a(so))"), Gio.DBusCallFlags.NONE, 10000, None).unpack()
    for name, path in children:
        try:
            (toolkit,) = bus.call_sync(name, path, "org.freedesktop.DBus.Properties", "Get",
                                       GLib.Variant("(ss)", ("org.a11y.atspi.Application", "ToolkitName")),
                                       GLib.VariantType("(v)"), Gio.DBusCallFlags.NONE, 2000, None).unpack()
            if toolkit == "JUCE":
                return True
        except GLib.Error:
            pass
    return False


def registry_restarts():
    import os
    import signal
    bus = accessibility_bus()
    wait_for("the program on the registry's desktop", lambda: program_on_desktop(bus), 30)
    (pid,) = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                           "GetConnectionUnixProcessID", GLib.Variant("(s)", ("org.a11y.atspi.Registry",)),
                           GLib.VariantType("(u)"), Gio.DBusCallFlags.NONE, 10000, None).unpack()
    os.kill(pid, signal.SIGKILL)
    wait_for("the registry to end", lambda: not os.path.exists("/proc/%d/status" % pid)
             or "Z" in open("/proc/%d/status" % pid).read().split("State:")[1][:4], 10)
    ended = time.time()
    wait_for("the program on the new registry's desktop", lambda: program_on_desktop(bus), 10)
    print("the registry was started again; the program was on its desktop %.2f s after the old one ended" % (time.time() - ended))


def wakeups_per_second(pid):
    """How often the program's threads woke, over two seconds: the floor is JUCE's own, its
    window's vertical-blank timer at a hundred a second."""
    before = wakeups(pid)
    pump(2.0)
    return (wakeups(pid) - before) / 2.0


def still(screen, pid):
    """On a still screen a listening reader hears nothing at all."""
    events = []
    listener = lambda event: events.append(event.type) if event.host_application is not None \
        and event.host_application.get_toolkit_name() == "JUCE" else None
    for kind in ("object:", "window:", "focus:"):
        screen.pyatspi.Registry.registerEventListener(listener, kind)
    pump(1.0)
    events.clear()
    rate = wakeups_per_second(pid)
    print("a still screen with a reader listening: %d events, %.1f wake-ups a second" % (len(events), rate))
    expect(not events, "events on a still screen: %r" % events)


def wakeups(pid):
    """Every time a thread of the process that had gone to sleep was woken, as the kernel counts
    them (its voluntary switches; the others are the machine's load, not the program's)."""
    total = 0
    for status in glob.glob("/proc/%d/task/*/status" % pid):
        with open(status) as f:
            for line in f:
                if line.startswith("voluntary_ctxt_switches"):
                    total += int(line.split()[1])
    return total


def shows(screen, seconds, s, name, details):
    """Waits until the window reads as the screen called name, then prints what it shows."""
    what = "the %s screen" % name
    wait_for(what, lambda: screen.reads(what, *expected_screen(s, name, *details)), seconds)
    print("%s shows\n%s" % (what, screen.describe()))


def where(screen, name, seconds):
    """Waits for the button called name to show, then prints its centre: "X Y"."""
    x, y = wait_for("the button %r to show" % name, lambda: screen.centre(name), seconds)
    print(x, y)


def main():
    if sys.argv[1] in ("enable", "disable"):
        switch(sys.argv[1] == "enable")
        return 0

    if sys.argv[1] == "registry":
        print("the registry runs; its desktop holds the program: %s" % program_on_desktop(accessibility_bus()))
        return 0

    import pyatspi  # connects to the accessibility bus: only once it is switched on
    if sys.argv[1] == "absent":
        time.sleep(1)
        rate = wakeups_per_second(int(sys.argv[2]))
        expect(not program_on_bus(pyatspi), "the program is on the accessibility bus with accessibility off")
        print("accessibility off: no JUCE application on the bus; a still screen, %.1f wake-ups a second" % rate)
        return 0

    if sys.argv[1] == "late":
        late(pyatspi)
        return 0

    if sys.argv[1] == "still":
        still(Screen(pyatspi), int(sys.argv[2]))
        return 0

    if sys.argv[1] == "registry-restarts":
        registry_restarts()
        return 0

    if sys.argv[1] == "shows":
        seconds, lang, strings, name = sys.argv[2:6]
        shows(Screen(pyatspi), float(seconds), Strings(strings, lang), name, sys.argv[6:])
        return 0

    if sys.argv[1] == "where":
        where(Screen(pyatspi), sys.argv[2], float(sys.argv[3]) if len(sys.argv) > 3 else 10.0)
        return 0

    mode, lang, strings, how = sys.argv[1:5]
    screen = Screen(pyatspi)
    heard = Heard(pyatspi, how)
    {"update": update, "error": error, "recovery": recovery}[mode](screen, Strings(strings, lang), heard)
    return 0


if __name__ == "__main__":
    try:
        main()
    except AssertionError as e:
        print("screen reader: %s" % e, file=sys.stderr)
        sys.exit(1)
    # The last word, which a script that crashed never says.
    print(DONE)
