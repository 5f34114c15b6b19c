#!/usr/bin/env bash
# Checks the Debian package as a user gets it: checks its declared build dependencies, builds it
# (without its unit tests when DEB_BUILD_OPTIONS does not say otherwise: make test runs them), lints
# it with no error and no warning, installs it into a throwaway root with dpkg, checks the installed
# files and runs the installed programs, then purges it and checks that nothing is left.
# Usage: scripts/check-deb.sh [--no-build]   (--no-build checks the .deb already under build/)
set -euo pipefail
cd "$(dirname "$0")/.."
fail() { echo "check-deb: FAIL: $*" >&2; exit 1; }

# Every pkg-config module the package's build requires comes from a package Build-Depends names
# (benchmarks and fuzz targets are not built for the package), so that the declared build
# dependencies follow what the CMake files link.
echo "== build dependencies"
build_depends=$(sed -n '/^Build-Depends:/,/^[A-Z][A-Za-z-]*:/p' debian/control)
modules=$(git ls-files '*CMakeLists.txt' '*.cmake' 2>/dev/null | grep -Ev '^(bench|fuzz)/' | xargs cat |
    tr '\n' ' ' | grep -o 'pkg_check_modules([^)]*)' | sed 's/^pkg_check_modules([A-Z0-9_]*//; s/)$//' |
    tr ' ' '\n' | grep -Ev '^(REQUIRED|QUIET|IMPORTED_TARGET|GLOBAL|NO_CMAKE_PATH|NO_CMAKE_ENVIRONMENT_PATH)?$' |
    sed 's/[<>=].*//' | sort -u)
[ -n "$modules" ] || fail "no pkg-config module found in the CMake files"
for module in $modules; do
    pc=$(pkg-config --variable=pcfiledir "$module")/$module.pc || fail "pkg-config does not know $module"
    owner=$(dpkg -S "$pc" | head -n 1 | cut -d: -f1)
    grep -Eq "(^|[ ,])$owner([ ,(]|$)" <<<"$build_depends" ||
        fail "the build needs $module, from $owner, which debian/control's Build-Depends does not name"
done

if [ "${1:-}" != "--no-build" ]; then
    DEB_BUILD_OPTIONS=${DEB_BUILD_OPTIONS:-nocheck} bash scripts/deb.sh
fi
version=$(dpkg-parsechangelog -S Version)
deb=build/orvendal_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "$deb was not built"

echo "== lintian"
lintian --fail-on error,warning --info --display-level '>=info' "$deb" ||
    fail "lintian found errors or warnings"

echo "== the package's fields"
depends=$(dpkg-deb -f "$deb" Depends)
for dep in culmus xdg-utils libc6; do
    grep -Eq "(^|, )$dep( |,|$)" <<<"$depends" || fail "Depends lacks $dep: $depends"
done
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"

root=$(mktemp -d)
trap 'rm -rf "$root" "$root.log"' EXIT
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
# The root holds no other package: its dependencies are this machine's (the programs below run
# with this machine's libraries).
# dpkg's output goes to a log, shown when it fails (it lists every dependency it did not find).
rootdpkg() {
    dpkg --root="$root" --force-depends --force-not-root --log=/dev/null "$@" >"$root.log" 2>&1 ||
        { cat "$root.log" >&2; return 1; }
}

echo "== install into $root"
rootdpkg --install "$deb" || fail "dpkg --install"
[ "$(dpkg-query --root="$root" -W -f='${Status}' orvendal)" = "install ok installed" ] ||
    fail "the package is not installed in the root"

APP=org.orvendal.Orvendal
expected=(
    usr/bin/orvendal usr/bin/orvendal-tool
    usr/share/applications/$APP.desktop usr/share/metainfo/$APP.metainfo.xml
    usr/share/icons/hicolor/scalable/apps/$APP.svg
    usr/share/man/man1/orvendal.1.gz usr/share/man/man1/orvendal-tool.1.gz
    usr/share/doc/orvendal/copyright usr/share/doc/orvendal/changelog.Debian.gz
    usr/share/lintian/overrides/orvendal
)
for size in 16 32 48 64 128 256; do expected+=("usr/share/icons/hicolor/${size}x${size}/apps/$APP.png"); done
for f in "${expected[@]}"; do
    [ -f "$root/$f" ] || fail "$f is not installed"
done
# Nothing but these files (and their folders) is installed: no demo program, no test, no header.
extra=$(cd "$root" && find usr -type f | sort | comm -23 - <(printf '%s\n' "${expected[@]}" | sort))
[ -z "$extra" ] || fail "unexpected files installed: $extra"
[ -x "$root/usr/bin/orvendal" ] && [ -x "$root/usr/bin/orvendal-tool" ] || fail "the programs are not executable"

"$root/usr/bin/orvendal" --version | grep -qx "orvendal (Orvendal) ${version%-*}" ||
    fail "orvendal --version does not say ${version%-*}: $("$root/usr/bin/orvendal" --version | head -n 1)"
"$root/usr/bin/orvendal-tool" verify >/dev/null || fail "the installed tool does not find a sound book"
grep -qx 'Exec=orvendal' "$root/usr/share/applications/$APP.desktop" || fail "the menu entry starts something else"
zcat "$root/usr/share/man/man1/orvendal.1.gz" | grep -q "Orvendal ${version%-*}" ||
    fail "the manual page is not of version ${version%-*}"

echo "== purge"
rootdpkg --purge orvendal || fail "dpkg --purge"
left=$(cd "$root" && find . -mindepth 1 -not -path ./var -not -path ./var/lib -not -path './var/lib/dpkg*')
[ -z "$left" ] || fail "the purge left: $left"
left=$(find "$root/var/lib/dpkg/info" -name 'orvendal.*')
[ -z "$left" ] || fail "the purge left dpkg's records: $left"
[ -z "$(dpkg-query --root="$root" -W -f='${Status}' orvendal 2>/dev/null)" ] ||
    fail "dpkg still knows the package after the purge"

echo "check-deb: all good: $deb, $(du -k "$deb" | cut -f1) KiB, installed size $(dpkg-deb -f "$deb" Installed-Size) KiB"
