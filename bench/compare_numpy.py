#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Side by side: OLM's pile-sort processing against numpy computing the same aggregate and agreement
matrices with BLAS-3, on the benchmark's generated studies, on one core, interleaved over several rounds.

    env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE /usr/bin/python3 bench/compare_numpy.py \
        build/bench/PilesortsBench [--stress] [--rounds=N] [--quick]

The peer is the strongest formulation we know for numpy:
- aggregate: one product H H^T of the one-hot item-by-pile matrix H (every pile of every enabled respondent
  who placed each item once) with itself, plus the exact normalized values of the few respondents who placed
  an item more than once;
- agreement: every item pair of every respondent coded +1 (together), -1 (apart) or 0 (item not sorted, or a
  value other than 0 and 1 from an item placed twice) in a respondents-by-pairs matrix A, so that for two
  respondents the pairs regular in both with equal values number (regular in both + A A^T) / 2; A A^T is one
  single-precision `ssyrk` over column blocks of A (exact: every partial sum is an integer below 2^24). The
  pairs regular in both (all pairs less those irregular in either) and the equal irregular pairs (missing in
  both, or the same other value) come from sparse products of the few irregular pairs.

Both sides are timed as CPU time of one thread (numpy: process CPU time with one BLAS thread; OLM: the
benchmark library's CPU time of the calling thread), wall times beside them, and both the same way: each side
runs in a fresh process per round and computes the matrices again and again; the first call in the process
(what one load of a study gets: fresh pages, cold caches) and the median of the later calls (warm) are given
side by side. Each round runs OLM's benchmark for one study and then the peer (alternating which goes first),
so both meet the same load; the table gives the medians over the rounds and the ratio of the median CPU times
(with the median of the per-round ratios beside it). The peer's matrices are checked against ours (written by
the benchmark) before any timing.

Run it without OPENBLAS_CORETYPE and OPENBLAS_L2_SIZE in the environment (as above): a forced core type keeps
OpenBLAS from choosing the kernel for this processor.
"""
import os

# One core for numpy as for OLM.
for variable in ("OMP_NUM_THREADS", "OPENBLAS_NUM_THREADS", "MKL_NUM_THREADS", "BLIS_NUM_THREADS"):
    os.environ[variable] = "1"

import json  # noqa: E402
import statistics  # noqa: E402
import subprocess  # noqa: E402
import sys  # noqa: E402
import tempfile  # noqa: E402
import time  # noqa: E402

import numpy as np  # noqa: E402
import scipy.sparse as sparse  # noqa: E402
from scipy.linalg.blas import ssyrk  # noqa: E402
from peer_machine import machine_description  # noqa: E402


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
                    sorts[current].append(line.split(":", 1)[1].split())
    return items, respondents, sorts


def peer_input(items, respondents, sorts):
    """What a numpy user starts from (not timed): every placement of an enabled respondent as (respondent, pile,
    item row), respondents and piles numbered from 0, a respondent's piles one after another."""
    row_of = {item: k for k, item in enumerate(items)}
    enabled = [rid for rid, on in respondents if on]
    owner, pile, item = [], [], []
    piles = 0
    for r, rid in enumerate(enabled):
        for members in sorts[rid]:
            for member in dict.fromkeys(members):  # a pile names an item once
                owner.append(r)
                pile.append(piles)
                item.append(row_of[member])
            piles += 1
    respondent_row = np.array([k for k, (_, on) in enumerate(respondents) if on])
    table = (np.array(owner, dtype=np.int64), np.array(pile, dtype=np.int64), np.array(item, dtype=np.int64))
    return len(items), len(respondents), respondent_row, len(enabled), piles, table


