#!/usr/bin/env bash
# Nothing moves: a fixed set of quillon-render commands covering every style,
# tone, colour mode, view, palette file, band, counts file, video and motion,
# the orbit modes, the listings and the refusals. Each command's exit status,
# its output and messages, and the SHA-256 of every file it writes or changes
# are compared with the record kept in tests/render/data/golden.txt, made by
# the version whose output everything must keep.
#
#   golden_test.sh path/to/quillon-render path/to/png-text OLD.png RECORD [--record]
#
# --record writes RECORD anew instead of comparing (only when a change of
# output is meant, and said so in its commit).
set -uo pipefail
render=$(realpath "${1:?usage: golden_test.sh RENDER PNG-TEXT OLD.png RECORD [--record]}")
pngtext=$(realpath "${2:?the png-text tool}")
old=$(realpath "${3:?a picture of version 2.1}")
record=$(realpath -m "${4:?the record}")
mode=${5:-compare}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
actual=$work/.record
: > "$actual"

declare -A seen     # file -> its hash when last listed
declare -A stamped  # file -> its size, times and inode when last hashed

# The files written or changed since the last case, with their hashes. Only
# a file whose size, times or inode moved is hashed again: every output is
# written anew under a fresh inode, so an unchanged stamp is an unchanged file.
changed_files() {
    local file stamp hash
    local -A stamps=()
    while IFS= read -r -d '' file && IFS= read -r -d '' stamp; do
        stamps[${file#./}]=$stamp
    done < <(find . -type f ! -name '.record' ! -name '.out' ! -name '.err' -printf '%p\0%s %T@ %C@ %i\0')
    while IFS= read -r -d '' file; do
        file=${file#./}
        [[ ${stamped[$file]:-} == "${stamps[$file]}" ]] && continue
        stamped[$file]=${stamps[$file]}
        hash=$(sha256sum "$file" | cut -c1-64)
        if [[ ${seen[$file]:-} != "$hash" ]]; then
            echo "file $file $hash"
            seen[$file]=$hash
        fi
    done < <(find . -type f ! -name '.record' ! -name '.out' ! -name '.err' -print0 | sort -z)
}

# Texts that differ from machine to machine or run to run: this run's folder,
# the memory, the time and rate of a closing progress line; the lines a slow
# run prints while it works are left out.
normalised() {
    sed -e '/^[^:]*: [0-9]*% (/d' -e "s|$work|WORK|g" -e 's/three quarters of the machine.s, [0-9]*M here/three quarters of the machine'"'"'s, NM here/' \
        -e 's/ in [0-9:]* ([0-9.]* [kMG]* *[a-z]*\/s)$/ in TIME (RATE)/' -e 's/ in [0-9:]*$/ in TIME/' \
        -e 's/for this processor ([^)]*)/for this processor (CPU)/'
}

# case NAME ARGUMENTS...: runs quillon-render with the arguments, quietly.
# verbose NAME ARGUMENTS...: the same with its progress.
case_() {
    local name=$1
    shift
    run_ "$name" "$@" -q
}
verbose() { run_ "$@"; }
run_() {
    local name=$1 status
    shift
    "$render" "$@" > .out 2> .err
    status=$?
    {
        echo "== $name: status $status"
        normalised < .out | sed 's/^/out: /'
        normalised < .err | sed 's/^/err: /'
        changed_files
    } >> "$actual"
}

# --- inputs ---
printf '# dusk\n0 #0b1030\n0.4 180 40 90\n1 #ffe8c0\n' > dusk.txt
cat > glow.ggr <<'GGR'
GIMP Gradient
Name: Glow
2
0.000000 0.300000 0.500000 0.000000 0.000000 0.200000 1.000000 1.000000 0.000000 0.000000 1.000000 2 1
0.500000 0.500000 1.000000 1.000000 0.000000 0.000000 1.000000 1.000000 1.000000 0.600000 1.000000 3 0 0 0
GGR
printf '\r\nHenon      a = 1.4   b = 0.3\r\n\r\n\r\nHopalong(1)      a = 0.724   b = -0.565   c = -0.117\r\n\r\n' > captions.txt
mkdir found sheet
printf '\r\n\r\n' > empty-captions.txt
printf '0 #000000\n0.5 #12\n1 #ffffff\n' > bad-stops.txt
cp "$old" old.png
changed_files > /dev/null

# --- listings ---
case_ help --help
case_ version --version
case_ list --list
case_ palettes --palettes

# --- classic pictures ---
case_ classic-henon --figure Henon --size 96x72 --points 2e5 -o classic-henon.png
case_ classic-passes --figure Hopalong --size 96x72 --passes 3 -o classic-passes.png
case_ classic-bif --figure Bifurcation --param start=2.9 --size 120x90 --points 1e5 -o classic-bif.png
case_ classic-lorenz --figure "Lorenz Orbits (XZ)" --frame 320x240 --scale 0.5 --points 1e5 -o classic-lorenz.png
case_ classic-background --figure Tree --size 80x60 --points 1e5 --background white --seed 9 -o classic-bg.png
case_ classic-random --random 77 --size 64x48 --points 1e5 -o classic-random.png
case_ classic-random-figure --random 123 --figure "Eqn 8A" --size 64x48 --points 1e5 -o classic-random-figure.png
case_ classic-caption --caption "Henon      a = 1.4   b = 0.3" --size 64x48 --points 1e5
case_ classic-from-all --from captions.txt --all --size 64x48 --points 5e4
case_ classic-from-line --from captions.txt --line 5 --size 64x48 --points 5e4 -o from-line.png
case_ classic-from-last --from captions.txt --size 64x48 --points 5e4 -o from-last.png
case_ classic-view --figure Henon --size 96x72 --center 0.6,0.19 --zoom 6 --points 2e5 -o classic-view.png
case_ classic-fit --figure Tetras --size 96x72 --fit --points 2e5 -o classic-fit.png
case_ classic-comet --figure Comet --size 96x72 --points 2e5 -o classic-comet.png
case_ classic-nothing --figure Henon --size 64x48 --center 50,50 --zoom 100 --points 1e4 -o classic-nothing.png
verbose classic-verbose --figure Lozi --size 64x48 --points 1e4 -o classic-verbose.png

# --- density pictures: tones, controls, colours, palettes, depth, views ---
case_ density-log --figure Henon --style density --size 96x72 --points 2e5 -o density-log.png
case_ density-eq --figure Lozi --style density --tone eq --size 96x72 --points 2e5 -o density-eq.png
case_ density-flame --figure Threeply --style density --tone flame --brightness 3 --gamma 2.2 \
    --gamma-threshold 0.02 --vibrancy 0.5 --highlight 1 --exposure -0.5 --size 96x72 --points 2e5 -o density-flame.png
case_ density-speed --figure "Lorenz Orbits (XY)" --style density --colour-by speed --size 96x72 --points 2e5 \
    -o density-speed.png
case_ density-angle --figure Hopalong --style density --colour-by angle --size 96x72 --points 2e5 -o density-angle.png
case_ density-turn --figure Martin --style density --colour-by turn --palette ocean --size 96x72 --points 2e5 \
    -o density-turn.png
case_ density-map --figure Tree --style density --colour-by map --size 96x72 --points 2e5 -o density-map.png
case_ density-map-passes --figure Henon --style density --colour-by map --size 96x72 --points 2e5 -o density-map2.png
case_ density-age --figure Gingerbread --style density --colour-by age --size 96x72 --points 2e5 -o density-age.png
case_ density-bif --figure Bifurcation --style density --colour-by speed --size 120x90 --points 2e5 -o density-bif.png
case_ density-bif-view --figure Bifurcation --style density --center 3.7,0.5 --zoom 3 --size 120x90 --points 2e5 \
    -o density-bif-view.png
case_ density-file-txt --figure Henon --style density --palette dusk.txt --size 64x48 --points 1e5 -o dusk.png
case_ density-file-ggr --figure Henon --style density --palette glow.ggr --depth 16 --size 64x48 --points 1e5 -o glow.png
verbose density-aa --figure Sierpinski --style density --aa 2 --background '#102030' --size 64x48 --points 1e5 -o aa.png
case_ density-view --figure Henon --style density --size 96x72 --zoom 6 --center 0.6,0.19 --points 2e5 -o density-view.png
case_ density-fit --figure Hopalong --style density --fit --size 96x72 --points 2e5 -o density-fit.png
case_ density-random --random 4242 --style density --size 64x48 --points 1e5 -o density-random.png
case_ density-threads --figure "Eqn 3" --style density --size 64x48 --points 3e6 -j 2 -o density-j2.png
case_ density-threads-1 --figure "Eqn 3" --style density --size 64x48 --points 3e6 -j 1 -o density-j1.png
case_ density-bands --figure Henon --style density --size 4000x3000 --points 2e6 --memory 80M -j 1 -o bands.png

# --- replays ---
case_ replay-old --replay old.png -o old-again.png
case_ replay-classic --replay classic-view.png -o classic-view-again.png
case_ replay-fit --replay classic-fit.png -o classic-fit-again.png
case_ replay-density --replay density-flame.png -o density-flame-again.png
case_ replay-speed --replay density-speed.png -o density-speed-again.png
case_ replay-random --replay classic-random.png -o classic-random-again.png
case_ replay-file --replay dusk.png -o dusk-again.png
case_ replay-bands --replay bands.png -o bands-again.png
case_ replay-over --replay density-log.png --tone eq --palette viridis --size 48x36 -o replay-over.png
case_ replay-over-view --replay classic-view.png --zoom 2 -o replay-over-view.png
case_ replay-style --replay classic-henon.png --style density -o replay-style.png

# --- counts files ---
case_ counts-save --figure Henon --style density --size 80x60 --aa 2 --points 1048581 --save-counts kept.exr
case_ counts-save-picture --figure Henon --style density --colour-by speed --size 80x60 --points 2e5 \
    --save-counts speed.exr -o speed.png
case_ counts-save-angle --figure Hopalong --style density --colour-by angle --size 80x60 --points 2e5 \
    --save-counts angle.exr
case_ counts-retone --retone kept.exr -o retoned.png
case_ counts-retone-look --retone kept.exr --tone flame --exposure 1 --palette ocean --background '#102030' \
    --depth 16 -o retoned-look.png
case_ counts-retone-speed --retone speed.exr --palette magma -o retoned-speed.png
case_ counts-retone-angle --retone angle.exr --tone eq -o retoned-angle.png
case_ counts-replay-retoned --replay retoned-look.png -o retoned-again.png
cp kept.exr continued.exr
changed_files > /dev/null
case_ counts-continue --continue continued.exr --points 4000 -j 1 -o continued.png
case_ counts-continue-again --continue continued.exr --points 1e5 -j 2

# --- videos ---
case_ video-classic --figure Henon --size 64x48 --points 1e5 --seconds 1 --fps 10 --video v-classic.mp4
case_ video-density --figure Hopalong --style density --size 64x48 --points 2e5 --seconds 1 --fps 8 \
    --video v-density.mp4
case_ video-bif --figure Bifurcation --size 64x48 --points 1e5 --seconds 1 --fps 6 --video v-bif.mp4
case_ video-webm --figure Lozi --size 64x48 --points 1e5 --seconds 1 --fps 5 --video v.webm
case_ video-zoom --figure Henon --style density --size 64x48 --points 1e5 --seconds 1 --fps 6 \
    --zoom-to 0.6,0.19,8 --ease --video v-zoom.mp4
case_ video-morph --figure Henon --style density --size 64x48 --points 1e5 --seconds 1 --fps 6 \
    --morph a=1.2:1.4 --morph b=0.2:0.3 --video v-morph.mp4
case_ video-morph-fit --figure Hopalong --style density --size 64x48 --points 1e5 --seconds 1 --fps 6 \
    --morph a=0.4:0.8 --fit --video v-morph-fit.mp4
case_ video-classic-morph --figure Henon --size 64x48 --points 1e5 --seconds 1 --fps 4 --morph a=1.3:1.4 \
    --video v-classic-morph.mp4
case_ video-title --figure Lorenz --size 160x120 --points 1e5 --seconds 1 --fps 4 --title --video v-title.mp4
verbose video-colour --figure Henon --style density --colour-by age --size 64x48 --points 1e5 --seconds 1 --fps 5 \
    --video v-colour.mp4
case_ video-replay --replay v-morph.mp4
case_ video-replay-other --replay v-zoom.mp4 --video v-zoom-again.mp4
case_ video-replay-no-title --replay v-title.mp4 --no-title --video v-untitled.mp4
case_ video-replay-picture --replay v-density.mp4 -o v-density.png

# --- orbit modes ---
case_ stats --figure Henon --stats
case_ stats-json --figure "Lorenz Orbits (XY)" --json --steps 1e5
case_ stats-picture --figure Lozi --stats --steps 1e5 --size 64x48 --points 1e5 -o stats.png
case_ stats-from --from captions.txt --all --stats --steps 1e4
case_ interesting --random 5 --figure Henon --interesting --size 64x48 --points 1e5 -o interesting.png
case_ interesting-stats --random 7 --interesting --stats --steps 1e5 --size 64x48 --points 1e5
case_ interesting-none --random 3 --figure Tetras --interesting --max-draws 3 --min-exponent 9 --steps 1e4
case_ search --search 2 --random 11 --figure Henon --size 64x48 --points 1e5 --steps 1e5 -o found/fig.png
case_ search-json --search 1 --random 11 --json --steps 1e5 --size 48x36 --points 5e4 -o sheet/s.png
verbose survey --survey 2 --random 1 --steps 1e4
case_ survey-json --survey 3 --random 2 --figure Lozi --json --steps 1e4
case_ variations --figure Hopalong --variations 4 --size 48x36 --points 1e5 -o var.png
case_ variations-sweep --figure Henon --variations 3 --sweep a=1.2:1.4 --size 48x36 --points 5e4 -o sweep.png

# --- refusals: the command line ---
case_ no-source --points 100
case_ unknown-figure --figure nosuch
case_ unknown-parameter --figure henon --param c=1
case_ repeated-parameter --figure henon --param a=1.3 --param a=1.4
case_ parameter-not-number --figure henon --param a=1.4x
case_ parameter-not-label --figure henon --param a
case_ param-without-figure --param a=1
case_ random-and-param --random 3 --figure henon --param a=1
case_ not-a-caption --caption Nothing
case_ study-caption --caption 3N+1
case_ caption-lacks --caption "Henon a = 1"
case_ zero-points --figure henon --points 0
case_ negative-points --figure henon --points -10
case_ points-not-number --figure henon --points many
case_ points-not-whole --figure henon --points 1.5
case_ points-too-many --figure henon --points 1e300
case_ points-and-passes --figure henon --points 10 --passes 2
case_ bif-passes --figure bifurcation --passes 2
case_ bif-start --figure bifurcation --param start=5
case_ scale-and-size --figure henon --scale 2 --size 800x600
case_ scale-zero --figure henon --scale 0
case_ scale-too-large --figure henon --scale 100
case_ scale-not-number --figure henon --scale big
case_ too-large-side --figure henon --size 70000x100
case_ too-large-png --figure henon --style density --size 1000001x10
case_ too-much-memory --figure henon --style density --size 40000x40000 --memory 64M
case_ bad-memory --figure henon --style density --memory 1K
case_ bad-size --figure henon --size 800by600
case_ bad-frame --figure henon --frame 0x5
case_ bad-tone --figure henon --style density --tone loud
case_ bad-palette --figure henon --style density --palette plaid
case_ bad-palette-file --figure henon --style density --palette bad-stops.txt
case_ bad-depth --figure henon --style density --depth 12
case_ bad-aa --figure henon --style density --aa 9
case_ bad-threads --figure henon --style density -j 5000
case_ bad-style --figure henon --style oil
case_ bad-background --figure henon --background glow
case_ bad-colour --figure henon --style density --colour-by smell
case_ bif-angle --figure bifurcation --style density --colour-by angle
case_ classic-colour --figure henon --colour-by speed
case_ classic-gamma --figure henon --gamma 2
case_ classic-aa --figure henon --aa 2
case_ bad-gamma --figure henon --style density --gamma none
case_ bad-gamma-value --figure henon --style density --gamma -1
case_ bad-center --figure henon --center 1
case_ bad-zoom --figure henon --zoom 0
case_ bad-zoom-text --figure henon --zoom far
case_ fit-and-zoom --figure henon --fit --zoom 2
case_ two-sources --figure henon --caption Henon
case_ random-and-caption --random 1 --caption Henon
case_ replay-and-figure --replay old.png --figure henon
case_ line-without-from --figure henon --line 2
case_ line-and-all --from captions.txt --line 2 --all
case_ line-beyond --from captions.txt --line 9
case_ line-empty --from captions.txt --line 1
case_ from-empty --from empty-captions.txt
case_ from-missing --from nowhere.txt
case_ from-folder --from .
case_ replay-plain --replay captions.txt
case_ replay-missing --replay nowhere.png
case_ bad-seed --random 99999999
case_ bad-pass-seed --figure henon --seed -1
case_ unknown-option --figure henon --colour red
case_ missing-value --figure
case_ output-folder --figure henon -o .
case_ output-nowhere --figure henon -o nowhere/x.png
case_ video-and-output --figure henon --video a.mp4 -o a.png
case_ seconds-without-video --figure henon --seconds 2
case_ title-and-no-title --figure henon --video a.mp4 --title --no-title
case_ video-bad-name --figure henon --video a.avi
case_ video-odd-size --figure henon --size 63x48 --video a.mp4
case_ video-too-large --figure henon --size 9000x4000 --video a.mp4
case_ video-16-bit --figure henon --style density --depth 16 --video a.mp4
case_ video-bad-seconds --figure henon --video a.mp4 --seconds 0
case_ video-bad-fps --figure henon --video a.mp4 --fps 1000
case_ video-bad-zoom-to --figure henon --video a.mp4 --zoom-to 1,2
case_ video-bad-morph --figure henon --video a.mp4 --morph a=1
case_ video-morph-unknown --figure henon --video a.mp4 --morph q=1:2
case_ video-morph-twice --figure henon --video a.mp4 --morph a=1:2 --morph a=1:3
case_ video-morph-random --random 4 --figure henon --video a.mp4 --morph a=1:2
case_ video-morph-bif --figure bifurcation --video a.mp4 --morph start=1:2
case_ video-ease-still --figure henon --video a.mp4 --ease
case_ video-fit-zoom --figure henon --video a.mp4 --fit --zoom-to 1,1,2
case_ save-classic --figure henon --points 100 --save-counts out.exr
case_ save-video --figure henon --style density --points 100 --save-counts out.exr --video out.mp4
case_ save-all --from captions.txt --all --style density --save-counts out.exr
case_ save-same --figure henon --style density --save-counts out.png -o out.png
case_ save-stats --figure henon --style density --stats --save-counts out.exr
case_ retone-picture --retone density-log.png
case_ retone-missing --retone nowhere.exr
case_ retone-colour --retone angle.exr --colour-by speed
case_ retone-points --retone kept.exr --points 100
case_ retone-figure --retone kept.exr --figure lozi
case_ retone-size --retone kept.exr --size 80x60
case_ retone-video --retone kept.exr --video a.mp4
case_ retone-stats --retone kept.exr --stats
case_ retone-itself --retone kept.exr -o kept.exr
case_ continue-no-points --continue kept.exr
case_ continue-passes --continue kept.exr --passes 3
case_ continue-too-far --continue kept.exr --points 1e15
case_ retone-and-continue --retone kept.exr --continue kept.exr --points 100
case_ interesting-no-random --figure henon --interesting
case_ interesting-and-search --random 1 --interesting --search 2
case_ search-none --search 0
case_ search-not-number --search many
case_ search-caption --search 2 --caption Henon
case_ search-unknown --search 2 --figure nosuch
case_ search-no-folder --search 2 --random 1 -o nowhere/fig.png
case_ survey-param --survey 2 --figure henon --param a=1
case_ lit-above --random 1 --interesting --min-lit 2
case_ lit-crossed --random 1 --interesting --min-lit 0.5 --max-lit 0.1
case_ dimension-crossed --random 1 --interesting --min-dimension 1.5 --max-dimension 1.1
case_ exponent-text --random 1 --interesting --min-exponent big
case_ no-draws --random 1 --interesting --max-draws 0
case_ threshold-alone --figure henon --stats --min-lit 0.1
case_ draws-alone --figure henon --max-draws 3
case_ few-steps --figure henon --stats --steps 10
case_ stats-bif --figure bifurcation --stats
case_ stats-unknown --figure henon --param q=1 --stats

# --- refusals: a damaged picture text ---
damaged() {  # NAME PICTURE EDITS...
    local name=$1 picture=$2
    shift 2
    "$pngtext" "$picture" "damaged-$name.png" "$@" || echo "png-text failed: $name" >> "$actual"
    changed_files > /dev/null
    case_ "damaged-$name" --replay "damaged-$name.png" -o damaged-out.png
}
damaged bif-passes classic-bif.png quillon:passes=3
damaged bif-start classic-bif.png quillon:param:start=5
damaged points-huge density-log.png quillon:points=1e300
damaged points-part density-log.png quillon:points=12.5
damaged passes-huge density-log.png -quillon:points quillon:passes=1e14
damaged seed-negative density-log.png quillon:seed=-5
damaged seed-large density-log.png quillon:seed=99999999
damaged plan-unknown density-log.png quillon:plan=7
damaged plan-zero density-log.png quillon:plan=0
damaged zoom-zero classic-view.png quillon:zoom=0
damaged zoom-text classic-view.png quillon:zoom=near
damaged zoom-alone density-log.png quillon:zoom=2
damaged center-one classic-view.png quillon:center=0.5
damaged center-huge classic-view.png quillon:center=1e308,1e308 quillon:zoom=1e9
damaged frame-empty density-log.png quillon:frame=0x0
damaged size-huge density-log.png quillon:size=1000001x10
damaged size-text density-log.png quillon:size=big
damaged depth density-log.png quillon:depth=12
damaged aa density-log.png quillon:aa=9
damaged tone density-log.png quillon:tone=loud
damaged palette density-log.png quillon:palette=plaid
damaged definition dusk.png quillon:palette-definition='0;1'
damaged definition-empty dusk.png quillon:palette-definition=
damaged background density-log.png quillon:background=glow
damaged param-text density-log.png quillon:param:a=abc
damaged param-inf density-log.png quillon:param:a=inf
damaged figure density-log.png quillon:figure=Nothing
damaged no-figure density-log.png -quillon:figure
damaged style density-log.png quillon:style=oil
damaged source density-log.png quillon:source=dream
damaged no-frame density-log.png -quillon:frame
damaged colour density-speed.png quillon:colour-by=smell
damaged range density-speed.png quillon:colour-range=3,1
damaged gamma density-flame.png quillon:gamma=-2
damaged random-seed classic-random.png quillon:figure=Henon
damaged lacks-seed density-log.png -quillon:seed

if [[ $mode == --record ]]; then
    cp "$actual" "$record"
    echo "golden: recorded $(grep -c '^== ' "$actual") cases in $record"
    exit 0
fi
if ! diff -u "$record" "$actual" > .diff; then
    head -200 .diff >&2
    echo "golden: the output differs from the record (above: - recorded, + now)" >&2
    exit 1
fi
echo "golden: $(grep -c '^== ' "$actual") cases as recorded"
