#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Tests that open a
# window run under Xvfb when there is no display.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
"$ROOT/scripts/setup.sh"
"$ROOT/scripts/build.sh"
export BUILD_DIR="${BUILD_DIR:-$ROOT/build}"

if [ -z "${DISPLAY:-}" ]; then
  echo "test: no display found; running the tests on a virtual X display (Xvfb)"
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$ROOT/scripts/run-tests.sh"
fi
exec "$ROOT/scripts/run-tests.sh"