def peer_matrices(n, respondent_total, respondent_row, count, pile_count, table):
    """The aggregate and agreement matrices and the seconds (CPU, wall) spent in the ssyrk calls."""
    owner, pile, item = table
    pairs = n * (n - 1) // 2
    upper_i, upper_j = np.triu_indices(n, 1)
    first_pair = np.concatenate(([0], np.cumsum(np.arange(n - 1, 0, -1))))  # pair index of (i, i + 1)

    # placements per respondent and item; who placed an item more than once keeps its exact values
    times = np.bincount(owner * n + item, minlength=count * n).reshape(count, n)
    placed = (times > 0).sum(axis=0)
    multiple_rows = np.nonzero((times > 1).any(axis=1))[0]
    regular = ~np.isin(owner, multiple_rows)
    first_pile = pile[np.searchsorted(owner, np.arange(count))]  # placements come by respondent
    pile_of = np.full((count, n), -1, dtype=np.int16)  # a respondent's own pile number; -1: not sorted
    pile_of[owner[regular], item[regular]] = pile[regular] - first_pile[owner[regular]]
    multiple = {}
    for r in multiple_rows:
        mine = owner == r
        membership = np.zeros((pile_count, n))
        membership[pile[mine], item[mine]] = 1.0
        membership = membership[np.unique(pile[mine])]
        counts = membership.sum(axis=0)
        together = membership.T @ membership
        smaller = np.minimum.outer(counts, counts)
        with np.errstate(divide="ignore", invalid="ignore"):
            values = np.where(smaller > 0, together / np.where(smaller > 0, smaller, 1), 1e38).astype(np.float32)
        multiple[r] = values[upper_i, upper_j]

    # aggregate: H H^T of the one-hot item-by-pile matrix of the regular respondents, the others' exact values
    # added (the counts are integers below 2^24: exact in single precision)
    membership = np.zeros((n, pile_count), dtype=np.float32)
    membership[item[regular], pile[regular]] = 1.0
    aggregate = (membership @ membership.T).astype(np.float64)
    extra = np.zeros(pairs)
    for values in multiple.values():
        extra += np.where(values < 1e37, values, 0)
    aggregate[upper_i, upper_j] += extra
    aggregate[upper_j, upper_i] += extra
    np.fill_diagonal(aggregate, placed)
    aggregate = (aggregate / count).astype(np.float32)

    # irregular pairs: every pair of an unsorted item; a twice-placed respondent's pairs of other values
    fractions = np.unique(np.concatenate([v[(v > 0) & (v < 1)] for v in multiple.values()] or
                                         [np.zeros(0, np.float32)]))
    codes_per_pair = 1 + len(fractions)  # 0: missing, 1..: the other values
    unsorted_r, unsorted_m = np.nonzero(pile_of < 0)
    keep = ~np.isin(unsorted_r, multiple_rows)
    unsorted_r, unsorted_m = unsorted_r[keep], unsorted_m[keep]
    partner = np.arange(n)[None, :]
    low = np.minimum(unsorted_m[:, None], partner)
    high = np.maximum(unsorted_m[:, None], partner)
    touching = unsorted_m[:, None] != partner
    keys = np.unique((unsorted_r[:, None] * pairs + first_pair[low] + high - low - 1)[touching])
    rows, where = [keys // pairs], [keys % pairs]
    code = [np.zeros(len(keys), dtype=np.int64)]
    for r, values in multiple.items():
        other = np.nonzero((values != 0) & (values != 1))[0]
        rows.append(np.full(len(other), r))
        where.append(other)
        code.append(np.where(values[other] >= 1e37, 0, 1 + np.searchsorted(fractions, values[other])))
    rows, where, code = np.concatenate(rows), np.concatenate(where), np.concatenate(code)
    ones = np.ones(len(rows), dtype=np.float64)
    irregular = sparse.csr_matrix((ones, (rows, where)), shape=(count, pairs))
    coded = sparse.csr_matrix((ones, (rows, where * codes_per_pair + code)), shape=(count, pairs * codes_per_pair))
    irregular_count = np.asarray(irregular.sum(axis=1)).ravel()
    both_irregular = (irregular @ irregular.T).tocoo()
    equal_irregular = (coded @ coded.T).tocoo()

    # A A^T: +1 together, -1 apart, 0 irregular, in column blocks of whole item rows
    product = np.zeros((count, count), dtype=np.float32, order="F")
    width = min(pairs, max(4096, (1 << 24) // max(count, 1)))  # about 64 MB of A at a time
    block = np.empty((count, width + n), dtype=np.float32)
    syrk_cpu = syrk_wall = 0.0
    unsorted_rows = np.unique(unsorted_r)
    sorted_item = np.ones((len(unsorted_rows), n), dtype=np.float32)
    sorted_item[np.searchsorted(unsorted_rows, unsorted_r), unsorted_m] = 0
    multiple_list = list(multiple.items())
    i = 0
    while i < n - 1:
        columns = 0
        start = i
        while i < n - 1 and columns < width:
            length = n - 1 - i
            np.equal(pile_of[:, i:i + 1], pile_of[:, i + 1:], out=block[:, columns:columns + length],
                     casting="unsafe")
            columns += length
            i += 1
        a = block[:, :columns]
        a *= 2
        a -= 1
        block_pairs = slice(first_pair[start], first_pair[start] + columns)
        block_i, block_j = upper_i[block_pairs], upper_j[block_pairs]
        a[unsorted_rows] *= sorted_item[:, block_i] * sorted_item[:, block_j]
        for r, values in multiple_list:
            v = values[block_pairs]
            a[r] = (v == 1).astype(np.float32) - (v == 0)
        cpu, wall = time.process_time(), time.perf_counter()
        product = ssyrk(1.0, a.T, beta=1.0, c=product, trans=1, lower=0, overwrite_c=1)
        syrk_cpu += time.process_time() - cpu
        syrk_wall += time.perf_counter() - wall

    # equal pairs = (regular in both + A A^T) / 2 + equal irregular pairs
    equal = product.astype(np.float64)
    equal += equal.T  # the upper triangle mirrored; the diagonal is not used
    equal += pairs
    equal -= irregular_count[:, None]
    equal -= irregular_count[None, :]
    equal[both_irregular.row, both_irregular.col] += both_irregular.data
    equal *= 0.5
    equal[equal_irregular.row, equal_irregular.col] += equal_irregular.data
    equal *= 2.0 / (n * (n - 1))
    values = equal.astype(np.float32)
    np.fill_diagonal(values, 0)
    if len(respondent_row) == respondent_total:
        agreement = values
    else:
        agreement = np.zeros((respondent_total, respondent_total), dtype=np.float32)
        agreement[np.ix_(respondent_row, respondent_row)] = values
    return aggregate, agreement, syrk_cpu, syrk_wall


def timed_peer(arguments):
    cpu, wall = time.process_time(), time.perf_counter()
    aggregate, agreement, syrk_cpu, syrk_wall = peer_matrices(*arguments)
    return (time.process_time() - cpu, time.perf_counter() - wall, syrk_cpu, syrk_wall), aggregate, agreement


def blas_description():
    """The BLAS numpy calls, its kernel and thread count, as threadpoolctl reports them."""
    try:
        from threadpoolctl import threadpool_info
    except ImportError:
        return "BLAS not reported (python3-threadpoolctl missing)"
    parts = []
    for pool in threadpool_info():
        if pool.get("user_api") == "blas":
            parts.append(f"{pool.get('internal_api')} {pool.get('version')} ({pool.get('threading_layer')}), "
                         f"kernel {pool.get('architecture')}, {pool.get('num_threads')} thread(s)")
    return "; ".join(parts) or "no BLAS reported"


def calls(n, r):
    """How many calls one process makes: the first and the warm ones after it."""
    return 2 if n * r >= 10**6 else 4 if n * r >= 10**5 else 11


def first_and_warm(values):
    """The first call's values and the median of the later calls' (element by element)."""
    later = values[1:] or values[:1]
    return values[0], tuple(statistics.median(v[k] for v in later) for k in range(len(values[0])))


def olm_round(bench, n, r):
    """One fresh run of our benchmark for one study: {name: ((first cpu s, wall s), (warm cpu s, wall s))}."""
    pattern = f"^BM_(ProcessAfterLoad|AgreementMatrix)Call/{n}/{r}(/iterations:[0-9]+)?$"
    output = subprocess.run([bench, "--benchmark_filter=" + pattern, "--benchmark_format=json",
                             f"--benchmark_repetitions={calls(n, r)}", "--benchmark_report_aggregates_only=false"],
                            check=True, capture_output=True, text=True).stdout
    runs = {}
    for entry in json.loads(output)["benchmarks"]:
        if entry.get("run_type", "iteration") != "iteration":
            continue
        name = entry["name"].split("/")[0].removesuffix("Call")
        scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[entry["time_unit"]]
        runs.setdefault(name, []).append((entry["cpu_time"] * scale, entry["real_time"] * scale))
    return {name: first_and_warm(values) for name, values in runs.items()}


def peer_round(study, n, r):
    """One fresh Python process computing the peer's matrices again and again: (first, warm), each (cpu s,
    wall s, ssyrk cpu s, ssyrk wall s)."""
    output = subprocess.run([sys.executable, os.path.abspath(__file__), "--peer-child", study, str(calls(n, r))],
                            check=True, capture_output=True, text=True).stdout
    return first_and_warm([tuple(v) for v in json.loads(output)])


def peer_child(study, count):
    """Runs in its own process: reads the study (not timed), then the peer's matrices count times."""
    arguments = peer_input(*read_study(study))
    print(json.dumps([timed_peer(arguments)[0] for _ in range(count)]))


def seconds(value):
    return f"{value * 1000:.1f} ms" if value < 1 else f"{value:.2f} s"


def main():
    arguments = [a for a in sys.argv[1:] if not a.startswith("--")]
    if not arguments:
        print(__doc__)
        return 2
    bench = arguments[0]
    rounds = 5
    for a in sys.argv[1:]:
        if a.startswith("--rounds="):
            rounds = int(a.split("=", 1)[1])
    sizes = [(30, 25), (60, 100), (100, 500), (200, 2000)]
    if "--stress" in sys.argv:
        sizes.append((500, 5000))
    if "--quick" in sys.argv:  # that the script still runs (CI): the smallest study, one round
        sizes, rounds = [(30, 25)], 1
    print(f"machine: {machine_description()}")
    print(f"numpy {np.__version__}; {blas_description()}; environment OPENBLAS_CORETYPE="
          f"{os.environ.get('OPENBLAS_CORETYPE', '(unset)')}, OPENBLAS_L2_SIZE="
          f"{os.environ.get('OPENBLAS_L2_SIZE', '(unset)')}")
    print(f"medians of {rounds} interleaved rounds (at most 3 at 500 x 5000); CPU time of one thread on both "
          "sides, wall time in brackets; warm: the median of the calls after the first in a fresh process (10, 3 "
          "at 200 x 2000, 1 at 500 x 5000), first: the first call in that process\n")
    print("| study (items x respondents) | OLM process warm | first | of which agreement (warm) "
          "| numpy BLAS-3 aggregate + agreement warm | first | of which `ssyrk` (warm) | numpy / OLM warm (CPU) "
          "| numpy / OLM first (CPU) | largest difference |")
    print("|---|---|---|---|---|---|---|---|---|---|")
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([bench, "--olm_write_study=" + folder, f"--olm_write_max_items={max(n for n, _ in sizes)}"],
                       check=True, capture_output=True)
        for n, r in sizes:
            stem = os.path.join(folder, f"study_{n}x{r}")
            arguments = peer_input(*read_study(stem + ".txt"))
            _, aggregate, agreement = timed_peer(arguments)
            ours_aggregate = np.fromfile(stem + "_aggregate.f32", dtype="<f4").reshape(aggregate.shape)
            ours_agreement = np.fromfile(stem + "_agreement.f32", dtype="<f4").reshape(agreement.shape)
            difference = max(float(np.abs(ours_aggregate - aggregate).max()),
                             float(np.abs(ours_agreement - agreement).max()))
            del aggregate, agreement, ours_aggregate, ours_agreement, arguments
            ours, peers = [], []
            for round_number in range(rounds if n * r < 10**6 else min(rounds, 3)):
                if round_number % 2 == 0:
                    ours.append(olm_round(bench, n, r))
                    peers.append(peer_round(stem + ".txt", n, r))
                else:
                    peers.append(peer_round(stem + ".txt", n, r))
                    ours.append(olm_round(bench, n, r))

            def median(values):
                return statistics.median(values)

            def ours_of(name, which, k):
                return median([t[name][which][k] for t in ours])

            def peers_of(which, k):
                return median([p[which][k] for p in peers])

            warm_ratio = median([p[1][0] / t["BM_ProcessAfterLoad"][1][0] for p, t in zip(peers, ours)])
            first_ratio = median([p[0][0] / t["BM_ProcessAfterLoad"][0][0] for p, t in zip(peers, ours)])
            print(f"| {n} x {r} | {seconds(ours_of('BM_ProcessAfterLoad', 1, 0))} "
                  f"({seconds(ours_of('BM_ProcessAfterLoad', 1, 1))}) "
                  f"| {seconds(ours_of('BM_ProcessAfterLoad', 0, 0))} ({seconds(ours_of('BM_ProcessAfterLoad', 0, 1))}) "
                  f"| {seconds(ours_of('BM_AgreementMatrix', 1, 0))} "
                  f"| {seconds(peers_of(1, 0))} ({seconds(peers_of(1, 1))}) "
                  f"| {seconds(peers_of(0, 0))} ({seconds(peers_of(0, 1))}) | {seconds(peers_of(1, 2))} "
                  f"| {peers_of(1, 0) / ours_of('BM_ProcessAfterLoad', 1, 0):.1f}x (per round {warm_ratio:.1f}x) "
                  f"| {peers_of(0, 0) / ours_of('BM_ProcessAfterLoad', 0, 0):.1f}x (per round {first_ratio:.1f}x) "
                  f"| {difference:.1e} |", flush=True)
    print(f"\nload average at the end: {' / '.join(f'{v:.2f}' for v in os.getloadavg())}")
    return 0


if __name__ == "__main__":
    if len(sys.argv) > 1 and sys.argv[1] == "--peer-child":
        peer_child(sys.argv[2], int(sys.argv[3]))
        sys.exit(0)
    sys.exit(main())
