#!/usr/bin/env bash
# quillon-render's counts files as a user runs them: --save-counts keeps the
# counts (and draws a picture only with -o), --continue counts on into them to
# the bytes of one long run at any threads, --retone colours them again as a
# fresh render would and its picture replays, and files that are not ours or
# are damaged are refused with one line and status 2, writing nothing.
#
#   counts_cli_test.sh path/to/quillon-render
source "$(dirname "${BASH_SOURCE[0]}")/cli_lib.sh"
cli_init counts_cli_test.sh "$@"

henon=(--figure henon --style density --size 160x120 --aa 2)
orbit=1048576  # one orbit of the growing plan

# --- counts alone, or with the picture ---
"$render" "${henon[@]}" --points $((orbit + 5)) --save-counts alone.exr -q || fail "--save-counts alone"
[[ -s alone.exr ]] || fail "--save-counts wrote no counts"
compgen -G '*.png' > /dev/null && fail "--save-counts without -o drew a picture"
"$render" "${henon[@]}" --points $((orbit + 5)) --save-counts both.exr -o both.png -q || fail "--save-counts -o"
[[ -s both.png ]] || fail "--save-counts -o drew no picture"
cmp -s alone.exr both.exr || fail "the counts depend on whether a picture is drawn"

# --- counting on equals one run, whichever threads count either run ---
for threads in 1 2; do
    "$render" "${henon[@]}" --points $((orbit + 5 + 4000)) -j 2 --save-counts once.exr -o once.png -q ||
        fail "one run"
    cp alone.exr "on-$threads.exr"
    "$render" --continue "on-$threads.exr" --points 4000 -j "$threads" -o "on-$threads.png" -q ||
        fail "--continue with $threads threads"
    cmp -s once.exr "on-$threads.exr" || fail "--continue with $threads threads: the counts differ from one run"
    cmp -s once.png "on-$threads.png" || fail "--continue with $threads threads: the picture differs from one run"
    compgen -G ".on-$threads.exr.partial-*" > /dev/null && fail "--continue left a partial file"
done

# --- retone: the same picture as counted, another look as fresh, replayed ---
"$render" --retone both.exr -o same.png -q || fail "--retone"
[[ $(compare -metric AE both.png same.png null: 2>&1) == 0 ]] || fail "--retone without a look differs"
look=(--tone flame --exposure 1 --palette ocean --background '#102030' --depth 16)
"$render" --retone both.exr "${look[@]}" -o retoned.png -q || fail "--retone with a look"
"$render" "${henon[@]}" --points $((orbit + 5)) "${look[@]}" -o fresh.png -q || fail "fresh render"
[[ $(compare -metric AE fresh.png retoned.png null: 2>&1) == 0 ]] || fail "--retone differs from a fresh render"
"$render" --replay retoned.png -o replayed.png -q || fail "--replay of a retoned picture"
cmp -s replayed.png retoned.png || fail "the replay of a retoned picture differs"
grep -aq 'quillon:counts-file' retoned.png || fail "the retoned picture does not name its counts"

# --- a figure seen through a camera keeps its depth grids ---
lorenz=(--figure LorenzOrbitsXZ --style density --size 96x72 --aa 2 --camera 60,20 --fit)
depth=(--solid --depth-cue fog)
pixels() { convert "$1" -depth 16 rgb:- | sha256sum; }
"$render" "${lorenz[@]}" "${depth[@]}" --points $((orbit + 7)) -o direct.png -q || fail "a turned Lorenz"
"$render" "${lorenz[@]}" "${depth[@]}" --points $((orbit + 7)) --save-counts turned.exr -o turned.png -q ||
    fail "--save-counts of a turned Lorenz"
cmp -s direct.png turned.png || fail "--save-counts of a turned Lorenz draws another picture"
"$render" --retone turned.exr -o turned-retoned.png -q || fail "--retone of a turned Lorenz"
[[ $(pixels direct.png) == $(pixels turned-retoned.png) ]] || fail "--retone of a turned Lorenz differs"
"$render" --replay turned-retoned.png -o turned-replayed.png -q || fail "--replay of a retoned turned Lorenz"
cmp -s turned-replayed.png turned-retoned.png || fail "the replay of a retoned turned Lorenz differs"
# Another depth look the grids serve, as a fresh render draws it.
"$render" --retone turned.exr --depth-cue colour --light 20,10 -o turned-colour.png -q ||
    fail "--retone of a turned Lorenz coloured by depth"
