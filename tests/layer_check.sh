#!/bin/sh
# The folders stand in layers. The shell's, lowest first, each include only their own layer,
# the layers beneath and the machine, and name nothing of the host's terminal, window or
# errno; the machine includes only itself; a front end includes only front ends and the machine.
root=${1:-$(dirname "$0")/..}
shellLayers="console core input listing commands shell"

# The host's error names, as its C library defines them.
errorNames=$(cat /usr/include/asm-generic/errno-base.h /usr/include/asm-generic/errno.h 2>/dev/null |
    sed -n 's/^#define[[:space:]]\{1,\}\(E[A-Z0-9]*\)[[:space:]].*/\1/p' | tr '\n' '|')
hostNames="n?curses|SDL|<cerrno>|errno\.h|\berrno\b"
[ -n "$errorNames" ] && hostNames="$hostNames|\b(${errorNames%|})\b"

# checkFolder FOLDER "ALLOWED FOLDERS" [host]: the folder's sources, its subfolders' too.
checkFolder() {
    [ -d "$root/$1" ] || return 0
    find "$root/$1" -type f \( -name '*.h' -o -name '*.cpp' \) | sort | while read -r file; do
        sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^/"]*\)\/.*/\1/p' "$file" |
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

faults=$(
    below=""
    for layer in $shellLayers; do
        checkFolder "$layer" "machine $below $layer" host
        below="$below $layer"
    done
    checkFolder machine "machine"
    checkFolder frontends "frontends machine"
)

[ -z "$faults" ] && exit 0
printf '%s\n' "$faults"
exit 1
