#!/usr/bin/env bash
# Builds Fenwater and opens its control panel under Wine, installing what is missing first.
#   bash scripts/run.sh [--no-pond] [--prefix DIR] [--wine PATH]
# When no game window ("魔兽世界") is open, the practice pond (pond.exe, the stand-in game) is
# started first, so there is something to fish in: a seeded pond right of the panel, with the
# sample settings tuned for it (assets/config.ini, copied as Config.ini unless you saved your own).
#   --no-pond, or FW_NO_POND=1   leave the pond out (for the real game)
#   FW_POND_SEED=N               another pond (default 1); FW_POND_ARGS="..." more pond options
#   --prefix DIR, or WINEPREFIX=DIR   run in an existing Wine prefix: the game's own, so Fenwater
#       shares its wineserver and sees its window. Nothing in that prefix changes but the folder
#       C:\Fenwater (the program, Round.wav, the sample settings unless you saved your own); no
#       pond; the prefix's Wine services are left running when Fenwater ends.
#   --wine PATH, or FW_WINE=PATH  the wine of the game's launcher, when it is not the system's
#       (a wineserver only serves the wine it belongs to)
# Uses your display and your own sound server when a display is usable; otherwise it starts a
# virtual display (Xvfb) with a private sound server, saves a screenshot to build/panel.png.
# Either way it runs until the panel is closed or Ctrl+C.
# FW_RUN_SECONDS=N closes the panel after N seconds (for unattended checks).
# FW_PONDS=N (2 or 3) opens N practice ponds side by side along the bottom of the screen and N
# panels from the one folder, each with its own pond picked (its title says which: "Fenwater -
# 本地魔兽-2"); each pond logs to build/play/pond-K.log, naming the window every key and click
# reached and the window it was meant for.
# Without --prefix the programs run from build/play/, so a "Config.ini" saved there is found at
# the next start; the pond writes its event log to build/play/pond.log.
set -euo pipefail
given_prefix="${WINEPREFIX:-}"   # before common.sh puts our own prefix there
source "$(dirname "$0")/common.sh"

pond=1
[ "${FW_NO_POND:-0}" = 1 ] && pond=0
ponds="${FW_PONDS:-1}"
case "$ponds" in 1|2|3) ;; *) fw_die "FW_PONDS must be 1, 2 or 3" ;; esac
target=""
wine_cmd="${FW_WINE:-wine}"
while [ $# -gt 0 ]; do
  case "$1" in
    --no-pond) pond=0 ;;
    --prefix) [ $# -ge 2 ] || fw_die "--prefix needs a folder"; target="$2"; shift ;;
    --prefix=*) target="${1#--prefix=}" ;;
    --wine) [ $# -ge 2 ] || fw_die "--wine needs the path of a wine program"; wine_cmd="$2"; shift ;;
    --wine=*) wine_cmd="${1#--wine=}" ;;
    -h|--help) sed -n '2,22p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) fw_die "unknown option $1 (see scripts/run.sh --help)" ;;
  esac
  shift
done
own_prefix="$FW_CACHE/wineprefix"
[ -z "$target" ] && [ -n "$given_prefix" ] && [ "$given_prefix" != "$own_prefix" ] && target="$given_prefix"

if [ -n "$target" ]; then
  # The player's prefix: checked, never made or set up here (no wineboot, no registry change).
  target="$(cd "$target" 2>/dev/null && pwd)" || fw_die "no such folder: $target"
  [ -f "$target/system.reg" ] || fw_die "$target is not a Wine prefix (it has no system.reg); give the folder the game runs in"
  grep -q '^#arch=win32' "$target/system.reg" && fw_die "$target is a 32-bit Wine prefix; Fenwater.exe is a 64-bit program and cannot run there"
  command -v "$wine_cmd" >/dev/null 2>&1 || fw_die "wine program not found: $wine_cmd"
  pond=0
  # The set-up and the build use our own prefix; the game's is only run in.
  export WINEPREFIX="$own_prefix"
fi

"$FW_ROOT/scripts/setup.sh"
# FW_NO_BUILD=1: the build is done and others may be running it (the test run's Wine tests copy
# Fenwater.exe while this runs beside them, and a relink would hand them half a file).
[ "${FW_NO_BUILD:-0}" = 1 ] || FW_JOBS="${FW_JOBS:-$(nproc)}" "$FW_ROOT/scripts/build.sh" windows
[ -f "$FW_BUILD/windows/bin/Fenwater.exe" ] || fw_die "no Fenwater.exe: build first (scripts/build.sh windows)"

