#!/usr/bin/env bash
# Pictures and videos made on several machines, as a user runs them: shares
# of the orbits (--shard) counted by GNU parallel through
# scripts/render-parallel.sh and added up (--merge) give the bytes of the
# picture and of the counts file one machine makes, and the merged picture
# replays; parts of a video's frames (--frames) joined give the bytes of the
# whole video; shares and parts of another request, given twice or missing,
# and bad share numbers are refused with one line and status 2.
#
#   shard_cli_test.sh path/to/quillon-render path/to/scripts/render-parallel.sh
source "$(dirname "${BASH_SOURCE[0]}")/cli_lib.sh"
parallel_script=$(realpath "${2:?usage: shard_cli_test.sh RENDER render-parallel.sh}")
cli_init shard_cli_test.sh "$@"

orbit=1048576  # one orbit of the growing plan
# Seven orbits in four shares of two, two, two and one; a colour by speed keeps
# sums, and the view and the speeds' range are found before counting.
henon=(--figure henon --style density --size 160x120 --aa 2 --points $((7 * orbit - 3)) --colour-by speed --fit)

# --- four shards through GNU parallel, merged: the bytes of one machine's ---
"$render" "${henon[@]}" -q -o whole.png --save-counts whole.exr || fail "the whole picture"
"$parallel_script" -r "$render" -j 4 4 merged.png -- "${henon[@]}" > /dev/null 2>&1 || fail "render-parallel.sh"
cmp -s whole.png merged.png || fail "the merged picture differs from the whole one"
# By hand, in another order, into the counts and the picture at once.
for k in 1 2 3 4; do "$render" "${henon[@]}" -q --shard $k/4 --save-counts "s$k.exr" || fail "share $k"; done
"$render" --merge s3.exr s1.exr s4.exr s2.exr -q --save-counts merged.exr -o merged-too.png || fail "--merge by hand"
cmp -s whole.exr merged.exr || fail "the merged counts file differs from the whole one"
cmp -s whole.png merged-too.png || fail "the picture merged with its counts differs from the whole one"
"$render" --replay merged.png -o replayed.png -q || fail "--replay of a merged picture"
cmp -s whole.png replayed.png || fail "the replay of a merged picture differs"
compgen -G '.render-parallel.*' > /dev/null && fail "render-parallel.sh left its pieces"

# --- by hand: the nearest points of a solid figure merge as the threads do ---
lorenz=(--figure LorenzOrbitsXZ --style density --size 96x72 --camera 60,20 --fit --solid --depth-cue fog
        --points $((3 * orbit)))
"$render" "${lorenz[@]}" -q -o lorenz.png || fail "a solid Lorenz"
for k in 1 2 3; do
    "$render" "${lorenz[@]}" -q -j 2 --shard $k/3 --save-counts "lorenz-$k.exr" || fail "share $k of a solid Lorenz"
done
"$render" --merge lorenz-3.exr lorenz-1.exr lorenz-2.exr -q -o lorenz-merged.png || fail "--merge of a solid Lorenz"
cmp -s lorenz.png lorenz-merged.png || fail "the merged solid Lorenz differs"

