#!/usr/bin/env bash
# Runs every benchmark and prints its figures: the native ones (bench/native/*) directly, the
# Windows ones (bench/win/*) under Wine with a private display and PulseAudio null sink.
# Usage: scripts/bench.sh [NAME...]   (default: all; a NAME also selects NAME_* of the Windows ones)
set -uo pipefail
source "$(dirname "$0")/common.sh"
"$FW_ROOT/scripts/setup.sh" >/dev/null || exit 1
"$FW_ROOT/scripts/build.sh" all >/dev/null || exit 1
want=" $* "
selected() { [ "$want" = "  " ] || [[ "$want" == *" $1 "* ]]; }

for b in "$FW_BUILD"/native/bench_*; do
  [ -x "$b" ] || continue
  name=$(basename "$b"); name=${name#bench_}
  selected "$name" || continue
  fw_step "benchmark $name (native)"
  "$b"
done

source "$FW_ROOT/scripts/services.sh"
trap fw_services_stop EXIT
started=0
for b in "$FW_BUILD"/windows/bin/bench_*.exe; do
  [ -f "$b" ] || continue
  name=$(basename "$b" .exe); name=${name#bench_}
  # "fishing" also runs fishing_neighbour: a benchmark's family is the part of its name before "_".
  selected "$name" || selected "${name%%_*}" || continue
  [ $started = 1 ] || { fw_services_start || exit 1; started=1; }
  fw_step "benchmark $name (Windows, under Wine)"
  (cd "$FW_BUILD/windows/bin" && wine "./$(basename "$b")" 2>&1 | tr -d '\r')
done
