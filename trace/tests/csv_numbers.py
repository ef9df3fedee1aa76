#!/usr/bin/python3
"""arith-trace's CSV read back with Python's csv module, as a spreadsheet
would: every number cell, negative ones included, is a number (no formula
apostrophe before it), and holds the value the JSON gives; text that begins
as a formula does keeps its apostrophe."""
import csv
import io
import json
import os
import subprocess
import sys


def fail(message):
    sys.exit(message)


def run(trace, *args):
    done = subprocess.run([trace, *args], capture_output=True, env=dict(os.environ, LC_ALL="C.UTF-8"))
    if done.returncode not in (0, 1):
        fail(f"arith-trace {' '.join(args)}: exit {done.returncode}\n{done.stderr.decode(errors='replace')}")
    return done.stdout.decode()


def tables(text):
    """The CSV's tables, each a list of rows headed by its heading row."""
    out = [[]]
    for row in csv.reader(io.StringIO(text, newline="")):
        if not row:
            out.append([])
        else:
            out[-1].append(row)
    return [t for t in out if t]


def number(cell, where):
    try:
        return float(cell)
    except ValueError:
        fail(f"{where}: «{cell}» is no number")


def column(table, heading):
    return table[0].index(heading)


def check_worksheet(trace, level):
    args = ["--exercises", "40", "--level", str(level), "--seed", "3"]
    key = json.loads(run(trace, *args, "--format", "json"))["exercises"]
    sheets = tables(run(trace, *args, "--format", "csv"))
    if len(sheets) != 2:
        fail(f"level {level}: {len(sheets)} tables, not the tasks and the answers")
    answers = sheets[1]
    value, single, error = (column(answers, h) for h in ("Значение", "В одинарной точности", "Ошибка"))
    negative = 0
    for row, x in zip(answers[1:], key):
        where = f"level {level}, answer {row[0]}"
        if number(row[0], where) != x["number"]:
            fail(f"{where}: numbered {row[0]}")
        if "error" in x:
            if row[value] or not row[error]:
                fail(f"{where}: an error gives no value and names the error: {row}")
            continue
        if number(row[value], where) != x["answer"]:
            fail(f"{where}: {row[value]}, where the JSON answers {x['answer']}")
        if row[single] and abs(number(row[single], where) - x["value"]) > 1e-12 * max(1, abs(x["value"])):
            fail(f"{where}: the single {row[single]}, where the JSON holds {x['value']}")
        negative += row[value].startswith("-")
    if len(answers) != len(key) + 1:
        fail(f"level {level}: {len(answers) - 1} answers for {len(key)} exercises")
    return negative


def check_report(trace):
    sheet = ["--set", "a=-5.99", "--set", "b=-2", "--", "a", "a*b", "a-1/3", "-b", "=b"]
    text = run(trace, "--format", "csv", *sheet)
    report = json.loads(run(trace, "--format", "json", *sheet))
    found = tables(text)
    outcomes = [t for t in found if t[0][0] == "Выражение"]
    for table, entry in zip(outcomes, report):
        row = table[1]
        if entry["status"] == "value" and number(row[column(table, "Значение")], "outcome") != \
                float(f"{entry['value']:.15g}"):
            fail(f"the value of {row[0]}: {row[column(table, 'Значение')]}, not {entry['value']}")
    operands = [t for t in found if t[0][0] == "Операнд"]
    for table in operands:
        for row in table[1:]:
            number(row[1], f"the value of operand {row[0]}")
    steps = [t for t in found if t[0][0] == "Шаг вычисления"]
    seen = 0
    for table in steps:
        for heading in ("Точно", "В одинарной точности"):
            at = column(table, heading)
            for row in table[1:]:
                if row[at]:
                    number(row[at], f"{heading} of step {row[0]}")
                    seen += row[at].startswith("-")
    if not seen:
        fail("no negative result among the steps: the test lost its case")
    # Text that a spreadsheet would run keeps its apostrophe.
    if not any(t[1][0] == "'=b" for t in outcomes):
        fail("the expression =b lost its apostrophe")
    if not any(t[1][1].startswith("'-") or t[1][0] == "'-b" for t in outcomes):
        fail("the expression -b lost its apostrophe")


def main():
    trace = sys.argv[1]
    negative = sum(check_worksheet(trace, level) for level in (1, 2, 3))
    if not negative:
        fail("no negative answer in the worksheets: the test lost its case")
    check_report(trace)


if __name__ == "__main__":
    main()
