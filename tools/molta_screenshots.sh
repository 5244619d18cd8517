#!/bin/sh
# Renders Airvane's skinned Molta dialogs (station, access point, auto
# socket off) in English and Korean into PNG files for a visual check.
#   sh tools/molta_screenshots.sh [build folder] [output folder]
# Defaults: build, and /tmp/molta-screenshots (keep the pictures out of the
# repository). Uses Xvfb when it is installed, else Qt's offscreen platform.
exec sh "$(dirname "$0")/screenshots.sh" "${1:-build}" "${2:-/tmp/molta-screenshots}" molta_screenshots
