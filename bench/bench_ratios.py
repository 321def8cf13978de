#!/usr/bin/env python3
"""Prints the ratios a benchmark run declares, from its JSON output.

The benchmarks declare their comparisons in the JSON context under keys that
start with "holelayout.compare "; each value reads
"subject;baseline;at-most|at-least;limit". A ratio is taken between the
fastest repetitions (CPU time per iteration) of the two benchmarks: on a
shared machine other work only ever adds time, so the fastest repetition is
the steadiest estimate of each. When the file holds only aggregates, their
medians are used instead.

  at-most   subject time / baseline time, which must not exceed the limit
  at-least  baseline time / subject time, which must reach the limit

Usage: bench_ratios.py RESULT.json [--strict]
With --strict the exit status is 1 when a ratio misses its limit.
"""

import json
import sys

COMPARE_PREFIX = "holelayout.compare "


def load_times(benchmarks):
    """CPU time per iteration of each benchmark, in nanoseconds."""
    scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
    medians = {}
    fastest = {}
    for entry in benchmarks:
        if entry.get("error_occurred"):
            continue
        name = entry.get("run_name", entry["name"])
        time = entry["cpu_time"] * scale[entry.get("time_unit", "ns")]
        if entry.get("run_type") == "aggregate":
            if entry.get("aggregate_name") == "median":
                medians[name] = time
        else:
            fastest[name] = min(time, fastest.get(name, time))
    medians.update(fastest)
    return medians


def comparisons(context):
    found = []
    for key, value in context.items():
        if not key.startswith(COMPARE_PREFIX):
            continue
        subject, baseline, kind, limit = value.split(";")
        found.append((subject, baseline, kind, float(limit)))
    return found


def main(argv):
    args = [a for a in argv[1:] if not a.startswith("--")]
    strict = "--strict" in argv[1:]
    if len(args) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    with open(args[0], encoding="utf-8") as f:
        result = json.load(f)
    times = load_times(result.get("benchmarks", []))
    missed = 0
    rows = []
    for subject, baseline, kind, limit in comparisons(result.get("context", {})):
        if subject not in times or baseline not in times:
            rows.append((subject, baseline, "n/a", "", "NOT RUN"))
            continue
        if kind == "at-most":
            ratio = times[subject] / times[baseline]
            ok = ratio <= limit
            goal = f"<= {limit:g}"
            shown = f"{ratio:.2f}x time"
        else:
            ratio = times[baseline] / times[subject]
            ok = ratio >= limit
            goal = f">= {limit:g}"
            shown = f"{ratio:.2f}x faster"
        missed += 0 if ok else 1
        rows.append((subject, baseline, shown, goal, "ok" if ok else "MISSED"))

    width_s = max([len(r[0]) for r in rows] + [7])
    width_b = max([len(r[1]) for r in rows] + [8])
    print(f"{'subject':<{width_s}}  {'baseline':<{width_b}}  {'ratio':>14}  {'target':>7}")
    for subject, baseline, shown, goal, verdict in rows:
        print(f"{subject:<{width_s}}  {baseline:<{width_b}}  {shown:>14}  {goal:>7}  {verdict}")
    if missed:
        print(f"{missed} of {len(rows)} ratios missed their target")
    return 1 if (strict and missed) else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
