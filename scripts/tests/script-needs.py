#!/usr/bin/env python3
"""Every command a script runs comes from its install set.

A script's set is the one it installs (`scripts/install-deps --SET extra...`),
or, for one that installs nothing, the set of the script it is run after.
The commands are the words at a command's place in the script (quoted text,
comments and here-documents left out, `$(...)` and `sh -c '...'` read), found
on a fresh system's PATH; each must belong to a package of the set, one they
depend on, or the minimal system (priority required, and apt). A word that is
no command on this machine is not one the script can need here either.

Usage: script-needs.py [SCRIPTS_DIR]
"""

import os
import re
import shutil
import subprocess
import sys

SCRIPTS = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..'))
PATH = '/usr/sbin:/usr/bin:/sbin:/bin'  # a fresh system's: nothing from /usr/local
# Scripts that install nothing themselves: the set of the one they follow.
FOLLOWS = {'check-package': '--package', 'web': '--web'}
NOT_CHECKED = {'install-deps'}  # the installer: dpkg and apt, and locale-gen for the set that brings it

SHELL_WORDS = set(subprocess.run(['bash', '-c', 'compgen -b -k'], capture_output=True, text=True,
                                 check=True).stdout.split())
NAME = re.compile(r'^[A-Za-z][A-Za-z0-9_.+-]*$')


def skip_braced(text, i, open_, close):
    """Index past the bracket that closes the one opened before i."""
    depth = 1
    while i < len(text) and depth:
        if text[i] == '\\':
            i += 1
        elif text[i] == open_:
            depth += 1
        elif text[i] == close:
            depth -= 1
        i += 1
    return i


def commands(text):
    """The words at a command's place, in order."""
    found = []
    lines = text.split('\n')
    body = []
    heredoc = None
    for line in lines:  # here-documents out
        if heredoc is not None:
            if line.strip() == heredoc:
                heredoc = None
            continue
        body.append(line)
        for match in re.finditer(r'(?<![<\w])<<-?\s*([\'"]?)([A-Za-z_]\w*)\1(?=[\s;|&)]|$)', line):
            if line[:match.start()].count('"') % 2 == 0:  # not inside a quoted text
                heredoc = match.group(2)
    read(' \n'.join(body) + '\n', found)
    return found


def double_quoted(text, i, found):
    """Index past the closing quote; only the commands inside are read."""
    while text[i] != '"':
        if text[i] == '\\':
            i += 2
        elif text.startswith('$((', i):
            i = skip_braced(text, i + 3, '(', ')') + 1
        elif text.startswith('$(', i):
            i = read(text, found, i + 2, ')')
        elif text.startswith('${', i):
            i = skip_braced(text, i + 2, '{', '}')
        elif text[i] == '`':
            i = read(text, found, i + 1, '`')
        else:
            i += 1
    return i + 1


def read(text, found, i=0, closing=None):
    """Reads commands from text[i:] until `closing`; returns the index past it."""
    at_command = True
    after = None  # the word before, for `-c '...'`, `command -v` and `for x in`
    skip_to_separator = False
    word = ''

    def end_word():
        nonlocal word, at_command, after, skip_to_separator
        if word:
            w = word
            word = ''
            if skip_to_separator:
                pass
            elif at_command:
                if re.match(r'^[A-Za-z_][A-Za-z0-9_]*=', w):
                    return  # an assignment before the command
                if w in ('for', 'case', 'select'):
                    skip_to_separator = True
                elif w in ('command', 'type', 'hash'):
                    skip_to_separator = True  # asks whether a command is there; needs none
                elif w in ('env', 'exec', 'time', 'then', 'do', 'else', 'elif', 'if', 'while', 'until', '!', 'in'):
                    pass
                else:
                    found.append(w)
                    at_command = False
            after = w

    while i < len(text):
        c = text[i]
        if closing and text.startswith(closing, i) and not word:
            return i + len(closing)
        if c == '\\':
            word += text[i:i + 2]
            i += 2
        elif c == '#' and not word:
            i = text.find('\n', i) if '\n' in text[i:] else len(text)
        elif c == "'":
            end = text.find("'", i + 1)
            quoted = text[i + 1:end]
            if after == '-c':
                read(quoted + '\n', found)
            word += '$'
            i = end + 1
        elif c == '"':
            i = double_quoted(text, i + 1, found)
            word += '$'
        elif text.startswith('$((', i):
            i = skip_braced(text, i + 3, '(', ')') + 1
            word += '$'
        elif text.startswith('$(', i):
            i = read(text, found, i + 2, ')')
            word += '$'
        elif text.startswith('${', i):
            i = skip_braced(text, i + 2, '{', '}')
            word += '$'
        elif c == '`':
            i = read(text, found, i + 1, '`')
            word += '$'
        elif c == '(' and word.endswith('='):
            # An array: its words are values.
            depth = 1
            i += 1
            while depth:
                if text.startswith('$(', i):
                    i = read(text, found, i + 2, ')')
                    continue
                if text[i] == '"':
                    i = double_quoted(text, i + 1, found)
                    continue
                if text[i] == "'":
                    i = text.find("'", i + 1) + 1
                    continue
                if text[i] == '\\':
                    i += 1
                elif text[i] == '(':
                    depth += 1
                elif text[i] == ')':
                    depth -= 1
                i += 1
            word += '$'
        elif c in ' \t':
            end_word()
            i += 1
        elif c in ';&|(){}\n':
            end_word()
            if closing == ')' and c == ')':
                return i + 1
            at_command = True
            skip_to_separator = skip_to_separator and c not in ';\n'
            after = None
            i += 1
        else:
            word += c
            i += 1
    end_word()
    return i


