#!/bin/sh
# Renders Airvane's skinned Molta dialogs (station, access point, auto
# socket off) in English and Korean into PNG files for a visual check.
#   sh tools/molta_screenshots.sh [build folder] [output folder]
# Defaults: build, and /tmp/molta-screenshots (keep the pictures out of the
# repository). Uses Xvfb when it is installed, else Qt's offscreen platform.
set -e
BUILD=${1:-build}
OUT=${2:-/tmp/molta-screenshots}
cmake --build "$BUILD" --target molta_screenshots
mkdir -p "$OUT"
BIN="$BUILD/tests/airvane/molta_screenshots"
run() {
  if command -v xvfb-run >/dev/null 2>&1; then
    env -u QT_QPA_PLATFORM LC_ALL="$1" LANG="$1" xvfb-run -a -s "-screen 0 1280x1024x24" "$BIN" "$OUT" "$2"
  else
    LC_ALL="$1" LANG="$1" QT_QPA_PLATFORM=offscreen "$BIN" "$OUT" "$2"
  fi
}
run en_US.UTF-8 en
run ko_KR.UTF-8 ko
