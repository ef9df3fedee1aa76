#!/usr/bin/env bash
# The manual pages as man shows them in the C locale, where the device has no
# Cyrillic, and in UTF-8: no troff warning, and the Russian names readable in
# each. Usage: man-pages.sh [MANDIR]
set -uo pipefail
mandir=$(realpath "${1:-$(dirname "$0")/../../data/man}")
export LC_ALL=C
failures=0
passed=0

# render PAGE DEVICE: the page as one line of words, so a name split by filling still matches.
# -P-cbou: plain characters, no overstriking for bold or underline.
render() { groff -k -man -T"$2" -P-cbou -ww "$mandir/$1" 2>"$work/warnings" | tr -s ' \n' '  '; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# page, device, a text the page must show there
cases=(
  "arith.1 ascii Translyatsiya Arifmeticheskikh Vyrazheniy"
  "arith.1 utf8 Трансляция Арифметических Выражений"
  "arith.1 ascii \"Obnulit' Tablitsu\""
  "arith.1 utf8 Обнулить Таблицу"
  "arith-trace.1 ascii \"Izmenit' Tablitsu\""
  "arith-trace.1 utf8 Изменить Таблицу"
  "arith-trace.1 ascii peremennoy <<b>> ne zadano znachenie"
  "arith-trace.1 utf8 переменной «b» не задано значение"
)
for entry in "${cases[@]}"; do
  read -r page device text <<<"$entry"
  shown=$(render "$page" "$device")
  problems=()
  [ -s "$work/warnings" ] && problems+=("warnings: $(cat "$work/warnings")")
  [[ $shown == *"$text"* ]] || problems+=("it does not show: $text")
  if [ "${#problems[@]}" -eq 0 ]; then
    passed=$((passed + 1))
    echo "PASS  $page on $device: $text"
  else
    failures=$((failures + 1))
    echo "FAIL  $page on $device: $text"
    printf '  %s\n' "${problems[@]}"
  fi
done

# man itself, where it is installed, picks the device and the encoding the same way.
if command -v man >/dev/null; then
  for page in arith.1 arith-trace.1; do
    if warnings=$(man --warnings -l "$mandir/$page" 2>&1 >/dev/null) && [ -z "$warnings" ]; then
      passed=$((passed + 1))
      echo "PASS  man $page"
    else
      failures=$((failures + 1))
      printf 'FAIL  man %s\n  %s\n' "$page" "$warnings"
    fi
  done
fi

echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
