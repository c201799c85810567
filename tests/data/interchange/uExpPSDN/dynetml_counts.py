#!/usr/bin/env python3
# Reads a DyNetML document written by the pile-sort export with the standard library alone and prints what
# it holds as JSON: the nodes of the agent node sets with, per node, the piles of its response to the
# question and each pile's item values; the question's item IDs. It also checks the document's own rules:
# within a pile the item orders run 1, 2, ... and every item carries its pile's number as ID.
# Usage: dynetml_counts.py FILE QUESTION_NAME
import json
import sys
import xml.etree.ElementTree as ET

path, question_name = sys.argv[1], sys.argv[2]
root = ET.parse(path).getroot()
problems = []
if root.tag != "DynamicNetwork":
    problems.append("root is %s" % root.tag)

nodes = []
question_items = []
for meta in root.findall("MetaMatrix"):
    for nodeset in meta.findall("nodes/nodeset"):
        if nodeset.get("type") != "agent":
            continue
        for node in nodeset.findall("node"):
            piles = []
            for response in node.findall("Korvanta_Response"):
                if response.get("Question_Name") != question_name:
                    continue
                for number, pile in enumerate(response.findall("Korvanta_Pile"), start=1):
                    values = []
                    for order, item in enumerate(pile.findall("Korvanta_Item"), start=1):
                        if item.get("Order") != str(order):
                            problems.append("node %s pile %d: order %s at place %d"
                                            % (node.get("id"), number, item.get("Order"), order))
                        if item.get("ID") != str(number):
                            problems.append("node %s pile %d: item ID %s"
                                            % (node.get("id"), number, item.get("ID")))
                        values.append(item.get("Value", ""))
                    piles.append({"name": pile.get("Name", ""), "items": values})
            nodes.append({"id": node.get("id"), "piles": piles})
    for question in meta.findall("Korvanta_Question"):
        if question.get("Question_Name") == question_name and question.get("Question_Type") == "pile":
            for order, item in enumerate(question.findall("Korvanta_Question_Item"), start=1):
                if item.get("Order") != str(order):
                    problems.append("question item %s: order %s" % (item.get("ID"), item.get("Order")))
                question_items.append(item.get("ID"))

json.dump({"nodes": nodes, "question_items": question_items, "problems": problems}, sys.stdout)
