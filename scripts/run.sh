#!/usr/bin/env bash
# Installs what is missing, builds, and starts Quorlex. With no display it
# starts the program on a virtual X display (Xvfb) and says so.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
"$ROOT/scripts/setup.sh"
"$ROOT/scripts/build.sh"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
EXE="$BUILD_DIR/Quorlex/bin/quorlex"
if [ -z "${DISPLAY:-}" ]; then
  echo "run: no display found; starting Quorlex on a virtual X display (Xvfb); close it with Ctrl+C"
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$EXE"
fi
exec "$EXE"
