#!/bin/sh
# Renders Netkiln's Ethernet setting dialog in English and Korean into PNG
# files for a visual check.
#   sh tools/netkiln_screenshots.sh [build folder] [output folder]
# Defaults: build, and /tmp/netkiln-screenshots (keep the pictures out of the
# repository). Uses Xvfb when it is installed, else Qt's offscreen platform.
exec sh "$(dirname "$0")/screenshots.sh" "${1:-build}" "${2:-/tmp/netkiln-screenshots}" netkiln_screenshots
