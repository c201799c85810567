#!/usr/bin/env python3
"""Report values of data/fruits_freelists.txt after re-coding, categorizing and comparing groups, worked
independently of the program (the workbench test drives the same steps through the menus).

Frequency = 100 M / N, average rank = D / M, Smith's salience = sum (L - place + 1) / L / N over a respondent
set of size N. The place of a repeated item is its last mention; L counts every entry; items merge without
regard to case. A category's place for a respondent is the place of the first item, in alphabetical folder
order, that the respondent named. A respondent's frequency sum adds the overall frequency of each distinct
item named; the average is that sum over L.
Run: python3 tests/reference/fruits_dialog_values.py data/fruits_freelists.txt
"""
import sys

text = open(sys.argv[1], encoding="utf-8").read().splitlines()


def section(name):
    start = next(i for i, l in enumerate(text) if l.strip().lower().startswith(name))
    rows = []
    for raw in text[start + 1:]:
        if raw.strip().startswith("*"):
            break
        rows.append(raw)
    return rows


respondents = [l.split() for l in section("*respondent data") if l.strip()]
header, respondents = respondents[0], respondents[1:]
attributes = {r[0]: dict(zip(header, r)) for r in respondents}

lists, order, current = {}, [], None
for raw in section("*freelists"):
    line = raw.strip()
    if not line or line.lower().startswith("label"):
        continue
    if line.lower().startswith("respondent"):
        current = line[10:].strip()
        lists[current], _ = [], order.append(current)
        continue
    lists[current].append(" ".join(line.split()))


def places_of(lists):
    places = {}
    for resp, items in lists.items():
        for place, item in enumerate(items, 1):
            places.setdefault(item.lower(), {})[resp] = place
    return places


def values(named, group):
    n = len(group)
    hits = {r: p for r, p in named.items() if r in group}
    m = len(hits)
    freq = 100.0 * m / n if n else 0.0
    avg = sum(hits.values()) / m if m else 0.0
    sal = sum((len(lists_now[r]) - p + 1) / len(lists_now[r]) for r, p in hits.items()) / n if n else 0.0
    return "%5.1f" % freq, "%5.2f" % avg, "%6.3f" % sal


def respondent_row(resp, places, everyone):
    distinct = {i.lower() for i in lists_now[resp]}
    fsum = sum(100.0 * len(places[i]) / len(everyone) for i in distinct)
    return "%4.1f" % len(lists_now[resp]), "%4.1f" % fsum, "%5.2f" % (fsum / len(lists_now[resp]))


everyone = set(order)

# Re-coding: rasberry into raspberry, apricott into apricot, grape fruit and grapefruit into the new
# spelling grape-fruit.
recode = {"rasberry": "raspberry", "apricott": "apricot", "grape fruit": "grape-fruit",
          "grapefruit": "grape-fruit"}
lists_now = {r: [recode.get(i.lower(), i) for i in items] for r, items in lists.items()}
places = places_of(lists_now)
print("re-coded items")
for item in ["raspberry", "apricot", "grape-fruit", "banana"]:
    print(" ", item, values(places[item], everyone))
print("re-coded respondents")
for resp in ["R01", "R07", "R09"]:
    print(" ", resp, respondent_row(resp, places, everyone))

# Categories on the lists as read.
lists_now = lists
places = places_of(lists_now)
folders = {"BERRIES": ["strawberry", "raspberry", "blueberry", "blackberry"],
           "CITRUS": ["orange", "lemon", "lime", "grapefruit", "tangerine"]}
print("categories")
for name, items in sorted(folders.items()):
    ordered = sorted(items, key=str.lower)
    named = {}
    for resp in order:
        for item in ordered:
            if resp in places.get(item, {}):
                named[resp] = places[item][resp]
                break
    print(" ", name, values(named, everyone))
    for item in ordered:
        print("   ", item, values(places[item], everyone))

# Groups: Sex F and Region coast beside the overall figures.
women = {r for r in order if attributes[r]["Sex"] == "F"}
coast = {r for r in order if attributes[r]["Region"] == "coast"}
print("groups: N", len(everyone), "F", len(women), "coast", len(coast))
for item in ["banana", "apple", "orange", "cherry", "kiwi"]:
    print(" ", item, [values(places[item], g) for g in (everyone, women, coast)])
