#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Orvendal need.
# Only what is missing is installed; apt-get runs through sudo when we are not root.
set -euo pipefail

PACKAGES=(
    build-essential g++ cmake ninja-build pkg-config make
    clang libclang-rt-14-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libx11-dev libx11-xcb-dev libxext-dev libxi-dev libxkbcommon-dev libxkbcommon-x11-dev libfreetype-dev libfontconfig-dev libpng-dev libfribidi-dev libpcre2-dev
    culmus fonts-dejavu-core fontconfig
    xvfb xdotool xclip x11-utils x11-apps x11-xkb-utils xauth xterm imagemagick
    valgrind
    hspell
    libreoffice-writer-nogui
    desktop-file-utils appstream man-db groff-base xdg-utils
    dpkg-dev debhelper lintian
)

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
