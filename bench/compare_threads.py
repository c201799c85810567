#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Our parallel loops on 1 and on 8 threads, side by side, on a quiet machine and under loads the script makes
itself: four and sixteen busy processes at nice 19 (background builds and batch jobs of a shared machine) and
four at normal priority. Prints a Markdown table of wall-time medians with the machine, the load average and
the targets beside it.

Each round runs every workload in a fresh process on 1 and on 8 threads (alternating which goes first), so
both meet the same load; the ratio is the median of the rounds' ratios. Within a process, respondent scaling
at 2000 is one call (the first, as a map gets it), at 500 the median of five calls, and processing and item
scaling the benchmark's mean over many calls. The busy processes are started before
a load's rounds and ended after them (only the ones this script started). With --road=DISPLAY the window's
road (bench/window_road.sh under Xvfb on that display) is timed on the quiet machine and with four nice-19
busy processes as well.

    /usr/bin/python3 bench/compare_threads.py [build dir] [--rounds=N] [--loads=quiet,nice4,nice16,normal4]
        [--road=DISPLAY] [--road-rounds=N] [--quick]
"""
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time
from contextlib import contextmanager

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from peer_machine import machine_description  # noqa: E402

# name: (label, busy processes, their nice value)
LOADS = {
    "quiet": ("quiet (nothing added)", 0, 0),
    "nice4": ("+4 busy at nice 19", 4, 19),
    "nice16": ("+16 busy at nice 19", 16, 19),
    "normal4": ("+4 busy at normal priority", 4, 0),
}
# 8 threads against 1 for respondent scaling at 2,000, per load; every other row: never slower by more than 5 %
SCALING_TARGETS = {"quiet": 4.0, "nice4": 4.0, "nice16": 3.0, "normal4": 1.5}
NEVER_SLOWER = 1 / 1.05
# (label, program, benchmark name, sets the 2,000 target, calls: the median of that many calls in the process
# for a benchmark of one call per run, the first call alone where 1; the others give the mean of many)
WORKLOADS = [
    ("processing 60 x 100", "PilesortsBench", "BM_ProcessAfterLoad/60/100", False, 1),
    ("processing 100 x 500", "PilesortsBench", "BM_ProcessAfterLoad/100/500", False, 1),
    ("processing 200 x 2000", "PilesortsBench", "BM_ProcessAfterLoad/200/2000", False, 1),
    ("item scaling 200", "AnalysesBench", "ItemScaling/200", False, 1),
    ("respondent scaling 500", "AnalysesBench", "RespondentScaling/500", False, 5),
    ("respondent scaling 2000", "AnalysesBench", "RespondentScaling/2000", True, 1),
]
QUICK_WORKLOADS = [("processing 30 x 25", "PilesortsBench", "BM_ProcessAfterLoad/30/25", False, 1),
                   ("respondent scaling 25", "AnalysesBench", "RespondentScaling/25", False, 3)]
# the road from reading to "Processed." (the 750 ms pause left out), per load: targets in seconds
ROAD_TARGETS = {("quiet", "200x2000"): 1.5, ("nice4", "200x2000"): 3.0, ("quiet", "500x5000"): 8.0}


# the analyses' matrices, written once by AnalysesBench --dump_dir=
MATRICES = ""


def load_average():
    return os.getloadavg()[0]


@contextmanager
def busy_processes(count, nice):
    """count processes that keep a processor busy each, at the given nice value, while the block runs."""
    def lower_priority():
        if nice:
            os.nice(nice)

    children = [subprocess.Popen([sys.executable, "-c", "while True: pass"], preexec_fn=lower_priority)
                for _ in range(count)]
    try:
        time.sleep(1.0 if count else 0.2)  # placed by the scheduler before the clock starts
        yield
    finally:
        for child in children:
            child.kill()
        for child in children:
            child.wait()


def wall_seconds(build, program, name, threads, calls, extra):
    """Wall seconds of one benchmark in a fresh process on the given number of threads."""
    if program == "AnalysesBench":
        extra = extra + ["--olm_matrix_dir=" + MATRICES]  # read, not generated again in every run
    out = subprocess.run([os.path.join(build, "bench", program), f"--olm_threads={threads}",
                          "--benchmark_format=json", f"--benchmark_filter=^{name}(/iterations:[0-9]+)?$",
                          f"--benchmark_repetitions={calls}", "--benchmark_report_aggregates_only=false"] + extra,
                         check=True, capture_output=True, text=True,
                         env=dict(os.environ, QT_QPA_PLATFORM="offscreen")).stdout
    entries = [e for e in json.loads(out)["benchmarks"] if e.get("run_type", "iteration") == "iteration"]
    if not entries:
        raise SystemExit(f"{program}: no benchmark {name}")
    for entry in entries:
        if entry.get("error_occurred"):
            raise SystemExit(f"{program} {name}: {entry.get('error_message')}")
    unit = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[entries[0]["time_unit"]]
    return statistics.median(entry["real_time"] for entry in entries) * unit


def seconds(value):
    return f"{value * 1000:.1f} ms" if value < 1 else f"{value:.2f} s"


def verdict(ratio, target):
    if ratio >= target:
        return "met"
    return f"missed ({ratio:.2f}x)"


def thread_rows(build, key, workloads, rounds, many, extra):
    label, count, nice = LOADS[key]
    with busy_processes(count, nice):
        for name, program, bench, scaling_target, calls in workloads:
            ones, manys, ratios, loads = [], [], [], []
            for round_number in range(rounds):
                order = (1, many) if round_number % 2 == 0 else (many, 1)
                times = {threads: wall_seconds(build, program, bench, threads, calls, extra) for threads in order}
                ones.append(times[1])
                manys.append(times[many])
                ratios.append(times[1] / times[many])
                loads.append(load_average())
            ratio = statistics.median(ratios)
            target = SCALING_TARGETS[key] if scaling_target else NEVER_SLOWER
            target_text = f"{target:.1f}x" if scaling_target else "not slower than 1 thread by > 5 %"
            print(f"| {label} | {min(loads):.1f} to {max(loads):.1f} | {name} | {seconds(statistics.median(ones))} "
                  f"| {seconds(statistics.median(manys))} | {ratio:.2f}x | {target_text}: "
                  f"{verdict(ratio, target)} |", flush=True)


def road_rows(build, key, display, rounds):
    label, count, nice = LOADS[key]
    with busy_processes(count, nice):
        out = subprocess.run(["sh", os.path.join(os.path.dirname(os.path.abspath(__file__)), "window_road.sh"),
                              build, str(display), str(rounds)],
                             check=True, capture_output=True, text=True).stdout
    loads = [float(v) for v in re.findall(r" load ([0-9.]+)", out)]
    for line in out.splitlines():
        found = re.match(r"^(\S+) median of (\d+): (.*) s$", line)
        if not found:
            continue
        shape, fields = found.group(1), found.group(3).split()
        values = dict(zip(fields[0::2], (float(v) for v in fields[1::2])))
        road = values["road_less_pause"]
        target = ROAD_TARGETS.get((key, shape))
        target_text = f"{target:.1f} s: " + ("met" if road <= target else
                                              f"missed by {(road / target - 1) * 100:.0f} %") if target else ""
        print(f"| {label} | {min(loads):.1f} to {max(loads):.1f} | {shape.replace('x', ' x ')} "
              f"| {road:.2f} s | {values['read']:.2f} s | {values['check']:.2f} s | {values['process']:.2f} s "
              f"| {target_text} |", flush=True)


def main():
    arguments = [a for a in sys.argv[1:] if not a.startswith("--")]
    build = arguments[0] if arguments else "build"
    options = dict(a[2:].split("=", 1) for a in sys.argv[1:] if a.startswith("--") and "=" in a)
    rounds = int(options.get("rounds", 5))
    loads = options.get("loads", "quiet,nice4,nice16,normal4").split(",")
    workloads = WORKLOADS
    many = 8
    extra = []
    if "--quick" in sys.argv:  # that the script still runs (CI): the smallest sizes, one short round, one load
        workloads, rounds, loads, many, extra = QUICK_WORKLOADS, 1, ["nice4"], 2, ["--benchmark_min_time=0"]
    print(f"machine: {machine_description()}")
    print(f"wall time, medians of {rounds} interleaved rounds of 1 and {many} threads, each run a fresh process "
          "(respondent scaling at 2000: its first call; at 500: the median of 5 calls; the others: the mean of "
          "many); the ratio is the median of the rounds' ratios; load average (1 min) over the rounds beside it\n")
    print(f"| load | load average | workload | 1 thread | {many} threads | 1 / {many} threads | target |")
    print("|---|---|---|---|---|---|---|")
    global MATRICES
    with tempfile.TemporaryDirectory() as folder:
        MATRICES = folder
        subprocess.run([os.path.join(build, "bench", "AnalysesBench"), "--dump_dir=" + folder,
                        "--dump_max_respondents=%d" % (25 if "--quick" in sys.argv else 2000)],
                       check=True, capture_output=True)
        for key in loads:
            thread_rows(build, key, workloads, rounds, many, extra)
    if "road" in options:
        road_rounds = int(options.get("road-rounds", 3))
        print(f"\nthe window's road (bench/window_road.sh, cold start, medians of {road_rounds} rounds; road: "
              "reading to \"Processed.\" without the 750 ms pause)\n")
        print("| load | load average | study | road | reading | checking | processing with both maps | target |")
        print("|---|---|---|---|---|---|---|---|")
        for key in ("quiet", "nice4"):
            if key in loads:
                road_rows(build, key, options["road"], road_rounds)
    print(f"\nload average at the end: {' / '.join(f'{v:.2f}' for v in os.getloadavg())}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
