#!/usr/bin/env bash
# Builds the Debian package (dpkg-buildpackage -us -uc -b) from a copy of the tree under
# build/deb/, so that nothing the build makes (obj folders, debian/orvendal/, debian/files, the
# .changes beside the tree) lands in the sources, and puts the .deb files under build/.
# DEB_BUILD_OPTIONS passes through (nocheck leaves the unit tests out).
# Usage: scripts/deb.sh
set -euo pipefail
cd "$(dirname "$0")/.."
SRC=$PWD

version=$(dpkg-parsechangelog -S Version)
upstream=${version%-*}
out=$SRC/build/deb
tree=$out/orvendal-$upstream
rm -rf "$out"
mkdir -p "$tree"

# The files a checkout holds (tracked or new, not ignored), as they are now; a tree without git
# copies everything but the build folders.
if git -C "$SRC" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$SRC" ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
        tar -C "$SRC" --null -T - -cf - | tar -C "$tree" -xf -
else
    tar -C "$SRC" --exclude=./build --exclude='./obj-*' -cf - . | tar -C "$tree" -xf -
fi

# The build dependencies the package declares.
if ! (cd "$tree" && dpkg-checkbuilddeps) 2>/dev/null; then
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get build-dep -y -qq "$tree"
fi

(cd "$tree" && dpkg-buildpackage -us -uc -b)
rm -f "$SRC"/build/orvendal_*.deb "$SRC"/build/orvendal-dbgsym_*.deb
mv "$out"/*.deb "$SRC/build/"
ls -l "$SRC"/build/orvendal_*.deb
