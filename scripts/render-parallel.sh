#!/usr/bin/env bash
# A poster or a video of quillon-render made in N pieces by GNU parallel, on
# this machine's cores or on several hosts over ssh, then put together into
# the very file one machine would have made.
#
#   scripts/render-parallel.sh [options] N OUTPUT -- QUILLON-RENDER OPTIONS...
#
# OUTPUT ending in .png: N shares of the orbits (--shard K/N, each into a
# counts file), added up by --merge into the picture. Ending in .exr: the same,
# into the whole picture's counts file. Ending in .mp4 or .webm: N runs of the
# frames (--frames K/N, each a lossless .mkv part), joined by --merge into the
# video. The options after -- name the request as for one machine; every piece
# is given the same ones (a --fit view, a camera's pivot and a colour range are
# found alike in each). Options:
#   -j JOBS        pieces running at once on each machine (default: all cores,
#                  each piece then counting with one thread)
#   -S LOGINS      GNU parallel's --sshlogin: hosts to run the pieces on, such as
#                  "8/node1,8/node2,:" (":" is this machine); quillon-render must
#                  be on their PATH, files the request names (a --palette or
#                  --formula file) at the same absolute paths, and the pieces
#                  come back here
#   -w DIR         where the pieces are kept (default: a new folder beside OUTPUT,
#                  removed once OUTPUT is made)
#   -r PROGRAM     the quillon-render to run (default: quillon-render on the PATH)
#
# Example: a 10^11-point poster on three machines, then a 4K video in 16 parts.
#   scripts/render-parallel.sh -S 16/big1,16/big2,: 48 clifford.png -- \
#       --figure Clifford --style density --size 7680x4320 --points 1e11
#   scripts/render-parallel.sh 16 mira.mp4 -- --figure Mira --style density \
#       --size 3840x2160 --points 5e8 --seconds 60 --video
set -euo pipefail

usage() {
    sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0" >&2
    exit 2
}

source "$(dirname "$(realpath "$0")")/render-pieces.sh"

jobs=
logins=
work=
render=quillon-render
while getopts "j:S:w:r:h" option; do
    case $option in
    j) jobs=$OPTARG ;;
    S) logins=$OPTARG ;;
    w) work=$OPTARG ;;
    r) render=$OPTARG ;;
    *) usage ;;
    esac
done
shift $((OPTIND - 1))
(($# >= 3)) && [[ $3 == -- ]] || usage
pieces=$1
output=$2
shift 3
check_pieces render-parallel N "$pieces"
command -v parallel > /dev/null || {
    echo "render-parallel: needs GNU parallel: install the Debian package parallel" >&2
    exit 2
}
set_request "$@"
kind=$(piece_kind "$output") || exit 2
extension=$(piece_extension "$kind")
if [[ $kind == video ]]; then piece=part; else piece=share; fi

if [[ -z $work ]]; then
    # A folder of our own goes when the work ends, made or failed.
    work=$(mktemp -d "$(dirname "$output")/.render-parallel.XXXXXX")
    trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work"
work=$(realpath "$work")

# Each piece, named by its number: the options that make it and its file.
if [[ -n $logins ]]; then
    # Pieces made on other hosts are made in a folder of their own there and
    # brought back here: they are named in the folder they come back to.
    name="$piece-{}.$extension"
    options=(--sshlogin "$logins" --workdir . --return "$name" --cleanup)
else
    name="$work/$piece-{}.$extension"
    options=()
fi
set_piece_options "$kind" "{}/$pieces" "$name"
# Pieces share the cores: one counting thread each unless the request says.
threads=()
[[ " ${request[*]} " == *" -j "* || " ${request[*]} " == *" --threads"* ]] || threads=(-j 1)
options+=(--halt now,fail=1)
[[ -n $jobs ]] && options+=(-j "$jobs")

# -q: parallel quotes the words, so the request's pass through any shell as given.
(
    if [[ -n $logins ]]; then cd "$work"; fi
    seq 1 "$pieces" | parallel "${options[@]}" -q "$render" -q "${request[@]}" "${threads[@]}" "${piece_options[@]}"
)

files=()
for ((k = 1; k <= pieces; k++)); do files+=("$work/$piece-$k.$extension"); done
merge_pieces "$render" "$output" "${files[@]}"
