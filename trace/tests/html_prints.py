#!/usr/bin/python3
"""arith-trace's HTML report of a sheet, printed to PDF by headless Chromium
and read back with poppler's tools: A4 portrait pages; every heading and cell
whole, in order and inside the page margins; a table that goes on to another
page starts that page with its header row; a short table is never split; each
expression starts a page and takes the pages it takes printed alone; the
operation table is printed once, above the first."""
import concurrent.futures
import html.parser
import os
import re
import shutil
import subprocess
import sys
import tempfile

A4 = (595.28, 841.89)
MARGIN = 12 / 25.4 * 72  # the stylesheet's @page margin, in points
SHORT_TABLE = 15  # rows that fit any page at the print face

LONG1 = "скорость_автомобиля_на_прямом_участке_дороги"
LONG2 = "время_в_пути_до_первой_остановки_по_расписанию"
UNBROKEN = "ОченьДлинноеИмяПеременнойБезЕдиногоПробелаИлиЗнакаКотороеНеПомещаетсяВСтолбец"
# (expression, whether its report fits one page; None where that rests on the
# face and on how many operands the run's table holds by then)
SHEET = [
    ("a+b*2", True),
    (f"{LONG1}*{LONG2}", True),
    ("1/0", True),  # a failed evaluation
    ("+".join(["1"] * 30), True),  # a refused build: too many tokens
    (f"{UNBROKEN}/3", True),
    ("(a+b)*(c-d)/e^2", None),
    ("x/3", True),  # rounded
    ("2^3^2", True),
    ("a+", True),
    ("<b>&amp;*2", True),  # markup as a name, shown as text
    ("((a))", True),
    ("x*x*x*x*x*x*x*x", None),
    ("9999*9999*9999", True),
    ("a-b-c-d", None),
    ("(x+1)/(x-1)", None),
    ("1/3+1/7", None),
    ("y^0.5", True),
    (")a(", True),
    ("*".join("abcdexy") + "+" + "-".join("abcde"), None),
    ("a*b+c*d-e/x+y^2-a*b+c*d-e/x+y^2-a*b+c*d-e/x+y^2+a", False),  # 49 tokens
]


def fail(message):
    sys.exit(message)


class Items(html.parser.HTMLParser):
    """The texts a reader must find on paper, in document order."""

    KINDS = {"h1", "h2", "h3", "dt", "dd", "th", "td"}

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.items = []  # dicts: kind, text, section, table, row
        self.section = 0
        self.table = -1
        self.row = -1
        self.open = None

    def handle_starttag(self, tag, attrs):
        if tag == "section":
            self.section += 1
        elif tag == "h3":
            self.table += 1
            self.row = -1
        elif tag == "tr":
            self.row += 1
        if tag in self.KINDS:
            self.open = {"kind": tag, "text": "", "section": self.section,
                         "table": self.table if tag in ("h3", "th", "td") else None, "row": self.row}

    def handle_endtag(self, tag):
        if self.open is not None and tag == self.open["kind"]:
            self.items.append(self.open)
            self.open = None

    def handle_data(self, data):
        if self.open is not None:
            self.open["text"] += data


def bare(text):
    return re.sub(r"\s+", "", text)


def print_pdf(chromium, page, workdir, name):
    source = os.path.join(workdir, name + ".html")
    target = os.path.join(workdir, name + ".pdf")
    with open(source, "wb") as f:
        f.write(page)
    home = os.path.join(workdir, name + ".home")
    os.mkdir(home)
    # As root Chromium refuses to start without --no-sandbox; the page is our own file.
    run = subprocess.run([chromium, "--headless", "--no-sandbox", "--disable-gpu",
                          "--user-data-dir=" + os.path.join(home, "profile"),
                          "--no-pdf-header-footer", "--print-to-pdf=" + target,
                          "file://" + source],
                         capture_output=True, timeout=120,
                         env=dict(os.environ, HOME=home, XDG_CONFIG_HOME=home, XDG_CACHE_HOME=home))
    if run.returncode != 0 or not os.path.exists(target):
        fail(f"chromium did not print {name}: exit {run.returncode}\n{run.stderr.decode(errors='replace')[-2000:]}")
    return target


def page_sizes(pdf):
    info = subprocess.run(["pdfinfo", "-f", "1", "-l", "100000", pdf], capture_output=True, text=True,
                          check=True).stdout
    return [(float(w), float(h)) for w, h in re.findall(r"^Page +\d+ size: +([\d.]+) x ([\d.]+)", info, re.M)]


def page_texts(pdf):
    text = subprocess.run(["pdftotext", "-raw", "-enc", "UTF-8", pdf, "-"], capture_output=True,
                          text=True, check=True).stdout
    pages = text.split("\f")
    if pages and pages[-1].strip() == "":
        pages.pop()
    return [bare(p) for p in pages]


