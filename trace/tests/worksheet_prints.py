#!/usr/bin/python3
"""arith-trace's worksheet printed by headless Chromium and read back with
poppler's tools, as a teacher hands it out: A4 pages; the title, the
instruction and the line for name, class and date on the first; every task
with its room on the task pages, no answer there; the answer key starting a
page of its own with every answer. --tasks-only and --answers-only print
either part alone. And the compact report puts several expressions on a page."""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from html_prints import A4, fail, page_sizes, print_pdf  # noqa: E402

SHEET = ["--exercises", "14", "--level", "3", "--seed", "5"]
TITLE = "Упражнения: уровень 3, вариант 5"
KEY = "Ответы: уровень 3, вариант 5"
INSTRUCTION = "Переведите выражение в Полиз и вычислите его значение."


def words(text):
    return re.sub(r"\s+", " ", text).strip()


def pages_of(pdf):
    text = subprocess.run(["pdftotext", "-raw", "-enc", "UTF-8", pdf, "-"], capture_output=True, text=True,
                          check=True).stdout
    pages = text.split("\f")
    if pages and pages[-1].strip() == "":
        pages.pop()
    return [words(p) for p in pages]


def run(trace, *args):
    done = subprocess.run([trace, *args], capture_output=True, env=dict(os.environ, LC_ALL="C.UTF-8"))
    if done.returncode != 0 or done.stderr:
        fail(f"arith-trace {' '.join(args)}: exit {done.returncode}\n{done.stderr.decode(errors='replace')}")
    return done.stdout


def check_a4(pdf, what):
    sizes = page_sizes(pdf)
    for number, (w, h) in enumerate(sizes, 1):
        if abs(w - A4[0]) > 2 or abs(h - A4[1]) > 2:
            fail(f"{what}: page {number} is {w} x {h} pt, not A4 portrait")
    return len(sizes)


def main():
    trace = sys.argv[1]
    chromium = shutil.which("chromium")
    if chromium is None or shutil.which("pdftotext") is None:
        fail("chromium or poppler-utils is not installed: run scripts/install-deps --test")
    key = json.loads(run(trace, *SHEET, "--format", "json"))["exercises"]
    expressions = [x["expression"] for x in key]
    polizes = [words(x["polizText"]) for x in key]
    # What a task page could hold by chance (a constant, a given value) is no sign of an answer.
    tasks_html = run(trace, *SHEET, "--format", "html", "--tasks-only").decode()
    values = [str(x["answer"]) for x in key if "answer" in x and str(x["answer"]) not in tasks_html]
    if not any("error" in x for x in key) or len(values) < 3:
        fail("the sheet lost its cases: no stray bracket or too few answers to look for")

    with tempfile.TemporaryDirectory() as workdir:
        whole = print_pdf(chromium, run(trace, *SHEET, "--format", "html"), workdir, "sheet")
        check_a4(whole, "the worksheet")
        pages = pages_of(whole)
        starts = [i for i, p in enumerate(pages) if KEY in p]
        if len(starts) != 1:
            fail(f"the answer key's heading is on {len(starts)} pages")
        first_key = starts[0]
        if first_key == 0 or not pages[first_key].startswith(KEY):
            fail(f"the answer key does not start a page of its own: page {first_key + 1} starts "
                 f"«{pages[first_key][:80]}»")
        tasks, answers = " ".join(pages[:first_key]), " ".join(pages[first_key:])
        for needed in (TITLE, INSTRUCTION, "Фамилия, имя:", "Класс:", "Дата:"):
            if needed not in pages[0]:
                fail(f"the first page does not say «{needed}»: «{pages[0][:200]}»")
        for number, expression in enumerate(expressions, 1):
            if f"{number}. {expression}" not in tasks and f"{number}.{expression}" not in tasks:
                fail(f"task {number} ({expression}) is not on the task pages")
        for room in ("Полиз:", "Значение:"):
            if tasks.count(room) != len(expressions):
                fail(f"{tasks.count(room)} «{room}» lines to write in for {len(expressions)} tasks")
        for poliz in polizes:
            if poliz in tasks:
                fail(f"a task page gives the POLIZ «{poliz}» away")
            if poliz not in answers:
                fail(f"the answer key lacks the POLIZ «{poliz}»")
        for value in values:
            if re.search(rf"(?<![\d.,]){re.escape(value)}(?![\d.,])", tasks):
                fail(f"a task page gives the value {value} away")
            if value not in answers:
                fail(f"the answer key lacks the value {value}")
        for hint in ("непарная скобка", "одинарной точности", "Ошибка"):
            if hint in tasks:
                fail(f"a task page says «{hint}»")
            if hint == "непарная скобка" and hint not in answers:
                fail("the answer key names no error of a stray bracket")

        alone = print_pdf(chromium, tasks_html.encode(), workdir, "tasks")
        if check_a4(alone, "the tasks alone") != first_key:
            fail(f"the tasks alone take {len(page_sizes(alone))} pages; on the worksheet {first_key}")
        shown = " ".join(pages_of(alone))
        if KEY in shown or any(p in shown for p in polizes) or INSTRUCTION not in shown:
            fail("--tasks-only prints more than the tasks, or not the instruction")
        key_only = print_pdf(chromium, run(trace, *SHEET, "--format", "html", "--answers-only"), workdir, "key")
        if check_a4(key_only, "the answers alone") != len(pages) - first_key:
            fail(f"the answers alone take {len(page_sizes(key_only))} pages; on the worksheet {len(pages) - first_key}")
        shown = " ".join(pages_of(key_only))
        if "Фамилия" in shown or not all(p in shown for p in polizes):
            fail("--answers-only prints the tasks, or not every answer")

        sheet = [f"{i}+{i + 1}*2" for i in range(12)]
        compact = print_pdf(chromium, run(trace, "--compact", "--format", "html", *sheet), workdir, "compact")
        count = check_a4(compact, "the compact report")
        if count * 3 > len(sheet):
            fail(f"the compact report of {len(sheet)} short expressions takes {count} pages: not several a page")
        shown = " ".join(pages_of(compact))
        for expression in sheet:
            if expression not in shown:
                fail(f"the compact report lacks {expression}")


if __name__ == "__main__":
    main()
