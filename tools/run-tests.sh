#!/usr/bin/env bash
# Checks the layers' includes, builds everything and runs every test: once
# plain, once under AddressSanitizer and UndefinedBehaviorSanitizer, then
# every fuzz target.
set -u
cd "$(dirname "$0")/.."
. tools/steps.sh
step bash tools/setup.sh
step bash tools/check-includes.sh
jobs=$(nproc)
step cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
step cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" || exit
step cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDOV_SANITIZE=ON -DDOV_BENCH=OFF
step cmake --build build-san -j "$jobs"
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-san --output-on-failure -j "$jobs" || exit
# Every fuzz target for a bounded time (20 s each by default).
bash tools/run-fuzz.sh "${DOV_FUZZ_SECONDS:-20}"
