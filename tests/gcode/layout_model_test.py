#!/usr/bin/python3
"""The Python model of the layouts and of the NC program, held to the
documented hole counts, worked values and inch texts, and to the golden
programs of the start-up design; so that the comparison of our program with
the model compares it with something anchored to the acceptance data.

    layout_model_test.py [GOLDEN_FOLDER]
"""

import math
import random
import sys
import unittest
from pathlib import Path

sys.dont_write_bytecode = True

import layout_model as lm  # noqa: E402
import nc_model as nc  # noqa: E402

GOLDEN = Path(__file__).resolve().parent.parent / "golden"


def close6(a, b):
    return abs(a - b) <= 5.01e-7


def ring_radii(layout):
    """The radius of every ring: its first hole lies on the positive x-axis."""
    radii, start = [], 0
    for count in layout.rings:
        x, y = layout.holes[start]
        assert y == 0.0, (x, y)
        radii.append(x)
        start += count
    return radii


class HolesPerRing(unittest.TestCase):
    def sweep(self, n):
        """The holes of one ring of radius 1 with divisor n, and their angles."""
        run = lm._Run()
        run.ringsweep(1, n, lambda c, s: (c, s))
        holes = run.layout.holes
        return holes, [math.atan2(y, x) % (2 * math.pi) for x, y in holes]

    def test_whole_divisors_up_to_2243_give_that_many_holes(self):
        for n in list(range(1, 60)) + [552, 553, 1000, 2242, 2243]:
            with self.subTest(n=n):
                self.assertEqual(len(self.sweep(float(n))[0]), n)

    def test_whole_divisors_from_2244_give_fewer(self):
        for n in (2244, 2500, 3000):
            with self.subTest(n=n):
                self.assertLess(len(self.sweep(float(n))[0]), n)

    def test_fractional_divisors(self):
        for n, holes in ((2.5, 3), (7.5, 8), (12.5, 13), (7.3, 8), (12.7, 13), (2.1, 3)):
            with self.subTest(n=n):
                self.assertEqual(len(self.sweep(n)[0]), holes)
                self.assertEqual(holes, math.floor(6.28 * n / 6.2828) + 1)

    def test_angles(self):
        holes, angles = self.sweep(7.5)
        self.assertTrue(close6(angles[1], 0.837707))
        self.assertTrue(close6(angles[-1], 5.863947))
        self.assertTrue(close6(2 * math.pi - angles[-1], 0.419239))
        holes, angles = self.sweep(2.0)
        self.assertEqual(len(angles), 2)
        self.assertEqual(angles[0], 0.0)
        self.assertTrue(close6(angles[1], 3.1414))
        holes, angles = self.sweep(5.0)
        self.assertEqual(len(angles), 5)
        for got, want in zip(angles, (0, 1.25656, 2.51312, 3.76968, 5.02624)):
            self.assertTrue(close6(got, want))
        self.assertEqual(holes[0], (1.0, 0.0))


# tiers, stnum, addnum, ctr, holes per ring (None: not all listed), recorded
# holes, and for a full table the ring and the hole in it that found no slot.
CONSTANT_ADD = [
    (10, 5, 5, 1, [5, 10, 15, 20, 25, 30, 35, 40, 45, 50], 276, None),
    (10, 5, 5, 0, [5, 10, 15, 20, 25, 30, 35, 40, 45, 50], 275, None),
    (2, 5, 5, 1, [5, 10], 16, None),
    (2, 2, 2, 1, [2, 4], 7, None),
    (10, 5, 2.5, 1, [5, 8, 10, 13, 15, 18, 20, 23, 25, 28], 166, None),
    (10, 2.5, 5, 1, [3, 8, 13, 18, 23, 28, 33, 38, 43, 48], 256, None),
    (10.5, 5, 5, 1, [5, 10, 15, 20, 25, 30, 35, 40, 45, 50], 276, None),
    (44, 5, 5, 1, list(range(5, 221, 5)), 4951, None),
    (45, 5, 5, 1, None, 5001, (45, 52)),
    (50, 15, 10, 1, None, 5001, (31, 202)),
]

