# shellcheck shell=bash
# What scripts/render-parallel.sh and scripts/render-slurm.sh share: which
# pieces make an output, the options that make piece K of N, and how the
# pieces are put together. Source it, do not run it.

# The kind of pieces OUTPUT is made of: "counts" for a picture (.png) or its
# counts (.exr), shares of the orbits; "video" (.mp4, .webm), runs of frames.
piece_kind() {
    case ${1,,} in
    *.mp4 | *.webm) echo video ;;
    *.png | *.exr) echo counts ;;
    *) echo "OUTPUT \"$1\" ends in none of .png, .exr, .mp4 and .webm" >&2; return 2 ;;
    esac
}

# The file ending of a piece of that kind.
piece_extension() { if [[ $1 == video ]]; then echo mkv; else echo exr; fi; }

# Sets piece_options to the options that make piece SHARE ("K/N", or a
# pattern of one) of that kind into FILE.
set_piece_options() {  # KIND SHARE FILE
    if [[ $1 == video ]]; then
        piece_options=(--frames "$2" --video "$3")
    else
        piece_options=(--shard "$2" --save-counts "$3")
    fi
}

# The request's options without a trailing --video, whose file the pieces
# name: sets request.
set_request() {
    request=("$@")
    if ((${#request[@]} > 0)) && [[ ${request[-1]} == --video ]]; then unset 'request[-1]'; fi
}

# Puts the pieces together into OUTPUT as its ending says.
merge_pieces() {  # RENDER OUTPUT PIECE...
    local render=$1 output=$2
    shift 2
    case ${output,,} in
    *.mp4 | *.webm) "$render" --merge "$@" --video "$output" ;;
    *.exr) "$render" --merge "$@" --save-counts "$output" ;;
    *) "$render" --merge "$@" -o "$output" ;;
    esac
}

# Refuses, naming the script and the option, a count of pieces that is not a
# whole number above 0: check_pieces SCRIPT OPTION VALUE.
check_pieces() {
    [[ $3 =~ ^[1-9][0-9]*$ ]] || { echo "$1: $2 \"$3\" is not a whole number above 0" >&2; exit 2; }
}
