#!/usr/bin/env bash
# Runs every Fenwater test on this machine, installing what is missing first:
#   set-up (packages, OpenCV for mingw, Wine prefix) -> both builds -> native tests (ctest)
#   -> Windows-side tests under Wine with a private Xvfb display and PulseAudio null sink.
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
trap fw_services_stop EXIT
fw_services_start || exit 1
wtlog="$FW_BUILD/windows-tests.log"
wintests="$FW_BUILD/windows/bin/fenwater_wintests.exe"
if [ -f "$wintests" ]; then
  total=$(cd "$FW_BUILD/windows/bin" && LC_ALL=C.UTF-8 wine "$wintests" --gtest_list_tests 2>/dev/null | grep -ac '^  ' || true)
  fw_note "$total tests in the English locale, then the locale suites under zh_CN.GBK (log: $wtlog)"
  before=$failed
  logs+=("$wtlog")
  # An English system first (Wine's ANSI code page 1252), whatever the caller's locale.
  (cd "$FW_BUILD/windows/bin" && LC_ALL=C.UTF-8 timeout "${FW_WINTEST_TIMEOUT:-2400}" wine "$wintests" ${FW_WINTEST_FILTER:+--gtest_filter=$FW_WINTEST_FILTER}) \
    2>&1 | tee "$wtlog" | fw_gtest_progress wine
  win_rc=${PIPESTATUS[0]}
  count_gtest "$wtlog"
  [ "$win_rc" = 0 ] || { [ "$failed" -gt "$before" ] || failed=$((failed + 1)); echo "Windows tests exited with $win_rc (log: $wtlog)"; }
  # The locale suites once more as on a Chinese Windows: LC_ALL picks Wine's ANSI code page (936).
  before=$failed
  logs+=("$wtlog.zh")
  (cd "$FW_BUILD/windows/bin" && LC_ALL=zh_CN.GBK timeout 600 wine "$wintests" --gtest_filter='*Locale*') \
    2>&1 | tee "$wtlog.zh" | fw_gtest_progress zh_CN
  zh_rc=${PIPESTATUS[0]}
  count_gtest "$wtlog.zh"
  [ "$zh_rc" = 0 ] || { [ "$failed" -gt "$before" ] || failed=$((failed + 1)); echo "zh_CN.GBK run exited with $zh_rc (log: $wtlog.zh)"; }
fi
fw_services_stop; trap - EXIT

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
