#!/usr/bin/env bash
# Runs every Fenwater test on this machine, installing what is missing first:
#   set-up (packages, OpenCV for mingw, Wine prefix) -> both builds -> native tests (ctest)
#   -> Windows-side tests under Wine with a private Xvfb display and PulseAudio null sink.
# Ends with one line "N passed, N failed" over all suites; exits non-zero on any failure.
set -uo pipefail
source "$(dirname "$0")/common.sh"
t0=$(date +%s)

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
"$FW_BUILD/native/fenwater_tests" 2>&1 | tee "$ntlog" | grep -aE '^\[  (FAILED|PASSED) |^\[==========\]|Failure' || true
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
  before=$failed
  # An English system first (Wine's ANSI code page 1252), whatever the caller's locale.
  (cd "$FW_BUILD/windows/bin" && LC_ALL=C.UTF-8 timeout "${FW_WINTEST_TIMEOUT:-2400}" wine "$wintests" ${FW_WINTEST_FILTER:+--gtest_filter=$FW_WINTEST_FILTER}) \
    > "$wtlog" 2>&1
  win_rc=$?
  grep -aE '^\[  (FAILED|PASSED) |^\[==========\]|^\[ RUN      \]|Failure|error' "$wtlog" | grep -avE '^\[ RUN' | head -n 200 || true
  count_gtest "$wtlog"
  [ "$win_rc" = 0 ] || { [ "$failed" -gt "$before" ] || failed=$((failed + 1)); echo "Windows tests exited with $win_rc (log: $wtlog)"; }
  # The locale suites once more as on a Chinese Windows: LC_ALL picks Wine's ANSI code page (936).
  before=$failed
  (cd "$FW_BUILD/windows/bin" && LC_ALL=zh_CN.GBK timeout 600 wine "$wintests" --gtest_filter='*Locale*') > "$wtlog.zh" 2>&1
  zh_rc=$?
  grep -aE '^\[  (FAILED|PASSED) |Failure' "$wtlog.zh" | sed 's/^/zh_CN.GBK: /' || true
  count_gtest "$wtlog.zh"
  [ "$zh_rc" = 0 ] || { [ "$failed" -gt "$before" ] || failed=$((failed + 1)); echo "zh_CN.GBK run exited with $zh_rc (log: $wtlog.zh)"; }
fi
fw_services_stop; trap - EXIT

fw_step "finished in $(( $(date +%s) - t0 )) s"
echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
