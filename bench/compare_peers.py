#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# Times our analyses and their peers on the same generated matrices, in one run, and prints a markdown table:
# Johnson clustering against scipy.cluster.hierarchy.linkage and fastcluster.linkage (same linkage, on
# 1 - similarity), non-metric scaling against vegan monoMDS (one classical-scaling start, weak ties, stress 1)
# with both stresses. Our times are CPU seconds of one thread, except the respondent scaling on all cores,
# which is wall time; the peers run on one thread.
#
# Run from the repository root after building:  /usr/bin/python3 bench/compare_peers.py [build dir]
# Needs python3-numpy, python3-scipy, python3-fastcluster and, for the monoMDS column, r-base-core with
# r-cran-vegan (bench only: CI does not run the peers).
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

os.environ.setdefault("OMP_NUM_THREADS", "1")
os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")

import numpy as np  # noqa: E402
from scipy.cluster.hierarchy import linkage  # noqa: E402
from scipy.spatial.distance import squareform  # noqa: E402

try:
    import fastcluster  # noqa: E402
except ImportError:
    fastcluster = None
WORKLOADS = [(30, 25), (60, 100), (100, 500), (200, 2000), (500, 5000)]
METHODS = {1: "single", 2: "complete", 3: "average"}
MONOMDS_MAX = 2000  # monoMDS on 5000 points takes far too long for one comparison run

R_SCRIPT = r"""
suppressMessages(library(vegan))
args <- commandArgs(trailingOnly = TRUE)
n <- as.integer(args[2])
m <- matrix(readBin(args[1], "numeric", n * n, size = 4, endian = "little"), n, n, byrow = TRUE)
d <- as.dist(1 - m)
start <- cmdscale(d, k = 2)
t <- system.time(fit <- monoMDS(d, y = start, k = 2, model = "global", weakties = TRUE, stress = 1))
cat(t[["elapsed"]], fit$stress, "\n")
"""


def best_time(function, repeats):
    best = float("inf")
    for _ in range(repeats):
        started = time.perf_counter()
        function()
        best = min(best, time.perf_counter() - started)
    return best


def read_matrix(path, n):
    return np.fromfile(path, dtype="<f4").reshape(n, n)


def our_times(bench):
    """CPU seconds (wall seconds for the runs on all threads) and stresses of our benchmarks, by name."""
    out = subprocess.run([bench, "--benchmark_format=json",
                          "--benchmark_filter=ItemScaling|RespondentScaling|ItemClustering|RespondentClustering"
                          "|RespondentMergeHistory|ConsensusFit"],
                         check=True, capture_output=True, text=True).stdout
    times, stresses = {}, {}
    for b in json.loads(out)["benchmarks"]:
        unit = {"ms": 1e-3, "us": 1e-6, "ns": 1e-9, "s": 1.0}[b["time_unit"]]
        name = b["name"].split("/iterations")[0]
        on_threads = name.startswith("RespondentScalingOnThreads") and "/threads:1/" not in name + "/"
        times[name] = (b["real_time"] if on_threads else b["cpu_time"]) * unit
        if "stress" in b:
            stresses[name] = b["stress"]
    return times, stresses


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    bench = os.path.join(build, "bench", "AnalysesBench")
    have_r = shutil.which("Rscript") is not None
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([bench, "--dump_dir=" + folder], check=True, capture_output=True)
        ours, our_stress = our_times(bench)
        r_script = os.path.join(folder, "monomds.R")
        with open(r_script, "w") as f:
            f.write(R_SCRIPT)
        rows = []
        for items, respondents in WORKLOADS:
            for side, n in (("items", items), ("respondents", respondents)):
                path = os.path.join(folder, "%s_%d.f32" % (side, n))
                similarity = read_matrix(path, n).astype(np.float64)
                distance = squareform(1.0 - similarity, checks=False)
                repeats = 3 if n <= 2000 else 1
                cluster_name = "ItemClustering/items:%d/method:%d" if side == "items" else \
                    "RespondentClustering/respondents:%d/method:%d"
                for code, method in METHODS.items():
                    peer = best_time(lambda: linkage(distance, method=method), repeats)
                    rows.append((side, n, "clustering, %s link" % method, ours.get(cluster_name % (n, code)),
                                 "scipy linkage", peer, None))
                    if fastcluster is not None:
                        fast = best_time(lambda: fastcluster.linkage(distance, method=method), repeats)
                        rows.append((side, n, "clustering, %s link" % method, ours.get(cluster_name % (n, code)),
                                     "fastcluster", fast, None))
                    history = ours.get("RespondentMergeHistory/respondents:%d/method:%d" % (n, code))
                    if side == "respondents" and history is not None:
                        rows.append((side, n, "merge history only, %s link" % method, history, "scipy linkage",
                                     peer, None))
                        if fastcluster is not None:
                            rows.append((side, n, "merge history only, %s link" % method, history,
                                         "fastcluster", fast, None))
                scaling_name = ("ItemScaling/%d" if side == "items" else "RespondentScaling/%d") % n
                peer = None
                peer_stress = None
                if have_r and n <= MONOMDS_MAX:
                    out = subprocess.run(["Rscript", r_script, path, str(n)], check=True, capture_output=True,
                                         text=True).stdout.split()
                    peer, peer_stress = float(out[0]), float(out[1])
                rows.append((side, n, "scaling (stress %.4f)" % our_stress.get(scaling_name, float("nan")),
                             ours.get(scaling_name), "vegan monoMDS", peer, peer_stress))
                all_cores = [k for k in ours if k.startswith("RespondentScalingOnThreads/respondents:%d/" % n)]
                one_thread = "RespondentScalingOnThreads/respondents:%d/threads:1" % n
                if side == "respondents" and one_thread in ours:
                    rows.append((side, n, "scaling, CPU on 1 thread", ours[one_thread], "vegan monoMDS", peer,
                                 peer_stress))
                if side == "respondents" and all_cores:
                    widest = max(all_cores, key=lambda k: int(k.split("threads:")[1].split("/")[0]))
                    rows.append((side, n, "scaling, wall time on %s threads" % widest.split("threads:")[1]
                                 .split("/")[0], ours[widest], "vegan monoMDS", peer, peer_stress))
                if side == "respondents":
                    rows.append((side, n, "consensus fit", ours.get("ConsensusFit/%d" % n), "", None, None))

    print("| subjects | analysis | ours (s) | peer | peer (s) | peer stress |")
    print("|---|---|---|---|---|---|")
    for side, n, analysis, our, peer_name, peer, stress in rows:
        fmt = lambda v: "%.4f" % v if v is not None else "-"
        print("| %d %s | %s | %s | %s | %s | %s |" % (n, side, analysis, fmt(our), peer_name or "-", fmt(peer),
                                                    "%.4f" % stress if stress is not None else "-"))


if __name__ == "__main__":
    main()
