#!/usr/bin/env bash
# Builds and runs every benchmark program (under Xvfb when there is no
# display). Benchmarks are never part of the test run.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
"$ROOT/scripts/build.sh"

run_all() {
  for src in "$ROOT"/bench/*.cpp; do
    name="$(basename "$src" .cpp)"
    echo "== $name"
    "$BUILD_DIR/bench/$name"
  done
  # Scripts that measure the real program from outside, on a display of
  # their own.
  for script in "$ROOT"/bench/*.sh; do
    echo "== $(basename "$script" .sh)"
    "$script"
  done
}

if [ -z "${DISPLAY:-}" ]; then
  export ROOT BUILD_DIR
  exec xvfb-run -a -s "-screen 0 1920x1080x24" bash -c "$(declare -f run_all); run_all"
fi
run_all