INCREASING_ADD = [
    (10, 5, 5, 1, [5, 10, 16, 22, 28, 34, 40, 46, 52, 58], 312, None),
    (10, 5, 5, 0, [5, 10, 16, 22, 28, 34, 40, 46, 52, 58], 311, None),
    (2, 5, 5, 1, [5, 10], 16, None),
    (2, 2, 2, 1, [2, 4], 7, None),
    (10, 5, 2.5, 1, [5, 8, 11, 15, 18, 22, 25, 29, 32, 36], 202, None),
    (10, 2.5, 5, 1, [3, 8, 14, 20, 26, 32, 38, 44, 50, 56], 292, None),
    (10, 5.5, 5, 1, [6, 11, 17, 23, 29, 35, 41, 47, 53, 59], 322, None),
    (10.5, 5, 5, 1, [5, 10, 16, 22, 28, 34, 40, 46, 52, 58], 312, None),
    (7.5, 5, 5, 1, [5, 10, 16, 22, 28, 34, 40], 156, None),
    (40, 5, 5, 1, [5, 10] + list(range(16, 239, 6)), 4842, None),
    (41, 5, 5, 1, None, 5001, (41, 161)),
    (29, 15, 10, 1, [15, 25] + list(range(36, 323, 11)), 4874, None),
    (50, 15, 10, 1, None, 5001, (30, 129)),
    (50, 2, 2, 1, [2, 4] + list(range(7, 149, 3)), 3727, None),
]


class RingCounts(unittest.TestCase):
    def check(self, modes, table):
        for mode in modes:
            for tiers, stnum, addnum, ctr, rings, recorded, stop in table:
                design = lm.Design(tiers, stnum, addnum, ctr)
                with self.subTest(mode=mode, design=design):
                    layout = lm.run_layout(mode, design)
                    self.assertEqual(len(layout.holes), recorded)
                    if rings is not None:
                        self.assertEqual(layout.rings, rings)
                    if stop is None:
                        self.assertFalse(layout.full)
                        self.assertEqual(layout.holes[-1] == (0.0, 0.0), ctr == 1)
                    else:
                        self.assertTrue(layout.full)
                        self.assertEqual(layout.stop, ("ring",) + stop)
                        # the rings inside the one that overflowed are whole
                        ring, hole = stop
                        self.assertEqual(len(layout.rings), ring)
                        self.assertEqual(layout.rings[-1], hole - 1)

    def test_constant_add(self):
        self.check(("run1", "run2"), CONSTANT_ADD)

    def test_increasing_add(self):
        self.check(("run3", "run4"), INCREASING_ADD)

    def test_centre_hole_is_the_only_difference(self):
        for mode in lm.MODES:
            for tiers in (2, 7.5, 10):
                with self.subTest(mode=mode, tiers=tiers):
                    on = lm.run_layout(mode, lm.Design(tiers=tiers, ctr=1)).holes
                    off = lm.run_layout(mode, lm.Design(tiers=tiers, ctr=0)).holes
                    if mode == "run5":
                        self.assertEqual(on, off)
                    else:
                        self.assertEqual(on, off + [(0.0, 0.0)])


