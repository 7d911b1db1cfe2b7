#!/bin/sh
# The shell's folders stand in layers, lowest first: a folder includes only its own layer, the
# layers beneath it and the machine. No shell file names ncurses, SDL or the host's errno.
root=${1:-$(dirname "$0")/..}
layers="console core input listing commands shell"

# The host's error names, as its C library defines them.
errorNames=$(cat /usr/include/asm-generic/errno-base.h /usr/include/asm-generic/errno.h 2>/dev/null |
    sed -n 's/^#define[[:space:]]\{1,\}\(E[A-Z0-9]*\)[[:space:]].*/\1/p' | tr '\n' '|')
hostNames="n?curses|SDL|<cerrno>|errno\.h|\berrno\b"
[ -n "$errorNames" ] && hostNames="$hostNames|\b(${errorNames%|})\b"

faults=$(
    below=""
    for layer in $layers; do
        allowed=" machine $below $layer "
        for file in "$root/$layer"/*.h "$root/$layer"/*.cpp; do
            [ -e "$file" ] || continue
            sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^/"]*\)\/.*/\1/p' "$file" |
                while read -r folder; do
                    case "$allowed" in
                        *" $folder "*) ;;
                        *) echo "$file includes $folder/, which is not beneath $layer/" ;;
                    esac
                done
            grep -nE "$hostNames" "$file" | sed "s|^|$file names a host library: |"
        done
        below="$below $layer"
    done
)

[ -z "$faults" ] && exit 0
printf '%s\n' "$faults"
exit 1
