#!/usr/bin/env bash
# Runs the fuzzers briefly, then every test program, on the current display.
# scripts/test.sh builds first and provides a display when there is none.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"

# The fuzzers run first so that the test runner's summary closes the output.
if [ -x "$ROOT/scripts/fuzz.sh" ]; then
  "$ROOT/scripts/fuzz.sh"
fi
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)"
