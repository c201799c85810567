#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Side by side: OLM's pile-sort processing against numpy computing the same aggregate and agreement
matrices with BLAS-3, on the benchmark's generated studies, on one core.

    env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE /usr/bin/python3 bench/compare_numpy.py \
        build/bench/PilesortsBench [--stress]

The peer codes every item pair of every respondent as apart (0), together (1) or missing (2) from the pile
numbers, in blocks of item pairs (respondents who placed an item more than once get further codes for their
fractional values), sums the aggregate from the codes, and counts the equal pairs of every two respondents as
the sum over the codes of X_c X_c^T (X_c: 1 where a respondent's pair has code c), one single-precision
`ssyrk` per code and block, which is exact for these counts. Runs the benchmark for its timings, has it write
every study and its matrices, computes the matrices again from the written studies (timing only the
computation, not the parsing), checks that both agree and prints a Markdown table with the BLAS numpy uses,
its kernel and thread count. --stress adds 500 items x 5000 respondents.

Run it without OPENBLAS_CORETYPE and OPENBLAS_L2_SIZE in the environment (as above): a forced core type keeps
OpenBLAS from choosing the kernel for this processor.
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


BLOCK = 4096  # item pairs per block of the coding pass and of the rank updates


def blas3_matrices(items, respondents, sorts):
    from scipy.linalg.blas import ssyrk

    n = len(items)
    row_of = {item: k for k, item in enumerate(items)}
    enabled = [rid for rid, on in respondents if on]
    respondent_row = {rid: k for k, (rid, _) in enumerate(respondents)}
    upper_i, upper_j = np.triu_indices(n, 1)
    pairs = len(upper_i)
    count = len(enabled)

    start = time.perf_counter()
    # pile numbers (-1: not sorted); respondents who placed an item twice keep their exact values
    piles = np.full((count, n), -1, dtype=np.int32)
    placed = np.zeros(n)
    multiple = {}
    for r, rid in enumerate(enabled):
        times = np.zeros(n, dtype=np.int32)
        for p, pile in enumerate(sorts[rid]):
            rows = [row_of[item] for item in pile]
            times[rows] += 1
            piles[r, rows] = p
        placed += times > 0
        if times.max() > 1:
            values, _ = normalized_matrix(sorts[rid], row_of, n)
            multiple[r] = values[upper_i, upper_j]
    # codes 3.. for the fractional values of those respondents
    fractions = np.unique(np.concatenate([v for v in multiple.values()] or [np.zeros(0, np.float32)]))
    fractions = fractions[(fractions > 0) & (fractions < 1)]
    code_count = 3 + len(fractions)
    aggregate_upper = np.zeros(pairs)
    equal = np.zeros((count, count), dtype=np.float32, order="F")
    agreement_time = 0.0
    for first in range(0, pairs, BLOCK):
        last = min(pairs, first + BLOCK)
        a = piles[:, upper_i[first:last]]
        b = piles[:, upper_j[first:last]]
        codes = np.where((a < 0) | (b < 0), np.int8(2), (a == b).astype(np.int8))
        together = (codes == 1).sum(axis=0, dtype=np.float64)
        for r, values in multiple.items():
            v = values[first:last]
            together -= codes[r] == 1  # the pile numbers keep one place per item: take the exact values
            together += np.where((v > 0) & (v < 1e37), v, 0)
            codes[r] = np.where(v >= 1e37, 2, np.where(v == 0, 0, np.where(v == 1, 1, 3 + np.searchsorted(
                fractions, v))))
        aggregate_upper[first:last] = together
        started = time.perf_counter()
        for code in range(code_count):
            x = (codes == code).astype(np.float32)  # respondents x pairs, by rows: x.T is by columns
            equal = ssyrk(1.0, x.T, beta=1.0, c=equal, trans=1, lower=0, overwrite_c=1)
        agreement_time += time.perf_counter() - started
    aggregate = np.zeros((n, n))
    aggregate[upper_i, upper_j] = aggregate_upper
    aggregate += aggregate.T
    aggregate /= count
    np.fill_diagonal(aggregate, placed / count)
    aggregate = aggregate.astype(np.float32)
    equal = np.triu(equal, 1)
    equal = equal + equal.T
    agreement = np.zeros((len(respondents), len(respondents)), dtype=np.float32)
    rows = np.array([respondent_row[rid] for rid in enabled])
    block = np.where(equal > 0, 2.0 * equal.astype(np.float64) / (n * (n - 1)), 0).astype(np.float32)
    np.fill_diagonal(block, 0)
    agreement[np.ix_(rows, rows)] = block
    end = time.perf_counter()
    return aggregate, agreement, end - start, agreement_time


def blas_description():
    """The BLAS numpy calls, its kernel and thread count, as threadpoolctl reports them."""
    try:
        from threadpoolctl import threadpool_info
    except ImportError:
        return "BLAS not reported (python3-threadpoolctl missing)"
    parts = []
    for pool in threadpool_info():
        if pool.get("user_api") == "blas":
            parts.append(f"{pool.get('internal_api')} {pool.get('version')}, kernel {pool.get('architecture')}, "
                         f"{pool.get('num_threads')} thread(s)")
    return "; ".join(parts) or "no BLAS reported"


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
    # The stress size runs a fixed number of iterations, which the library appends to its name.
    pattern = "|".join(f"{i}/{r}(/iterations:[0-9]+)?$" for i, r in sizes)
    timings = olm_timings(bench, f"BM_(ProcessAfterLoad|AgreementMatrix)/({pattern})")
    from scipy.linalg.blas import ssyrk  # noqa: F401  (loads the BLAS before it is described)
    print(f"numpy {np.__version__}; {blas_description()}; environment OPENBLAS_CORETYPE="
          f"{os.environ.get('OPENBLAS_CORETYPE', '(unset)')}\n")
    print("| study (items x respondents) | OLM process | OLM agreement | numpy BLAS-3 aggregate + agreement "
          "| numpy ssyrk part | peer / OLM | largest difference |")
    print("|---|---|---|---|---|---|---|")
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([bench, "--olm_write_study=" + folder], check=True, capture_output=True)
        for n, r in sizes:
            stem = os.path.join(folder, f"study_{n}x{r}")
            items, respondents, sorts = read_study(stem + ".txt")
            aggregate, agreement, total, agreement_time = blas3_matrices(items, respondents, sorts)
            ours_aggregate = np.loadtxt(stem + "_aggregate.txt", dtype=np.float32, ndmin=2)
            ours_agreement = np.loadtxt(stem + "_agreement.txt", dtype=np.float32, ndmin=2)
            difference = max(float(np.abs(ours_aggregate - aggregate).max()),
                             float(np.abs(ours_agreement - agreement).max()))
            process = timings.get(f"BM_ProcessAfterLoad/{n}/{r}", float("nan"))
            olm_agreement = timings.get(f"BM_AgreementMatrix/{n}/{r}", float("nan"))
            print(f"| {n} x {r} | {process * 1000:.1f} ms | {olm_agreement * 1000:.1f} ms | {total * 1000:.0f} ms "
                  f"| {agreement_time * 1000:.0f} ms | {total / process:.1f}x | {difference:.1e} |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
