#!/bin/sh
# Installs the Debian 12 packages that TavroTool needs to build, run and test.
set -e
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
PKGS="cmake ninja-build g++ qt6-base-dev qt6-serialport-dev qt6-image-formats-plugins qt6-translations-l10n \
libgtest-dev libbenchmark-dev fonts-noto-cjk iproute2 desktop-file-utils \
imagemagick python3 python3-pil xvfb ccache"
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $missing
fi

# Device access: the udev rules give the user at the seat the printers' and
# wireless LAN modules' USB devices and keep ModemManager off their ports.
# Without udev (a container) there is nothing to do.
RULES="$(dirname "$0")/../resources/udev/70-tavrotool.rules"
if command -v udevadm >/dev/null 2>&1 && [ -d /etc/udev/rules.d ] &&
   ! cmp -s "$RULES" /etc/udev/rules.d/70-tavrotool.rules; then
  $SUDO install -m 644 "$RULES" /etc/udev/rules.d/70-tavrotool.rules
  if [ -e /run/udev/control ]; then
    $SUDO udevadm control --reload-rules || true
    $SUDO udevadm trigger --action=change --subsystem-match=usb --subsystem-match=usbmisc --subsystem-match=tty || true
  fi
fi
