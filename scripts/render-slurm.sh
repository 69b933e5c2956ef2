#!/usr/bin/env bash
#SBATCH --job-name=quillon-render
#SBATCH --array=1-8
#SBATCH --cpus-per-task=4
#SBATCH --output=quillon-render-%A_%a.log
# A poster or a video of quillon-render made by a Slurm job array: each task
# makes one piece (a share of the orbits, or a run of the frames), and a job
# that waits for the whole array puts the pieces together into the file one
# machine would have made. Run it on the login node, in a folder every node
# sees (the pieces are written there):
#
#   scripts/render-slurm.sh [-n N] [-c CPUS] [-r PROGRAM] OUTPUT -- QUILLON-RENDER OPTIONS...
#
# It submits the array of N tasks (default 8) of CPUS cores each (default 4,
# each task counting with as many threads) and the merge, and prints both job
# ids; the #SBATCH lines above give the other defaults, and sbatch's SBATCH_*
# variables change them. OUTPUT ending in .png or .exr
# is a picture or its counts (--shard K/N, merged with --merge); .mp4 or .webm
# a video (--frames K/N parts, joined with --merge). -r names the
# quillon-render the nodes run (default: quillon-render on their PATH).
#
#   scripts/render-slurm.sh -n 64 clifford.png -- --figure Clifford --style density \
#       --size 7680x4320 --points 1e12
#
# The same file is the array's batch script: sbatch runs it with "task", and
# each task takes its piece from SLURM_ARRAY_TASK_ID and SLURM_ARRAY_TASK_COUNT.
# By hand, the same two steps are:
#   array=$(sbatch --parsable --array=1-64 scripts/render-slurm.sh task quillon-render clifford.png -- ...)
#   sbatch --dependency=afterok:$array --wrap "quillon-render --merge clifford.png.pieces/*.exr -o clifford.png"
set -euo pipefail

usage() {
    sed -n '/^# A poster/,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0" >&2
    exit 2
}

# Under sbatch this file runs as Slurm's copy of it: the submit tells where
# the scripts are.
scripts=${QUILLON_SCRIPTS:-$(dirname "$(realpath "$0")")}
source "$scripts/render-pieces.sh"

# The pieces of OUTPUT are kept in a folder beside it.
piece_file() {  # OUTPUT K
    local kind
    kind=$(piece_kind "$1")
    echo "$1.pieces/piece-$2.$(piece_extension "$kind")"
}

if [[ ${1:-} == task ]]; then
    # One array task: its piece of the request.
    render=$2 output=$3
    [[ $4 == -- ]] || usage
    shift 4
    k=${SLURM_ARRAY_TASK_ID:?render-slurm: task runs inside a Slurm job array}
    n=${SLURM_ARRAY_TASK_COUNT:?render-slurm: task runs inside a Slurm job array}
    set_piece_options "$(piece_kind "$output")" "$k/$n" "$(piece_file "$output" "$k")"
    exec "$render" "$@" -j "${SLURM_CPUS_PER_TASK:-1}" "${piece_options[@]}"
fi

if [[ ${1:-} == merge ]]; then
    # The job after the array: every piece put together, then let go.
    render=$2 output=$3 n=$4
    files=()
    for ((k = 1; k <= n; k++)); do files+=("$(piece_file "$output" "$k")"); done
    merge_pieces "$render" "$output" "${files[@]}"
    rm -rf "$output.pieces"
    exit 0
fi

pieces=8
cpus=4
render=quillon-render
while getopts "n:c:r:h" option; do
    case $option in
    n) pieces=$OPTARG ;;
    c) cpus=$OPTARG ;;
    r) render=$OPTARG ;;
    *) usage ;;
    esac
done
shift $((OPTIND - 1))
(($# >= 2)) && [[ $2 == -- ]] || usage
output=$1
shift 2
check_pieces render-slurm -n "$pieces"
piece_kind "$output" > /dev/null || exit 2
command -v sbatch > /dev/null || { echo "render-slurm: needs Slurm's sbatch on the PATH" >&2; exit 2; }
set_request "$@"

mkdir -p "$output.pieces"
script=$(realpath "$0")
export QUILLON_SCRIPTS=$scripts
array=$(sbatch --parsable --array="1-$pieces" --cpus-per-task="$cpus" "$script" task "$render" "$output" -- \
    "${request[@]}")
array=${array%%;*}
# Wrapped, the merge is a job of one task: this file's #SBATCH lines make arrays.
merge=$(sbatch --parsable --job-name=quillon-merge --dependency="afterok:$array" --output=quillon-merge-%j.log \
    --wrap "$(printf '%q ' "$script" merge "$render" "$output" "$pieces")")
echo "render-slurm: array $array makes the $pieces pieces; job ${merge%%;*} then makes $output"
