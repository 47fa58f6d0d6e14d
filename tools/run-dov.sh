#!/usr/bin/env bash
# Builds the programs, unpacks the bundled sample QWK packet into a scratch
# directory and opens the front end there. Switches are handed on to dov:
#   bash tools/run-dov.sh            the menu, the picker and the questions
#   bash tools/run-dov.sh /c3        straight to Qwk2Kyr with MESSAGES.DAT
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/tools/setup.sh"
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$top/build" -j "$(nproc)" >/dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/dov-sample-XXXXXX")
cp "$top"/examples/sample-packet/* "$work"/
cd "$work"
set +e
"$top/build/bin/dov" "$@"
status=$?
set -e
echo
echo "the run ended with status $status; the mailbag is in $work:"
ls "$work"
exit "$status"
