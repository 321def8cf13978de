#!/usr/bin/python3
"""Our drilling programs on a GRBL machine, through bCNC.

GRBL refuses canned cycles; bCNC, a GRBL sender (fetched from Debian's bcnc
package by tools/test/fetch-bcnc.sh), expands each G81 into plain moves when its
drill policy is "expand". This test has bCNC expand every program (the golden
files and those that tests/gcode/write_design_programs.cpp writes for further
designs), follows the expanded moves as GRBL would and checks that:

- GRBL accepts every line: no canned cycle or other word it lacks is left;
- every hole of the source program is drilled exactly once, in the file's
  order, at its X Y, down to Z-0.3, by a feed move at the program's feed
  rate with the spindle on;
- nothing moves in X or Y below the retract height Z0.1, the program's
  closing return to its start point X0 Y0 Z0 excepted: that move comes down
  to the top of the work only at its end, on the start point;
- nothing goes deeper than Z-0.3 or into the work at rapid speed, and the
  program reaches its end.

    bcnc_expansion_test.py checker
        the checker itself, on a hand-written expansion and doctored copies
        of it (needs no bCNC)
    bcnc_expansion_test.py expansion [--bcnc FOLDER] GOLDEN_FOLDER WRITER
        every program through bCNC, and doctored programs that must fail;
        without a folder, the one in $HOLELAYOUT_BCNC_DIR, or skip

Exit code 0: passed; 77: skipped (bCNC not fetched, or the release has no
bcnc package); else failed.
"""

import argparse
import concurrent.futures
import json
import os
import re
import subprocess
import sys
import tempfile
import unittest
from dataclasses import dataclass, field
from pathlib import Path

sys.dont_write_bytecode = True

SKIP = 77

DEPTH = -0.3    # every hole goes down to here
RETRACT = 0.1   # the reference plane of every cycle, the height of every XY move
SURFACE = 0.0   # the top of the work, where the program's G92 puts Z0
MM_PER_INCH = 25.4
# Inch values are written with three decimals and bCNC writes four: both
# sides of every comparison are the same decimal, read as a double.
TOLERANCE = 1e-9

# Canned cycles and their return modes: GRBL has none of them.
CANNED_CYCLE = re.compile(r"G0*(7[346]|8[1-9]|9[89])(?![0-9.])")

WORD = re.compile(r"([A-Z])([-+]?(?:[0-9]+\.?[0-9]*|\.[0-9]+))")


class GrblError(Exception):
    """A line that GRBL would answer with an error."""


@dataclass
class Move:
    line: int                        # index into the expanded lines
    rapid: bool
    start: tuple[float, float, float]  # inches, in the program's coordinates
    end: tuple[float, float, float]
    spindle_on: bool
    feed: float                      # inches a minute; 0 for rapids


@dataclass
class Run:
    moves: list[Move] = field(default_factory=list)
    ended: bool = False


def words_of(text):
    """The words of one line as GRBL reads it: comments and blanks dropped,
    letters upper case, nothing left over."""
    text = re.sub(r"\([^)]*\)", "", text.split(";", 1)[0])
    text = re.sub(r"\s+", "", text).upper()
    words = []
    position = 0
    for match in WORD.finditer(text):
        if match.start() != position:
            break
        words.append((match.group(1), float(match.group(2))))
        position = match.end()
    if position != len(text):
        raise GrblError(f"cannot read {text[position:]!r}")
    return words


def program_inches(machine, offset):
    return tuple((machine[k] - offset[k]) / MM_PER_INCH for k in range(3))