def self_test():
    cases = [
        # script text, the commands read from it
        ('echo "the first time (takes a minute)"; tr a b', ['tr']),
        ('x=$(git rev-parse --short "$c")', ['git']),
        ('echo "$(date +%s) and $((1 + 2))"', ['date']),
        ("sh -c 'scripts/package && xz -9'", ['sh', 'xz']),
        ("trap 'rm -rf \"$work\"' EXIT; ls", ['ls']),
        ('cases=(\n  "a (b" \'c)\'\n  "$(id -u)")\nwc', ['id', 'wc']),
        ('python3 - <<\'EOF\'\nimport os\nprint(1)\nEOF\nls', ['python3', 'ls']),
        ('echo "a <<b>> c"\nread -r x <<<"$e"\nwc', ['wc']),
        ('as_root=(sudo -n)\njobs=(-J"$(nproc)")', ['nproc']),
        ('env A=1 B=2 chromium --headless | grep -v x && exec "$b/arith"', ['chromium', 'grep']),
        ('if ! command -v sudo >/dev/null; then lintian x; fi', ['lintian']),
        ('for f in gzip xz; do cmp "$f"; done', ['cmp']),
        ('case $1 in\n  --run) make ;;\n  *) cc ;;\nesac', ['make', 'cc']),
        ('f() { # a comment names tar\n  cat <"$1"\n}', ['f', 'cat']),
        ('A=1 cmake --build x # and git', ['cmake']),
    ]
    failures = 0
    for text, want in cases:
        got = [w for w in commands(text) if NAME.match(w) and w not in SHELL_WORDS]
        if got != want:
            failures += 1
            print(f'FAIL  reading {text!r}: {got}, not {want}')
    return failures


def run(*args):
    return subprocess.run(args, capture_output=True, text=True, check=False).stdout


def closure(packages):
    out = run('apt-cache', 'depends', '--recurse', '--no-recommends', '--no-suggests', '--no-conflicts',
              '--no-breaks', '--no-replaces', '--no-enhances', *packages)
    return {line.split(':')[0] for line in out.splitlines() if line and not line[0].isspace() and line[0] != '<'}


def owners(paths):
    """Path -> the package that ships it (usr-merged paths tried both ways)."""
    tries = {}
    for path in paths:
        forms = [path, os.path.realpath(path)]
        forms += [t[len('/usr'):] for t in forms if t.startswith('/usr/')]
        forms += ['/usr' + t for t in forms if not t.startswith('/usr/')]
        tries[path] = forms
    shipped = {}
    every = sorted({t for forms in tries.values() for t in forms})
    for line in run('dpkg-query', '-S', *every).splitlines():
        if line.startswith('diversion ') or ': ' not in line:
            continue
        packages, shipped_path = line.split(': ', 1)
        shipped[shipped_path] = packages.split(',')[0].strip().split(':')[0]
    return {path: next(shipped[t] for t in forms if t in shipped)
            for path, forms in tries.items() if any(t in shipped for t in forms)}


def script_set(name, text):
    match = re.search(r'^[^#\n]*scripts/install-deps (--[a-z]+)((?: [a-z0-9][a-z0-9.+-]*)*)', text, re.M)
    if match:
        return match.group(1), match.group(2).split()
    return FOLLOWS.get(name, '--test'), []


def main():
    failures = self_test()
    passed = 0
    minimal = {'apt'}
    for line in run('dpkg-query', '-W', '-f', '${Package}\t${Essential}\t${Priority}\n').splitlines():
        package, essential, priority = line.split('\t')
        if essential == 'yes' or priority == 'required':
            minimal.add(package)
    sets = {}
    scripts = []  # (name, set, extra, {command: path})
    files = sorted(f for f in os.listdir(SCRIPTS) if os.path.isfile(os.path.join(SCRIPTS, f)))
    tests = sorted('tests/' + f for f in os.listdir(os.path.join(SCRIPTS, 'tests')) if f.endswith('.sh'))
    for name in files + tests:
        if name in NOT_CHECKED:
            continue
        with open(os.path.join(SCRIPTS, name), encoding='utf-8') as f:
            text = f.read()
        if not text.startswith('#!/usr/bin/env bash') and not text.startswith('#!/bin/sh'):
            continue
        set_name, extra = script_set(name, text)
        key = (set_name, tuple(extra))
        if key not in sets:
            listed = run(os.path.join(SCRIPTS, 'install-deps'), '--list', set_name, *extra).split()
            sets[key] = closure(listed) | minimal
        functions = set(re.findall(r'^\s*([A-Za-z_][\w-]*)\s*\(\)', text, re.M))
        words = {w for w in commands(text) if NAME.match(w) and w not in SHELL_WORDS and w not in functions}
        paths = {w: shutil.which(w, path=PATH) for w in sorted(words)}
        scripts.append((name, key, {w: p for w, p in paths.items() if p}))
    owner = owners({p for _, _, paths in scripts for p in paths.values()})
    for name, key, paths in scripts:
        set_name, extra = key[0], ' '.join(key[1])
        problems = []
        for w, p in paths.items():
            if p not in owner:
                problems.append(f'{w} ({p}) is in no package')
            elif owner[p] not in sets[key]:
                problems.append(f'{w} comes from {owner[p]}, not in {set_name} {extra}'.rstrip())
        if problems:
            failures += 1
            print(f'FAIL  scripts/{name}:')
            for problem in problems:
                print(f'  {problem}')
        else:
            passed += 1
            print(f'PASS  scripts/{name}: {" ".join(sorted(paths))} from {set_name} {extra}'.rstrip())
    print(f'{passed} passed, {failures} failed')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
