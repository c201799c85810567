#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Times our analyses and their peers on the same generated matrices, interleaved over several rounds, and
prints a Markdown table of medians: Johnson clustering against scipy.cluster.hierarchy.linkage and
fastcluster.linkage (same linkage, on 1 - similarity, fastcluster working in place on its own copy of the
distances), non-metric scaling against vegan monoMDS (one classical-scaling start, weak ties, stress 1) with
both stresses.

Like with like: every time is CPU time of one thread, and both sides are timed the same way. Ours run with
--olm_threads=1 (the benchmark library's CPU time of the calling thread, which does all the work); scipy and
fastcluster by process CPU time with one BLAS thread; monoMDS by R's user + system time. A clustering is timed
in a fresh process per side, link and round, called again and again: the first call in the process (what one
clustering click gets: fresh pages, cold caches) and the median of the later calls (warm: memory the
previous call gave back is reused) are given side by side. A scaling is one call in a fresh process on both
sides. Each round runs ours and then the peers (alternating which goes first), so both meet the same load;
the table gives the medians over the rounds and the median of the per-round ratios. The machine and its load
average are printed beside the table.

Run from the repository root after building:
    env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE /usr/bin/python3 bench/compare_peers.py [build dir] [--rounds=N]
        [--quick]
Needs python3-numpy, python3-scipy, python3-fastcluster and, for the monoMDS column, r-base-core with
r-cran-vegan (bench only: CI does not run the peers).
"""
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

for variable in ("OMP_NUM_THREADS", "OPENBLAS_NUM_THREADS", "MKL_NUM_THREADS", "BLIS_NUM_THREADS"):
    os.environ[variable] = "1"

import numpy as np  # noqa: E402
from scipy.cluster.hierarchy import linkage  # noqa: E402
from scipy.spatial.distance import squareform  # noqa: E402
from peer_machine import machine_description  # noqa: E402

try:
    import fastcluster  # noqa: E402
except ImportError:
    fastcluster = None

# (side, subjects, items of the study, scaling compared)
WORKLOADS = [("items", 200, 200, True), ("items", 500, 500, True), ("respondents", 500, 100, True),
             ("respondents", 1000, 200, False), ("respondents", 2000, 200, True),
             ("respondents", 5000, 500, False)]
METHODS = {1: "single", 2: "complete", 3: "average"}

R_SCRIPT = r"""
suppressMessages(library(vegan))
args <- commandArgs(trailingOnly = TRUE)
n <- as.integer(args[2])
m <- matrix(readBin(args[1], "numeric", n * n, size = 4, endian = "little"), n, n, byrow = TRUE)
d <- as.dist(1 - m)
start <- cmdscale(d, k = 2)
t <- system.time(fit <- monoMDS(d, y = start, k = 2, model = "global", weakties = TRUE, stress = 1))
cat(t[["user.self"]] + t[["sys.self"]], t[["elapsed"]], fit$stress, "\n")
"""


def blas_description():
    try:
        from threadpoolctl import threadpool_info
    except ImportError:
        return "BLAS not reported (python3-threadpoolctl missing)"
    parts = [f"{p.get('internal_api')} {p.get('version')}, kernel {p.get('architecture')}, "
             f"{p.get('num_threads')} thread(s)" for p in threadpool_info() if p.get("user_api") == "blas"]
    return "; ".join(parts) or "no BLAS reported"


def calls(n):
    """How many calls a clustering process makes: the first and the warm ones after it."""
    return 4 if n >= 5000 else 11


def first_and_warm(times):
    """The first call's time and the median of the later calls'."""
    return times[0], statistics.median(times[1:]) if len(times) > 1 else times[0]


def run_ours(bench, folder, pattern, repetitions=1):
    """{benchmark name: [CPU seconds of each call]} of one fresh one-thread run on the matrices written into
    folder, and the stresses."""
    out = subprocess.run([bench, "--olm_threads=1", "--olm_matrix_dir=" + folder, "--benchmark_format=json", "--benchmark_filter=" + pattern,
                          f"--benchmark_repetitions={repetitions}", "--benchmark_report_aggregates_only=false"],
                         check=True, capture_output=True, text=True).stdout
    times, stresses = {}, {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type", "iteration") != "iteration":
            continue
        unit = {"ms": 1e-3, "us": 1e-6, "ns": 1e-9, "s": 1.0}[b["time_unit"]]
        name = b["run_name"].split("/iterations")[0] if "run_name" in b else b["name"].split("/iterations")[0]
        times.setdefault(name, []).append(b["cpu_time"] * unit)
        if "stress" in b:
            stresses[name] = b["stress"]
    return times, stresses


def our_clustering(bench, folder, name, n):
    """First and warm CPU seconds of one of our clusterings, from a fresh process."""
    times, _ = run_ours(bench, folder, "^" + name + "(/iterations:[0-9]+)?$", calls(n))
    return first_and_warm(times[name])


def peer_clustering(path, n, peer, method):
    """First and warm CPU seconds of a peer's clustering, from a fresh Python process."""
    out = subprocess.run([sys.executable, os.path.abspath(__file__), "--peer-child", path, str(n), peer, method,
                          str(calls(n))], check=True, capture_output=True, text=True).stdout
    return first_and_warm(json.loads(out))


def peer_child(path, n, peer, method, count):
    """Runs in its own process: the peer's clustering count times, CPU seconds of each call (the copy the
    in-place fastcluster works on is made before the clock starts)."""
    similarity = np.fromfile(path, dtype="<f4").reshape(n, n).astype(np.float64)
    distance = squareform(1.0 - similarity, checks=False)
    times = []
    for _ in range(count):
        if peer == "fastcluster":
            working = distance.copy()
            started = time.process_time()
            fastcluster.linkage(working, method=method, preserve_input=False)
            del working
        else:
            started = time.process_time()
            linkage(distance, method=method)
        times.append(time.process_time() - started)
    print(json.dumps(times))


def monomds(path, n, r_script):
    """CPU seconds and stress of one monoMDS call in a fresh R process."""
    out = subprocess.run(["Rscript", r_script, path, str(n)], check=True, capture_output=True,
                         text=True).stdout.split()
    return float(out[0]), float(out[2])


def ms(seconds):
    """Milliseconds to three significant digits."""
    value = seconds * 1000
    return f"{value:.3g}" if value < 1000 else f"{value:.0f}"


def verdict(ratio):
    return "met" if ratio >= 1 else f"missed ({ratio:.2f}x)"


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--peer-child":
        path, n, peer, method, count = sys.argv[2:7]
        peer_child(path, int(n), peer, method, int(count))
        return
    arguments = [a for a in sys.argv[1:] if not a.startswith("--")]
    build = arguments[0] if arguments else "build"
    rounds = 5
    for a in sys.argv[1:]:
        if a.startswith("--rounds="):
            rounds = int(a.split("=", 1)[1])
    workloads = WORKLOADS
    if "--quick" in sys.argv:  # that the script still runs (CI): the smallest matrices, one round
        workloads, rounds = [("items", 30, 30, True), ("respondents", 25, 30, False)], 1
    bench = os.path.join(build, "bench", "AnalysesBench")
    have_r = shutil.which("Rscript") is not None
    peers = ["fastcluster", "scipy linkage"] if fastcluster is not None else ["scipy linkage"]
    versions = [f"numpy {np.__version__}", f"scipy {__import__('scipy').__version__}"]
    if fastcluster is not None:
        versions.append(f"fastcluster {fastcluster.__version__}")
    print(f"machine: {machine_description()}")
    print(f"{', '.join(versions)}; {blas_description()}")
    print(f"medians of {rounds} interleaved rounds (3 where a scaling is compared or at 5000); CPU time of one "
          "thread on every side; clustering: warm = median of the calls after the first in a fresh process "
          "(10, or 3 at 5000), first = the first call in that process; the ratio is the median of the rounds' "
          "ratios\n")
    print("| subjects | analysis | ours warm (ms) | ours first (ms) | peer | peer warm (ms) | peer first (ms) "
          "| peer / ours warm | peer / ours first | stress ours / peer | at least as fast as fastcluster |")
    print("|---|---|---|---|---|---|---|---|---|---|---|")
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([bench, "--dump_dir=" + folder,
                        "--dump_max_respondents=%d" % max(n for side, n, _, _ in workloads if side == "respondents")],
                       check=True, capture_output=True)
        r_script = os.path.join(folder, "monomds.R")
        with open(r_script, "w") as f:
            f.write(R_SCRIPT)
        for side, n, _, scaling in workloads:
            path = os.path.join(folder, "%s_%d.f32" % (side, n))
            count = min(rounds, 3) if scaling or n >= 5000 else rounds
            kinds = [("clustering with the partition matrix",
                      "ItemClusteringCall/items:" if side == "items" else "RespondentClusteringCall/respondents:")]
            if side == "respondents":
                kinds.append(("merge history only", "RespondentMergeHistoryCall/respondents:"))
            for code, method in METHODS.items():
                for label, stem in kinds:
                    name = f"{stem}{n}/method:{code}"
                    if side == "respondents" and stem.startswith("RespondentMergeHistory") and n < 500:
                        continue
                    ours, theirs = [], {peer: [] for peer in peers}
                    for round_number in range(count):
                        if round_number % 2 == 0:
                            ours.append(our_clustering(bench, folder, name, n))
                        for peer in peers:
                            theirs[peer].append(peer_clustering(path, n, peer, method))
                        if round_number % 2 == 1:
                            ours.append(our_clustering(bench, folder, name, n))
                    for peer in peers:
                        warm = statistics.median([p[1] / o[1] for p, o in zip(theirs[peer], ours)])
                        first = statistics.median([p[0] / o[0] for p, o in zip(theirs[peer], ours)])
                        target = "-"
                        if peer == "fastcluster" and label.startswith("clustering") and n >= 1000:
                            target = "warm " + verdict(warm) + ", first " + verdict(first)
                        print(f"| {n} {side} | {label}, {method} link "
                              f"| {ms(statistics.median(o[1] for o in ours))} "
                              f"| {ms(statistics.median(o[0] for o in ours))} | {peer} "
                              f"| {ms(statistics.median(p[1] for p in theirs[peer]))} "
                              f"| {ms(statistics.median(p[0] for p in theirs[peer]))} "
                              f"| {warm:.2f}x | {first:.2f}x | - | {target} |", flush=True)
            if scaling:
                name = ("ItemScalingCall/%d" if side == "items" else "RespondentScaling/%d") % n
                ours, theirs, stresses = [], [], None
                for round_number in range(count):
                    if round_number % 2 == 0:
                        ours.append(run_ours(bench, folder, "^" + name + "(/iterations:[0-9]+)?$"))
                    if have_r:
                        theirs.append(monomds(path, n, r_script))
                    if round_number % 2 == 1:
                        ours.append(run_ours(bench, folder, "^" + name + "(/iterations:[0-9]+)?$"))
                our_times = [o[0][name][0] for o in ours]
                peer_times = [t[0] for t in theirs] or [float("nan")] * len(our_times)
                stress = "%.4f / %s" % (ours[0][1][name], "%.4f" % theirs[0][1] if theirs else "-")
                ratio = statistics.median([p / o for p, o in zip(peer_times, our_times)])
                print(f"| {n} {side} | scaling (one call) | {ms(statistics.median(our_times))} | - | vegan monoMDS "
                      f"| {ms(statistics.median(peer_times))} | - | {ratio:.2f}x | - | {stress} | - |", flush=True)
    print(f"\nload average at the end: {' / '.join(f'{v:.2f}' for v in os.getloadavg())}")


if __name__ == "__main__":
    main()
