#!/usr/bin/python3
"""Runs the README's arith-trace examples as a user would copy them, with
the arith-trace just built first on PATH, each in an empty folder: every
command succeeds and writes nothing on stderr, and one whose comment shows
its output (<TAB> for a tab) prints just that."""
import os
import re
import subprocess
import sys
import tempfile

readme, trace = sys.argv[1], sys.argv[2]
text = open(readme, encoding="utf-8").read()
section = text[text.index("## The console tool"):]
block = re.search(r"^```sh\n(.*?)^```$", section, re.S | re.M)
if not block:
    sys.exit("no example block under «The console tool»")
env = dict(os.environ, PATH=os.path.dirname(os.path.abspath(trace)) + os.pathsep + os.environ["PATH"],
           LC_ALL="C.UTF-8")
failed = 0
lines = [line for line in block.group(1).splitlines() if line.strip()]
for line in lines:
    command, _, comment = line.partition(" #")
    with tempfile.TemporaryDirectory() as folder:
        run = subprocess.run(["bash", "-c", "set -o pipefail; " + command], cwd=folder, env=env, capture_output=True, text=True)
    shown = comment.strip()
    wrong = []
    if run.returncode != 0:
        wrong.append(f"exit status {run.returncode}")
    if run.stderr:
        wrong.append(f"stderr {run.stderr!r}")
    if "<TAB>" in shown and run.stdout != shown.replace("<TAB>", "\t") + "\n":
        wrong.append(f"printed {run.stdout!r}")
    if wrong:
        failed += 1
        print(f"{command.strip()}: " + "; ".join(wrong))
print(f"{len(lines) - failed} passed, {failed} failed")
sys.exit(1 if failed else 0)
