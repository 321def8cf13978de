"""Real key presses into an X server through its XTEST extension, each key
by its own key code and nothing else: a plain press of the key, as a hand
on a keyboard makes it.

xdotool finds a key by its keysym and adds the modifiers that it thinks the
keysym needs; with the keymaps of xkeyboard-config 2.4x (Debian testing)
it presses Alt around F10, which a program rightly takes for Alt+F10.

    press_keys(display, ["F10", "Right", "alt", "super+Up"])
    key_edge(display, "Down", pressed=True)
"""

import ctypes
import ctypes.util
import time

# xdotool's short names that the tests use, as X keysym names.
KEYSYM_NAMES = {"alt": "Alt_L", "ctrl": "Control_L", "shift": "Shift_L", "super": "Super_L"}

_x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
_xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
_x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x11.XOpenDisplay.restype = ctypes.c_void_p
_x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
_x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
_x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
_x11.XStringToKeysym.restype = ctypes.c_ulong
_x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_x11.XKeysymToKeycode.restype = ctypes.c_ubyte
_xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]


class KeyError_(RuntimeError):
    pass


class _Display:
    def __init__(self, name):
        self.handle = _x11.XOpenDisplay(name.encode())
        if not self.handle:
            raise KeyError_("cannot open the X display %s" % name)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        _x11.XCloseDisplay(self.handle)

    def keycode(self, name):
        keysym = _x11.XStringToKeysym(KEYSYM_NAMES.get(name, name).encode())
        code = _x11.XKeysymToKeycode(self.handle, keysym) if keysym else 0
        if code == 0:
            raise KeyError_("no key of the X display's keymap is %r" % name)
        return code

    def edge(self, code, pressed):
        _xtst.XTestFakeKeyEvent(self.handle, code, 1 if pressed else 0, 0)
        _x11.XSync(self.handle, 0)


def press_keys(display, names, delay_s=0.06):
    """Presses and releases each key in turn, delay_s apart; "super+Up"
    holds the keys before the last one down around it."""
    with _Display(display) as x:
        for name in names:
            codes = [x.keycode(part) for part in name.split("+")]
            for code in codes:
                x.edge(code, True)
            time.sleep(delay_s / 2)
            for code in reversed(codes):
                x.edge(code, False)
            time.sleep(delay_s / 2)


def key_edge(display, name, pressed):
    """Only the press, or only the release, of a key."""
    with _Display(display) as x:
        x.edge(x.keycode(name), pressed)
