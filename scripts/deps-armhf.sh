#!/bin/sh
# Installs what the cross build for the unit's 32-bit ARM needs: the armhf
# architecture in dpkg, the cross compiler, qemu-user for the tests, and the
# armhf forms of the libraries the program links (multiarch). Only what is
# missing.
set -e
PKGS="g++-arm-linux-gnueabihf qemu-user
 libstdc++6:armhf libfreetype-dev:armhf libsocketcan-dev:armhf libsysfs-dev:armhf
 libpng-dev:armhf zlib1g-dev:armhf libgtest-dev:armhf libgmock-dev:armhf
 libts-dev:armhf libmicrohttpd-dev:armhf"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
UPDATE=0
if ! dpkg --print-foreign-architectures | grep -qx armhf; then
  $SUDO dpkg --add-architecture armhf
  UPDATE=1
fi
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  echo "Installing:$missing"
  UPDATE=1
fi
[ "$UPDATE" = 1 ] && $SUDO apt-get update -q
if [ -n "$missing" ]; then
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends $missing
fi
