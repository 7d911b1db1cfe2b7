#!/bin/sh
# The folders stand in layers. The shell's, lowest first, each include only their own layer,
# the layers beneath and the machine, and name nothing of the host's terminal, window or
# errno; the machine includes only itself; a front end includes only front ends and the machine.
# Inside the machine, pc < dos < host < interpreter < programs the same way, beneath them the
# few headers of its root that everything shares; the rest of its root (the machine itself and
# its front-end interface) stands on pc, dos and host, and nothing inside includes it.
root=${1:-$(dirname "$0")/..}
shellLayers="console core input listing screens commands shell"

# The host's error names, as its C library defines them.
errorNames=$(cat /usr/include/asm-generic/errno-base.h /usr/include/asm-generic/errno.h 2>/dev/null |
    sed -n 's/^#define[[:space:]]\{1,\}\(E[A-Z0-9]*\)[[:space:]].*/\1/p' | tr '\n' '|')
hostNames="n?curses|SDL|<cerrno>|errno\.h|\berrno\b"
[ -n "$errorNames" ] && hostNames="$hostNames|\b(${errorNames%|})\b"

# The project's own folders: an include of one of them counts whether quoted or angled
# (<machine/dos/dos.h> finds the same file as "machine/dos/dos.h"); other angled includes are
# the system's (<sys/stat.h>).
projectFolders="app bench commands console core frontends fuzz input listing machine screens shell tests"

# includedPaths FILE: the project paths the file includes, one a line.
includedPaths() {
    sed -n -e 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\/[^"]*\)".*/\1/p' \
        -e 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*<\([^>]*\/[^>]*\)>.*/\1/p' "$1" |
        while read -r path; do
            case " $projectFolders " in *" ${path%%/*} "*) echo "$path" ;; esac
        done
}

# checkFolder FOLDER "ALLOWED FOLDERS" [host]: the folder's sources, its subfolders' too.
checkFolder() {
    [ -d "$root/$1" ] || return 0
    find "$root/$1" -type f \( -name '*.h' -o -name '*.cpp' \) | sort | while read -r file; do
        includedPaths "$file" | sed 's/\/.*//' |
            while read -r folder; do
                case " $2 " in
                    *" $folder "*) ;;
                    *) echo "$file includes $folder/, which $1/ may not include" ;;
                esac
            done
        if [ "$3" = host ]; then
            grep -nE "$hostNames" "$file" | sed "s|^|$file names the host's terminal, window or errno: |"
        fi
    done
}

machineLayers="pc dos host interpreter programs"
machineShared="ascii.h failure.h failure_text.h shared_library.h standard_streams.h thousands.h utf8.h"

# The machine layer of a path inside machine/ ("dos/drive.h", "machine.cpp"): its rank, 0 for
# the shared headers, 1 to 5 for the layers, 9 for the rest of the root.
machineRank() {
    case "$1" in
        */*)
            rank=1
            for layer in $machineLayers; do
                [ "${1%%/*}" = "$layer" ] && { echo "$rank"; return; }
                rank=$((rank + 1))
            done
            echo 99 ;;
        *)
            case " $machineShared " in
                *" $1 "*) echo 0 ;;
                *) echo 9 ;;
            esac ;;
    esac
}

# A file may include its own layer and those beneath; the root beside the layers, only the
# shared headers, pc, dos and host.
checkMachine() {
    [ -d "$root/machine" ] || return 0
    find "$root/machine" -type f \( -name '*.h' -o -name '*.cpp' \) | sort | while read -r file; do
        own=$(machineRank "${file#"$root"/machine/}")
        includedPaths "$file" | sed -n 's/^machine\///p' |
            while read -r included; do
                rank=$(machineRank "$included")
                if [ "$own" = 9 ]; then
                    [ "$rank" -le 3 ] || [ "$rank" = 9 ] && continue
                elif [ "$rank" -le "$own" ]; then
                    continue
                fi
                echo "$file includes machine/$included, outside the layers it stands on"
            done
    done
}

# The drive kinds of DOS, each in a folder of its own, never include one another, nor the
# kernel's entry (machine/dos/dos.h): they stand on the drive contracts beside it.
driveKinds="host fat system"
checkDriveKinds() {
    for kind in $driveKinds; do
        [ -d "$root/machine/dos/$kind" ] || continue
        find "$root/machine/dos/$kind" -type f \( -name '*.h' -o -name '*.cpp' \) | sort |
            while read -r file; do
                includedPaths "$file" | grep -qx 'machine/dos/dos\.h' &&
                    echo "$file includes machine/dos/dos.h, the kernel's entry"
                includedPaths "$file" | sed -n 's/^machine\/dos\/\([^/]*\)\/.*/\1/p' |
                    while read -r other; do
                        [ "$other" = "$kind" ] && continue
                        case " $driveKinds " in
                            *" $other "*) echo "$file includes machine/dos/$other/, another drive kind" ;;
                        esac
                    done
            done
    done
}

faults=$(
    below=""
    for layer in $shellLayers; do
        checkFolder "$layer" "machine $below $layer" host
        below="$below $layer"
    done
    checkFolder machine "machine"
    checkMachine
    checkDriveKinds
    checkFolder frontends "frontends machine"
)

[ -z "$faults" ] && exit 0
printf '%s\n' "$faults"
exit 1
