#!/bin/sh
# Installs the Debian packages the build, the tools and the tests need,
# only those that are missing. --test adds what only the tests need (the
# browser of the live view's test).
set -e
PKGS="build-essential cmake ninja-build pkg-config git
 libgtest-dev libgmock-dev libbenchmark-dev
 libfreetype-dev libsocketcan-dev libsysfs-dev libts-dev
 librsvg2-dev libcairo2-dev libpng-dev zlib1g-dev
 fonts-dejavu-core fonts-dejavu-extra fonts-comic-neue fonts-beteckna
 clang libclang-rt-14-dev valgrind python3 python3-canmatrix python3-pandas
 libmicrohttpd-dev nlohmann-json3-dev"
[ "$1" = --test ] && PKGS="$PKGS chromium"
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  echo "Installing:$missing"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends $missing
fi
