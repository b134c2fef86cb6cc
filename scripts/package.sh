#!/usr/bin/env bash
# Builds the Windows tree and packs what a Windows player needs into dist/Fenwater.zip:
#   Fenwater.exe, Round.wav, config.ini (sample settings tuned for the practice pond) and
#   README-Windows.txt. Text files get Windows line ends (and the read-me a UTF-8 mark) so
#   Notepad shows them right, Chinese included.
# Usage: scripts/package.sh [--no-build] [--with-pond]
#   --no-build   pack the existing build/windows tree as it is
#   --with-pond  add pond.exe, the practice window (leave it out for players of the real game:
#                it carries the same window title and would be listed beside the game)
set -euo pipefail
source "$(dirname "$0")/common.sh"

build=1; pond=0
for a in "$@"; do
  case "$a" in
    --no-build) build=0 ;;
    --with-pond) pond=1 ;;
    -h|--help) sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) fw_die "unknown option $a (see scripts/package.sh --help)" ;;
  esac
done

[ $build = 1 ] && "$FW_ROOT/scripts/build.sh" windows
bin="$FW_BUILD/windows/bin"
[ -f "$bin/Fenwater.exe" ] || fw_die "$bin/Fenwater.exe not found; run scripts/build.sh windows first"
[ $pond = 0 ] || [ -f "$bin/pond.exe" ] || fw_die "$bin/pond.exe not found"
for f in Round.wav config.ini README-Windows.txt; do
  [ -f "$FW_ROOT/assets/$f" ] || fw_die "assets/$f is missing"
done

fw_step "packing dist/Fenwater.zip"
mkdir -p "$FW_ROOT/dist"
out="$FW_ROOT/dist/Fenwater.zip"
rm -f "$out"
python3 - "$out" "$bin" "$FW_ROOT/assets" "$pond" <<'PY'
import os, sys, time, zipfile
out, bin_dir, assets, with_pond = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4] == "1"

def crlf(data):
    return data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")

entries = [("Fenwater.exe", open(os.path.join(bin_dir, "Fenwater.exe"), "rb").read()),
           ("Round.wav", open(os.path.join(assets, "Round.wav"), "rb").read()),
           ("config.ini", crlf(open(os.path.join(assets, "config.ini"), "rb").read())),
           ("README-Windows.txt", b"\xef\xbb\xbf" + crlf(open(os.path.join(assets, "README-Windows.txt"), "rb").read()))]
if with_pond:
    entries.append(("pond.exe", open(os.path.join(bin_dir, "pond.exe"), "rb").read()))
stamp = time.localtime()[:6]
with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
    for name, data in entries:
        info = zipfile.ZipInfo("Fenwater/" + name, stamp)
        info.compress_type = zipfile.ZIP_DEFLATED
        info.external_attr = 0o644 << 16
        z.writestr(info, data)
for name, data in entries:
    print("    Fenwater/%-20s %9d bytes" % (name, len(data)))
PY
fw_note "$(du -h "$out" | cut -f1)  $out"
