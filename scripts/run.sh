#!/usr/bin/env bash
# Builds Fenwater and opens its control panel under Wine, installing what is missing first.
#   bash scripts/run.sh [--no-pond]
# When no game window ("魔兽世界") is open, the practice pond (pond.exe, the stand-in game) is
# started first, so there is something to fish in: a seeded pond right of the panel, with the
# sample settings tuned for it (assets/config.ini, copied as Config.ini unless you saved your own).
#   --no-pond, or FW_NO_POND=1   leave the pond out (for the real game)
#   FW_POND_SEED=N               another pond (default 1); FW_POND_ARGS="..." more pond options
# Uses your display and your own sound server when a display is usable; otherwise it starts a
# virtual display (Xvfb) with a private sound server, saves a screenshot to build/panel.png and
# keeps the programs running until Ctrl+C.
# FW_RUN_SECONDS=N closes the programs after N seconds (for unattended checks).
# The programs run from build/play/, so a "Config.ini" saved there is found at the next start;
# the pond writes its event log to build/play/pond.log.
set -euo pipefail
source "$(dirname "$0")/common.sh"

pond=1
[ "${FW_NO_POND:-0}" = 1 ] && pond=0
for a in "$@"; do
  case "$a" in
    --no-pond) pond=0 ;;
    -h|--help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) fw_die "unknown option $a (see scripts/run.sh --help)" ;;
  esac
done

"$FW_ROOT/scripts/setup.sh"
FW_JOBS="${FW_JOBS:-$(nproc)}" "$FW_ROOT/scripts/build.sh" windows

play="$FW_BUILD/play"
mkdir -p "$play"
cp "$FW_BUILD/windows/bin/Fenwater.exe" "$FW_ROOT/assets/Round.wav" "$play/"

source "$FW_ROOT/scripts/services.sh"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  fw_services_stop
}
trap cleanup EXIT
fw_services_start --reuse-display

# A game window already open (the real game under Wine): no pond beside it, it would carry the
# same title and be listed too.
if [ $pond = 1 ] && xdotool search --name '^魔兽世界$' >/dev/null 2>&1; then
  fw_note "a game window is open: not starting the practice pond"
  pond=0
fi

cd "$play"
desktop=()
if [ -n "$FW_STARTED_XVFB" ]; then
  # No window manager on a virtual display: Wine's own desktop window draws the title bars.
  desktop=(explorer /desktop=Fenwater,1180x760)
fi

if [ $pond = 1 ]; then
  cp "$FW_BUILD/windows/bin/pond.exe" "$play/"
  if [ ! -f "$play/Config.ini" ] && [ ! -f "$play/config.ini" ]; then
    cp "$FW_ROOT/assets/config.ini" "$play/Config.ini"
    fw_note "sample settings for the pond copied to $play/Config.ini"
  fi
  fw_step "starting the practice pond (pond.exe, seed ${FW_POND_SEED:-1}, log $play/pond.log)"
  rm -f pond.log
  # shellcheck disable=SC2086
  wine "${desktop[@]}" pond.exe --seed "${FW_POND_SEED:-1}" --x 600 --y 60 --w 460 --h 373 --log pond.log ${FW_POND_ARGS:-} &
  pids+=($!)
  for _ in $(seq 150); do grep -q 'event=ready' pond.log 2>/dev/null && break; sleep 0.2; done
  grep -q 'event=ready' pond.log 2>/dev/null || fw_note "warning: the pond did not report ready (see $play/pond.log)"
fi

fw_step "starting Fenwater.exe (folder $play)"
wine "${desktop[@]}" Fenwater.exe &
pid=$!
pids+=($pid)
if [ $pond = 1 ]; then
  fw_note "to fish in the pond: 查找魔兽, 初始化, untick Auto鱼饵 if you like, 开始钓鱼 (see README.md)"
  [ -n "$FW_STARTED_XVFB" ] || fw_note "in Audio Device choose '录音设备: Monitor of ...': it records what the pond plays"
fi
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
