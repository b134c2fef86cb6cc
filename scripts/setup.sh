#!/usr/bin/env bash
# Installs everything Fenwater needs to build and test on a fresh Debian 12 machine:
#   1. Debian packages (compilers, Wine, Xvfb, PulseAudio, OpenCV for the native build)
#   2. OpenCV 4.6 core+imgproc for mingw-w64, built from Debian's own source package
#   3. the Wine prefix
# Every step checks whether it is already done and skips itself, so a second run takes seconds.
set -euo pipefail
source "$(dirname "$0")/common.sh"


PACKAGES=(build-essential cmake ninja-build pkg-config libgtest-dev googletest libopencv-dev
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64
  libz-mingw-w64-dev wine wine64 xvfb xauth pulseaudio pulseaudio-utils fonts-wqy-microhei
  xdotool imagemagick x11-utils zip dpkg-dev locales sox python3 ccache)

fw_step "1/3 Debian packages"
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  fw_note "all ${#PACKAGES[@]} packages present, skipping"
else
  fw_note "installing ${#missing[@]} missing packages: ${missing[*]}"
  fw_sudo apt-get update -qq
  fw_sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" \
    > "$FW_CACHE.apt.log" 2>&1 || { tail -n 40 "$FW_CACHE.apt.log"; fw_die "apt-get install failed"; }
  fw_note "done"
fi
# The Chinese locale lets the tests run the panel as it runs on a Chinese Windows (code page 936).
if ! locale -a 2>/dev/null | grep -qi '^zh_CN.gbk$'; then
  fw_note "generating the zh_CN.GBK locale"
  grep -q '^zh_CN.GBK GBK' /etc/locale.gen 2>/dev/null || echo 'zh_CN.GBK GBK' | fw_sudo tee -a /etc/locale.gen >/dev/null
  fw_sudo locale-gen >/dev/null 2>&1 || true
fi

fw_step "2/3 OpenCV 4.6 for mingw-w64 (cached in $FW_OPENCV_MINGW)"
"$FW_ROOT/scripts/build_opencv_mingw.sh"

fw_step "3/3 Wine prefix ($WINEPREFIX)"
"$FW_ROOT/scripts/wine_prefix.sh"
fw_step "set-up complete"