class RingRadii(unittest.TestCase):
    # ring: Run1, Run2 (= Run4), Run3 radius for the start-up design
    DEFAULT_RADII = [
        (0.413413, 0.666667, 1.028212),
        (0.932891, 1.333333, 2.104887),
        (1.519008, 2.000000, 3.049500),
        (2.155250, 2.666667, 3.847808),
        (2.832300, 3.333333, 4.519336),
        (3.544091, 4.000000, 5.087218),
        (4.286319, 4.666667, 5.571490),
        (5.055750, 5.333333, 5.988211),
        (5.849856, 6.000000, 6.349968),
        (6.666600, 6.666667, 6.666600),
    ]

    def radii(self, mode, **design):
        return ring_radii(lm.run_layout(mode, lm.Design(**design)))

    def assertRadii(self, got, want):
        self.assertEqual(len(got), len(want))
        for g, w in zip(got, want):
            self.assertTrue(close6(g, w), (g, w))

    def test_start_up_design(self):
        run1, run2, run3 = zip(*self.DEFAULT_RADII)
        self.assertRadii(self.radii("run1"), run1)
        self.assertRadii(self.radii("run2"), run2)
        self.assertRadii(self.radii("run3"), run3)
        self.assertRadii(self.radii("run4"), run2)

    def test_first_holes(self):
        first = {
            "run1": [(0.413413, 0), (0.127782, 0.393169), (-0.334421, 0.243050)],
            "run2": [(0.666667, 0), (0.206060, 0.634022), (-0.539284, 0.391940)],
            "run3": [(1.028212, 0), (0.317810, 0.977863), (-0.831748, 0.604496)],
        }
        first["run4"] = first["run2"]
        for mode, holes in first.items():
            got = lm.run_layout(mode, lm.Design()).holes[:3]
            for (gx, gy), (wx, wy) in zip(got, holes):
                self.assertTrue(close6(gx, wx) and close6(gy, wy), (mode, gx, gy))

    def test_other_designs(self):
        self.assertRadii(self.radii("run1", tiers=2), [2.954320, 6.6666])
        self.assertRadii(self.radii("run2", tiers=2), [3.333333, 6.666667])
        self.assertRadii(self.radii("run3", tiers=2), [3.256554, 6.6666])
        self.assertRadii(self.radii("run4", tiers=2), [3.333333, 6.666667])
        self.assertTrue(close6(self.radii("run1", addnum=2.5)[0], 0.057697))
        self.assertTrue(close6(self.radii("run3", addnum=2.5)[0], 0.500697))
        self.assertRadii(self.radii("run1", stnum=2.5), self.radii("run1"))
        self.assertRadii(self.radii("run3", stnum=5.5), self.radii("run3"))
        self.assertRadii(self.radii("run1", tiers=10.5), self.radii("run1"))
        self.assertRadii(self.radii("run3", tiers=10.5), self.radii("run3"))
        for mode in ("run2", "run4"):
            radii = self.radii(mode, tiers=10.5)
            self.assertEqual(len(radii), 10)
            self.assertTrue(close6(radii[0], 0.634921))
            for inner, outer in zip(radii, radii[1:]):
                self.assertTrue(close6(outer - inner, 0.634921))
        self.assertTrue(close6(self.radii("run2", tiers=10.5)[-1], 6.349206))
        self.assertTrue(close6(self.radii("run4", tiers=7.5)[-1], 6.222222))
        self.assertTrue(close6(self.radii("run3", tiers=7.5)[-1], 6.6666))


# tiers, rows evaluated (upper, lower), holes on the x-axis row, recorded, stop
LATTICE = [
    (2, (3, 2), 3, 13, None),
    (3, (5, 4), 5, 31, None),
    (5, (7, 6), 9, 85, None),
    (10, (14, 13), 19, 361, None),
    (20, (27, 26), 39, 1453, None),
    (30, (41, 40), 59, 3253, None),
    (37, (50, 49), 73, 4939, None),
    (38, None, 75, 5001, ("lower", 36, 31)),
    (50, None, 99, 5001, ("lower", 5, 27)),
    (2.5, (4, 3), 4, 22, None),
    (7.5, (11, 10), 14, 206, None),
    (10.5, (15, 14), 20, 400, None),
]


