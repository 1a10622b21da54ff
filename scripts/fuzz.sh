#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in their own build tree and runs
# each for a short while. Exits non-zero when a target crashes or leaks.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
FUZZ_BUILD_DIR="${FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"
FUZZ_SECONDS="${FUZZ_SECONDS:-30}"
TARGETS="${FUZZ_TARGETS:-settings_fuzz png_fuzz}"

CC=clang CXX=clang++ cmake -S "$ROOT" -B "$FUZZ_BUILD_DIR" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORLEX_BUILD_BENCH=OFF >/dev/null
for target in $TARGETS; do
  cmake --build "$FUZZ_BUILD_DIR" -j3 --target "$target"
done

for target in $TARGETS; do
  corpus="$FUZZ_BUILD_DIR/corpus/$target"
  artifacts="$FUZZ_BUILD_DIR/artifacts/$target/"
  mkdir -p "$corpus" "$artifacts"
  seeds=()
  if [ -d "$ROOT/fuzz/seeds/$target" ]; then
    seeds=("$ROOT/fuzz/seeds/$target")
  fi
  echo "fuzzing $target for ${FUZZ_SECONDS}s"
  "$FUZZ_BUILD_DIR/fuzz/$target" -max_total_time="$FUZZ_SECONDS" -detect_leaks=1 -max_len=65536 \
    -print_final_stats=0 -artifact_prefix="$artifacts" "$corpus" "${seeds[@]}"
done
