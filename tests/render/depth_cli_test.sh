#!/usr/bin/env bash
# Figures seen in depth on the command line: the camera and the depth looks
# refused in one line where they mean nothing, and every new key replayed
# byte for byte, from a picture and from a video.
#
#   depth_cli_test.sh path/to/quillon-render
source "$(dirname "${BASH_SOURCE[0]}")/cli_lib.sh"
cli_init depth_cli_test.sh "$@"

lorenz=(--figure "Lorenz Orbits (XZ)" --style density --size 160x120 --points 300000)

# --- refused: status 2, one line, no picture ---
expect_refusals <<'TABLE'
flat figure|--figure henon --style density --camera 10,10
flat typed figure|--figure clifford --solid
bifurcation|--figure bifurcation --camera 0,0
classic style|--figure lorenzorbitsxz --camera 10,10
one angle|--figure rossler --camera 10
not a number|--figure rossler --camera 10,up
infinite roll|--figure rossler --camera 0,0 --roll inf
eye inside|--figure rossler --camera 0,0 --perspective 0.3
negative eye|--figure rossler --camera 0,0 --perspective -2
unknown cue|--figure rossler --camera 0,0 --depth-cue haze
cue without camera|--figure rossler --depth-cue fog
solid without camera|--figure rossler --solid
stereo without camera|--figure rossler --stereo pair
unknown stereo|--figure rossler --camera 0,0 --stereo wobble
two colours|--figure rossler --camera 0,0 --depth-cue colour --colour-by speed
bad light|--figure rossler --camera 0,0 --solid --light 40
turntable without video|--figure rossler --camera 0,0 --turntable
TABLE
# Videos that cannot be made: refused in one line naming the reason (of a
# figure quick to frame: the refusal comes after the framing).
while IFS='|' read -r reason args; do
    # shellcheck disable=SC2086  # the table's arguments are words
    "$render" $args --seconds 0.25 --fps 8 --video out.mp4 -q 2> err.txt
    status=$?
    [[ $status -eq 2 && $(wc -l < err.txt) -eq 1 ]] || fail "$reason: status $status: $(cat err.txt)"
    grep -q -- "$reason" err.txt || fail "not refused for \"$reason\": $(cat err.txt)"
    [[ -e out.mp4 ]] && fail "$reason: left a video"
done <<'TABLE'
give --camera|--figure rossler --turntable
what --turntable turns|--figure lorenzorbitsxz --style density --camera 0,0 --turntable --morph yaw=0:90
a video shows one eye|--figure lorenzorbitsxz --style density --camera 0,0 --stereo anaglyph
at least 0.6|--figure lorenzorbitsxz --style density --camera 0,0 --morph perspective=0:2
TABLE

# --- made, and replayed byte for byte ---
"$render" "${lorenz[@]}" --camera 35,-20 --roll 10 --perspective 2.5 --fit --depth-cue fog -o fog.png -q ||
    fail "fog: status $?"
"$render" "${lorenz[@]}" --camera 35,20 --fit --solid --light 30,50 --aa 2 -o solid.png -q ||
    fail "solid: status $?"
"$render" "${lorenz[@]}" --camera 0,90 --depth-cue colour --stereo anaglyph -o ana.png -q ||
    fail "anaglyph: status $?"
"$render" "${lorenz[@]}" --camera 10,10 --stereo pair -o pair.png -q || fail "pair: status $?"
for picture in fog solid ana pair; do
    "$render" --replay $picture.png --threads 3 -o again.png -q || fail "$picture replay: status $?"
    cmp -s $picture.png again.png || fail "the replay of $picture.png differs"
done
[[ $(identify -format %w pair.png 2> /dev/null || echo 320) == 320 ]] || fail "a pair is not two pictures wide"

# The camera at 0,0 sees the figure as it is drawn flat, pixel for pixel.
"$render" "${lorenz[@]}" -o flat.png -q || fail "flat: status $?"
"$render" "${lorenz[@]}" --camera 0,0 -o level.png -q || fail "level: status $?"
"$render" --replay flat.png --camera 0,0 -o level-again.png -q || fail "level replay: status $?"
cmp -s level.png level-again.png || fail "a camera given on replay differs from one given at once"
if command -v compare > /dev/null; then
    [[ $(compare -metric AE flat.png level.png null: 2>&1) == 0 ]] || fail "the camera at 0,0 moved pixels"
fi

# A turntable video, and one whose camera slides, replayed byte for byte.
if command -v ffmpeg > /dev/null; then
    "$render" "${lorenz[@]}" --camera 0,15 --turntable --seconds 0.5 --fps 8 --video turn.mp4 -q ||
        fail "turntable: status $?"
    "$render" --replay turn.mp4 --video again.mp4 -q || fail "turntable replay: status $?"
    cmp -s turn.mp4 again.mp4 || fail "the replay of a turntable differs"
    "$render" "${lorenz[@]}" --camera 0,0 --morph pitch=0:60 --morph perspective=3:1.5 --seconds 0.5 --fps 8 \
        --video slide.mp4 -q || fail "camera morph: status $?"
    "$render" --replay slide.mp4 --video again.mp4 -q || fail "camera morph replay: status $?"
    cmp -s slide.mp4 again.mp4 || fail "the replay of a sliding camera differs"
fi

cli_finish depth_cli_test.sh