class Lattice(unittest.TestCase):
    def test_counts(self):
        for tiers, rows, axis_row, recorded, stop in LATTICE:
            with self.subTest(tiers=tiers):
                layout = lm.run_layout("run5", lm.Design(tiers=tiers))
                self.assertEqual(len(layout.holes), recorded)
                self.assertEqual(layout.rows[0][:2], ("upper", 0))
                self.assertEqual(layout.rows[0][2], axis_row)
                if stop is None:
                    self.assertFalse(layout.full)
                    upper = sum(1 for r in layout.rows if r[0] == "upper")
                    self.assertEqual((upper, len(layout.rows) - upper), rows)
                else:
                    self.assertTrue(layout.full)
                    self.assertEqual(layout.stop, ("row",) + stop)

    def test_kept_holes_per_row_of_the_start_up_design(self):
        kept = [19, 20, 19, 20, 19, 18, 17, 16, 15, 12, 9, 6, 0, 0]
        layout = lm.run_layout("run5", lm.Design())
        upper = [r[2] for r in layout.rows if r[0] == "upper"]
        lower = [r[2] for r in layout.rows if r[0] == "lower"]
        self.assertEqual(upper, kept)
        self.assertEqual(lower, kept[1:])
        self.assertEqual([r[1] for r in layout.rows if r[0] == "lower"], list(range(1, 14)))
        holes = layout.holes
        self.assertEqual(holes[9], (0.0, 0.0))
        self.assertTrue(close6(holes[0][0], -6) and holes[0][1] == 0.0)
        self.assertTrue(close6(holes[-1][0], 1.666667) and close6(holes[-1][1], -6.350667))
        rounded = {(round(x, 9) + 0.0, round(y, 9) + 0.0) for x, y in holes}
        self.assertEqual(rounded, {(-x + 0.0, y) for x, y in rounded})
        self.assertEqual(rounded, {(x, -y + 0.0) for x, y in rounded})
        for x, y in ((3.333333, 5.773333), (-3.333333, -5.773333)):
            self.assertFalse(any(close6(hx, x) and close6(hy, y) for hx, hy in holes))

    def test_two_tiers_in_table_order(self):
        want = [(-3.333333, 0), (0, 0), (3.333333, 0),
                (-5, 2.886667), (-1.666667, 2.886667), (1.666667, 2.886667), (5, 2.886667),
                (0, 5.773333),
                (-5, -2.886667), (-1.666667, -2.886667), (1.666667, -2.886667), (5, -2.886667),
                (0, -5.773333)]
        got = lm.run_layout("run5", lm.Design(tiers=2)).holes
        self.assertEqual(len(got), len(want))
        for (gx, gy), (wx, wy) in zip(got, want):
            self.assertTrue(close6(gx, wx) and close6(gy, wy), (gx, gy, wx, wy))

    def test_fractional_tiers_have_no_centre_hole(self):
        holes = lm.run_layout("run5", lm.Design(tiers=7.5)).holes
        self.assertNotIn((0.0, 0.0), holes)
        self.assertIn((0.0, 0.0), lm.run_layout("run5", lm.Design(tiers=7)).holes)

    def test_stnum_addnum_ctr_change_nothing(self):
        base = lm.run_layout("run5", lm.Design()).holes
        for design in (lm.Design(stnum=2.5), lm.Design(addnum=10), lm.Design(ctr=0)):
            self.assertEqual(lm.run_layout("run5", design).holes, base)