def follow(lines):
    """Runs the lines through a model of GRBL's modal state from power-up
    (G0 G17 G21 G90 G94, spindle off, no feed rate): the moves it makes, in
    the program's coordinates, in inches."""
    run = Run()
    motion = 0            # None after G80
    absolute = True
    inch = False
    feed = 0.0            # in the units in force when it was set, per minute
    feed_inch = False
    spindle_on = False
    machine = [0.0, 0.0, 0.0]   # millimetres
    offset = [0.0, 0.0, 0.0]    # G92: program = machine - offset
    for number, item in enumerate(lines):
        def fail(why):
            raise GrblError(f"line {number + 1} {item!r}: {why}")
        if not isinstance(item, str):
            fail("not a G-code line")
        try:
            words = words_of(item)
        except GrblError as error:
            fail(str(error))
        if not words:
            continue
        if run.ended:
            fail("after the end of the program")
        gcodes = [value for letter, value in words if letter == "G"]
        mcodes = [value for letter, value in words if letter == "M"]
        axes = {}
        new_feed = None
        for letter, value in words:
            if letter in "XYZ":
                if letter in axes:
                    fail(f"{letter} twice")
                axes[letter] = value
            elif letter == "F":
                new_feed = value
            elif letter not in "GMNS":
                fail(f"GRBL has no use for the word {letter}")
        g92 = False
        new_motion = None
        for g in gcodes:
            if g in (0, 1):
                new_motion = int(g)
            elif g == 80:
                new_motion = -1
            elif g == 20:
                inch = True
            elif g == 21:
                inch = False
            elif g == 90:
                absolute = True
            elif g == 91:
                absolute = False
            elif g == 92:
                g92 = True
            elif g in (17, 40, 49, 54, 94):
                pass
            elif g in (2, 3):
                fail("an arc in a drilling program")
            else:
                fail(f"GRBL has no G{g:g}")
        for m in mcodes:
            if m in (3, 4):
                spindle_on = True
            elif m == 5:
                spindle_on = False
            elif m in (2, 30):
                run.ended = True
            elif m in (8, 9):
                pass
            else:
                fail(f"GRBL has no M{m:g}")
        if new_feed is not None:
            if new_feed <= 0:
                fail("a feed rate of zero")
            feed, feed_inch = new_feed, inch
        if new_motion is not None:
            motion = None if new_motion < 0 else new_motion
        scale = MM_PER_INCH if inch else 1.0
        if g92:
            if not axes:
                fail("G92 without axes")
            for k, letter in enumerate("XYZ"):
                if letter in axes:
                    offset[k] = machine[k] - axes[letter] * scale
            continue
        if not axes:
            continue
        if motion is None:
            fail("axis words without a motion mode")
        if motion == 1 and feed == 0:
            fail("a feed move before any feed rate")
        start = machine[:]
        for k, letter in enumerate("XYZ"):
            if letter in axes:
                value = axes[letter] * scale
                machine[k] = value + offset[k] if absolute else machine[k] + value
        feed_per_minute = 0.0
        if motion == 1:
            feed_per_minute = feed if feed_inch else feed / MM_PER_INCH
        run.moves.append(Move(number, motion == 0, program_inches(start, offset),
                              program_inches(machine, offset), spindle_on, feed_per_minute))
    return run


def read_source(program):
    """Of one of our programs: the X Y of each G81, in file order; the G81
    lines that do not drill at the depth and from the plane of the product;
    the feed rate of its header (None without one)."""
    holes, odd, feed = [], [], None
    for line in program.splitlines():
        words = words_of(line)
        if feed is None and not holes:
            feed = dict(words).get("F")
        if ("G", 81) not in words:
            continue
        words = dict(words)
        holes.append((words.get("X"), words.get("Y")))
        if words.get("Z") != DEPTH or words.get("R") != RETRACT:
            odd.append(line)
    return holes, odd, feed


