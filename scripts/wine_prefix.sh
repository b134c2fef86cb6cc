#!/usr/bin/env bash
# Creates the 64-bit Wine prefix the program and its tests run in (~10 s, once per machine),
# and maps the dialog fonts to a CJK font so the Chinese captions read under any locale.
set -euo pipefail
source "$(dirname "$0")/common.sh"
STAMP="$WINEPREFIX/.fenwater-ready"
if [ -f "$STAMP" ]; then fw_note "prefix ready, skipping"; exit 0; fi
mkdir -p "$(dirname "$WINEPREFIX")"
fw_note "wineboot -i (first start of Wine)"
DISPLAY= wine64 wineboot -i >/dev/null 2>&1 || wine wineboot -i >/dev/null 2>&1 || true
wineserver -w 2>/dev/null || true
[ -f "$WINEPREFIX/system.reg" ] || fw_die "Wine prefix was not created in $WINEPREFIX"
fw_note "font replacements for the dialog fonts"
for f in "Tahoma" "MS Shell Dlg" "MS Shell Dlg 2" "Microsoft Sans Serif" "SimSun" "宋体"; do
  wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$f" /t REG_SZ /d "WenQuanYi Micro Hei" /f >/dev/null 2>&1 || true
done
wineserver -w 2>/dev/null || true
touch "$STAMP"