class InchText(unittest.TestCase):
    def test_table(self):
        # the inch values of the table, reached through rad 6.666 (v = value)
        cases = [(1.5 * 6.6666 / 6.666, "1.5"), (0.0, "0.0"), (-0.750068, "-0.75"),
                 (1.299167, "1.299"), (0.0625, "0.063"), (5000.450045, "5000.45"),
                 (2.0, "2.0")]
        for value, text in cases:
            with self.subTest(value=value):
                self.assertEqual(nc.inch_text(nc.INCH_DIVISOR, value), text)

    def test_through_the_radius(self):
        cases = [(1.5, 6.6666, "1.5"), (1.5, -3.3333, "-0.75"), (1.5, 5.7735, "1.299"),
                 (-1.5, -3.3333, "0.75"), (-1.5, 5.7735, "-1.299"), (1.5, 0.0, "0.0"),
                 (5000, 6.6666, "5000.45"), (1.5, 6.666, "1.5"), (3, 6.666, "3.0"),
                 (-1.5, 6.666, "-1.5"), (-1.5, 0.0, "0.0"), (-1e-9, 1.0, "0.0"),
                 (1e308, 6.6666, None)]
        for rad, v, text in cases:
            with self.subTest(rad=rad, v=v):
                self.assertEqual(nc.inch_text(rad, v), text)

    def test_large_values_have_every_digit_and_no_exponent(self):
        for rad, v in ((1e300, 6.6666), (-1e300, 3.3333), (2.0 ** 70, 6.666)):
            with self.subTest(rad=rad, v=v):
                value = nc.inch_value(rad, v)
                self.assertEqual(nc.inch_text(rad, v), f"{int(value)}.0")
                self.assertGreater(len(nc.inch_text(rad, v)), 20)
        self.assertEqual(nc.inch_text(nc.INCH_DIVISOR, 123456789.0625), "123456789.063")

    def test_ties_go_away_from_zero(self):
        for value, text in ((0.0625, "0.063"), (-0.0625, "-0.063"), (0.1875, "0.188"),
                            (2.3125, "2.313"), (-1.0625, "-1.063"), (0.5, "0.5"),
                            (-0.0005, "-0.001"), (0.0004999, "0.0"), (123.0005, "123.001")):
            with self.subTest(value=value):
                self.assertEqual(nc.inch_text(nc.INCH_DIVISOR, value), text)

    def test_quick_path_is_the_exact_rounding(self):
        # the "%.3f" path is taken only away from ties; there it must agree
        # with the exact decimal rounding
        rnd = random.Random(7)
        for _ in range(20000):
            value = rnd.uniform(-10, 10) * 10.0 ** rnd.randint(-4, 4)
            self.assertEqual(nc._three_decimals(value), nc.exact_three_decimals(value), value)


class Program(unittest.TestCase):
    def test_no_holes(self):
        program = nc.nc_program(1.5, [])
        self.assertEqual(len(program), 144)
        self.assertEqual(len("".join(l + "\r\n" for l in nc.HEADER)), 117)
        self.assertEqual(len("".join(l + "\r\n" for l in nc.TRAILER)), 27)

    def test_hole_lines(self):
        self.assertEqual(nc.hole_line(1.5, 6.6666, 0.0), "G81 X1.5 Y0.0 Z-0.3 R0.1")
        self.assertEqual(nc.hole_line(1.5, -3.3333, 5.7735), "G81 X-0.75 Y1.299 Z-0.3 R0.1")
        self.assertEqual(nc.hole_line(-1.5, -3.3333, 5.7735), "G81 X0.75 Y-1.299 Z-0.3 R0.1")
        self.assertEqual(nc.hole_line(5000, 6.6666, 0.0), "G81 X5000.45 Y0.0 Z-0.3 R0.1")

    def test_golden_programs_of_the_start_up_design(self):
        cases = [(mode, 1.5, f"{mode}.cnc") for mode in lm.MODES]
        cases.append(("run1", -1.5, "run1-negative-radius.cnc"))
        for mode, rad, name in cases:
            with self.subTest(file=name):
                holes = lm.run_layout(mode, lm.Design()).holes
                self.assertEqual(nc.nc_program(rad, holes), (GOLDEN / name).read_bytes())


if __name__ == "__main__":
    if len(sys.argv) > 1 and not sys.argv[1].startswith("-"):
        GOLDEN = Path(sys.argv.pop(1))
    unittest.main()
