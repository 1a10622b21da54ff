#!/usr/bin/env bash
# How long the window stands still while a dropped 45-megapixel JPEG (8192 x
# 5464, a camera picture) loads: the real program on two cores (CORES,
# default 0,1), the picture dropped with a real XDND drag, the panel's
# "timeline" row read back from the X server until a second after the
# picture shows (image_drop_stall.py). Needs xdotool, ffmpeg and python3-gi;
# runs on a virtual display of its own. ROUNDS sets the number of drops.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
CORES="${CORES:-0,1}"
ROUNDS="${ROUNDS:-3}"

if [ -z "${IMAGE_DROP_STALL_DISPLAY:-}" ]; then
  export IMAGE_DROP_STALL_DISPLAY=1
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@"
fi

work="$(mktemp -d)"
program=""
cleanup() {
  if [ -n "$program" ] && kill -0 "$program" 2>/dev/null; then kill "$program"; fi
  rm -rf "$work"
}
trap cleanup EXIT

cp -r "$BUILD_DIR/Quorlex" "$work/Quorlex"
ffmpeg -nostdin -loglevel error -y -f lavfi -i "testsrc2=size=8192x5464:rate=1" -vf "noise=alls=12:allf=u" \
  -frames:v 1 -q:v 3 "$work/camera.jpg"

# The sampler and the drag source run on the other cores, when there are any.
last=$(($(nproc) - 1))
others=""
if [ "$last" -ge 3 ]; then others="taskset -c 2-$last"; fi

(cd "$work/Quorlex/bin" && exec taskset -c "$CORES" ./quorlex >"$work/stdout.txt" 2>"$work/stderr.txt") &
program=$!
echo "picture: 8192 x 5464 JPEG, $(stat -c %s "$work/camera.jpg") bytes; program on cores $CORES; load $(cut -d' ' -f1-3 /proc/loadavg)"
$others /usr/bin/python3 "$ROOT/bench/image_drop_stall.py" "$program" "$work/camera.jpg" "$ROUNDS"
echo "load afterwards $(cut -d' ' -f1-3 /proc/loadavg)"
