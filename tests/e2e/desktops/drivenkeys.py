# The journeys' keyboard, shared by the desktop drivers: chords and plain text turned into
# keysym presses through a desktop's own press(keysym, down), and the drivers' command loop.
# Reads one command per line and answers "ok" or "error <why>" per line:
#
#   keys ctrl+alt+q Escape ...   presses each chord (X keysym names joined by +)
#   type TEXT                    types TEXT (characters of the us layout)
#   ...                          and the driver's own commands (extra)
import sys
import time

# Keysyms of the chord names the journeys use; single characters are looked up below.
NAMED = {"ctrl": 0xffe3, "alt": 0xffe9, "shift": 0xffe1, "super": 0xffeb, "Escape": 0xff1b,
         "Return": 0xff0d, "Tab": 0xff09, "BackSpace": 0xff08, "space": 0x20,
         "Down": 0xff54, "Up": 0xff52, "Caps_Lock": 0xffe5}


def keysym(name):
    if name in NAMED:
        return NAMED[name]
    if len(name) == 1:
        code = ord(name)
        return code if code < 0x100 else 0x01000000 | code
    raise ValueError("unknown key " + name)


def serve(press, extra=None):
    """Answers the commands on stdin; extra maps a command to a function of its argument."""

    def chord(names):
        syms = [keysym(n) for n in names]
        for s in syms:
            press(s, True)
        for s in reversed(syms):
            press(s, False)

    print("ready", flush=True)
    for line in sys.stdin:
        command, _, rest = line.rstrip("\n").partition(" ")
        try:
            if command == "keys":
                for combo in rest.split():
                    chord(combo.split("+"))
                    time.sleep(0.02)
            elif command == "type":
                for ch in rest:
                    needs_shift = ch.isupper() or ch in '~!@#$%^&*()_+{}|:"<>?'
                    chord((["shift"] if needs_shift else []) + [ch.lower() if ch.isupper() else ch])
            elif extra and command in extra:
                extra[command](rest)
            else:
                raise ValueError("unknown command " + command)
            print("ok", flush=True)
        except Exception as error:  # the journey reads the reason
            print("error %s" % error, flush=True)
