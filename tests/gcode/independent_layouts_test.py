#!/usr/bin/python3
"""Our NC programs against a second computation of every layout.

Starts the program-writing tool (tests/gcode/programs_of_designs.cpp) once,
hands it the designs of model_designs.py one line at a time and compares
each answer with the Python model (layout_model.py, nc_model.py): the number
of holes recorded, whether the table filled up, and the program byte for
byte, or that there is no program when an inch value is not finite.

    independent_layouts_test.py PROGRAMS_OF_DESIGNS

On a mismatch it prints the design, the first line that differs in both
versions, the hole it belongs to, and fails (exit code 1).
"""

import subprocess
import sys
import time

sys.dont_write_bytecode = True

import layout_model as lm  # noqa: E402
import model_designs  # noqa: E402
import nc_model as nc  # noqa: E402

SHOWN_MISMATCHES = 10


def design_line(mode, design):
    return " ".join([mode] + [repr(v) for v in (design.tiers, design.stnum, design.addnum,
                                                design.ctr, design.rad)])


class Tool:
    def __init__(self, path):
        self.process = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE)

    def ask(self, line):
        self.process.stdin.write(line.encode("ascii") + b"\n")
        self.process.stdin.flush()
        header = self.process.stdout.readline().decode("ascii")
        words = header.split()
        if len(words) < 4 or words[0] != "holes":
            raise RuntimeError(f"unexpected answer {header!r} to {line!r}")
        holes, outcome = int(words[1]), words[2]
        program = None
        if words[3] == "bytes":
            size = int(words[4])
            program = self.process.stdout.read(size)
            if len(program) != size:
                raise RuntimeError(f"answer to {line!r} ends after {len(program)} of {size} bytes")
        return holes, outcome, program

    def close(self):
        self.process.stdin.close()
        self.process.stdout.close()
        return self.process.wait()


def first_difference(mine, theirs):
    """(line number from 1, my line, their line) of the first differing line."""
    a = mine.split(b"\r\n")
    b = theirs.split(b"\r\n")
    for number, (x, y) in enumerate(zip(a, b), start=1):
        if x != y:
            return number, x, y
    number = min(len(a), len(b)) + 1
    return number, (a[number - 1] if number <= len(a) else b"(end)"), (
        b[number - 1] if number <= len(b) else b"(end)")


def describe(line, design, layout, model_answer, tool_answer):
    holes, outcome, program = model_answer
    out = [f"MISMATCH for design: {line}",
           f"  model:   holes {holes} {outcome} "
           + (f"bytes {len(program)}" if program is not None else "none"),
           f"  program: holes {tool_answer[0]} {tool_answer[1]} "
           + (f"bytes {len(tool_answer[2])}" if tool_answer[2] is not None else "none")]
    if program is not None and tool_answer[2] is not None and program != tool_answer[2]:
        number, mine, theirs = first_difference(program, tool_answer[2])
        out.append(f"  first differing line {number}:")
        out.append(f"    model:   {mine.decode('ascii', 'replace')}")
        out.append(f"    program: {theirs.decode('ascii', 'replace')}")
        index = number - 1 - nc.HEADER_LINES
        if 0 <= index < len(layout.holes):
            x, y = layout.holes[index]
            out.append(f"  hole index {index}: model design x={x!r} y={y!r}, inch x="
                       f"{nc.inch_value(design.rad, x)!r} y={nc.inch_value(design.rad, y)!r}")
    return "\n".join(out)


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    started = time.monotonic()
    designs = model_designs.designs()
    tool = Tool(argv[1])
    mismatches = 0
    outcomes = {}
    for mode, design in designs:
        line = design_line(mode, design)
        layout = lm.run_layout(mode, design)
        model_answer = (len(layout.holes), "full" if layout.full else "complete",
                        nc.nc_program(design.rad, layout.holes))
        tool_answer = tool.ask(line)
        key = (model_answer[1], model_answer[2] is not None)
        outcomes[key] = outcomes.get(key, 0) + 1
        if tool_answer != model_answer:
            mismatches += 1
            if mismatches <= SHOWN_MISMATCHES:
                print(describe(line, design, layout, model_answer, tool_answer), flush=True)
    status = tool.close()
    elapsed = time.monotonic() - started
    summary = ", ".join(f"{n} {outcome}{'' if written else ' without program'}"
                        for (outcome, written), n in sorted(outcomes.items()))
    print(f"{len(designs)} designs compared in {elapsed:.1f} s ({summary}); "
          f"{mismatches} mismatch(es)")
    if status != 0:
        print(f"the tool ended with exit code {status}")
        return 1
    return 1 if mismatches else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
