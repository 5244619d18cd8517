#!/bin/sh
# Renders the five pages of the logo sheet in English and Korean into PNG
# files for a visual check.
#   sh tools/logo_screenshots.sh [build folder] [output folder]
# Defaults: build, and /tmp/tavro-screenshots (keep the pictures out of the
# repository). Uses Xvfb when it is installed, else Qt's offscreen platform.
exec sh "$(dirname "$0")/screenshots.sh" "${1:-build}" "${2:-/tmp/tavro-screenshots}" logo_screenshots
