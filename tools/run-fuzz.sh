#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time
# (seconds per target: first argument, default 20). Fails on any finding.
#   bash tools/run-fuzz.sh          # the short run CI does
#   bash tools/run-fuzz.sh 1800     # the long run: 30 minutes a target
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-20}
build="$top/build-fuzz"
CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DDOV_FUZZ=ON -DDOV_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzz_all -j "$(nproc)"
work="$build/fuzz-work"
mkdir -p "$work"
failed=()
targets=("$build"/bin/*_fuzz)
jobs=$(( $(nproc) > 1 ? $(nproc) / 2 : 1 ))
run_one() {
  local bin=$1 name
  name=$(basename "$bin")
  local corpus="$work/$name/corpus" artifacts="$work/$name/artifacts/"
  mkdir -p "$corpus" "$artifacts"
  local seeds="$top/fuzz/corpus/$name"
  [ -d "$seeds" ] && cp -n "$seeds"/* "$corpus"/ 2>/dev/null || true
  (cd "$work/$name" && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "$bin" "$corpus" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$artifacts" -print_final_stats=1 >"$work/$name/log" 2>&1)
}
export -f run_one
export work top seconds
# Targets run side by side, half the cores at a time.
status=0
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$1" || { echo "FAIL $(basename "$1")"; exit 255; }' _ {} || status=1
for bin in "${targets[@]}"; do
  name=$(basename "$bin")
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/$name/log" | grep -o '[0-9]*$' || echo '?')
  cov=$(grep -o 'cov: [0-9]*' "$work/$name/log" | tail -1 | grep -o '[0-9]*' || echo '?')
  files=$(ls "$work/$name/corpus" | wc -l)
  echo "$name: $runs runs, cov $cov, corpus $files"
  if ls "$work/$name/artifacts/"* >/dev/null 2>&1; then
    echo "$name: finding in $work/$name/artifacts/:"; tail -40 "$work/$name/log"; failed+=("$name")
  fi
done
if [ $status -ne 0 ] || [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found faults: ${failed[*]:-see above}"; exit 1
fi
echo "fuzzing: no findings"
