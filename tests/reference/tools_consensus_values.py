#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Consensus figures of tests/data/pilesorts/uManagerAnalyses/tools.txt, worked independently of the program.

Profile: one row per respondent taking part, one column per pair of items, 1 when the respondent put the
two in the same pile. Agreement 2m/K - 1 (m columns equal of K). First factor by the one-factor
minimum-residual iteration (tolerance 0.0005, stop at eigenvalue 2.0, at most 250 steps), the second from the
residual, ratio first / second (100 when the second is below 1e-7). Agreement and residual cells are
single precision. For a check of the fit itself, the exact minimum-residual solution (principal-axis
iteration to its fixed point) is printed beside it.
Run: python3 tests/reference/tools_consensus_values.py tests/data/pilesorts/uManagerAnalyses/tools.txt
     [tests/data/pilesorts/uManagerAnalyses/add_c7.txt]
"""
import math
import struct
import sys


def single(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def read_piles(path, piles, items):
    section = None
    current = None
    for raw in open(path, encoding="utf-8"):
        line = raw.split("//")[0].strip()
        if not line:
            continue
        if line.startswith("*"):
            section = line.lower()
            continue
        if section == "*item data" and not line.lower().startswith("id "):
            items.append(line.split()[0])
        elif section == "*pilesorts":
            if line.lower().startswith("respondent"):
                current = line.split()[1]
                piles[current] = []
            elif line.lower().startswith("pile") and ":" in line:
                piles[current].append(line.split(":", 1)[1].split())


def profile(piles, respondents, items):
    rows = []
    for r in respondents:
        pile_of = {item: k for k, pile in enumerate(piles[r]) for item in pile}
        rows.append([1 if a in pile_of and b in pile_of and pile_of[a] == pile_of[b] else 0
                     for i, a in enumerate(items) for b in items[:i]])
    return rows


def fit(r):
    n = len(r)
    loadings = [max(r[i][j] for j in range(n) if j != i) for i in range(n)]
    x = [0.0] * n
    q = eigen = 1.0
    steps = 0
    while True:
        steps += 1
        if eigen > 1e-7 and q > 1e-7:
            s = math.sqrt(math.sqrt(q / eigen))
            y = [s * v for v in loadings]
            p = sum(v * v for v in y)
            x = [sum(r[i][j] * y[j] for j in range(n) if j != i) / (p - y[i] ** 2 if abs(p - y[i] ** 2) >= 1e-7
                                                                   else 0.001) for i in range(n)]
            q = sum(v * v for v in x)
            loadings = [sum(r[i][j] * x[j] for j in range(n) if j != i) / (q - x[i] ** 2 if abs(q - x[i] ** 2)
                                                                           >= 1e-7 else 0.001) for i in range(n)]
            eigen = sum(v * v for v in loadings)
        if all(abs(x[i] + loadings[i]) < 0.0005 for i in range(n)):
            break
        if all(abs(x[i] - loadings[i]) < 0.0005 for i in range(n)) or steps >= 250 or eigen <= 2.0:
            break
    return loadings, eigen


def principal_axis(r):
    n = len(r)
    h = [max(r[i][j] for j in range(n) if j != i) ** 2 for i in range(n)]
    for _ in range(500):
        m = [[r[i][j] if i != j else h[i] for j in range(n)] for i in range(n)]
        v = [1.0] * n
        for _ in range(500):
            w = [sum(m[i][j] * v[j] for j in range(n)) for i in range(n)]
            norm = math.sqrt(sum(c * c for c in w))
            v = [c / norm for c in w]
        lam = sum(v[i] * sum(m[i][j] * v[j] for j in range(n)) for i in range(n))
        a = [math.sqrt(max(lam, 0.0)) * c for c in v]
        h = [c * c for c in a]
    return a


def consensus(piles, respondents, items):
    rows = profile(piles, respondents, items)
    n, k = len(rows), len(rows[0])
    r = [[0.0] * n for _ in range(n)]
    for i in range(n):
        for j in range(i):
            m = sum(1 for c in range(k) if rows[i][c] == rows[j][c])
            r[i][j] = r[j][i] = single(2.0 * m / k - 1.0)
    first, e1 = fit(r)
    residual = [[single(r[i][j] - first[i] * first[j]) if i != j else 0.0 for j in range(n)] for i in range(n)]
    _, e2 = fit(residual)
    return first, e1, 100.0 if e2 < 1e-7 else e1 / e2, principal_axis(r)


def main():
    piles, items = {}, []
    read_piles(sys.argv[1], piles, items)
    cases = [("as read", list(piles)), ("c4 disabled", [r for r in piles if r != "c4"])]
    if len(sys.argv) > 2:
        read_piles(sys.argv[2], piles, [])
        cases.append(("with the added respondents", list(piles)))
    cases = [(name, respondents, items) for name, respondents in cases]
    cases.insert(2, ("c4 and the item knife disabled", [r for r in piles if r != "c4"],
                     [i for i in items if i != "knife"]))
    for name, respondents, kept in cases:
        first, e1, ratio, exact = consensus(piles, respondents, kept)
        print("%s: EigenValue %.3f  EigenRatio %.3f" % (name, e1, ratio))
        print("  " + "  ".join("%s %.3f (exact %.4f)" % t for t in zip(respondents, first, exact)))


main()
