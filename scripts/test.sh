#!/usr/bin/env bash
# Runs every Fenwater test on this machine, installing what is missing first:
#   set-up (packages, OpenCV for mingw, Wine prefix) -> both builds -> native tests (ctest)
#   -> Windows-side tests under Wine, in two halves side by side, each with its own Wine prefix,
#      Xvfb display and PulseAudio null sink (FW_WINE_SHARDS=1 runs them in one go); beside them
#      scripts/test_plain_prefix.sh (prefixes made by wineboot alone, the run command in one).
# Prints a line per finished test (per suite for the quick native tests) while it runs, every
# failure in full at the end with the path of its log, and the total time.
# Ends with one line "N passed, N failed" over all suites; exits non-zero on any failure.
set -uo pipefail
source "$(dirname "$0")/common.sh"
source "$FW_ROOT/scripts/gtest_report.sh"
t0=$(date +%s)
logs=()

"$FW_ROOT/scripts/setup.sh" || exit 1
"$FW_ROOT/scripts/build.sh" all || exit 1

passed=0; failed=0
count_gtest() {  # adds the counts of a GoogleTest log to the totals
  local p f
  p=$(grep -aoE '^\[  PASSED  \] [0-9]+' "$1" | tail -n1 | grep -oE '[0-9]+$' || true)
  f=$(grep -aoE '^\[  FAILED  \] [0-9]+ tests?, listed below' "$1" | tail -n1 | grep -oE '^\[  FAILED  \] [0-9]+' | grep -oE '[0-9]+$' || true)
  passed=$((passed + ${p:-0})); failed=$((failed + ${f:-0}))
}

fw_step "native tests"
ntlog="$FW_BUILD/native-tests.log"
logs+=("$ntlog")
"$FW_BUILD/native/fenwater_tests" 2>&1 | tee "$ntlog" | fw_gtest_progress native | grep -aE ' suite |FAILED' || true
native_rc=${PIPESTATUS[0]}
count_gtest "$ntlog"
[ "$native_rc" = 0 ] || { [ "$failed" -gt 0 ] || failed=$((failed + 1)); }

fw_step "Windows-side tests under Wine"
source "$FW_ROOT/scripts/services.sh"
# The Wine prefixes live in the shared cache, and a run ends its prefixes' programs when it
# stops: a second test run on this machine (another clone, another terminal) waits here.
exec 9> "$FW_CACHE/windows-tests.lock"
if ! flock -n 9; then
  fw_note "another test run uses the Wine prefixes in $FW_CACHE; waiting for it to finish"
  flock 9
