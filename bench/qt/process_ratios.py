#!/usr/bin/env python3
"""Prints the counter ratios that the start-up benchmarks declare.

The JSON context holds keys that start with "holelayout.compare-counter ";
each value reads "subject;baseline;counter;limit". The ratio is the
subject's counter over the baseline's, each the smallest over the
repetitions (other work on the machine only ever adds time and memory), and
must not exceed the limit; a limit of "none" shows the ratio for
information only.

Usage: process_ratios.py RESULT.json [--strict]
With --strict the exit status is 1 when a ratio misses its limit.
"""

import json
import sys

PREFIX = "holelayout.compare-counter "


def smallest(benchmarks, name, counter):
    values = [
        entry[counter]
        for entry in benchmarks
        if entry.get("run_name", entry["name"]).split("/")[0] == name
        and entry.get("run_type") != "aggregate"
        and not entry.get("error_occurred")
        and counter in entry
    ]
    return min(values) if values else None


def main(argv):
    args = [a for a in argv[1:] if not a.startswith("--")]
    strict = "--strict" in argv[1:]
    if len(args) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    with open(args[0], encoding="utf-8") as f:
        result = json.load(f)
    benchmarks = result.get("benchmarks", [])
    missed = 0
    for key, value in result.get("context", {}).items():
        if not key.startswith(PREFIX):
            continue
        subject, baseline, counter, limit = value.split(";")
        s = smallest(benchmarks, subject, counter)
        b = smallest(benchmarks, baseline, counter)
        if s is None or b is None or b == 0:
            print(f"{counter}: {subject} / {baseline}: NOT RUN")
            missed += 1
            continue
        ratio = s / b
        shown = f"{counter:<15} {subject} {s:.1f} / {baseline} {b:.1f} = {ratio:.2f}x"
        if limit == "none":
            print(f"{shown}  (for information)")
            continue
        ok = ratio <= float(limit)
        missed += 0 if ok else 1
        print(f"{shown}  (<= {float(limit):g})  {'ok' if ok else 'MISSED'}")
    return 1 if (strict and missed) else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
