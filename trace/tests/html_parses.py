#!/usr/bin/python3
"""arith-trace's HTML pages, a report of names holding what a page may not
hold raw and a worksheet, parsed by html5lib in strict mode: any parse error
fails."""
import subprocess
import sys

import html5lib

NAMES = ["a\u0085b", "c\u009b2J", "d\uffff", "e\U0010ffff", "f\u202eg", "h\ufdd0", "i\U0001fffe", "j\x01k"]

RUNS = {
    "report": ["--format", "html", "+".join(NAMES)],
    "worksheet": ["--format", "html", "--exercises", "30", "--level", "3"],
}

for what, args in RUNS.items():
    page = subprocess.run([sys.argv[1], *args], capture_output=True, check=True).stdout
    try:
        html5lib.HTMLParser(strict=True).parse(page)
    except html5lib.html5parser.ParseError as e:
        sys.exit(f"the {what} page does not parse: {e}")
