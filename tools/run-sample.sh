#!/usr/bin/env bash
# The main job: builds the programs, unpacks the bundled sample QWK packet
# into a scratch directory and converts it there with Qwk2Kyr, on screen.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/tools/setup.sh"
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$top/build" -j "$(nproc)" >/dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/dov-sample-XXXXXX")
cp "$top"/examples/sample-packet/* "$work"/
cd "$work"
set +e
"$top/build/bin/qwk2kyr" "$work/MESSAGES.DAT" 1 0 0 0 7 65535
status=$?
set -e
echo
echo "qwk2kyr ended with status $status; the mailbag is in $work:"
ls "$work"
exit "$status"
