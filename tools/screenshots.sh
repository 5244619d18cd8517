#!/bin/sh
# Renders dialogs in English and Korean into PNG files for a visual check.
#   sh tools/screenshots.sh [build folder] [output folder] [program...]
# The programs are the screenshot programs built under tests/
# (shell_screenshots, usersetup_screenshots, netkiln_screenshots,
# airvane_screenshots). Without any: the main dialog, the function menu, the
# network target dialog and the user setup dialog (models 5 and 6).
# Defaults: build, and /tmp/tavro-screenshots (keep the pictures out of the
# repository). Uses Xvfb when it is installed, else Qt's offscreen platform.
set -e
BUILD=${1:-build}
OUT=${2:-/tmp/tavro-screenshots}
if [ $# -gt 2 ]; then
  shift 2
else
  set -- shell_screenshots usersetup_screenshots
fi
cmake --build "$BUILD" --target "$@"
mkdir -p "$OUT"
run() {
  if command -v xvfb-run >/dev/null 2>&1; then
    env -u QT_QPA_PLATFORM LC_ALL="$1" LANG="$1" xvfb-run -a -s "-screen 0 1280x1024x24" "$BIN" "$OUT" "$2"
  else
    LC_ALL="$1" LANG="$1" QT_QPA_PLATFORM=offscreen "$BIN" "$OUT" "$2"
  fi
}
for PROG in "$@"; do
  BIN=$(find "$BUILD/tests" -type f -name "$PROG" | head -n 1)
  if [ -z "$BIN" ]; then
    echo "no $PROG under $BUILD/tests" >&2
    exit 1
  fi
  run en_US.UTF-8 en
  run ko_KR.UTF-8 ko
done
