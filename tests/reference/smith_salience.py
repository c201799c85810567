#!/usr/bin/env python3
"""Smith's salience (Smith 1993) on clean free lists, by its textbook definition.

S_i = sum over the lists j that contain i of (L_j - R_ij + 1) / L_j, divided by N (all respondents).
Frequency = 100 * (lists containing i) / N; average rank = mean R_ij over those lists.

Writes a seeded random study (clean lists: no repeats) and the reference values:
  'list' and the item numbers in order of mention (no numbers = empty list), one line per respondent,
  then 'item <index> <frequency> <average rank> <salience>' with full precision.
Run: python3 tests/reference/smith_salience.py > tests/data/core/uFreelistsStats/smith_reference.txt
"""
import random

random.seed(20261214)
ITEMS = 12
RESPONDENTS = 40

lists = []
for _ in range(RESPONDENTS):
    length = random.randint(0, 9)
    lists.append(random.sample(range(ITEMS), length))

print("respondents", RESPONDENTS, "items", ITEMS)
for items in lists:
    print("list", *items)
for item in range(ITEMS):
    named = [(lst.index(item) + 1, len(lst)) for lst in lists if item in lst]
    frequency = 100.0 * len(named) / RESPONDENTS
    average_rank = sum(r for r, _ in named) / len(named) if named else 0.0
    salience = sum((length - rank + 1) / length for rank, length in named) / RESPONDENTS
    print("item", item, repr(frequency), repr(average_rank), repr(salience))
