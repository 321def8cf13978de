"""The NC drilling program of a hole table, computed anew in Python.

inch_text(rad, v) is the inch text of one design coordinate; nc_program(rad,
holes) the whole program as bytes, or None when an inch value is not finite
(no program is written then).
"""

import decimal
import math

INCH_DIVISOR = 6.666  # design units of the machined radius

HEADER = (
    "(Use text processor to replace codes not of your machine)",
    "G20 G40 G80",
    "G90",
    "G92 X0 Y0 Z0",
    "F20 S2000",
    "M03",
    "G00 Z0.1",
)
TRAILER = ("G00 Z1", "G00 X0 Y0 Z0", "M30")
HEADER_LINES = len(HEADER)

# Enough digits for the exact value of any finite double with three decimals.
_EXACT = decimal.Context(prec=1200, rounding=decimal.ROUND_HALF_UP, Emax=2000, Emin=-2000)
_THOUSANDTH = decimal.Decimal("0.001")


def inch_value(rad, v):
    return (rad * v) / INCH_DIVISOR


def inch_text(rad, v):
    """Rounded to three decimals, half away from zero, judged on the exact
    binary value; at least one decimal, no trailing zeros after it."""
    value = inch_value(rad, v)
    if not math.isfinite(value):
        return None
    text = _three_decimals(value)
    if text.endswith("00"):
        text = text[:-2]
    elif text.endswith("0"):
        text = text[:-1]
    return "0.0" if text == "-0.0" else text  # a negative value that rounds to zero


def _three_decimals(value):
    # A double lies exactly halfway between two thousandths only if it is a
    # whole number of sixteenths (a half thousandth is 1 / 2000 = 1 / (16 * 125)).
    # Elsewhere the correctly rounded "%.3f" is the nearest thousandth, which
    # is what half-away-from-zero gives too; only the ties need the exact
    # decimal value, where Decimal's ROUND_HALF_UP goes away from zero.
    if not (value * 16.0).is_integer():
        return "%.3f" % value
    return exact_three_decimals(value)


def exact_three_decimals(value):
    return f"{decimal.Decimal(value).quantize(_THOUSANDTH, context=_EXACT):f}"


def hole_line(rad, x, y):
    xt, yt = inch_text(rad, x), inch_text(rad, y)
    if xt is None or yt is None:
        return None
    return f"G81 X{xt} Y{yt} Z-0.3 R0.1"


def nc_program(rad, holes):
    lines = list(HEADER)
    for x, y in holes:
        line = hole_line(rad, x, y)
        if line is None:
            return None
        lines.append(line)
    lines.extend(TRAILER)
    return "".join(line + "\r\n" for line in lines).encode("ascii")
