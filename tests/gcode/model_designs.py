"""The designs on which our NC programs are compared with the Python model:
the documented ones, the bounds of every parameter, fractions, extreme and
negative radii, radii that put an inch value on a rounding tie, designs that
fill the hole table exactly or overflow it, and a fixed-seed random sample.

    designs() -> list of (mode, Design), in a fixed order
"""

import itertools
import math
import random

import layout_model as lm
import nc_model as nc

RING_MODES = ("run1", "run2", "run3", "run4")

TIERS_BOUNDS = (2.0, 50.0)
STNUM_BOUNDS = (2.0, 15.0)
ADDNUM_BOUNDS = (2.0, 10.0)

RADII = (1.5, -1.5, 0.001, -0.001, 5000.0, -5000.0, 1e-9, -1e-9, 1e300, -1e300,
         1e308, -1.7e308, 3.0, 0.75, 1234.5678, 2.0 ** -20, 5e-324, -5e-324)

SEED = 20261226


def _documented():
    """The designs of the hole-count tables and the worked examples."""
    rings = [(10, 5, 5), (2, 5, 5), (2, 2, 2), (10, 5, 2.5), (10, 2.5, 5), (10.5, 5, 5),
             (44, 5, 5), (45, 5, 5), (50, 15, 10), (10, 5.5, 5), (7.5, 5, 5), (40, 5, 5),
             (41, 5, 5), (29, 15, 10), (50, 2, 2)]
    for mode in RING_MODES:
        for tiers, stnum, addnum in rings:
            for ctr in (1, 0):
                yield mode, lm.Design(float(tiers), float(stnum), float(addnum), ctr)
    for tiers in (2, 3, 5, 10, 20, 30, 37, 38, 50, 2.5, 7.5, 10.5, 7):
        yield "run5", lm.Design(tiers=float(tiers))


def _bounds():
    """Every corner of the parameter ranges, and the steps just inside."""
    tiers = TIERS_BOUNDS + (2.1, 49.9, 3.0)
    stnums = STNUM_BOUNDS + (2.1, 14.9)
    addnums = ADDNUM_BOUNDS + (2.1, 9.9)
    for mode in RING_MODES:
        corners = itertools.product(tiers, stnums, addnums)
        for index, (t, s, a) in enumerate(corners):
            yield mode, lm.Design(t, s, a, index % 2)  # centre hole on every other one
    for t in tiers + (37.0, 38.0):
        yield "run5", lm.Design(tiers=t)


def _fractions():
    """Fractional parameters, in tenths and at values that are no tenths."""
    for mode in RING_MODES:
        for value in (2.5, 7.3, 12.7, 3.3333333333333335, 4.999999999999999, 5.000000000000001):
            yield mode, lm.Design(tiers=min(value, 50.0))
            yield mode, lm.Design(stnum=value, ctr=0)
            yield mode, lm.Design(addnum=min(value, 10.0))
        for tenth in range(0, 11):
            step = 0.1 * tenth
            yield mode, lm.Design(2.0 + step, 2.0 + step, 2.0 + step)
            yield mode, lm.Design(9.0 + step, 5.0 + step, 10.0 - step, tenth % 2)
    for tenths in range(20, 131, 3):
        yield "run5", lm.Design(tiers=tenths / 10.0)
    for value in (2.5, 7.3, 12.7, 3.3333333333333335, 9.999999999999998, 10.000000000000002):
        yield "run5", lm.Design(tiers=value)


def _radii():
    """Every mode's start-up design with small, large, negative and overflowing
    radii; the table-filling designs with some of them too."""
    for mode in lm.MODES:
        for rad in RADII:
            yield mode, lm.Design(rad=rad)
            yield mode, lm.Design(tiers=2.0, stnum=2.0, addnum=2.0, ctr=0, rad=rad)
    for rad in (-1.5, 5000.0, -1e-9, 1e308):
        yield "run1", lm.Design(50.0, 15.0, 10.0, 1, rad)
        yield "run5", lm.Design(tiers=38.0, rad=rad)


def _whole_ring_holes(mode, tiers, stnum, addnum):
    total = tiers * stnum + addnum * tiers * (tiers - 1) // 2
    if mode in ("run3", "run4"):
        total += (tiers - 1) * (tiers - 2) // 2
    return total


