#!/usr/bin/env bash
# Windows-side tests on scaled displays (125 %, 150 %, 200 %): the panel at 120, 144 and 192 DPI
# (every caption whole, no control over another, the program DPI-aware, a picture of the panel
# each) and, at 144 DPI, a whole fishing run in the pond that catches its splashes.
#
#   scripts/test_dpi.sh [DPI ...]        default: 120 144 192; after scripts/build.sh windows
#
# Each DPI runs in a Wine prefix of its own, a copy of $WINEPREFIX with LogPixels set
# ("$WINEPREFIX-<DPI>", made once and reused until $WINEPREFIX changes; ~10 s each), since the
# DPI of a prefix is read when its first program starts. Starts its own display and sound
# server. Writes the test logs to $FW_BUILD/dpi-tests-<DPI>.log, the pictures (PNG) to
# $FW_BUILD/dpi-shots, and ends with one line "N passed, N failed"; exits non-zero on failure.
set -uo pipefail
source "$(dirname "$0")/common.sh"
source "$FW_ROOT/scripts/services.sh"

dpis=("$@"); [ ${#dpis[@]} -gt 0 ] || dpis=(120 144 192)
base="$WINEPREFIX"
bin="$FW_BUILD/windows/bin"
[ -f "$bin/fenwater_wintests.exe" ] || fw_die "build the Windows side first (scripts/build.sh windows)"
[ -f "$base/.fenwater-ready" ] || fw_die "no Wine prefix in $base (scripts/setup.sh makes it)"
shots="$FW_BUILD/dpi-shots"
mkdir -p "$shots"

# A copy of the base prefix at the given DPI. Wine takes the DPI from HKCU\Control Panel\Desktop
# (windows, dialogs) and the GDI font size from the current hardware profile's Fonts key; both
# are set so that everything agrees.
make_prefix() {
  local dpi=$1 pfx="$base-$1" stamp="$base-$1/.fenwater-dpi"
  if [ -f "$stamp" ] && [ "$stamp" -nt "$base/.fenwater-ready" ] && [ "$(cat "$stamp")" = "$dpi" ]; then return 0; fi
  fw_note "prefix $pfx at $dpi dpi"
  rm -rf "$pfx" "$pfx.tmp"
  cp -a "$base" "$pfx.tmp" || return 1
  ( export WINEPREFIX="$pfx.tmp"
    DISPLAY= wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1 &&
    DISPLAY= wine reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' \
      /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
    rc=$?; wineserver -w 2>/dev/null; exit $rc ) || { fw_note "could not set LogPixels"; return 1; }
  mv "$pfx.tmp" "$pfx" && echo "$dpi" > "$stamp"
}

passed=0; failed=0
count_gtest() {
  local p f
  p=$(grep -aoE '^\[  PASSED  \] [0-9]+' "$1" | tail -n1 | grep -oE '[0-9]+$' || true)
  f=$(grep -aoE '^\[  FAILED  \] [0-9]+ tests?, listed below' "$1" | tail -n1 | grep -oE '^\[  FAILED  \] [0-9]+' | grep -oE '[0-9]+$' || true)
  passed=$((passed + ${p:-0})); failed=$((failed + ${f:-0}))
}

trap 'fw_services_stop' EXIT
fw_services_start || exit 1
winshots=$(WINEPREFIX="$base" winepath -w "$shots" 2>/dev/null || echo "Z:${shots//\//\\}")

for dpi in "${dpis[@]}"; do
  fw_step "panel at $dpi dpi"
  log="$FW_BUILD/dpi-tests-$dpi.log"
  rm -f "$log"  # a caller counting the logs must not find the one of an earlier run
  if ! make_prefix "$dpi"; then failed=$((failed + 1)); continue; fi
  filter='DpiPanel.*'
  [ "$dpi" = 144 ] && filter="$filter:E2eFishing.SampleSettingsBaitThenEverySplashLooted"
  (export WINEPREFIX="$base-$dpi" FW_EXPECT_DPI="$dpi" FW_SHOT_DIR="$winshots" \
          FW_E2E_SHOT="$winshots\\fishing-$dpi.bmp"
   cd "$bin" && LC_ALL=C.UTF-8 timeout 900 wine ./fenwater_wintests.exe --gtest_filter="$filter") > "$log" 2>&1
  rc=$?
  WINEPREFIX="$base-$dpi" wineserver -k 2>/dev/null || true
  grep -aE '^\[  (FAILED|PASSED) |^\[ (dpi|picture) |Failure|Expected|needs|overlap' "$log" | head -n 60 || true
  before=$failed
  count_gtest "$log"
  [ "$rc" = 0 ] || { [ "$failed" -gt "$before" ] || failed=$((failed + 1)); echo "exited with $rc (log: $log)"; }
  for b in "$shots"/panel-"$dpi".bmp "$shots"/fishing-"$dpi".bmp; do
    [ -f "$b" ] && convert "$b" "${b%.bmp}.png" 2>/dev/null && rm -f "$b" && fw_note "picture ${b%.bmp}.png"
  done
done

fw_services_stop; trap - EXIT
echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
