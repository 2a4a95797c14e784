#!/usr/bin/env python3
"""Runs the same benchmark binaries of two builds in turns and prints each figure of the new build
as a speed-up over the old one (old time / new time, above 1 is faster), with the load average.

Turns alternate old, new, old, new, ... so that a change in the machine's load touches both
builds alike; each figure is the median over the turns of the benchmark's CPU time, and beside it
the speed-up of the fastest turns, which a busy machine disturbs least.

  bench/compare_builds.py OLD_BENCH_DIR NEW_BENCH_DIR gocompat_write_bench domain_records_bench \
      [--turns 5] [--filter REGEX] [--min-time 0.3]
"""

import argparse
import json
import os
import statistics
import subprocess
import sys


def run_once(binary, bench_filter, min_time):
    command = [binary, "--benchmark_format=json", f"--benchmark_min_time={min_time}"]
    if bench_filter:
        command.append(f"--benchmark_filter={bench_filter}")
    output = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    figures = {}
    for entry in json.loads(output)["benchmarks"]:
        if entry.get("run_type", "iteration") != "iteration":
            continue
        figures[entry["name"]] = (entry["cpu_time"], entry["time_unit"])
    return figures


def load_average():
    return os.getloadavg()[0]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("old", help="folder of the old build's benchmark binaries")
    parser.add_argument("new", help="folder of the new build's benchmark binaries")
    parser.add_argument("benches", nargs="+", help="benchmark binary names")
    parser.add_argument("--turns", type=int, default=5)
    parser.add_argument("--filter", default="")
    parser.add_argument("--min-time", default="0.3")
    arguments = parser.parse_args()

    print(f"load average (1 min) at the start: {load_average():.2f}")
    for bench in arguments.benches:
        times = {"old": {}, "new": {}}
        for _ in range(arguments.turns):
            for build in ("old", "new"):
                binary = os.path.join(getattr(arguments, build), bench)
                for name, figure in run_once(binary, arguments.filter,
                                             arguments.min_time).items():
                    times[build].setdefault(name, []).append(figure)
        print(f"== {bench} (median CPU time of {arguments.turns} turns each)")
        for name, old_figures in times["old"].items():
            new_figures = times["new"].get(name)
            if not new_figures:
                continue
            unit = old_figures[0][1]
            old = statistics.median(figure for figure, _ in old_figures)
            new = statistics.median(figure for figure, _ in new_figures)
            fastest_old = min(figure for figure, _ in old_figures)
            fastest_new = min(figure for figure, _ in new_figures)
            print(f"  {name:<45} old {old:10.3f} {unit}  new {new:10.3f} {unit}"
                  f"  speed-up {old / new:5.2f} (fastest turns {fastest_old / fastest_new:5.2f})")
    print(f"load average (1 min) at the end: {load_average():.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
