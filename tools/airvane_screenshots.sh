#!/bin/sh
# Renders Airvane's Tavro station and access-point dialogs in English and
# Korean into PNG files for a visual check.
#   sh tools/airvane_screenshots.sh [build folder] [output folder]
# Defaults: build, and /tmp/airvane-screenshots (keep the pictures out of the
# repository). Uses Xvfb when it is installed, else Qt's offscreen platform.
exec sh "$(dirname "$0")/screenshots.sh" "${1:-build}" "${2:-/tmp/airvane-screenshots}" airvane_screenshots
