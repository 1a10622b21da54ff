#!/usr/bin/env bash
# Runs the fuzzers briefly beside every test program, on the current display.
# scripts/test.sh builds first and provides a display when there is none.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"

# The fuzzers share nothing with the test programs (their own build tree, no
# display), so they run meanwhile; their output is held back and shown after
# the test runner's, with one closing line for both.
fuzz_pid=""
fuzz_log=""
if [ -x "$ROOT/scripts/fuzz.sh" ]; then
  fuzz_log="$(mktemp)"
  "$ROOT/scripts/fuzz.sh" >"$fuzz_log" 2>&1 &
  fuzz_pid=$!
fi

tests_status=0
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)" || tests_status=$?

fuzz_status=0
if [ -n "$fuzz_pid" ]; then
  wait "$fuzz_pid" || fuzz_status=$?
  cat "$fuzz_log"
  rm -f "$fuzz_log"
fi

if [ "$tests_status" -ne 0 ] || [ "$fuzz_status" -ne 0 ]; then
  echo "run-tests: FAILED (tests exit $tests_status, fuzzers exit $fuzz_status)"
  exit 1
fi
echo "run-tests: tests and fuzzers passed"
