#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Tests that open a
# window run under Xvfb when there is no display.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
"$ROOT/scripts/setup.sh"
"$ROOT/scripts/build.sh"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"

run_tests() {
  # The fuzzers run first so that the test runner's summary closes the output.
  if [ -x "$ROOT/scripts/fuzz.sh" ]; then
    "$ROOT/scripts/fuzz.sh"
  fi
  ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)"
}

if [ -z "${DISPLAY:-}" ]; then
  export -f run_tests
  export ROOT BUILD_DIR
  xvfb-run -a -s "-screen 0 1920x1080x24" bash -c run_tests
else
  run_tests
fi
