#!/usr/bin/env python3
"""Create model of two builds of the program, measured in turns in one run.

    compare_model_building.py REFERENCE_BENCH MEASURED_BENCH [ROUNDS]

Each round runs the bench_model_building of the reference build, then that of the measured
build, on the 200 x 160 x 50 and 400 x 320 x 100 models, and notes the machine's load before
each. For every figure (wall and processor milliseconds of the warm and cold builds on every
worker and of the warm build on one thread, and the peak memory) it prints the medians over
the rounds and the median of the per-round ratios measured / reference. The benchmarks run in a temporary folder with HOME and the settings folder there.
"""
import json
import os
import statistics
import subprocess
import sys
import tempfile

FILTER = "CreateModel_(200x160x50|400x320x100)/"
FIGURES = ["warm_ms", "warm_cpu_ms", "cold_ms", "cold_cpu_ms", "warm_one_thread_ms", "warm_one_thread_cpu_ms",
           "peak_MB"]


def load():
    with open("/proc/loadavg") as f:
        return f.read().split()[0]


def run(bench, folder):
    env = dict(os.environ, HOME=folder, XDG_CONFIG_HOME=folder, QUELLION_HOME=folder)
    report = os.path.join(folder, "report.json")
    subprocess.run([bench, "--benchmark_filter=" + FILTER, "--benchmark_out=" + report,
                    "--benchmark_out_format=json"], cwd=folder, env=env, check=True, capture_output=True)
    with open(report) as f:
        return {b["name"].split("/")[0]: b for b in json.load(f)["benchmarks"]}


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    reference, measured = sys.argv[1], sys.argv[2]
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    results = {"reference": [], "measured": []}
    loads = []
    with tempfile.TemporaryDirectory(prefix="compare-building-") as folder:
        for r in range(rounds):
            for which, bench in (("reference", reference), ("measured", measured)):
                loads.append(load())
                results[which].append(run(bench, folder))
            print(f"round {r + 1}: load before the runs {', '.join(loads[-2:])}", flush=True)
    for name in sorted(results["reference"][0]):
        print(name)
        for figure in FIGURES:
            ref = [round_[name][figure] for round_ in results["reference"]]
            new = [round_[name][figure] for round_ in results["measured"]]
            ratios = [n / o for n, o in zip(new, ref) if o > 0]
            print(f"  {figure:12s} reference {statistics.median(ref):9.1f}  measured "
                  f"{statistics.median(new):9.1f}  ratio {statistics.median(ratios):.3f} "
                  f"(rounds {', '.join(f'{x:.3f}' for x in ratios)})")
    print("load (1 min) before each run:", " ".join(loads))


if __name__ == "__main__":
    main()
