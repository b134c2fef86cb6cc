#!/usr/bin/env bash
# Fenwater in Wine prefixes that our set-up did not make, as a Linux player's game prefix is:
#   1. a prefix made by wineboot alone: every caption has all its glyphs in the font the controls
#      use (PlainPrefix.EveryCaption* under Wine; pictures in build/plain-prefix/);
#   2. a prefix whose font path holds no CJK font: the status line names the package to install;
#   3. scripts/run.sh --prefix on the first one, without a display: only its own folder C:\Fenwater
#      is added to the prefix, the panel still runs 30 s after the screenshot, and the command
#      ends once the panel's window is closed.
# The prefixes are made once (wineboot alone, ~20 s each) in $FW_CACHE/plain-prefix[-nocjk]
# (FW_TAG=x: ...-x, for a second checkout) and reused. Expects the Windows build (scripts/build.sh
# windows). Prints "[ OK ]" / "[ FAILED ]" lines and "N passed, N failed"; exits non-zero on failure.
set -uo pipefail
source "$(dirname "$0")/common.sh"
source "$FW_ROOT/scripts/gtest_report.sh"
suffix="${FW_TAG:+-$FW_TAG}"
plain="$FW_CACHE/plain-prefix$suffix"
nocjk="$FW_CACHE/plain-prefix-nocjk$suffix"
shots="$FW_BUILD/plain-prefix"
bin="$FW_BUILD/windows/bin"
log="$FW_BUILD/plain-prefix-tests.log"
mkdir -p "$shots"
: > "$log"
passed=0; failed=0
verdict() {  # verdict NAME OK(0/1) [why]
  if [ "$2" = 0 ]; then echo "[       OK ] $1"; passed=$((passed + 1))
  else echo "[  FAILED  ] $1${3:+: $3}"; failed=$((failed + 1)); fi
}
[ -f "$bin/fenwater_wintests.exe" ] || fw_die "build first: scripts/build.sh windows"

# A font path with the Latin fonts only: the system's DejaVu, none of its CJK fonts.
nocjk_conf="$FW_CACHE/fonts-nocjk.conf"
cat > "$nocjk_conf" <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <cachedir>$FW_CACHE/fontconfig-nocjk</cachedir>
</fontconfig>
EOF

make_prefix() {  # make_prefix DIR [VAR=value...]: wineboot alone (no font mapping, no registry)
  local dir=$1; shift
  [ -f "$dir/.fenwater-plain" ] && return 0
  fw_note "making the plain Wine prefix $dir (wineboot alone)"
  rm -rf "$dir"; mkdir -p "$(dirname "$dir")"
  (export WINEPREFIX="$dir"; env "$@" DISPLAY= wine wineboot -i >/dev/null 2>&1; wineserver -w) || true
  [ -f "$dir/system.reg" ] || fw_die "wineboot did not make $dir"
  touch "$dir/.fenwater-plain"
}
make_prefix "$plain"
make_prefix "$nocjk" FONTCONFIG_FILE="$nocjk_conf"

export FW_DISPLAY_NUM=${FW_DISPLAY_NUM:-$((700 + $(printf '%s' "plain$suffix" | cksum | cut -d' ' -f1) % 200))}
source "$FW_ROOT/scripts/services.sh"
# The services' stop ends the wineserver of WINEPREFIX: here that must be the plain prefix's, never
# the default one, where the first half of the Windows-side suite runs beside this script.
export WINEPREFIX="$plain"
trap 'fw_services_stop >/dev/null 2>&1; WINEPREFIX="$nocjk" wineserver -k 2>/dev/null' EXIT
trap 'exit 130' INT TERM
fw_services_start > "$FW_BUILD/plain-prefix-services.log" 2>&1 || { cat "$FW_BUILD/plain-prefix-services.log"; exit 1; }

run_gtest() {  # run_gtest PREFIX KIND FILTER [env...]
  local prefix=$1 kind=$2 filter=$3; shift 3
  (cd "$bin" && env WINEPREFIX="$prefix" FW_PLAIN_PREFIX="$kind" FW_PLAIN_SHOTS="$(winepath_of "$prefix" "$shots")" \
     LC_ALL=C.UTF-8 "$@" timeout 300 wine ./fenwater_wintests.exe --gtest_filter="$filter") >> "$log" 2>&1 < /dev/null
  local rc=$?
  WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
  WINEPREFIX="$prefix" wineserver -w 2>/dev/null || true
  return $rc
}
# Z: is the root in every prefix; no winepath, which would start the prefix without the test's
# font path.
winepath_of() { echo "Z:${2//\//\\}"; }