def faults_of(source, expanded):
    """What is wrong with an expansion of a source program, as GRBL would
    run it; empty when nothing is."""
    faults = []
    holes, odd, feed = read_source(source)
    faults += [f"the source program drills otherwise: {line}" for line in odd]
    if not holes:
        faults.append("the source program drills no hole")
    if feed is None:
        faults.append("the source program sets no feed rate")
    for number, item in enumerate(expanded):
        if isinstance(item, str) and CANNED_CYCLE.search(re.sub(r"\s+", "", item).upper()):
            faults.append(f"line {number + 1} {item!r} is still a canned cycle")
    try:
        run = follow(expanded)
    except GrblError as error:
        return faults + [f"GRBL refuses {error}"]
    if not run.ended:
        faults.append("the program never reaches its end")
    moves = run.moves
    last_return = None
    if moves and all(abs(c) <= TOLERANCE for c in moves[-1].end) \
            and moves[-1].start[2] >= RETRACT - TOLERANCE:
        last_return = len(moves) - 1

    def where(move):
        x, y, z = move.end
        return f"line {move.line + 1} (X{x:.4f} Y{y:.4f} Z{z:.4f})"

    drilled = []      # the XY of each dive into the work
    dive = None       # [x, y, deepest z] while below the retract height
    for k, move in enumerate(moves):
        (x0, y0, z0), (x1, y1, z1) = move.start, move.end
        if (abs(x1 - x0) > TOLERANCE or abs(y1 - y0) > TOLERANCE) \
                and min(z0, z1) < RETRACT - TOLERANCE and k != last_return:
            faults.append(f"moves in X Y below the retract height at {where(move)}")
        if z1 < DEPTH - TOLERANCE:
            faults.append(f"goes deeper than Z{DEPTH} at {where(move)}")
        if z1 < SURFACE - TOLERANCE and z1 < z0:
            if move.rapid:
                faults.append(f"goes into the work at rapid speed at {where(move)}")
            elif not move.spindle_on:
                faults.append(f"drills with the spindle off at {where(move)}")
            elif feed is not None and abs(move.feed - feed) > TOLERANCE:
                faults.append(f"drills at {move.feed:g} inches a minute, the program asks "
                              f"for {feed:g}, at {where(move)}")
        if z1 < RETRACT - TOLERANCE:
            if dive is None:
                dive = [x1, y1, z1]
            dive[2] = min(dive[2], z1)
        elif dive is not None:
            if dive[2] < SURFACE - TOLERANCE:
                drilled.append(tuple(dive))
            dive = None
    if dive is not None and dive[2] < SURFACE - TOLERANCE:
        faults.append("the program ends with the tool in the work")
    for x, y, deepest in drilled:
        if abs(deepest - DEPTH) > TOLERANCE:
            faults.append(f"the hole at X{x:.4f} Y{y:.4f} goes down to Z{deepest:.4f} only")

    if len(drilled) != len(holes):
        faults.append(f"{len(drilled)} holes drilled, the program has {len(holes)}")
    for k, ((x, y, _), (hx, hy)) in enumerate(zip(drilled, holes)):
        if abs(x - hx) > TOLERANCE or abs(y - hy) > TOLERANCE:
            faults.append(f"hole {k + 1} is drilled at X{x:.4f} Y{y:.4f}, "
                          f"the program has X{hx} Y{hy}")
            break   # every later hole would be reported once more
    return faults


# --- The checker on its own -------------------------------------------------

# A source program of three holes in our format, and the plain moves a
# correct expansion makes of it, in bCNC's spelling.
SOURCE = "\r\n".join([
    "(Use text processor to replace codes not of your machine)",
    "G20 G40 G80", "G90", "G92 X0 Y0 Z0", "F20 S2000", "M03", "G00 Z0.1",
    "G81 X0.5 Y0.0 Z-0.3 R0.1",
    "G81 X-0.25 Y0.433 Z-0.3 R0.1",
    "G81 X0.0 Y0.0 Z-0.3 R0.1",
    "G00 Z1", "G00 X0 Y0 Z0", "M30", ""])

