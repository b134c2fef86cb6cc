#!/usr/bin/env bash
# Builds Fenwater. Usage: scripts/build.sh [native|windows|all]   (default: all)
#   native : portable logic, its GoogleTest tests and the benchmarks (Linux g++)
#   windows: Fenwater.exe, the stand-in game client and the Windows-side tests (mingw-w64)
# Expects scripts/setup.sh to have run (scripts/test.sh and scripts/run.sh call it).
set -euo pipefail
source "$(dirname "$0")/common.sh"
what="${1:-all}"
jobs="${FW_JOBS:-$(nproc)}"
# ccache keeps compiled objects between runs and between clones (paths are taken relative to
# the checkout), so a warm test run rebuilds only what changed.
launcher=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_DIR="${CCACHE_DIR:-$FW_CACHE/ccache}" CCACHE_BASEDIR="$FW_ROOT" CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

# Runs ninja in a tree, hiding its routine progress lines; the status is ninja's own (reading
# PIPESTATUS after "|| true" would read true's).
run_ninja() {
  local rc
  set +e
  ninja -C "$1" -j "$jobs" | grep -vE '^\[[0-9]+/[0-9]+\] (Building|Linking)'
  rc=${PIPESTATUS[0]}
  set -e
  return "$rc"
}
build_native() {
  fw_step "building the native tree ($FW_BUILD/native)"
  cmake -S "$FW_ROOT" -B "$FW_BUILD/native" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
  run_ninja "$FW_BUILD/native" || fw_die "native build failed"
}
build_windows() {
  fw_step "building the Windows tree ($FW_BUILD/windows)"
  cmake -S "$FW_ROOT" -B "$FW_BUILD/windows" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$FW_ROOT/cmake/mingw-w64.cmake" -DFW_OPENCV_DIR="$FW_OPENCV_MINGW" "${launcher[@]}" >/dev/null
  run_ninja "$FW_BUILD/windows" || fw_die "Windows build failed"
  fw_note "$(ls "$FW_BUILD/windows/bin" | tr '\n' ' ')"
}
case "$what" in
  native) build_native ;;
  windows) build_windows ;;
  all) build_native; build_windows ;;
  *) fw_die "usage: scripts/build.sh [native|windows|all]" ;;
esac
