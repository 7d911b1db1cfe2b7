#!/bin/sh
# Installing into a DESTDIR puts exactly Quorvex's files under the prefix, each one usable, and
# the uninstall script takes every one of them away again, with the folders the install made;
# a folder that was there before stays.
# install_test.sh BUILD_DIR SOURCE_DIR VERSION
set -eu
build=$1 source=$2 version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
fail() { echo "FAILED: $*"; exit 1; }

mkdir -p "$root/usr/local/share/man"
DESTDIR="$root" cmake -DBUILD="$build" -DPREFIX=/usr/local -P "$source/packaging/install.cmake" >/dev/null
listed=$(cd "$root" && find . ! -type d | LC_ALL=C sort)
expected="./usr/local/bin/quorvex
./usr/local/share/applications/quorvex.desktop
./usr/local/share/doc/quorvex/LICENSE
./usr/local/share/doc/quorvex/README.md
./usr/local/share/icons/hicolor/48x48/apps/quorvex.png
./usr/local/share/icons/hicolor/scalable/apps/quorvex.svg
./usr/local/share/man/man1/quorvex.1"
[ "$listed" = "$expected" ] || fail "installed files differ:
$listed"

prefix=$root/usr/local
[ -x "$prefix/bin/quorvex" ] || fail "the program is not executable"
[ "$("$prefix/bin/quorvex" --version)" = "quorvex $version" ] || fail "--version of the installed program"

# The manual page renders without a warning and has every section a reader looks for.
warnings=$(MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/quorvex.1" 2>&1 >"$work/page")
[ -z "$warnings" ] || fail "man warns: $warnings"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS DRIVES "KEYS AND MOUSE" ENVIRONMENT \
    "EXIT STATUS" EXAMPLES QUORVEX_DRIVES NO_COLOR FAT32 "=partition:N:FILE" \
    "quorvex $version"; do
    grep -q "$section" "$work/page" || fail "the manual page lacks $section"
done

desktop-file-validate "$prefix/share/applications/quorvex.desktop" || fail "desktop entry"
grep -qx 'Exec=quorvex --window' "$prefix/share/applications/quorvex.desktop" ||
    fail "the desktop entry does not start the window"
grep -q '^<svg .*width="48" height="48"' "$prefix/share/icons/hicolor/scalable/apps/quorvex.svg" ||
    fail "the icon is no 48x48 drawing"
cmp -s "$source/LICENSE" "$prefix/share/doc/quorvex/LICENSE" || fail "the licence"
file "$prefix/share/icons/hicolor/48x48/apps/quorvex.png" | grep -q 'PNG image data, 48 x 48' ||
    fail "the PNG icon is no 48x48 picture"

DESTDIR="$root" cmake -DMANIFEST="$build/install_manifest.txt" -P "$source/packaging/uninstall.cmake" >/dev/null
left=$(cd "$root" && find . | LC_ALL=C sort)
[ "$left" = ".
./usr
./usr/local
./usr/local/share
./usr/local/share/man" ] || fail "uninstall left: $left"
