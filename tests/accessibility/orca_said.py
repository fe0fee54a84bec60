#!/usr/bin/python3
"""What Orca said, read from its debug log, against what a user of the updater must hear.

    orca_said.py LOG update LANG STRINGS NEIGHBOUR          the keyboard-only update
    orca_said.py LOG not-connected LANG STRINGS NEIGHBOUR   OK without a controller: the 0x0E21 screen

Prints every phrase Orca spoke, then checks that each screen's message is among them: the
confirmation with both versions, the writing notice and the completion, or the error with its
identifier; in the update, the language NEIGHBOUR too, chosen on the closed list and highlighted
in the open one. Exits 0 when everything was said, else prints what was not.
"""

import re
import sys

from screen_reader import DONE, Strings

# Orca logs each phrase as SPEECH OUTPUT: '<phrase>', then the voice; a phrase may span lines.
PHRASE = re.compile(r"SPEECH OUTPUT: '(.*?)'(?=\s*(?:voice=|\{|ACSS|$))", re.DOTALL | re.MULTILINE)


def spoken(log):
    with open(log, encoding="utf-8", errors="replace") as f:
        return [" ".join(p.split()) for p in PHRASE.findall(f.read()) if p.strip()]


def main():
    log, scenario, lang, strings, neighbour = sys.argv[1:6]
    s = Strings(strings, lang)
    name = s("NAME_001")
    expected = {
        "update": [s("STR_0009") % name, s("STR_0010") % ("1", "00"), s("STR_0011") % ("1", "05"), s("STR_0002"),
                   s("STR_0012") % name, s("STR_0013"), s("STR_0014") % name],
        "not-connected": [s("STR_0008") % name, "0x0E21"],
    }[scenario]

    phrases = spoken(log)
    print("Orca said, in order:")
    for p in phrases:
        print("    %s" % p)

    everything = "\n".join(phrases)
    missing = [e for e in expected if " ".join(e.split()) not in everything]
    if missing:
        print("Orca never said: %r" % missing, file=sys.stderr)
        return 1
    if scenario == "update":
        choice = s("LANGUAGE_SELECTION", neighbour)
        times = sum(p.count(choice) for p in phrases)
        if times < 2:
            print("Orca said %r %d times, not on the closed list and in the open one" % (choice, times), file=sys.stderr)
            return 1
    print("Orca said every message of the %s: %r" % (scenario, expected))
    return 0


if __name__ == "__main__":
    if main() != 0:
        sys.exit(1)
    print(DONE)
