#!/bin/sh
# The layer check itself: in a small tree, each include below is let through or named.
check=$(dirname "$0")/layer_check.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# FILE INCLUDED EXPECTED [angled]: FILE (inside machine/) includes machine/INCLUDED, quoted
# or angled.
while read -r file included expected form; do
    rm -rf "$work/machine"
    mkdir -p "$work/machine/$(dirname "$file")"
    if [ "$form" = angled ]; then
        printf '#include <machine/%s>\n' "$included" >"$work/machine/$file"
    else
        printf '#include "machine/%s"\n' "$included" >"$work/machine/$file"
    fi
    if output=$(sh "$check" "$work"); then result=passes; else result=fails; fi
    if [ "$result" != "$expected" ]; then
        echo "machine/$file including machine/$included $result the check: $output"
        failures=$((failures + 1))
    elif [ "$result" = fails ] && ! printf '%s' "$output" | grep -q "machine/$file includes"; then
        echo "machine/$file including machine/$included is not named: $output"
        failures=$((failures + 1))
    fi
done <<'CASES'
dos/drive.h pc/video.h passes
dos/drive.h dos/file.h passes
dos/drive.h failure.h passes
programs/edit/edit.cpp interpreter/session.h passes
programs/edit/edit.cpp programs/screen/full_screen.h passes
machine.cpp host/host_program.h passes
machine.h frontend.h passes
pc/video.h dos/dos.h fails
dos/dos.cpp host/host_program.h fails
host/host_program.cpp machine.h fails
interpreter/execute.cpp programs/registry.h fails
programs/attrib.cpp machine.h fails
programs/attrib.cpp frontend.h fails
machine.cpp programs/registry.h fails
machine.cpp interpreter/interpreter.h fails
failure.h pc/video.h fails
dos/dos.cpp nowhere/thing.h fails
dos/dos.cpp interpreter/session.h fails angled
dos/drive.h pc/video.h passes angled
dos/fat/fat_table.cpp dos/host/host_drive.h fails
dos/host/host_drive.cpp dos/fat/fat_volume.h fails angled
dos/host/host_drive.cpp dos/host/host_file_stream.h passes
dos/fat/fat_table.cpp dos/file.h passes
dos/host/host_drive.cpp dos/dos.h fails
dos/fat/fat_volume.h dos/dos.h fails angled
dos/system/system_drive.cpp dos/host/host_file_stream.h fails
dos/system/system_drive.cpp dos/drive.h passes
dos/dos.cpp dos/host/host_drive.h passes
CASES

# A shell folder's source may not name a folder above it, quoted or angled, and a system
# header in a folder of its own is not the project's.
while read -r file line expected; do
    rm -rf "$work/machine" "$work/listing" "$work/screens"
    mkdir -p "$work/$(dirname "$file")"
    printf '%s\n' "$line" | tr '~' ' ' >"$work/$file"
    if output=$(sh "$check" "$work"); then result=passes; else result=fails; fi
    if [ "$result" != "$expected" ]; then
        echo "$file with $line $result the check: $output"
        failures=$((failures + 1))
    fi
done <<'CASES'
listing/capture.cpp #include~"shell/run_program.h" fails
listing/capture.cpp #include~<shell/run_program.h> fails
listing/capture.cpp #include~<sys/stat.h> passes
listing/capture.cpp #include~"core/shell.h" passes
screens/help_screen.cpp #include~"commands/command_table.h" fails
screens/target_select.cpp #include~"listing/panel.h" passes
CASES

exit "$failures"