def check_margins(pdf):
    boxes = subprocess.run(["pdftotext", "-bbox", "-enc", "UTF-8", pdf, "-"], capture_output=True,
                           text=True, check=True).stdout
    slack = 1.5
    for number, (width, height, words) in enumerate(
            re.findall(r'<page width="([\d.]+)" height="([\d.]+)">(.*?)</page>', boxes, re.S), 1):
        width, height = float(width), float(height)
        for x0, y0, x1, y1, word in re.findall(
                r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>', words):
            if (float(x0) < MARGIN - slack or float(x1) > width - MARGIN + slack
                    or float(y0) < MARGIN - slack or float(y1) > height - MARGIN + slack):
                fail(f"page {number}: «{word}» lies outside the margins ({x0}, {y0})-({x1}, {y1})")


def check_flow(items, pages):
    """Walks the report's texts through the pages' texts, which must hold them
    whole, in order and nothing else but a continued table's repeated header.
    Returns the page on which each section starts and the tables that were split."""
    headers = {}
    for it in items:
        if it["kind"] == "th":
            headers[it["table"]] = headers.get(it["table"], "") + bare(it["text"])
    table_pages = {}
    starts = {}
    split = set()
    page, at = 0, 0
    for it in items:
        text = bare(it["text"])
        if not text:
            continue
        moved = False
        if at == len(pages[page]) and page + 1 < len(pages):
            page, at, moved = page + 1, 0, True
            table = it["table"]
            if table is not None and table in table_pages and min(table_pages[table]) < page:
                if it["kind"] != "td":
                    fail(f"page {page + 1}: the table «{headers.get(table, '')}» is parted from its title")
                if not pages[page].startswith(headers[table]):
                    fail(f"page {page + 1}: the table goes on without its header row «{headers[table]}»;"
                         f" the page starts «{pages[page][:80]}»")
                at = len(headers[table])
                split.add(table)
        if not pages[page].startswith(text, at):
            fail(f"page {page + 1}: expected «{it['text']}» ({it['kind']} of expression {it['section']}),"
                 f" found «{pages[page][at:at + 80]}»")
        at += len(text)
        if it["kind"] == "h2":
            if it["section"] > 1 and not moved:
                fail(f"expression {it['section']} does not start a new page (page {page + 1})")
            starts[it["section"]] = page
        if it["table"] is not None:
            table_pages.setdefault(it["table"], set()).add(page)
    if page != len(pages) - 1 or at != len(pages[page]):
        fail(f"page {page + 1} holds text that is not in the report: «{pages[page][at:at + 80]}»")
    rows = {}
    for it in items:
        if it["kind"] == "td":
            rows[it["table"]] = max(rows.get(it["table"], 0), it["row"])
    for table, on in table_pages.items():
        if len(on) > 1 and rows.get(table, 0) <= SHORT_TABLE:
            fail(f"the table «{headers.get(table, '')}» of {rows.get(table, 0)} rows is split over pages"
                 f" {sorted(p + 1 for p in on)}")
    return starts, split


def main():
    trace = sys.argv[1]
    chromium = shutil.which("chromium")
    # A missing browser is a missing test package, never a pass.
    if chromium is None or shutil.which("pdftotext") is None:
        fail("chromium or poppler-utils is not installed: run scripts/install-deps --test")
    expressions = [e for e, _ in SHEET]
    run = subprocess.run([trace, "--format", "html", "--set", "x=1", "--set", "y=2", "--"] + expressions,
                         capture_output=True)
    if run.returncode not in (0, 1) or not run.stdout:
        fail(f"arith-trace failed: exit {run.returncode}\n{run.stderr.decode(errors='replace')}")
    report = run.stdout
    text = report.decode()
    for needed in ("Построение отклонено", "Ошибка вычисления", "<th>Биты</th>", UNBROKEN, "&lt;b&gt;&amp;amp;"):
        if needed not in text:
            fail(f"the sheet no longer shows «{needed}»: the test lost a case")

    sections = re.findall(r"<section>.*?</section>\n", text, re.S)
    if len(sections) != len(SHEET):
        fail(f"{len(sections)} sections for {len(SHEET)} expressions")
    head = text[:text.index("<section>")]
    operations = re.findall(r"<h3>Таблица операций</h3>\n<table>.*?</table>\n", text, re.S)
    if len(operations) != 1 or operations[0] not in head:
        fail(f"{len(operations)} operation tables; the sheet has one, above the expressions")
    # Printed alone, an expression but the first has neither the title nor the operation table.
    untitled = re.sub(r"<h1>.*?</h1>\n", "", head).replace(operations[0], "")
    tail = text[text.rindex("</section>\n") + len("</section>\n"):]
    alone = [((head if i == 0 else untitled) + s + tail).encode() for i, s in enumerate(sections)]

    with tempfile.TemporaryDirectory() as workdir:
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            whole = pool.submit(print_pdf, chromium, report, workdir, "sheet")
            singles = [pool.submit(print_pdf, chromium, page, workdir, f"expression{i + 1}")
                       for i, page in enumerate(alone)]
            whole = whole.result()
            singles = [s.result() for s in singles]

        sizes = page_sizes(whole)
        for number, (w, h) in enumerate(sizes, 1):
            if abs(w - A4[0]) > 2 or abs(h - A4[1]) > 2:
                fail(f"page {number} is {w} x {h} pt, not A4 portrait")
        check_margins(whole)
        parser = Items()
        parser.feed(text)
        pages = page_texts(whole)
        if len(pages) != len(sizes):
            fail(f"pdftotext read {len(pages)} pages of {len(sizes)}")
        starts, split = check_flow(parser.items, pages)

        counts = [len(page_sizes(s)) for s in singles]
        for number, ((expression, fits), count) in enumerate(zip(SHEET, counts), 1):
            if fits is True and count != 1:
                fail(f"expression {number} ({expression[:40]}) takes {count} pages alone, not one")
            if fits is False and count < 2:
                fail(f"expression {number} fits one page: the sheet no longer has a report that spans pages")
            if starts[number] != sum(counts[:number - 1]):
                fail(f"expression {number} starts on page {starts[number] + 1}, not {sum(counts[:number - 1]) + 1}")
        if len(sizes) != sum(counts):
            fail(f"the sheet takes {len(sizes)} pages; its expressions alone take {sum(counts)}")
        if not split:
            fail("no table spans pages: the repeated header row went untested")


if __name__ == "__main__":
    main()
