"""Where the five layout modes put their holes, computed anew in Python.

A second computation of the layouts, written from the description of the
modes and not from our C++, so that a test can compare the two. Python floats
are IEEE doubles and math.cos / math.sin are the C library's, so every
formula below, evaluated in the documented order, gives the very doubles the
program should record.

    run_layout(mode, Design(...)) -> Layout(holes, full, stop, rings, rows)
"""

import math
from dataclasses import dataclass, field

TABLE_SLOTS = 5001  # slots 0 to 5000

ANGLE_STEP_NUMERATOR = 6.2828  # not 2 pi: a full ring is slightly short of a turn
ANGLE_BOUND = 6.28
OUTER_RING = 6.6666  # Run1 and Run3 scale their outermost ring to this
EVEN_SCALE = 1.5  # Run2, Run4 and Run5 divide 10 / tiers by this
KEEP_RADIUS = 6.666  # Run5 keeps lattice points strictly inside this
ROW_STEP = 0.866  # Run5's row step, not sqrt(3) / 2

MODES = ("run1", "run2", "run3", "run4", "run5")


@dataclass(frozen=True)
class Design:
    tiers: float = 10.0
    stnum: float = 5.0
    addnum: float = 5.0
    ctr: int = 1
    rad: float = 1.5


class TableFull(Exception):
    """A hole found every slot taken: the run ends there."""


@dataclass
class Layout:
    holes: list = field(default_factory=list)  # (x, y) in design units, table order
    full: bool = False
    # Where the hole that found no slot came from: ("ring", ring number, hole
    # number in the ring), ("centre",) or ("row", "upper"|"lower", row steps
    # from the axis, hole number in the row); None when everything fit.
    stop: tuple = None
    rings: list = field(default_factory=list)  # ring modes: holes placed per ring
    rows: list = field(default_factory=list)  # Run5: (half, steps from axis, kept holes)


def counting(start, end, step):
    """A counting loop: start, end and step fixed before the first pass, the
    counter advanced by repeated addition, running while it has not passed
    the end."""
    value = start
    while (value <= end) if step > 0 else (value >= end):
        yield value
        value = value + step


class _Run:
    def __init__(self):
        self.layout = Layout()
        self.where = None  # what the next hole would be, for the stop record

    def plothole(self, x, y):
        if len(self.layout.holes) >= TABLE_SLOTS:
            self.layout.full = True
            self.layout.stop = self.where
            raise TableFull
        self.layout.holes.append((x, y))

    def ringsweep(self, ring, n, position):
        s = ANGLE_STEP_NUMERATOR / n
        theta = 0.0
        placed = 0
        self.layout.rings.append(0)
        while theta <= ANGLE_BOUND:
            x, y = position(math.cos(theta), math.sin(theta))
            self.where = ("ring", ring, placed + 1)
            self.plothole(x, y)
            placed += 1
            self.layout.rings[-1] = placed
            theta = theta + s

    def ctrhole(self, design):
        if design.ctr == 1:
            self.where = ("centre",)
            self.plothole(0.0, 0.0)


def _growth_rings(run, design, increasing):
    """Run1 (constant add) and Run3 (increasing add): rings spaced by a growth
    recurrence that ends with the outermost ring at OUTER_RING."""
    tiers, addnum = design.tiers, design.addnum

    r = 1.0
    k = addnum
    for i in counting(1.0, tiers - 1.0, 1.0):
        if increasing:
            k = k + 1.0
            r = r + (r * ANGLE_STEP_NUMERATOR) / (i * k)
        else:
            r = r + (r * ANGLE_STEP_NUMERATOR) / (i * addnum)
    outer = r

    r = 1.0
    k = addnum
    for i in counting(1.0, tiers, 1.0):
        n = _increasing_divisor(design, i, k) if increasing else _constant_divisor(design, i)
        ring_r = r
        run.ringsweep(
            int(i), n,
            lambda c, s_: (((ring_r * c) * OUTER_RING) / outer, ((ring_r * s_) * OUTER_RING) / outer))
        if increasing:
            k = k + 1.0
            r = r + (r * ANGLE_STEP_NUMERATOR) / (i * k)
        else:
            r = r + (r * ANGLE_STEP_NUMERATOR) / (i * addnum)


def _even_rings(run, design, increasing):
    """Run2 (constant add) and Run4 (increasing add): rings one even step apart."""
    tiers = design.tiers
    k = design.addnum
    for i in counting(1.0, tiers, 1.0):
        n = _increasing_divisor(design, i, k) if increasing else _constant_divisor(design, i)
        radius = i * (10.0 / tiers)
        run.ringsweep(int(i), n,
                      lambda c, s_: ((radius * c) / EVEN_SCALE, (radius * s_) / EVEN_SCALE))
        k = k + 1.0


def _constant_divisor(design, i):
    return (i - 1.0) * design.addnum + design.stnum


def _increasing_divisor(design, i, k):
    if i == 1.0:
        return design.stnum
    return ((((i - 2.0) * design.addnum) + k) + design.stnum) - 1.0


def _lattice(run, design):
    """Run5: a triangular lattice clipped to the keep circle, the upper half
    (from the x-axis row up) first, then the lower half."""
    tiers = design.tiers
    halves = (
        ("upper", 1, 0.0, tiers / ROW_STEP, ROW_STEP),
        ("lower", 0, -ROW_STEP, (-tiers) / ROW_STEP, -ROW_STEP),
    )
    for half, row_number, start, end, step in halves:
        steps = 0 if half == "upper" else 1
        for i in counting(start, end, step):
            row_number = row_number + 1
            shift = 0.5 * (row_number % 2)
            kept = 0
            run.layout.rows.append((half, steps, 0))
            for j in counting(-tiers - shift, tiers, 1.0):
                x = ((10.0 * j) / tiers) / EVEN_SCALE
                y = ((10.0 * i) / tiers) / EVEN_SCALE
                if math.sqrt(x * x + y * y) < KEEP_RADIUS:
                    run.where = ("row", half, steps, kept + 1)
                    run.plothole(x, y)
                    kept += 1
                    run.layout.rows[-1] = (half, steps, kept)
            steps += 1


def run_layout(mode, design):
    run = _Run()
    try:
        if mode == "run1":
            _growth_rings(run, design, increasing=False)
        elif mode == "run2":
            _even_rings(run, design, increasing=False)
        elif mode == "run3":
            _growth_rings(run, design, increasing=True)
        elif mode == "run4":
            _even_rings(run, design, increasing=True)
        elif mode == "run5":
            _lattice(run, design)
        else:
            raise ValueError(f"no layout mode {mode!r}")
        if mode != "run5":
            run.ctrhole(design)
    except TableFull:
        pass
    return run.layout