EXPANDED = [
    "G90\n", "G20G40G80\n", "G90\n", "G92X0Y0Z0\n", "F20S2000\n", "M03\n", "G00Z0.1\n",
    "g0 x0.5 y0\n", "g1 z-0.3 f20\n", "g0 z0.1\n",
    "g0 x-0.25 y0.433\n", "g1 z-0.3 f20\n", "g0 z0.1\n",
    "g0 x0 y0\n", "g1 z-0.3 f20\n", "g0 z0.1\n",
    "G00Z1\n", "G00X0Y0Z0\n", "M30\n",
]


def replaced(lines, old, new, count=1):
    """The lines with the first count occurrences of the line old replaced
    by the lines new (none: removed)."""
    result, done = [], 0
    for line in lines:
        if line == old and done < count:
            result += new
            done += 1
        else:
            result.append(line)
    assert done == count, f"{old!r} occurs fewer than {count} times"
    return result


def hole_swapped(lines):
    """The lines with the first two holes drilled in the other order."""
    first, second = lines[7:10], lines[10:13]
    return lines[:7] + second + first + lines[13:]


# Each doctored expansion and a word of the fault it must be reported with.
DOCTORED_EXPANSIONS = [
    ("millimetres: the G20 lost",
     replaced(EXPANDED, "G20G40G80\n", ["G40G80\n"]), "0 holes drilled"),
    ("a plunge lost", replaced(EXPANDED, "g1 z-0.3 f20\n", []), "holes drilled"),
    ("a hole twice", EXPANDED[:10] + EXPANDED[7:], "holes drilled"),
    ("two holes swapped", hole_swapped(EXPANDED), "hole 1 is drilled at"),
    ("no retract between holes", replaced(EXPANDED, "g0 z0.1\n", []),
     "below the retract height"),
    ("retract to the surface only", replaced(EXPANDED, "g0 z0.1\n", ["g0 z0\n"]),
     "below the retract height"),
    ("a rapid plunge", replaced(EXPANDED, "g1 z-0.3 f20\n", ["g0 z-0.3\n"]), "rapid speed"),
    ("a shallow hole", replaced(EXPANDED, "g1 z-0.3 f20\n", ["g1 z-0.2 f20\n"]), "Z-0.2000 only"),
    ("too deep", replaced(EXPANDED, "g1 z-0.3 f20\n", ["g1 z-0.4 f20\n"]), "deeper"),
    ("spindle never started", replaced(EXPANDED, "M03\n", []), "spindle off"),
    ("the feed in millimetres", replaced(EXPANDED, "g1 z-0.3 f20\n", ["g1 z-0.3 f508\n"]),
     "inches a minute"),
    ("no feed rate", [line.replace(" f20", "") for line in
                      replaced(EXPANDED, "F20S2000\n", ["S2000\n"])], "before any feed rate"),
    ("a canned cycle left", EXPANDED[:7] + ["G81X0.5Y0Z-0.3R0.1\n"] + EXPANDED[10:],
     "canned cycle"),
    ("G98 left", ["G98\n"] + EXPANDED, "canned cycle"),
    ("a word GRBL lacks", replaced(EXPANDED, "g0 z0.1\n", ["g0 z0.1 r0.1\n"]), "GRBL refuses"),
    ("no program end", EXPANDED[:-1], "never reaches its end"),
    ("back home low, off centre",
     replaced(EXPANDED, "g0 x0 y0\n", ["g0 x0.1 y0\n"])[:-3] + ["G00Z0.05\n", "G00X0Y0Z0\n",
                                                               "M30\n"],
     "below the retract height"),
    ("the tool left in the work", EXPANDED[:-4] + ["M30\n"], "tool in the work"),
    ("not a line", EXPANDED[:7] + [("wait",)] + EXPANDED[7:], "not a G-code line"),
]


