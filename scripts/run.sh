#!/usr/bin/env bash
# Builds Fenwater and opens its control panel under Wine, installing what is missing first.
#   bash scripts/run.sh
# Uses your display when one is usable; otherwise it starts a virtual one (Xvfb), saves a
# screenshot of the panel to build/panel.png and keeps the program running until Ctrl+C.
# FW_RUN_SECONDS=N closes the program after N seconds (for unattended checks).
# The program runs from build/play/, so a "Config.ini" saved there is found at the next start.
set -euo pipefail
source "$(dirname "$0")/common.sh"

"$FW_ROOT/scripts/setup.sh"
FW_JOBS="${FW_JOBS:-$(nproc)}" "$FW_ROOT/scripts/build.sh" windows

play="$FW_BUILD/play"
mkdir -p "$play"
cp "$FW_BUILD/windows/bin/Fenwater.exe" "$play/"

source "$FW_ROOT/scripts/services.sh"
trap fw_services_stop EXIT
fw_services_start --reuse-display

fw_step "starting Fenwater.exe (folder $play)"
cd "$play"
if [ -n "$FW_STARTED_XVFB" ]; then
  # No window manager on a virtual display: Wine's own desktop window draws the title bars.
  wine explorer /desktop=Fenwater,800x600 Fenwater.exe &
else
  wine Fenwater.exe &
fi
pid=$!
if [ -n "$FW_STARTED_XVFB" ]; then
  sleep 6
  import -window root "$FW_BUILD/panel.png" 2>/dev/null && fw_note "virtual display $DISPLAY: screenshot in $FW_BUILD/panel.png"
  [ -n "${FW_RUN_SECONDS:-}" ] || fw_note "the panel runs on the virtual display; press Ctrl+C to stop"
fi
if [ -n "${FW_RUN_SECONDS:-}" ]; then
  sleep "$FW_RUN_SECONDS"
  kill "$pid" 2>/dev/null || true
fi
wait "$pid" 2>/dev/null || true
fw_step "Fenwater ended"