if [ -n "$target" ]; then
  export WINEPREFIX="$target"
  unset WINEARCH  # the prefix already is what it is
  play="$target/drive_c/Fenwater"
  win_play='C:\Fenwater'
  # Keeps the services of the game's prefix (its wineserver serves the game) when we stop.
  FW_KEEP_WINESERVER=1
else
  play="$FW_BUILD/play"
  win_play="$play"
fi
mkdir -p "$play"
cp "$FW_BUILD/windows/bin/Fenwater.exe" "$FW_ROOT/assets/Round.wav" "$play/"
if [ -n "$target" ] && [ ! -f "$play/Config.ini" ] && [ ! -f "$play/config.ini" ]; then
  cp "$FW_ROOT/assets/config.ini" "$play/Config.ini"
  fw_note "sample settings copied to $play/Config.ini (tuned for the practice pond: tune them for the game)"
fi

source "$FW_ROOT/scripts/services.sh"
pids=()
fenwater_pid=""
desktop=()
# The Linux processes of Fenwater.exe in this prefix (a Wine program is one Linux process whose
# command line is its Windows path), so the command can wait for the program itself: a launcher
# such as "wine explorer /desktop=..." returns as soon as the program has started.
fenwater_pids() {
  local p env_prefix
  for p in $(pgrep -f 'Fenwater\.exe' 2>/dev/null || true); do
    [ "$p" = $$ ] && continue
    # Its first word is the program (a launcher's is explorer.exe or start.exe, with Fenwater.exe
    # among its arguments, all in one word).
    tr '\0' '\n' 2>/dev/null < "/proc/$p/cmdline" | head -n1 | grep -qiE '^([^ ]*\\)?Fenwater\.exe$|^[a-z]:\\.*\\Fenwater\.exe$' || continue
    tr '\0' '\n' 2>/dev/null < "/proc/$p/cmdline" | head -n1 | grep -qiE 'explorer\.exe|start\.exe|/desktop' && continue
    env_prefix=$(tr '\0' '\n' 2>/dev/null < "/proc/$p/environ" | sed -n 's/^WINEPREFIX=//p' | head -n1)
    [ "${env_prefix%/}" = "${WINEPREFIX%/}" ] || continue  # another prefix's
    echo "$p"
  done
}
# Asks the panel to close as its close box does (WM_CLOSE), then waits a little for it.
close_fenwater() {
  [ -n "$fenwater_pid" ] && kill -0 "$fenwater_pid" 2>/dev/null || return 0
  # From inside the panel's desktop: a program sees only the windows of its own desktop.
  (cd "$play" && "$wine_cmd" "${desktop[@]}" taskkill /im Fenwater.exe >/dev/null 2>&1) || true
  for _ in $(seq 50); do kill -0 "$fenwater_pid" 2>/dev/null || return 0; sleep 0.2; done
  kill "$fenwater_pid" 2>/dev/null || true
}
cleanup() {
  trap - EXIT INT TERM
  close_fenwater
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  fw_services_stop
}
trap cleanup EXIT
trap 'exit 130' INT TERM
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
  [ "$ponds" -gt 1 ] && desktop=(explorer /desktop=Fenwater,1280x1000)
fi

if [ $pond = 1 ]; then
  cp "$FW_BUILD/windows/bin/pond.exe" "$play/"
  if [ ! -f "$play/Config.ini" ] && [ ! -f "$play/config.ini" ]; then
    cp "$FW_ROOT/assets/config.ini" "$play/Config.ini"
    fw_note "sample settings for the pond copied to $play/Config.ini"
  fi
  if [ "$ponds" -gt 1 ]; then
    # Side by side along the bottom, 460 wide ("初始化" resizes them without moving, so they
    # never overlap), the panels above them.
    pond_hwnds=()
    for k in $(seq "$ponds"); do
      x=$(( (k - 1) * (ponds == 2 ? 470 : 426) )); w=$(( ponds == 2 ? 460 : 420 ))
      fw_step "starting practice pond $k (seed $(( ${FW_POND_SEED:-1} + k - 1 )), log $play/pond-$k.log)"
      rm -f "pond-$k.log"
      # shellcheck disable=SC2086
      "$wine_cmd" "${desktop[@]}" pond.exe --seed $(( ${FW_POND_SEED:-1} + k - 1 )) --x "$x" --y 600 --w "$w" --h 373 --log "pond-$k.log" ${FW_POND_ARGS:-} &
      pids+=($!)
      for _ in $(seq 150); do grep -q 'event=ready' "pond-$k.log" 2>/dev/null && break; sleep 0.2; done
      grep -q 'event=ready' "pond-$k.log" 2>/dev/null || fw_die "pond $k did not report ready (see $play/pond-$k.log)"
      pond_hwnds+=("$(sed -n 's/.*event=start .*hwnd=\(0x[0-9A-Fa-f]*\).*/\1/p' "pond-$k.log" | head -n1)")
    done
    cp "$FW_BUILD/windows/bin/pick_client.exe" "$play/"
  else
  fw_step "starting the practice pond (pond.exe, seed ${FW_POND_SEED:-1}, log $play/pond.log)"
  rm -f pond.log
  # shellcheck disable=SC2086
  "$wine_cmd" "${desktop[@]}" pond.exe --seed "${FW_POND_SEED:-1}" --x 600 --y 60 --w 460 --h 373 --log pond.log ${FW_POND_ARGS:-} &
  pids+=($!)
  for _ in $(seq 150); do grep -q 'event=ready' pond.log 2>/dev/null && break; sleep 0.2; done
  grep -q 'event=ready' pond.log 2>/dev/null || fw_note "warning: the pond did not report ready (see $play/pond.log)"
  fi