class Checker(unittest.TestCase):
    def test_a_correct_expansion_has_no_fault(self):
        self.assertEqual(faults_of(SOURCE, EXPANDED), [])

    def test_the_closing_return_may_come_down_off_centre(self):
        # The last hole off the centre: the closing G00 X0 Y0 Z0 moves in X Y
        # while it comes down from Z1 to the top of the work at the start point.
        source = SOURCE.replace("G81 X0.0 Y0.0", "G81 X0.1 Y0.0")
        expanded = replaced(EXPANDED, "g0 x0 y0\n", ["g0 x0.1 y0\n"])
        self.assertEqual(faults_of(source, expanded), [])

    def test_every_doctored_expansion_is_caught(self):
        for name, expanded, fault in DOCTORED_EXPANSIONS:
            with self.subTest(name):
                self.assertNotEqual(expanded, EXPANDED)
                faults = faults_of(SOURCE, expanded)
                self.assertTrue(any(fault in f for f in faults), faults)

    def test_a_source_that_drills_otherwise_is_caught(self):
        for old, new in [("Z-0.3 R0.1\r\nG81 X0.0", "Z-0.2 R0.1\r\nG81 X0.0"),
                         ("Y0.433 Z-0.3 R0.1", "Y0.433 Z-0.3 R0.2")]:
            with self.subTest(new):
                source = SOURCE.replace(old, new)
                self.assertNotEqual(source, SOURCE)
                faults = faults_of(source, EXPANDED)
                self.assertTrue(any("drills otherwise" in f for f in faults), faults)

    def test_units_and_distance_modes_are_followed(self):
        # The same three holes written in millimetres, partly incremental.
        expanded = ["G21G90\n", "G92X0Y0Z0\n", "F508\n", "M3\n", "G0Z2.54\n",
                    "G0X12.7Y0\n", "G1Z-7.62\n", "G0Z2.54\n",
                    "G91\n", "G0X-19.05Y10.9982\n", "G1Z-10.16\n", "G0Z10.16\n", "G90\n",
                    "G0X0Y0\n", "G1Z-7.62\n", "G0Z2.54\n",
                    "G0Z25.4\n", "G0X0Y0Z0\n", "M30\n"]
        self.assertEqual(faults_of(SOURCE, expanded), [])


# --- Every program through bCNC ---------------------------------------------

# Run in bCNC's interpreter: loads a program, compiles it for the machine
# with the given drill policy and writes the queued lines out as JSON (bCNC
# prints to standard output as it starts). Items that are not text are
# written as their repr in a list, to be refused.
EXPAND = """
import json, queue, sys
import CNC
program, policy, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
CNC.CNC.drillPolicy = policy
gcode = CNC.GCode()
if not gcode.load(program):
    sys.exit("bCNC cannot load " + program)
lines = queue.Queue()
gcode.compile(lines)
items = []
while not lines.empty():
    item = lines.get()
    items.append(item if isinstance(item, str) else [repr(item)])
with open(out, "w") as file:
    json.dump(items, file)
"""

EXPAND_POLICY = 1   # bCNC's "expand" drill policy
SEND_POLICY = 0     # canned cycles sent to the machine as they are


class Expander:
    def __init__(self, folder, scratch):
        self.python = Path(folder).resolve() / "python3"
        self.scratch = Path(scratch)

    def expand(self, name, program, policy=EXPAND_POLICY):
        """bCNC's lines for a program given as text."""
        work = self.scratch / f"{name}-{policy}"
        work.mkdir()
        path = work / "program.cnc"
        path.write_bytes(program.encode("ascii"))
        out = work / "expanded.json"
        # bCNC reads its settings from the home folder: an empty one of its own.
        environment = dict(os.environ, HOME=str(work))
        done = subprocess.run([str(self.python), "-c", EXPAND, str(path), str(policy), str(out)],
                              cwd=work, env=environment, stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, timeout=600)
        if done.returncode != 0:
            raise AssertionError(f"bCNC failed on {name}:\n{done.stderr}")
        items = json.loads(out.read_text())
        return [item if isinstance(item, str) else tuple(item) for item in items]


