#!/usr/bin/env bash
# quillon-render killed by SIGKILL (the out-of-memory killer, a scheduler's time
# limit), which no program can handle, while it writes a picture or a video: the
# folder is left as it was, empty, without the file or a temporary one.
#
#   kill_test.sh path/to/quillon-render
source "$(dirname "${BASH_SOURCE[0]}")/cli_lib.sh"
cli_init kill_test.sh "$@"
here=$(pwd -P)

# The size of the file pid holds open in this folder, once it holds one (or
# the folder is no longer empty, as with a named temporary file).
started() {
    local link size
    [[ -n $(ls -A) ]] && return 0
    for link in /proc/"$1"/fd/*; do
        [[ $(readlink "$link" 2> /dev/null) == "$here"/* ]] || continue
        size=$(stat -L -c %s "$link" 2> /dev/null) || continue
        ((size >= $2)) && return 0
    done
    return 1
}

# Runs quillon-render with the arguments until it has written at least BYTES
# of its file (polled for at most 4 s), kills it and anything it started, and
# then looks in the folder.
kill_while_writing() {  # name bytes arguments...
    local name=$1 bytes=$2
    shift 2
    "$render" "$@" -q > /dev/null 2>&1 &
    local pid=$! tries=0
    until started $pid "$bytes"; do
        ((++tries > 200)) && break
        kill -0 $pid 2> /dev/null || break
        sleep 0.02
    done
    ((tries > 200)) && fail "$name: nothing written after 4 s"
    kill -0 $pid 2> /dev/null || fail "$name: ended before it was killed"
    local children
    children=$(pgrep -P $pid)
    kill -KILL $pid
    wait $pid 2> /dev/null
    # ffmpeg sees its input end and finishes on its own; let it.
    for child in $children; do
        tries=0
        while kill -0 "$child" 2> /dev/null && ((++tries < 100)); do sleep 0.02; done
        kill -KILL "$child" 2> /dev/null
    done
    [[ -z $(ls -A) ]] || fail "$name: left $(ls -A | tr '\n' ' ')"
    rm -rf ./* ./.[!.]*
}

# A picture's file is held open from the start; a video's begins with its header.
kill_while_writing picture 0 --figure henon --style density --size 320x240 --points 1e13 -o out.png
if command -v ffmpeg > /dev/null; then
    kill_while_writing video 1 --figure henon --style density --size 320x240 --points 1e8 --seconds 600 \
        --video out.mp4
else
    echo "skipped the video: no ffmpeg" >&2
fi

cli_finish kill_test.sh
