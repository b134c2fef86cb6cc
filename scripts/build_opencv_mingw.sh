#!/usr/bin/env bash
# Builds static OpenCV 4.6 (core, imgproc) for x86_64 mingw-w64 from Debian's source package.
# About 5 minutes on 2 cores, once per machine; the result is cached outside the work tree.
set -euo pipefail
source "$(dirname "$0")/common.sh"

STAMP="$FW_OPENCV_MINGW/.complete"
if [ -f "$STAMP" ]; then fw_note "already built, skipping"; exit 0; fi
mkdir -p "$FW_CACHE"
SRC_DIR="$FW_CACHE/opencv-src"

if ! ls "$SRC_DIR"/opencv-4.6*/CMakeLists.txt >/dev/null 2>&1; then
  # A deb-src twin of the machine's own apt source; no mirror is named here.
  if ! grep -rqs '^Types: deb-src' /etc/apt/sources.list.d/ ; then
    fw_note "adding a deb-src entry beside the existing apt source"
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
      | fw_sudo tee /etc/apt/sources.list.d/debian-src.sources >/dev/null
  fi
  fw_sudo apt-get update -qq
  rm -rf "$SRC_DIR"; mkdir -p "$SRC_DIR"
  fw_note "downloading Debian's opencv source package (~74 MB)"
  (cd "$SRC_DIR" && apt-get source --download-only opencv >/dev/null 2>&1) || fw_die "apt-get source opencv failed"
  fw_note "unpacking"
  (cd "$SRC_DIR" && tar xf opencv_*.orig.tar.* && rm -f opencv_*.orig-contrib* )
fi
OPENCV_SRC=$(ls -d "$SRC_DIR"/opencv-4.6*/ | head -n1)

TOOLCHAIN="$FW_ROOT/cmake/mingw-w64.cmake"

BUILD_DIR="$FW_CACHE/opencv-build"
rm -rf "$BUILD_DIR"; mkdir -p "$BUILD_DIR"
fw_note "configuring (log: $BUILD_DIR/configure.log)"
cmake -S "$OPENCV_SRC" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_INSTALL_PREFIX="$FW_OPENCV_MINGW" \
  -DBUILD_LIST=core,imgproc -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTS=OFF -DBUILD_PERF_TESTS=OFF \
  -DBUILD_EXAMPLES=OFF -DBUILD_opencv_apps=OFF -DWITH_IPP=OFF -DWITH_ITT=OFF -DWITH_OPENCL=OFF \
  -DWITH_EIGEN=OFF -DWITH_LAPACK=OFF -DBUILD_ZLIB=OFF -DWITH_JPEG=OFF -DWITH_PNG=OFF \
  -DWITH_TIFF=OFF -DWITH_WEBP=OFF -DWITH_OPENJPEG=OFF -DWITH_JASPER=OFF -DWITH_OPENEXR=OFF \
  -DWITH_QUIRC=OFF -DWITH_FFMPEG=OFF -DWITH_DSHOW=OFF -DWITH_MSMF=OFF -DWITH_ADE=OFF \
  -DWITH_PROTOBUF=OFF -DBUILD_JAVA=OFF -DBUILD_opencv_python3=OFF -DCV_TRACE=OFF \
  > "$BUILD_DIR/configure.log" 2>&1 || { tail -n 40 "$BUILD_DIR/configure.log"; fw_die "OpenCV configure failed"; }
total=$(ninja -C "$BUILD_DIR" -t targets all 2>/dev/null | grep -c '\.obj:' || echo '?')
fw_note "compiling about $total objects; progress every 30 s (log: $BUILD_DIR/build.log)"
( ninja -C "$BUILD_DIR" install > "$BUILD_DIR/build.log" 2>&1; echo $? > "$BUILD_DIR/rc" ) &
pid=$!
while kill -0 $pid 2>/dev/null; do
  sleep 30
  line=$(grep -o '^\[[0-9]*/[0-9]*\]' "$BUILD_DIR/build.log" | tail -n1 || true)
  [ -n "$line" ] && fw_note "OpenCV build $line"
done
wait $pid || true
[ "$(cat "$BUILD_DIR/rc")" = 0 ] || { tail -n 40 "$BUILD_DIR/build.log"; fw_die "OpenCV build failed"; }
touch "$STAMP"
rm -rf "$BUILD_DIR"
fw_note "installed into $FW_OPENCV_MINGW"
