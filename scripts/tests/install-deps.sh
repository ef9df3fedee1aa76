#!/usr/bin/env bash
# scripts/install-deps as a user without root meets it: on a PATH of stand-ins
# for id, dpkg-query, sudo and apt-get, so that nothing is installed, and each
# sudo fails the way the real one does. Usage: install-deps.sh [SCRIPT]
set -uo pipefail
script=$(realpath "${1:-$(dirname "$0")/../install-deps}")
bash=$(command -v bash)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
passed=0

# fake NAME BODY: a stand-in command on the fake PATH.
fake() {
  printf '#!%s\n%s\n' "$bash" "$2" >"$work/bin/$1"
  chmod +x "$work/bin/$1"
}

# setup UID INSTALLED SUDO: a fresh PATH. INSTALLED: all|none. SUDO: absent,
# allowed (no password), refused (not in sudoers), password (wants one).
setup() {
  rm -rf "${work:?}/bin" "${work:?}/calls"
  mkdir -p "$work/bin"
  for tool in grep cat sed; do ln -s "$(command -v "$tool")" "$work/bin/$tool"; done
  fake id "[ \"\$1\" = -u ] && echo $1"
  if [ "$2" = all ]; then
    fake dpkg-query "printf 'install ok installed'"
  else
    fake dpkg-query "echo \"dpkg-query: no packages found matching \${*: -1}\" >&2; exit 1"
  fi
  fake apt-get "echo \"apt-get \$*\" >>'$work/calls'"
  case $3 in
    absent) ;;
    allowed)
      fake sudo "echo \"sudo \$*\" >>'$work/calls'
[ \"\$1\" = -n ] && shift
\"\$@\"" ;;
    refused)
      fake sudo "echo \"sudo \$*\" >>'$work/calls'
if [ \"\$1\" = -n ]; then echo 'sudo: a password is required' >&2; exit 1; fi
echo \"Sorry, user \$(id -un 2>/dev/null) may not run sudo on \$(hostname).\" >&2; exit 1" ;;
    password)
      fake sudo "echo \"sudo \$*\" >>'$work/calls'
if [ \"\$1\" = -n ]; then echo 'sudo: a password is required' >&2; exit 1; fi
echo 'sudo: a terminal is required to read the password; either use the -S option to read from standard input or configure an askpass helper' >&2; exit 1" ;;
  esac
}

# check CASE STATUS STDOUT_PATTERN STDERR_PATTERN CALLS_PATTERN [ARGS...]
# Runs the script with no terminal; each pattern is an extended regular
# expression the whole output (or the calls made) must match; "^$" for none.
check() {
  local name=$1 want=$2 out_pattern=$3 err_pattern=$4 calls_pattern=$5 status out err calls
  shift 5
  out=$(PATH="$work/bin" "$bash" "$script" "$@" </dev/null 2>"$work/err")
  status=$?
  err=$(cat "$work/err")
  calls=$(cat "$work/calls" 2>/dev/null)
  local problems=()
  [ "$status" = "$want" ] || problems+=("status $status, not $want")
  [[ $out =~ $out_pattern ]] || problems+=("stdout does not match $out_pattern")
  [[ $err =~ $err_pattern ]] || problems+=("stderr does not match $err_pattern")
  [[ $calls =~ $calls_pattern ]] || problems+=("calls do not match $calls_pattern")
  if [ "${#problems[@]}" -eq 0 ]; then
    passed=$((passed + 1))
    echo "PASS  $name"
  else
    failures=$((failures + 1))
    echo "FAIL  $name"
    printf '  %s\n' "${problems[@]}"
    printf '  stdout: %s\n  stderr: %s\n  calls: %s\n' "$out" "$err" "$calls"
  fi
}

run_set=$(PATH="$work/bin" "$bash" "$script" --list --run 2>&1)
[ -n "$run_set" ] || { echo "FAIL  --list --run printed nothing"; exit 1; }
run_line=${run_set//$'\n'/ }
# shellcheck disable=SC2016 # the $ is one of the characters escaped
literal() { printf '%s' "$1" | sed 's/[][\\.|$(){}?+*^]/\\&/g'; }
as_root() { # REASON: the whole message a user without root gets, as a pattern
  printf '^%s$' "$(literal "Missing packages: $run_line
You are not root and $1. As root, run:
  apt-get update && apt-get install -y --no-install-recommends $run_line
then start this command again.")"
}
unusable="sudo cannot be used here (this user may not, or it needs a password and there is no terminal)"

setup 1000 none absent
check "no sudo: the message and the root command" 1 '^$' "$(as_root 'sudo is not installed')" '^$' --run
setup 1000 none refused
check "sudo refuses this user: the same message" 1 '^$' "$(as_root "$unusable")" '^sudo -n true$' --run
setup 1000 none password
check "sudo wants a password, no terminal: the same message" 1 '^$' "$(as_root "$unusable")" '^sudo -n true$' --run
setup 1000 none allowed
check "sudo allowed: it installs through sudo" 0 '^Installing: ' '^$' \
  $'^sudo -n true\nsudo -n apt-get update -qq\napt-get update -qq\nsudo -n apt-get install -y -qq --no-install-recommends .*fonts-dejavu-core' --run
setup 0 none absent
check "root: it installs without sudo" 0 '^Installing: ' '^$' $'^apt-get update -qq\napt-get install -y -qq --no-install-recommends ' --run
setup 1000 all refused
check "nothing missing: sudo is not asked" 0 '^$' '^$' '^$' --run

# The sets as a user reads them before anything is installed.
for set_name in --run --package --web --test --fresh; do
  setup 1000 none refused
  check "--list $set_name: one package a line, nothing run" 0 $'^[a-z0-9][a-z0-9.+-]*(\n[a-z0-9][a-z0-9.+-]*)+$' '^$' '^$' \
    --list "$set_name"
done
setup 1000 none refused
check "--list names the extra packages too" 0 $'\nlocales\nfonts-noto-core$' '^$' '^$' --list --run locales fonts-noto-core
check "--list without a set: usage" 2 '^$' '^usage: ' '^$' --list

echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