"$render" "${lorenz[@]}" --solid --depth-cue colour --light 20,10 --points $((orbit + 7)) -o fresh-colour.png -q ||
    fail "a turned Lorenz coloured by depth"
[[ $(pixels fresh-colour.png) == $(pixels turned-colour.png) ]] || fail "--retone --depth-cue colour differs"
# Counted on, the grids too: the bytes of one run of all the points (its
# camera and view those of the first, as its picture replays them).
"$render" --replay turned.png --points $((orbit + 7 + 3000)) --save-counts turned-once.exr -o turned-once.png -q ||
    fail "one run of a turned Lorenz"
cp turned.exr turned-on.exr
"$render" --continue turned-on.exr --points 3000 -j 2 -o turned-on.png -q || fail "--continue of a turned Lorenz"
cmp -s turned-once.exr turned-on.exr || fail "--continue of a turned Lorenz: the counts differ from one run"
cmp -s turned-once.png turned-on.png || fail "--continue of a turned Lorenz: the picture differs from one run"
# Without a depth look, the counts keep no depth grids.
"$render" "${lorenz[@]}" --points 5000 --save-counts bare.exr -q || fail "--save-counts of a plain turned Lorenz"
"$render" "${lorenz[@]}" --depth-cue fog --points 5000 --save-counts fog.exr -q || fail "--save-counts with fog"
cp bare.exr bare-kept.exr
cp fog.exr fog-kept.exr
depth_counts_unchanged() {
    cmp -s bare.exr bare-kept.exr || fail "$1: changed the counts without depth grids"
    cmp -s fog.exr fog-kept.exr || fail "$1: changed the counts with nearness sums"
}
expect_refusals depth_counts_unchanged <<'TABLE'
retone fog without nearness|--retone bare.exr --depth-cue fog
retone colour without nearness|--retone bare.exr --depth-cue colour
retone solid without nearest|--retone fog.exr --solid
continue fog without nearness|--continue bare.exr --points 100 --depth-cue fog
continue solid without nearest|--continue fog.exr --points 100 --solid
save stereo anaglyph|--figure LorenzOrbitsXZ --style density --camera 60,20 --stereo anaglyph --points 100 --save-counts out.exr
save stereo pair|--figure LorenzOrbitsXZ --style density --camera 60,20 --stereo pair --points 100 --save-counts out.exr
TABLE
said() { "$render" "$@" -q 2>&1 >/dev/null; }
[[ $(said --retone bare.exr --depth-cue fog -o out.png) == *"count them again with --depth-cue fog"* ]] ||
    fail "the refusal of fog without nearness does not say what to do"
[[ $(said --retone fog.exr --solid -o out.png) == *"count them again with --solid"* ]] ||
    fail "the refusal of --solid without nearest does not say what to do"
[[ $(said --figure LorenzOrbitsXZ --style density --camera 60,20 --stereo pair --points 100 --save-counts out.exr) == \
    *"--stereo pair"* ]] || fail "the refusal of --stereo with --save-counts does not name it"
[[ -e out.exr ]] && fail "a refused --save-counts --stereo wrote its counts"

# --- refused: status 2, one line, nothing written, the counts unchanged ---
"$render" "${henon[@]}" --colour-by angle --points 5000 --save-counts angle.exr -q || fail "--colour-by angle"
head -c 2000 alone.exr > cut.exr
printf 'not an image' > text.exr
cp alone.exr kept.exr
counts_unchanged() { cmp -s alone.exr kept.exr || fail "$1: changed the counts"; }
expect_refusals counts_unchanged <<'TABLE'
retone a picture|--retone both.png
retone a text|--retone text.exr
retone cut short|--retone cut.exr
retone missing|--retone nowhere.exr
retone another colour|--retone angle.exr --colour-by speed
retone with points|--retone kept.exr --points 100
retone with a figure|--retone kept.exr --figure lozi
retone with a size|--retone kept.exr --size 80x60
continue without points|--continue kept.exr
continue with passes|--continue kept.exr --passes 3
continue a picture|--continue both.png --points 100
continue cut short|--continue cut.exr --points 100
continue too far|--continue kept.exr --points 1e15
retone and continue|--retone kept.exr --continue kept.exr --points 100
save a classic picture|--figure henon --points 100 --save-counts out.exr
save a video|--figure henon --style density --points 100 --save-counts out.exr --video out.mp4
save with stats|--figure henon --style density --stats --save-counts out.exr
TABLE
[[ -e out.exr ]] && fail "a refused --save-counts wrote its counts"

cli_finish "quillon-render counts files"
