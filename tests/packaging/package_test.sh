#!/bin/sh
# The Debian package holds the program with its manual page, desktop entry and copyright, names
# the libraries it needs in Depends, and the program runs from its unpacked tree.
# package_test.sh BUILD_DIR VERSION
set -eu
build=$1 version=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" ||
    fail "cpack: $(cat "$out/cpack.log")"
deb=$out/quorvex_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $deb: $(ls "$out")"

for field in Package Version Architecture Section Priority Maintainer Description; do
    [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "no $field"
done
[ "$(dpkg-deb -f "$deb" Package)" = quorvex ] || fail "Package"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "Version"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libncursesw6 libsdl2 libzip libvterm console-setup-linux; do
    case "$depends" in *"$library"*) ;; *) fail "Depends lacks $library: $depends" ;; esac
done

contents=$(dpkg-deb -c "$deb")
for file in ./usr/bin/quorvex ./usr/share/man/man1/quorvex.1.gz \
    ./usr/share/applications/quorvex.desktop ./usr/share/doc/quorvex/copyright \
    ./usr/share/icons/hicolor/scalable/apps/quorvex.svg ./usr/share/doc/quorvex/changelog.gz \
    ./usr/share/icons/hicolor/48x48/apps/quorvex.png; do
    echo "$contents" | grep -q " $file\$" || fail "the package lacks $file"
done

dpkg-deb -x "$deb" "$out/root"
copyright=$out/root/usr/share/doc/quorvex/copyright
head -1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not in Debian's format"
grep -qx ' Permission is hereby granted, free of charge, to any person obtaining a copy' "$copyright" ||
    fail "the copyright file lacks the licence's words"
zcat "$out/root/usr/share/doc/quorvex/changelog.gz" | head -1 | grep -q "^quorvex ($version) " ||
    fail "the changelog does not name this version"
[ "$("$out/root/usr/bin/quorvex" --version)" = "quorvex $version" ] || fail "--version"
