"""Speed of the Python module against its yardsticks, both sides from one run.

    PYTHONPATH=build/python python3 bench/python_bench.py [BUILD]

- Setup.sweep of 100 001 values of the first arm of the reference cavity
  against the NumPy baseline of bench/sweep_numpy_baseline.py (same numbers,
  checked bit for bit);
- Setup.stability_map of the 300 x 300 reference map (first arm d 100 +- 50 mm,
  folding mirror f 75 +- 50 mm, both planes) against the C++ benchmark of the
  same map, BM_StabilityMap300 of BUILD/stability_bench (default build), run
  here; the marks are checked against each other's counts.

Each figure is the median of several runs.
"""

import json
import os
import statistics
import subprocess
import sys
import time

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sweep_numpy_baseline as baseline  # noqa: E402

import quon  # noqa: E402


def median_seconds(run, repeats):
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        run()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def same_bits(a, b):
    a = np.asarray(a)
    b = np.asarray(b)
    if a.dtype == bool:
        return np.array_equal(a, b)
    return a.shape == b.shape and np.array_equal(a.view(np.uint64), b.view(np.uint64))


def bench_sweep():
    cavity = baseline.reference_cavity()
    values = np.linspace(90.0, 110.0, 100001)
    ours = cavity.sweep(baseline.SWEPT, values)
    theirs = baseline.sweep(values)
    differ = [k for k in ours if not same_bits(ours[k], theirs[k])]
    if differ:
        sys.exit("python_bench: the NumPy baseline differs from Setup.sweep in " + ", ".join(differ))
    t_numpy = median_seconds(lambda: baseline.sweep(values), 21)
    t_quon = median_seconds(lambda: cavity.sweep(baseline.SWEPT, values), 21)
    t_one = median_seconds(lambda: cavity.sweep(baseline.SWEPT, values, threads=1), 21)
    print("sweep, 100001 values of %s, reference cavity" % baseline.SWEPT)
    print("  NumPy baseline         %8.2f ms" % (t_numpy * 1e3))
    print("  quon sweep, 1 thread   %8.2f ms  (%.1fx)" % (t_one * 1e3, t_numpy / t_one))
    print("  quon sweep, all cores  %8.2f ms  (%.1fx)" % (t_quon * 1e3, t_numpy / t_quon))


def bench_map(build):
    cavity = baseline.reference_cavity()
    args = dict(x=baseline.SWEPT, y="Curved Mirror1:f", x_width=100.0, y_width=100.0,
                size=300, plane="both")
    marks = cavity.stability_map(**args)
    t_map = median_seconds(lambda: cavity.stability_map(**args), 21)
    print("stability_map 300 x 300, both planes, reference cavity")
    print("  quon stability_map     %8.2f ms  (%d stable cells)" % (t_map * 1e3, int(marks.sum())))
    program = os.path.join(build, "stability_bench")
    if not os.access(program, os.X_OK):
        print("  C++ benchmark          (not built: %s)" % program)
        return
    out = subprocess.run([program, "--benchmark_filter=^BM_StabilityMap300",
                          "--benchmark_format=json"], check=True, capture_output=True, text=True)
    results = json.loads(out.stdout)["benchmarks"]
    median = next(b for b in results if b.get("aggregate_name") == "median")
    t_cpp = median["real_time"] * {"ms": 1e-3, "us": 1e-6, "ns": 1e-9, "s": 1.0}[median["time_unit"]]
    print("  C++ BM_StabilityMap300 %8.2f ms  (%d stable cells)" % (t_cpp * 1e3, int(median["stable"])))
    print("  ratio quon / C++       %8.2f" % (t_map / t_cpp))
    if int(median["stable"]) != int(marks.sum()):
        sys.exit("python_bench: the two maps do not mark the same number of stable cells")


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    bench_sweep()
    bench_map(build)


if __name__ == "__main__":
    main()
