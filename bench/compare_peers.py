#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Times our analyses and their peers on the same generated matrices, interleaved over several rounds, and
prints a Markdown table of medians: Johnson clustering against scipy.cluster.hierarchy.linkage and
fastcluster.linkage (same linkage, on 1 - similarity, fastcluster working in place on its own copy of the
distances), non-metric scaling against vegan monoMDS (one classical-scaling start, weak ties, stress 1) with
both stresses.

Like with like: every time is CPU time of one thread. Ours run with --olm_threads=1 (the benchmark library's
CPU time of the calling thread, which does all the work); scipy and fastcluster are timed by process CPU time
with one BLAS thread; monoMDS by R's user + system time. Each round runs our benchmark for one workload in a
fresh process and then the peers (alternating which goes first), so both meet the same load; the table gives
the medians over the rounds and the median of the per-round ratios. The machine and its load average are
printed beside the table.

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


def cpu_time(function):
    started = time.process_time()
    function()
    return time.process_time() - started


def our_round(bench, side, n, scaling):
    """CPU seconds and stresses of our benchmarks for one workload, from a fresh one-thread run."""
    if side == "items":
        names = [f"ItemClustering/items:{n}/method:[123]"] + ([f"ItemScaling/{n}"] if scaling else [])
    else:
        names = [f"RespondentClustering/respondents:{n}/method:[123]",
                 f"RespondentMergeHistory/respondents:{n}/method:[123]"] + \
                ([f"RespondentScaling/{n}"] if scaling else [])
    pattern = "^(" + "|".join(names) + ")(/iterations:[0-9]+)?$"
    out = subprocess.run([bench, "--olm_threads=1", "--benchmark_format=json", "--benchmark_filter=" + pattern],
                         check=True, capture_output=True, text=True).stdout
    times, stresses = {}, {}
    for b in json.loads(out)["benchmarks"]:
        unit = {"ms": 1e-3, "us": 1e-6, "ns": 1e-9, "s": 1.0}[b["time_unit"]]
        name = b["name"].split("/iterations")[0]
        times[name] = b["cpu_time"] * unit
        if "stress" in b:
            stresses[name] = b["stress"]
    return times, stresses


def peer_round(distance, path, n, scaling, r_script, have_r):
    """CPU seconds of the peers for one workload: {(peer, method): seconds}, and monoMDS's stress."""
    times = {}
    for method in METHODS.values():
        times[("scipy linkage", method)] = cpu_time(lambda: linkage(distance, method=method))
        if fastcluster is not None:
            working = distance.copy()  # fastcluster overwrites its input when told it may
            times[("fastcluster", method)] = cpu_time(
                lambda: fastcluster.linkage(working, method=method, preserve_input=False))
    stress = None
    if scaling and have_r:
        out = subprocess.run(["Rscript", r_script, path, str(n)], check=True, capture_output=True,
                             text=True).stdout.split()
        times[("vegan monoMDS", "")] = float(out[0])
        stress = float(out[2])
    return times, stress


def main():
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
    versions = [f"numpy {np.__version__}", f"scipy {__import__('scipy').__version__}"]
    if fastcluster is not None:
        versions.append(f"fastcluster {fastcluster.__version__}")
    print(f"machine: {machine_description()}")
    print(f"{', '.join(versions)}; {blas_description()}")
    print(f"medians of {rounds} interleaved rounds (3 where a scaling is compared or at 5000); CPU time of one "
          "thread on every side\n")
    print("| subjects | analysis | ours (s) | peer | peer (s) | peer / ours | stress ours / peer |")
    print("|---|---|---|---|---|---|---|")
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([bench, "--dump_dir=" + folder,
                        "--dump_max_respondents=%d" % max(n for side, n, _, _ in workloads if side == "respondents")],
                       check=True, capture_output=True)
        r_script = os.path.join(folder, "monomds.R")
        with open(r_script, "w") as f:
            f.write(R_SCRIPT)
        for side, n, _, scaling in workloads:
            path = os.path.join(folder, "%s_%d.f32" % (side, n))
            similarity = np.fromfile(path, dtype="<f4").reshape(n, n).astype(np.float64)
            distance = squareform(1.0 - similarity, checks=False)
            count = min(rounds, 3) if scaling or n >= 5000 else rounds
            ours, peers = [], []
            for round_number in range(count):
                if round_number % 2 == 0:
                    ours.append(our_round(bench, side, n, scaling))
                    peers.append(peer_round(distance, path, n, scaling, r_script, have_r))
                else:
                    peers.append(peer_round(distance, path, n, scaling, r_script, have_r))
                    ours.append(our_round(bench, side, n, scaling))
            rows = []
            prefix = "ItemClustering/items:" if side == "items" else "RespondentClustering/respondents:"
            for code, method in METHODS.items():
                kinds = [("clustering with the partition matrix", prefix)]
                if side == "respondents":
                    kinds.append(("merge history only", "RespondentMergeHistory/respondents:"))
                for label, stem in kinds:
                    name = f"{stem}{n}/method:{code}"
                    if name not in ours[0][0]:
                        continue
                    for peer in ("fastcluster", "scipy linkage"):
                        if (peer, method) in peers[0][0]:
                            rows.append((f"{label}, {method} link", [o[0][name] for o in ours], peer,
                                         [p[0][(peer, method)] for p in peers], None))
            if scaling:
                name = ("ItemScaling/%d" if side == "items" else "RespondentScaling/%d") % n
                stress = "%.4f / %s" % (ours[0][1][name], "%.4f" % peers[0][1] if peers[0][1] else "-")
                peer_times = [p[0].get(("vegan monoMDS", ""), float("nan")) for p in peers]
                rows.append(("scaling", [o[0][name] for o in ours], "vegan monoMDS", peer_times, stress))
            for label, our_times, peer, peer_times, stress in rows:
                ratio = statistics.median([p / o for p, o in zip(peer_times, our_times)])
                print(f"| {n} {side} | {label} | {statistics.median(our_times):.4f} | {peer} "
                      f"| {statistics.median(peer_times):.4f} | {ratio:.2f}x | {stress or '-'} |", flush=True)
    print(f"\nload average at the end: {' / '.join(f'{v:.2f}' for v in os.getloadavg())}")


if __name__ == "__main__":
    main()
