#!/usr/bin/env bash
# Runs a slice of the Windows-side suite while you work on it, in a world of its own (its own
# copy of the Wine prefix, virtual display and sound server), so several checkouts can test side
# by side without seeing each other's windows or sounds. Builds first unless FW_NO_BUILD=1.
#   FW_TAG=mine bash scripts/wintest.sh 'PanelRun*:*Deaf*'      (a --gtest_filter pattern)
# FW_TAG names the prefix copy ($FW_CACHE/wineprefix-$FW_TAG) and picks a display number; the log
# is $FW_BUILD/wintest-$FW_TAG.log. The full run is scripts/test.sh.
set -uo pipefail
source "$(dirname "$0")/common.sh"
tag="${FW_TAG:-dev}"
filter="${1:-*}"
base="$WINEPREFIX"
[ -f "$base/.fenwater-ready" ] || "$FW_ROOT/scripts/setup.sh" || exit 1
[ "${FW_NO_BUILD:-0}" = 1 ] || "$FW_ROOT/scripts/build.sh" windows || exit 1
export WINEPREFIX="$FW_CACHE/wineprefix-$tag"
if [ ! -f "$WINEPREFIX/.fenwater-ready" ] || [ "$base/.fenwater-ready" -nt "$WINEPREFIX/.fenwater-ready" ]; then
  fw_note "copying the Wine prefix to $WINEPREFIX"
  rm -rf "$WINEPREFIX"; cp -a "$base" "$WINEPREFIX"
fi
# A display number from the tag, clear of the full run's (90 and 120) and of each other's.
export FW_DISPLAY_NUM=${FW_DISPLAY_NUM:-$((200 + $(printf '%s' "$tag" | cksum | cut -d' ' -f1) % 500))}
source "$FW_ROOT/scripts/services.sh"
trap 'fw_services_stop >/dev/null 2>&1' EXIT
trap 'exit 130' INT TERM
fw_services_start > /dev/null || exit 1
log="$FW_BUILD/wintest-$tag.log"
(cd "$FW_BUILD/windows/bin" && LC_ALL=${FW_LC_ALL:-C.UTF-8} timeout "${FW_WINTEST_TIMEOUT:-1800}" \
  wine ./fenwater_wintests.exe --gtest_filter="$filter") > "$log" 2>&1 < /dev/null
rc=$?
grep -aE '^\[ +(OK|FAILED) +\]|^\[  PASSED|^\[  FAILED' "$log" | sort -u | tail -n 40
echo "exit $rc (log: $log)"
exit $rc