class Expansion(unittest.TestCase):
    folder = ""
    golden = ""
    writer = ""

    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory(prefix="holelayout-bcnc-")
        cls.expander = Expander(cls.folder, cls.scratch.name)
        written = Path(cls.scratch.name) / "written"
        written.mkdir()
        subprocess.run([cls.writer, str(written)], check=True, timeout=120)
        cls.programs = {}
        for kind, folder in (("golden", Path(cls.golden)), ("written", written)):
            for path in sorted(folder.glob("*.cnc")):
                cls.programs[f"{kind}/{path.name}"] = path.read_bytes().decode("ascii")

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def test_every_program_is_drilled_as_written(self):
        self.assertTrue(any(name.startswith("golden/") for name in self.programs))
        self.assertTrue(any(name.startswith("written/") for name in self.programs))
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            expansions = {name: pool.submit(self.expander.expand, name.replace("/", "-"), text)
                          for name, text in self.programs.items()}
            for name, expansion in expansions.items():
                with self.subTest(name):
                    faults = faults_of(self.programs[name], expansion.result())
                    # The first few say what is wrong; a broken expansion has thousands.
                    self.assertEqual(faults[:10], [], f"{len(faults)} faults in all")

    def test_a_program_that_drills_otherwise_fails(self):
        original = self.programs["golden/run5.cnc"]
        holes = [line for line in original.split("\r\n") if line.startswith("G81")]
        doctored = {
            "shallow": original.replace(holes[3], holes[3].replace("Z-0.3", "Z-0.2")),
            "low-plane": original.replace(holes[3], holes[3].replace("R0.1", "R-0.1")),
        }
        for name, program in doctored.items():
            with self.subTest(name):
                self.assertNotEqual(program, original)
                faults = faults_of(program, self.expander.expand(name, program))
                self.assertIn("drills otherwise", faults[0])
                # What bCNC makes of it is wrong on the machine, too.
                self.assertGreater(len(faults), 1, faults)

    def test_canned_cycles_sent_as_they_are_fail(self):
        program = self.programs["golden/run1.cnc"]
        faults = faults_of(program, self.expander.expand("sent", program, SEND_POLICY))
        self.assertTrue(any("canned cycle" in f for f in faults), faults)
        self.assertTrue(any("GRBL refuses" in f for f in faults), faults)


def run(case):
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(case)
    result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
    return 0 if result.wasSuccessful() else 1


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    commands = parser.add_subparsers(dest="command", required=True)
    commands.add_parser("checker", help="the checker on a hand-written expansion")
    expansion = commands.add_parser("expansion", help="every program through bCNC")
    expansion.add_argument("--bcnc", default="",
                           help="the folder of tools/test/fetch-bcnc.sh (default: $HOLELAYOUT_BCNC_DIR)")
    expansion.add_argument("golden", help="the folder of the golden programs")
    expansion.add_argument("writer", help="the write_design_programs executable")
    args = parser.parse_args()
    if args.command == "checker":
        return run(Checker)
    folder = args.bcnc or os.environ.get("HOLELAYOUT_BCNC_DIR", "")
    if not folder:
        print("SKIPPED: bCNC has not been fetched: run tools/test/fetch-bcnc.sh FOLDER and configure "
              "with -DHOLELAYOUT_BCNC_DIR=FOLDER")
        return SKIP
    unavailable = Path(folder) / "unavailable"
    if unavailable.is_file():
        print("SKIPPED: " + unavailable.read_text().strip())
        return SKIP
    if not (Path(folder) / "python3").is_file():
        print(f"{folder}/python3 is missing: run tools/test/fetch-bcnc.sh {folder}")
        return 1
    Expansion.folder, Expansion.golden, Expansion.writer = folder, args.golden, args.writer
    return run(Expansion)


if __name__ == "__main__":
    sys.exit(main())