fi
wintests="$FW_BUILD/windows/bin/fenwater_wintests.exe"
# The suite mostly waits (for windows, message boxes, sounds), so it runs as FW_WINE_SHARDS
# halves side by side (default 2). Each half has a world of its own: its own Wine prefix (a copy
# of the first one; a wineserver's windows, keyboard state and cursor are shared by all its
# programs), its own virtual display and its own sound server, so no test sees another's
# windows, clicks or sounds.
shards=${FW_WINE_SHARDS:-2}
[ -n "${FW_WINTEST_FILTER:-}" ] && shards=1
run_shard() {  # run_shard INDEX: one half of the English run; the last half then runs the locale suites
  local k=$1 log="$FW_BUILD/windows-tests.$1.log" rc
  if [ "$k" -gt 0 ]; then export WINEPREFIX="$FW_CACHE/wineprefix-$k"; fi
  export FW_DISPLAY_NUM=$((90 + 30 * k))
  trap 'fw_services_stop >/dev/null 2>&1' EXIT
  trap 'exit 130' INT TERM
  fw_services_start > "$FW_BUILD/services.$k.log" 2>&1 || { cat "$FW_BUILD/services.$k.log"; echo "error: services of half $k did not start" > "$log"; return 1; }
  # An English system first (Wine's ANSI code page 1252), whatever the caller's locale.
  (cd "$FW_BUILD/windows/bin" && LC_ALL=C.UTF-8 GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$k \
    timeout "${FW_WINTEST_TIMEOUT:-2400}" wine "$wintests" ${FW_WINTEST_FILTER:+--gtest_filter=$FW_WINTEST_FILTER}) \
    > "$log" 2>&1 < /dev/null
  rc=$?
  echo "exit=$rc" > "$log.rc"
  if [ "$k" = 0 ] && [ -z "${FW_WINTEST_FILTER:-}" ]; then
    # Scaled displays: the panel at 120, 144 and 192 dpi and a fishing run at 144 dpi, each DPI
    # in a prefix of its own (this half finishes first, the other half runs the locale suites).
    rm -f "$FW_BUILD"/dpi-tests-*.log
    "$FW_ROOT/scripts/test_dpi.sh" > "$FW_BUILD/dpi.log" 2>&1 < /dev/null
    echo "exit=$?" > "$FW_BUILD/dpi.log.rc"
  fi
  if [ "$k" = $((shards - 1)) ] && [ -z "${FW_WINTEST_FILTER:-}" ]; then
    # The locale suites once more as on a Chinese Windows: LC_ALL picks Wine's ANSI code page (936).
    (cd "$FW_BUILD/windows/bin" && LC_ALL=zh_CN.GBK timeout 600 wine "$wintests" --gtest_filter='*Locale*') \
      > "$FW_BUILD/windows-tests.zh.log" 2>&1 < /dev/null
    echo "exit=$?" > "$FW_BUILD/windows-tests.zh.log.rc"
  fi
}
if [ -f "$wintests" ]; then
  for ((k = 1; k < shards; k++)); do
    if [ ! -f "$FW_CACHE/wineprefix-$k/.fenwater-ready" ] || [ "$WINEPREFIX/.fenwater-ready" -nt "$FW_CACHE/wineprefix-$k/.fenwater-ready" ]; then
      fw_note "copying the Wine prefix for half $((k + 1)) of the suite ($FW_CACHE/wineprefix-$k)"
      rm -rf "$FW_CACHE/wineprefix-$k"; cp -a "$WINEPREFIX" "$FW_CACHE/wineprefix-$k"
    fi
  done
  total=$(cd "$FW_BUILD/windows/bin" && LC_ALL=C.UTF-8 wine "$wintests" --gtest_list_tests ${FW_WINTEST_FILTER:+--gtest_filter=$FW_WINTEST_FILTER} 2>/dev/null | grep -ac '^  ' || true)
  wineserver -k 2>/dev/null || true
  fw_note "$total tests in $shards halves side by side, then the locale suites under zh_CN.GBK (logs: $FW_BUILD/windows-tests.*.log)"
  rm -f "$FW_BUILD"/windows-tests.*.log "$FW_BUILD"/windows-tests.*.rc
  if [ -z "${FW_WINTEST_FILTER:-}" ]; then
    # Beside the halves (it mostly waits): prefixes our set-up did not make, and the run command
    # in one of them without a display; prefixes, display and sound server of its own.
    "$FW_ROOT/scripts/test_plain_prefix.sh" > "$FW_BUILD/plain-prefix.log" 2>&1 < /dev/null &
    plain_pid=$!
  fi
  pids=(); followers=()
  for ((k = 0; k < shards; k++)); do
    logs+=("$FW_BUILD/windows-tests.$k.log")
    : > "$FW_BUILD/windows-tests.$k.log"
    (run_shard "$k") & pids+=($!)
    # Follow the half's log as it is written; the follower ends with the half.
    (tail -n +1 --pid=$! -f "$FW_BUILD/windows-tests.$k.log" | fw_gtest_progress "wine$((k + 1))") &
    followers+=($!)
  done
  for pid in "${pids[@]}" "${followers[@]}"; do wait "$pid"; done
  [ -z "${FW_WINTEST_FILTER:-}" ] && logs+=("$FW_BUILD/windows-tests.zh.log")
  if [ -n "${plain_pid:-}" ]; then
    wait "$plain_pid"; plain_rc=$?
    grep -aE '^\[ +(OK|FAILED) +\]' "$FW_BUILD/plain-prefix.log" | sed 's/^/plain  /'
    p=$(sed -n 's/^\([0-9]*\) passed, \([0-9]*\) failed$/\1/p' "$FW_BUILD/plain-prefix.log" | tail -n1)
    f=$(sed -n 's/^\([0-9]*\) passed, \([0-9]*\) failed$/\2/p' "$FW_BUILD/plain-prefix.log" | tail -n1)
    passed=$((passed + ${p:-0})); failed=$((failed + ${f:-0}))
    [ "$plain_rc" = 0 ] || [ "${f:-0}" -gt 0 ] || { failed=$((failed + 1)); echo "plain-prefix tests exited with $plain_rc (log: $FW_BUILD/plain-prefix.log)"; }
    logs+=("$FW_BUILD/plain-prefix.log" "$FW_BUILD/plain-prefix-tests.log")
  fi
  fw_gtest_progress zh_CN < "$FW_BUILD/windows-tests.zh.log" 2>/dev/null | grep -v ' suite ' || true
  for ((k = 0; k < shards; k++)); do
    l="$FW_BUILD/windows-tests.$k.log"; before=$failed
    count_gtest "$l"
    rc=$(sed 's/exit=//' "$l.rc" 2>/dev/null || echo 99)
    # A test program that ends without GoogleTest's closing line was ended from outside (or
    # crashed) mid-run: whatever its exit status, the tests after that point never ran.
    grep -aqE '^\[==========\] [0-9]+ tests? from .* ran\.' "$l" || { [ "$rc" != 0 ] || rc="ended before its last test"; }
    [ "$rc" = 0 ] || { [ "$failed" -gt "$before" ] || failed=$((failed + 1)); echo "Windows tests (half $((k + 1))) exited with $rc (log: $l)"; }
  done
  if [ -z "${FW_WINTEST_FILTER:-}" ]; then
    before=$failed
    for l in "$FW_BUILD"/dpi-tests-*.log; do
      [ -f "$l" ] || continue
      logs+=("$l"); count_gtest "$l"
      d=${l##*/dpi-tests-}; d=${d%.log}
      fw_gtest_progress "dpi$d" < "$l" | grep -v ' suite ' || true
    done
    rc=$(sed 's/exit=//' "$FW_BUILD/dpi.log.rc" 2>/dev/null || echo 99)
    [ "$rc" = 0 ] || { [ "$failed" -gt "$before" ] || failed=$((failed + 1)); echo "scaled-display tests exited with $rc (log: $FW_BUILD/dpi.log)"; }
    l="$FW_BUILD/windows-tests.zh.log"; before=$failed
    count_gtest "$l"
    rc=$(sed 's/exit=//' "$l.rc" 2>/dev/null || echo 99)
    [ "$rc" = 0 ] || { [ "$failed" -gt "$before" ] || failed=$((failed + 1)); echo "zh_CN.GBK run exited with $rc (log: $l)"; }
  fi
fi

if [ "$failed" != 0 ]; then
  fw_step "failures in full"
  for l in "${logs[@]}"; do
    [ -f "$l" ] || continue
    out=$(fw_gtest_failures "$l")
    [ -n "$out" ] && { echo "--- from $l"; echo "$out"; }
  done
fi
fw_step "finished in $(( $(date +%s) - t0 )) s (logs: ${logs[*]})"
echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
