#!/usr/bin/env python3
"""Item and respondent report values of data/fruits_freelists.txt, worked independently of the program.

Frequency = 100 * (respondents naming the item) / N, average rank = mean place, Smith's salience =
sum (L - place + 1) / L over those respondents, / N. The place of a repeated item is its last mention and
L counts every entry (the workbench's rules); items merge without regard to case.
Run: python3 tests/reference/fruits_report_values.py data/fruits_freelists.txt
"""
import sys

lines = open(sys.argv[1], encoding="utf-8").read().splitlines()
start = next(i for i, l in enumerate(lines) if l.strip().lower().startswith("*freelist"))
lists = {}
order = []
current = None
for raw in lines[start + 1:]:
    line = raw.strip()
    if not line or line.lower().startswith("label"):
        continue
    if line.startswith("*"):
        break
    if line.lower().startswith("respondent"):
        current = line[10:].strip()
        lists[current] = []
        order.append(current)
        continue
    lists[current].append(" ".join(line.split()))

n = len(order)
places = {}
for resp in order:
    for place, item in enumerate(lists[resp], 1):
        places.setdefault(item.lower(), {})[resp] = place
rows = []
for item, named in places.items():
    m = len(named)
    freq = 100.0 * m / n
    avg = sum(named.values()) / m
    sal = sum((len(lists[r]) - p + 1) / len(lists[r]) for r, p in named.items()) / n
    rows.append((item, "%5.1f" % freq, "%5.2f" % avg, "%6.3f" % sal))
rows.sort(key=lambda r: -float(r[1]))
for r in rows[:4]:
    print("item", r)
for resp in order[:3]:
    distinct = {i.lower() for i in lists[resp]}
    fsum = sum(100.0 * len(places[i]) / n for i in distinct)
    print("resp", resp, "%4.1f" % len(lists[resp]), "%4.1f" % fsum, "%5.2f" % (fsum / len(lists[resp])))
