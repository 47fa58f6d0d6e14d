#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time
# (seconds per target: first argument, default 20), stopping a target early
# once it has run DOV_FUZZ_RUNS inputs (default 10 million). Fails on any
# finding (crash, sanitizer report, broken property, leak, timeout, memory
# blow-up).
#   bash tools/run-fuzz.sh          # the short run CI does
#   bash tools/run-fuzz.sh 1800     # the long run: 30 minutes (or 10 M runs) a target
# Targets run side by side at low priority: in a short run half the cores
# at a time, in a long one (over 60 s a target) all at once, so the whole
# run takes about the time of one target (DOV_FUZZ_JOBS to choose);
# DOV_FUZZ_ONLY=name runs one target. The corpora grow in
# build-fuzz/fuzz-work/<target>/corpus, seeded from fuzz/corpus/<target>/.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/tools/steps.sh"
seconds=${1:-20}
runs=${DOV_FUZZ_RUNS:-10000000}
build="$top/build-fuzz"
cores=$(nproc)
build_jobs=$(( cores < 8 ? cores : 8 ))
CC=clang CXX=clang++ step cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DDOV_FUZZ=ON -DDOV_BENCH=OFF
step cmake --build "$build" --target fuzz_all -j "$build_jobs"
work="$build/fuzz-work"
mkdir -p "$work"
failed=()
targets=()
# The targets fuzz/CMakeLists.txt declares (a stale binary of a removed
# target is not run).
for name in $(sed -n 's/^dov_fuzz(\([a-z0-9_]*_fuzz\) .*/\1/p' "$top/fuzz/CMakeLists.txt"); do
  [ -n "${DOV_FUZZ_ONLY:-}" ] && [ "$name" != "$DOV_FUZZ_ONLY" ] && continue
  targets+=("$build/bin/$name")
done
if [ "$seconds" -gt 60 ]; then default_jobs=${#targets[@]}; else default_jobs=$(( cores > 1 ? cores / 2 : 1 )); fi
jobs=${DOV_FUZZ_JOBS:-$default_jobs}
run_one() {
  local bin=$1 name
  name=$(basename "$bin")
  local corpus="$work/$name/corpus" artifacts="$work/$name/artifacts/"
  # Findings of an earlier run are not findings of this one.
  rm -rf "$artifacts"
  mkdir -p "$corpus" "$artifacts"
  local seeds="$top/fuzz/corpus/$name"
  [ -d "$seeds" ] && cp -n "$seeds"/* "$corpus"/ 2>/dev/null || true
  (cd "$work/$name" && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    nice -n 10 "$bin" "$corpus" -max_total_time="$seconds" -runs="$runs" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$artifacts" -print_final_stats=1 >"$work/$name/log" 2>&1)
}
export -f run_one
export work top seconds runs
status=0
# A target's finding must not stop the others (xargs stops on status 255).
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$1" || { echo "FAIL $(basename "$1")"; exit 1; }' _ {} || status=1
for bin in "${targets[@]}"; do
  name=$(basename "$bin")
  log="$work/$name/log"
  done_runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*' || echo '?')
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*' || echo '?')
  secs=$(grep -o 'Done [0-9]* runs in [0-9]* second' "$log" | grep -o '[0-9]* second' | grep -o '[0-9]*' || echo '?')
  files=$(ls "$work/$name/corpus" | wc -l)
  echo "$name: $done_runs runs in $secs s, cov $cov, ft $ft, corpus $files"
  if ls "$work/$name/artifacts/"* >/dev/null 2>&1 || ! grep -q '^Done [0-9]* runs' "$log"; then
    echo "$name: finding (inputs in $work/$name/artifacts/):"; tail -40 "$log"; failed+=("$name")
  fi
done
if [ $status -ne 0 ] || [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found faults: ${failed[*]:-see above}"; exit 1
fi
echo "fuzzing: no findings"