fi

if [ $pond = 1 ] && [ "$ponds" -gt 1 ]; then
  # One panel after the other, each given its pond before the next starts (pick_client.exe
  # picks in the panel that has none yet, by the pond's window handle).
  for k in $(seq "$ponds"); do
    fw_step "starting panel $k for pond $k (window ${pond_hwnds[$((k - 1))]})"
    before=" $(fenwater_pids | tr '\n' ' ') "
    "$wine_cmd" "${desktop[@]}" Fenwater.exe &
    pids+=($!)
    "$wine_cmd" "${desktop[@]}" pick_client.exe --game "${pond_hwnds[$((k - 1))]}" --x $(( (k - 1) * 700 / (ponds - 1) )) --y 0 \
      || fw_note "warning: panel $k could not pick pond $k (pick it by hand: 查找魔兽, then the list)"
    # A desktop launcher returns at once: wait for the pick itself to end before the next panel
    # starts (the pick goes to the one panel with no client picked yet).
    for _ in $(seq 300); do pgrep -f 'pick_client\.exe' >/dev/null 2>&1 || break; sleep 0.1; done
    for p in $(fenwater_pids); do
      case "$before" in *" $p "*) ;; *) [ -n "$fenwater_pid" ] || fenwater_pid=$p; pids+=($p) ;; esac
    done
  done
fi

if [ "$ponds" -gt 1 ] && [ $pond = 1 ]; then :; else
fw_step "starting Fenwater.exe (folder $win_play, Wine prefix $WINEPREFIX)"
before=" $(fenwater_pids | tr '\n' ' ') "
"$wine_cmd" "${desktop[@]}" Fenwater.exe &
launcher=$!
pids+=($launcher)
for _ in $(seq 300); do
  for p in $(fenwater_pids); do
    case "$before" in *" $p "*) ;; *) fenwater_pid=$p ;; esac
  done
  [ -n "$fenwater_pid" ] && break
  # The launcher ended and no program appeared: it could not start.
  if ! kill -0 "$launcher" 2>/dev/null; then sleep 0.5; [ -n "$(fenwater_pids)" ] || break; fi
  sleep 0.1
done
[ -n "$fenwater_pid" ] || fw_die "Fenwater.exe did not start (Wine prefix $WINEPREFIX, wine: $wine_cmd)"
fi
fw_note "Fenwater.exe runs (process $fenwater_pid)"
if [ $pond = 1 ]; then
  fw_note "to fish in the pond: 查找魔兽, 初始化, untick Auto鱼饵 if you like, 开始钓鱼 (see README.md)"
  [ -n "$FW_STARTED_XVFB" ] || fw_note "in Audio Device choose '录音设备: Monitor of ...': it records what the pond plays"
fi
if [ -n "$FW_STARTED_XVFB" ]; then
  sleep 6
  import -window root "$FW_BUILD/panel.png" 2>/dev/null && fw_note "virtual display $DISPLAY: screenshot in $FW_BUILD/panel.png"
fi
[ -n "${FW_RUN_SECONDS:-}" ] || fw_note "Fenwater runs until you close its panel; Ctrl+C here closes it too"
t0=$(date +%s)
while kill -0 "$fenwater_pid" 2>/dev/null; do
  if [ -n "${FW_RUN_SECONDS:-}" ] && [ $(( $(date +%s) - t0 )) -ge "$FW_RUN_SECONDS" ]; then
    close_fenwater
    break
  fi
  sleep 0.5
done
fw_step "Fenwater ended"
