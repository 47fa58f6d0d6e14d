#!/usr/bin/env bash
# Every manual page under DIR passes groff's man(7) checks without a single
# warning.
set -u
dir=$1
command -v groff >/dev/null || { echo "groff is missing (bash tools/setup.sh installs it)"; exit 1; }
pages=("$dir"/*.1)
[ -e "${pages[0]}" ] || { echo "no pages in $dir"; exit 1; }
failed=0
for page in "${pages[@]}"; do
  out=$(groff -man -ww -z "$page" 2>&1)
  status=$?
  if [ $status -ne 0 ] || [ -n "$out" ]; then
    echo "$page (status $status):"
    echo "$out"
    failed=1
  fi
done
[ $failed -eq 0 ] && echo "${#pages[@]} pages clean"
exit $failed
