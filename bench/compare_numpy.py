#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Side by side: OLM's pile-sort processing against a plain numpy computation of the same aggregate and
agreement matrices, on the benchmark's generated studies, on one core.

    /usr/bin/python3 bench/compare_numpy.py build/bench/PilesortsBench [--stress]

Runs the benchmark for its timings, has it write every study and its matrices, computes the matrices again
with numpy from the written studies (timing only the computation, not the parsing), checks that both agree
and prints a Markdown table. --stress adds 500 items x 5000 respondents (numpy then needs about 3 GB and
roughly 20 minutes).
"""
import os

# One core for numpy as for OLM.
for variable in ("OMP_NUM_THREADS", "OPENBLAS_NUM_THREADS", "MKL_NUM_THREADS", "BLIS_NUM_THREADS"):
    os.environ[variable] = "1"

import json  # noqa: E402
import subprocess  # noqa: E402
import sys  # noqa: E402
import tempfile  # noqa: E402
import time  # noqa: E402

import numpy as np  # noqa: E402

MISSING = np.float32(1e38)


def read_study(path):
    """Items, respondents (id, enabled) and pile sorts of a study written by the benchmark."""
    items, respondents, sorts = [], [], {}
    section, header, current = None, False, None
    with open(path, encoding="utf-8") as handle:
        for raw in handle:
            line = raw.strip()
            if line.startswith("*"):
                section, header = line.lower(), True
                continue
            if not line:
                continue
            if section == "*item data":
                if header:
                    header = False
                else:
                    items.append(line.split("\t")[0])
            elif section == "*respondent data":
                if header:
                    header = False
                else:
                    rid, active = line.split("\t")
                    respondents.append((rid, active == "yes"))
            elif section == "*pilesorts":
                if line.startswith("respondent "):
                    current = line.split(" ", 1)[1]
                    sorts[current] = []
                else:
                    sorts[current].append(set(line.split(":", 1)[1].split()))
    return items, respondents, sorts


def normalized_matrix(piles, row_of, n):
    """Co-occurrence over the smaller count; 1e38 where an item was not sorted; 0 on the diagonal."""
    membership = np.zeros((len(piles), n), dtype=np.float64)
    for p, pile in enumerate(piles):
        membership[p, [row_of[item] for item in pile]] = 1.0
    counts = membership.sum(axis=0)
    together = membership.T @ membership
    smaller = np.minimum.outer(counts, counts)
    with np.errstate(divide="ignore", invalid="ignore"):
        values = np.where(smaller > 0, together / np.where(smaller > 0, smaller, 1), 1e38).astype(np.float32)
    np.fill_diagonal(values, 0)
    return values, counts


def numpy_matrices(items, respondents, sorts):
    n = len(items)
    row_of = {item: k for k, item in enumerate(items)}
    enabled = [rid for rid, on in respondents if on]
    respondent_row = {rid: k for k, (rid, _) in enumerate(respondents)}
    upper = np.triu_indices(n, 1)

    start = time.perf_counter()
    vectors, sorted_counts = [], np.zeros(n)
    aggregate = np.zeros((n, n), dtype=np.float64)
    for rid in enabled:
        values, counts = normalized_matrix(sorts[rid], row_of, n)
        usable = (values != 0) & (values < 1e37)
        aggregate += np.where(usable, values, 0)
        sorted_counts += counts > 0
        vectors.append(values[upper])
    aggregate /= len(enabled)
    np.fill_diagonal(aggregate, sorted_counts / len(enabled))
    aggregate = aggregate.astype(np.float32)
    middle = time.perf_counter()

    # Equal pairs of every two respondents: the values coded as small integers (equal values, equal codes),
    # compared row against the rows below it.
    stacked = np.vstack(vectors)
    _, codes = np.unique(stacked, return_inverse=True)
    codes = codes.reshape(stacked.shape).astype(np.uint8 if codes.max() < 256 else np.uint16)
    equal = np.zeros((len(enabled), len(enabled)), dtype=np.float64)
    for q in range(len(enabled) - 1):
        counts = np.count_nonzero(codes[q + 1:] == codes[q], axis=1)
        equal[q, q + 1:] = counts
        equal[q + 1:, q] = counts
    agreement = np.zeros((len(respondents), len(respondents)), dtype=np.float32)
    rows = np.array([respondent_row[rid] for rid in enabled])
    block = np.where(equal > 0, 2.0 * equal / (n * (n - 1)), 0).astype(np.float32)
    np.fill_diagonal(block, 0)
    agreement[np.ix_(rows, rows)] = block
    end = time.perf_counter()
    return aggregate, agreement, end - start, end - middle


def olm_timings(bench, filter_regex):
    output = subprocess.run([bench, "--benchmark_filter=" + filter_regex, "--benchmark_format=json"],
                            check=True, capture_output=True, text=True).stdout
    timings = {}
    for entry in json.loads(output)["benchmarks"]:
        name = entry["name"].split("/iterations")[0]
        timings[name] = entry["cpu_time"] / (1000.0 if entry["time_unit"] == "ms" else 1.0)
    return timings


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    bench = sys.argv[1]
    sizes = [(30, 25), (60, 100), (100, 500), (200, 2000)]
    if "--stress" in sys.argv:
        sizes.append((500, 5000))
    pattern = "|".join(f"{i}/{r}$" for i, r in sizes)
    timings = olm_timings(bench, f"BM_(ProcessAfterLoad|AgreementMatrix)/({pattern})")
    print("| study (items x respondents) | OLM process | OLM agreement | numpy aggregate + agreement "
          "| numpy agreement | largest difference |")
    print("|---|---|---|---|---|---|")
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([bench, "--olm_write_study=" + folder], check=True, capture_output=True)
        for n, r in sizes:
            stem = os.path.join(folder, f"study_{n}x{r}")
            items, respondents, sorts = read_study(stem + ".txt")
            aggregate, agreement, total, agreement_time = numpy_matrices(items, respondents, sorts)
            ours_aggregate = np.loadtxt(stem + "_aggregate.txt", dtype=np.float32, ndmin=2)
            ours_agreement = np.loadtxt(stem + "_agreement.txt", dtype=np.float32, ndmin=2)
            difference = max(float(np.abs(ours_aggregate - aggregate).max()),
                             float(np.abs(ours_agreement - agreement).max()))
            process = timings.get(f"BM_ProcessAfterLoad/{n}/{r}", float("nan"))
            olm_agreement = timings.get(f"BM_AgreementMatrix/{n}/{r}", float("nan"))
            print(f"| {n} x {r} | {process * 1000:.1f} ms | {olm_agreement * 1000:.1f} ms | {total * 1000:.0f} ms "
                  f"| {agreement_time * 1000:.0f} ms | {difference:.1e} |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