fw_step "captions in a plain prefix, with and without a CJK font"
run_gtest "$plain" fonts 'PlainPrefix.EveryCaption*'
verdict "PlainPrefix.EveryCaptionHasItsGlyphsInTheControlsFont" $? "see $log"
run_gtest "$nocjk" nocjk 'PlainPrefix.WithoutACjkFont*' FONTCONFIG_FILE="$nocjk_conf"
verdict "PlainPrefix.WithoutACjkFontTheStatusLineNamesThePackage" $? "see $log"
for b in "$shots"/*.bmp; do [ -f "$b" ] && convert "$b" "${b%.bmp}.png" 2>/dev/null && rm -f "$b"; done
fw_gtest_failures "$log" 2>/dev/null || true

fw_step "scripts/run.sh --prefix in the plain prefix, without a display"
# What the prefix holds before (registry and files), to show that the run adds only C:\Fenwater.
# Left out: the keys where Wine itself records the display devices it finds at every start (any
# program, the game too, rewrites them with the display of the moment) and keys' write times.
snapshot() {
  (cd "$plain" && find . -path ./drive_c/Fenwater -prune -o -type f -print | grep -v '^./.fenwater-plain$' | sort
   for r in system.reg user.reg userdef.reg; do
     awk '/^\[/ { skip = ($0 ~ /CurrentControlSet\\\\(Enum|Control\\\\(Class|Video|DeviceClasses))\\\\|DEVICEMAP\\\\VIDEO/) }
          !skip && !/^#time=/ { sub(/\] [0-9]+$/, "]"); print }' "$r" 2>/dev/null
   done)
}
WINEPREFIX="$plain" wineserver -k 2>/dev/null || true
rm -rf "$plain/drive_c/Fenwater"
snapshot > "$FW_BUILD/plain-prefix-before.txt"
runlog="$FW_BUILD/plain-prefix-run.log"
# No display: run.sh starts a virtual one of its own. The build is done, and it is not run again:
# the Wine tests beside this copy Fenwater.exe from the build, which a relink would rewrite.
(env -u DISPLAY FW_DISPLAY_NUM=$((FW_DISPLAY_NUM + 1)) FW_NO_BUILD=1 FW_JOBS=1 bash "$FW_ROOT/scripts/run.sh" --prefix "$plain" > "$runlog" 2>&1 < /dev/null) &
run=$!
shot_at=""
for _ in $(seq 600); do  # the set-up check and the build are up to date: seconds, not minutes
  grep -q 'screenshot in' "$runlog" 2>/dev/null && { shot_at=$(date +%s); break; }
  kill -0 $run 2>/dev/null || break
  sleep 0.5
done
pid=$(sed -n 's/.*Fenwater.exe runs (process \([0-9]*\)).*/\1/p' "$runlog" | head -n1)
ok=1; why="no screenshot (see $runlog)"
if [ -n "$shot_at" ] && [ -n "$pid" ]; then
  sleep 30
  if kill -0 $run 2>/dev/null && kill -0 "$pid" 2>/dev/null; then ok=0; else why="it ended within 30 s of the screenshot (see $runlog)"; fi
fi
verdict "RunCommand.StaysOpenWithoutADisplay" $ok "$why"
ok=1; why="the panel could not be closed (see $runlog)"
if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
  # The panel's window closed as by its close box (WM_CLOSE), from inside the same prefix.
  disp=$(sed -n 's/.*virtual display \(:[0-9]*\).*/\1/p' "$runlog" | head -n1)
  # taskkill runs in the panel's desktop: a program sees only the windows of its own desktop.
  (cd "$plain/drive_c/Fenwater" && DISPLAY="$disp" WINEPREFIX="$plain" wine explorer /desktop=Fenwater,1180x760 taskkill /im Fenwater.exe >/dev/null 2>&1) || true
  for _ in $(seq 120); do kill -0 $run 2>/dev/null || break; sleep 0.5; done
  if kill -0 $run 2>/dev/null; then why="run.sh still runs 60 s after the panel was closed"
  elif kill -0 "$pid" 2>/dev/null; then why="run.sh ended but Fenwater.exe still runs"
  elif ! grep -q 'Fenwater ended' "$runlog"; then why="run.sh ended without 'Fenwater ended' (see $runlog)"
  else ok=0; fi
fi
verdict "RunCommand.EndsWhenThePanelIsClosed" $ok "$why"
kill $run 2>/dev/null; wait $run 2>/dev/null
WINEPREFIX="$plain" wineserver -k 2>/dev/null || true
WINEPREFIX="$plain" wineserver -w 2>/dev/null || true
snapshot > "$FW_BUILD/plain-prefix-after.txt"
ok=1; why="the prefix changed outside C:\\Fenwater: $(diff "$FW_BUILD/plain-prefix-before.txt" "$FW_BUILD/plain-prefix-after.txt" | head -n 8 | tr '\n' ' ')"
if cmp -s "$FW_BUILD/plain-prefix-before.txt" "$FW_BUILD/plain-prefix-after.txt" && [ -f "$plain/drive_c/Fenwater/Fenwater.exe" ] && [ -f "$plain/drive_c/Fenwater/Config.ini" ]; then ok=0; fi
verdict "RunCommand.ChangesNothingInThePrefixButItsFolder" $ok "$why"
[ -f "$FW_BUILD/panel.png" ] && cp "$FW_BUILD/panel.png" "$shots/run-without-display.png"

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
