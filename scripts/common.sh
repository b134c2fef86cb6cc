# Shared settings for every Fenwater script. Source it, don't run it.
# Everything heavy (the Windows OpenCV build, the Wine prefix, build trees) lives in a
# cache outside the work tree, so a clean checkout never carries it and a second run reuses it.
FW_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
FW_CACHE="${FENWATER_CACHE:-$HOME/.cache/fenwater}"
FW_OPENCV_MINGW="$FW_CACHE/opencv-mingw"
FW_BUILD="${FENWATER_BUILD:-$FW_ROOT/build}"
export WINEPREFIX="${WINEPREFIX:-$FW_CACHE/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
export WINEARCH=win64
# A new machine may have no ~/.cache at all: every step writes below FW_CACHE, so make it first.
mkdir -p "$FW_CACHE" "$(dirname "$WINEPREFIX")" || { printf 'error: cannot create %s\n' "$FW_CACHE" >&2; exit 1; }

# Root installs directly; anybody else through sudo, which must then exist.
fw_sudo() {
  if [ "$(id -u)" = 0 ]; then "$@"
  elif command -v sudo >/dev/null 2>&1; then sudo "$@"
  else printf 'error: %s needs root rights: run as root or install sudo\n' "$1" >&2; return 1; fi
}

fw_step() { printf '\n==> [%s] %s\n' "$(date +%H:%M:%S)" "$*"; }
fw_note() { printf '    %s\n' "$*"; }
fw_die()  { printf 'error: %s\n' "$*" >&2; exit 1; }
