#!/usr/bin/env bash
# The scripts' build steps: a failing one shows its command and the last 50
# lines of its output and ends the script with its status, also under set -e.
set -u
source_dir=$1
fail() { echo "FAIL: $*"; exit 1; }
script='set -eu; . "$1/tools/steps.sh"; step true; step bash -c "seq 1 80; echo broken >&2; exit 3"; echo reached'
for mode in "" "set +e;"; do
  err=$(bash -c "$mode $script" _ "$source_dir" 2>&1 >/dev/null)
  status=$?
  [ $status -eq 3 ] || fail "status $status, not 3 ($mode)"
  lines=$(echo "$err" | tail -n +2)
  [ "$(echo "$lines" | head -1)" = 32 ] || fail "the last 50 lines start with $(echo "$lines" | head -1)"
  [ "$(echo "$lines" | tail -1)" = broken ] || fail "standard error of the step not shown"
  echo "$err" | head -1 | grep -q "failed (status 3)" || fail "no heading: $(echo "$err" | head -1)"
done
out=$(bash -c "$script" _ "$source_dir" 2>/dev/null)
[ -z "$out" ] || fail "the script went on after the failed step: $out"
echo "steps report their failures"
