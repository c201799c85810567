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
problems = []
nodes = []
question_items = []


def read_node(node):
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
                    problems.append("node %s pile %d: item ID %s" % (node.get("id"), number, item.get("ID")))
                values.append(item.get("Value", ""))
            piles.append({"name": pile.get("Name", ""), "items": values})
    nodes.append({"id": node.get("id"), "piles": piles})


def read_question(question):
    if question.get("Question_Name") == question_name and question.get("Question_Type") == "pile":
        for order, item in enumerate(question.findall("Korvanta_Question_Item"), start=1):
            if item.get("Order") != str(order):
                problems.append("question item %s: order %s" % (item.get("ID"), item.get("Order")))
            question_items.append(item.get("ID"))


# Read as a stream, each node and question dropped once read: a whole tree of a large study costs
# seconds of memory handling alone.
NODE = ["DynamicNetwork", "MetaMatrix", "nodes", "nodeset", "node"]
QUESTION = ["DynamicNetwork", "MetaMatrix", "Korvanta_Question"]
path_tags = []
agent = False
for event, element in ET.iterparse(path, events=("start", "end")):
    if event == "start":
        path_tags.append(element.tag)
        if len(path_tags) == 1 and element.tag != "DynamicNetwork":
            problems.append("root is %s" % element.tag)
        if path_tags == NODE[:4]:
            agent = element.get("type") == "agent"
        continue
    if path_tags == NODE:
        if agent:
            read_node(element)
        element.clear()
    elif path_tags == QUESTION:
        read_question(element)
        element.clear()
    path_tags.pop()

json.dump({"nodes": nodes, "question_items": question_items, "problems": problems}, sys.stdout)