def _table_edges():
    """Whole-number designs whose rings take 5000 or 5001 slots: with the
    centre hole they just fit, or the centre hole finds the table full."""
    for mode in RING_MODES:
        found = 0
        for tiers in range(2, 51):
            for stnum in range(2, 16):
                for addnum in range(2, 11):
                    ring_holes = _whole_ring_holes(mode, tiers, stnum, addnum)
                    if ring_holes in (5000, 5001) and found < 6:
                        found += 1
                        for ctr in (0, 1):
                            yield mode, lm.Design(float(tiers), float(stnum), float(addnum), ctr)


# Fractional designs whose rings take exactly 5001 slots (found by a search
# of the model): the centre hole finds the table full; one tier more and the
# first hole of the next ring does.
EXACTLY_FULL_RINGS = {
    ("run1", "run2"): [(32.0, 4.0, 9.8), (34.0, 13.0, 8.1)],
    ("run3", "run4"): [(40.0, 8.5, 5.0), (50.0, 2.5, 3.0), (50.0, 15.0, 2.5)],
}


def _exactly_full():
    for modes, cases in EXACTLY_FULL_RINGS.items():
        for mode in modes:
            for tiers, stnum, addnum in cases:
                for extra in (0.0, 1.0):
                    if tiers + extra <= TIERS_BOUNDS[1]:
                        for ctr in (0, 1):
                            yield mode, lm.Design(tiers + extra, stnum, addnum, ctr)


def _lattice_edges():
    """Run5 between 37 and 38 tiers, where the lattice outgrows the table."""
    for hundredths in range(3700, 3801, 10):
        yield "run5", lm.Design(tiers=hundredths / 100.0)
    # 5000 holes, and just above it the table fills up in the last rows
    for tiers in (37.165, 37.1652, 37.17):
        yield "run5", lm.Design(tiers=tiers)


TIE_VALUES = (0.0625, -0.0625, 1.1875, -2.3125, 0.4375, -0.9375, 1234.5625)


def _tie_radius(coordinate, inch):
    """A radius for which coordinate comes out exactly at inch, if one of the
    radii near inch * 6.666 / coordinate does."""
    rad = inch * nc.INCH_DIVISOR / coordinate
    below = above = rad
    for _ in range(200):
        for candidate in (below, above):
            if nc.inch_value(candidate, coordinate) == inch:
                return candidate
        below = math.nextafter(below, -math.inf)
        above = math.nextafter(above, math.inf)
    return None


def _ties(per_mode=10):
    """Radii that put one coordinate of a design exactly halfway between two
    thousandths of an inch."""
    for mode in lm.MODES:
        design = lm.Design(tiers=3.0, stnum=3.0, addnum=2.0)
        holes = lm.run_layout(mode, design).holes
        found = 0
        for index in range(1, len(holes)):
            inch = TIE_VALUES[index % len(TIE_VALUES)]
            for coordinate in holes[index]:
                rad = _tie_radius(coordinate, inch) if coordinate != 0.0 else None
                if rad is not None and found < per_mode:
                    found += 1
                    yield mode, lm.Design(3.0, 3.0, 2.0, 1, rad)


def _random(count):
    rnd = random.Random(SEED)
    for _ in range(count):
        mode = rnd.choice(lm.MODES)
        # more small designs than large ones: a full table costs the most
        tiers = 2.0 + 48.0 * rnd.random() ** 2
        stnum = rnd.uniform(*STNUM_BOUNDS)
        addnum = rnd.uniform(*ADDNUM_BOUNDS)
        if rnd.random() < 0.5:  # typed values: tenths
            tiers, stnum, addnum = (round(v, 1) for v in (tiers, stnum, addnum))
        if rnd.random() < 0.5:
            rad = rnd.choice((-1, 1)) * 10.0 ** rnd.uniform(-4, 4)
        else:
            rad = rnd.choice(RADII)
        yield mode, lm.Design(tiers, stnum, addnum, rnd.randint(0, 1), rad)


def designs(random_count=700):
    return [*_documented(), *_bounds(), *_fractions(), *_radii(), *_table_edges(),
            *_exactly_full(), *_lattice_edges(), *_ties(), *_random(random_count)]
