#!/bin/sh
# A second build with nothing changed, after configuring again, builds and links nothing: no
# file is written anew at configure time that a target depends on.
# rebuild_test.sh BUILD_DIR
set -eu
build=$1
cmake "$build" >/dev/null
out=$(cmake --build "$build" 2>&1)
if echo "$out" | grep -E 'Building|Linking|Drawing'; then
    echo "FAILED: a build with nothing changed did work"
    exit 1
fi
exit 0
