#!/usr/bin/env bash
# Builds the programs, copies the bundled sample QWK packet into the scratch
# directory build/scratch (emptied first, every run) and opens the front
# end there. Switches are handed on to dov:
#   bash tools/run-dov.sh            the menu, the picker and the questions
#   bash tools/run-dov.sh /c3        straight to Qwk2Kyr with MESSAGES.DAT
set -u
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/tools/steps.sh"
step bash "$top/tools/setup.sh"
step cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
step cmake --build "$top/build" -j "$(nproc)"
work="$top/build/scratch"
rm -rf "$work"
mkdir -p "$work"
cp "$top"/examples/sample-packet/* "$work"/
cd "$work"
"$top/build/bin/dov" "$@"
status=$?
echo
echo "the run ended with status $status; the mailbag is in $work:"
ls "$work"
exit "$status"