# --- refused: status 2, one line, nothing written ---
"$render" "${henon[@]/--fit/--zoom=2}" -q --shard 2/4 --save-counts other.exr || fail "a share of another request"
"$render" "${henon[@]}" -q --shard 2/3 --save-counts third.exr || fail "a share of three"
expect_refusals <<'TABLE'
another request|--merge s1.exr other.exr s3.exr s4.exr
a share twice|--merge s1.exr s2.exr s2.exr s3.exr s4.exr
a share missing|--merge s1.exr s2.exr s4.exr
shares of another count|--merge s1.exr third.exr
a whole picture's counts|--merge s1.exr s2.exr s3.exr s4.exr whole.exr
a picture|--merge s1.exr s2.exr s3.exr whole.png
with a look|--merge s1.exr s2.exr s3.exr s4.exr --palette ocean
with a shard|--merge s1.exr s2.exr s3.exr s4.exr --shard 1/4
retone a share|--retone s1.exr
continue a share|--continue s1.exr --points 100
share zero|--figure henon --style density --points 100 --shard 0/4 --save-counts out.exr
share above the count|--figure henon --style density --points 100 --shard 5/4 --save-counts out.exr
no shares|--figure henon --style density --points 100 --shard 1/0 --save-counts out.exr
shard junk|--figure henon --style density --points 100 --shard 1of4 --save-counts out.exr
shard negative|--figure henon --style density --points 100 --shard -1/4 --save-counts out.exr
shard with a picture|--figure henon --style density --points 100 --shard 1/4
TABLE
said() { "$render" "$@" -q -o out.png 2>&1 >/dev/null; }
[[ $(said --merge s1.exr other.exr s3.exr s4.exr) == "quillon-render: other.exr: "*"quillon:center differs"* ]] ||
    fail "a share of another request is not named, nor what differs"
[[ $(said --merge s1.exr s2.exr s2.exr s3.exr s4.exr) == *"s2.exr: holds 2 of the 4 shares again"* ]] ||
    fail "a share given twice is not named"
[[ $(said --merge s4.exr s1.exr) == *"no file holds 2 to 3 of the 4 shares"* ]] || fail "the missing shares are not told"

# --- a video in parts: joined, the bytes of the whole video ---
video=(--figure henon --style density --size 64x48 --points 300000 --seconds 1 --fps 8 --zoom-to 0.63,0.19,4 --title)
"$render" "${video[@]}" -q --video whole.mp4 || fail "the whole video"
"$render" "${video[@]}" -q --frames 1:4 --video part-1.mkv || fail "frames 1 to 4"
"$render" "${video[@]}" -q --frames 2/2 --video part-2.mkv || fail "the second half of the frames"
"$render" --merge part-2.mkv part-1.mkv -q --video joined.mp4 || fail "--merge of the parts"
cmp -s whole.mp4 joined.mp4 || fail "the joined video differs from the whole one"
"$render" "${video[@]/--title/--no-title}" -q --frames 4:8 --video untitled.mkv || fail "a part of another video"
# As expect_refusals, without its -o: a video names its own file.
expect_video_refusals() {
    local name args status
    while IFS='|' read -r name args; do
        rm -f out.*
        # shellcheck disable=SC2086  # the table's arguments are words
        "$render" $args -q > /dev/null 2> err.txt
        status=$?
        [[ $status -eq 2 ]] || fail "$name: status $status, not 2"
        [[ $(wc -l < err.txt) -eq 1 ]] || fail "$name: stderr is not one line: $(cat err.txt)"
        compgen -G 'out.*' > /dev/null && fail "$name: left a file"
        compgen -G '.*.partial-*' > /dev/null && fail "$name: left a partial file"
    done
}
expect_video_refusals <<'TABLE'
a part of another video|--merge part-1.mkv untitled.mkv --video out.mp4
a part twice|--merge part-1.mkv part-1.mkv part-2.mkv --video out.mp4
frames missing|--merge part-2.mkv --video out.mp4
a whole video|--merge part-1.mkv whole.mp4 --video out.mp4
frames beyond the video|--figure henon --frames 7:9 --seconds 1 --fps 8 --video out.mkv
frames backwards|--figure henon --frames 3:2 --video out.mkv
frames junk|--figure henon --frames 1-3 --video out.mkv
a part as mp4|--figure henon --frames 1:2 --video out.mp4
frames of no video|--figure henon --frames 1:2
TABLE
[[ $("$render" --merge part-2.mkv --video out.mp4 2>&1) == *"no file holds 1 to 4 of the 8 frames"* ]] ||
    fail "the missing frames are not told"

cli_finish "quillon-render shards and parts"
