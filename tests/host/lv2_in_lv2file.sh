#!/usr/bin/env bash
# Renders a file through an LV2 bundle in lv2file (Debian), a host that offers no bounded block length
# and hands the plug-in runs of whatever length it is asked for (here longer than the plug-in assumes),
# and compares the result with the renderer's output of the same file with the same settings.
#
# usage: lv2_in_lv2file.sh BUNDLE_DIR PLUGIN_URI RENDERER PROGRAM LATENCY_SAMPLES MAX_DIFFERENCE_DB
set -euo pipefail

bundle="$1" uri="$2" renderer="$3" program="$4" latency="$5" maxDifferenceDb="$6"
command -v lv2file >/dev/null || { echo "SKIP: lv2file is not installed (scripts/setup.sh installs it)"; exit 77; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
export LV2_PATH="$(dirname "$bundle")"

# Ten seconds of stereo material: two tones and noise, with a slow swell, at 48 kHz in 32-bit float.
ffmpeg -hide_banner -loglevel error -f lavfi \
    -i "aevalsrc=(0.25*sin(2*PI*110*t)+0.08*sin(2*PI*2900*t)+0.1*(random(0)-0.5))*(0.6+0.4*sin(2*PI*0.3*t))|(0.25*sin(2*PI*165*t)+0.08*sin(2*PI*5100*t)+0.1*(random(1)-0.5))*(0.6+0.4*sin(2*PI*0.3*t)):s=48000:d=10" \
    -c:a pcm_f32le "$work/in.wav"

# Runs of 10000 frames: more than the 4096 the plug-in assumes without a bound.
lv2file -i "$work/in.wav" -o "$work/lv2.wav" -b 10000 "$uri" >"$work/lv2file.log" 2>&1 \
    || fail "lv2file could not render through $uri: $(cat "$work/lv2file.log")"
"$renderer" "$program" "$work/in.wav" -o "$work/ref.wav" --set correct=off --bits 32f >"$work/render.log" 2>&1 \
    || fail "the renderer failed: $(cat "$work/render.log")"

# lv2file does not remove the latency: drop its first LATENCY samples. The renderer settles the gain
# ramps on a quarter second of silence first, lv2file starts cold: compare from the first second on.
stats="$(ffmpeg -hide_banner -nostats -i "$work/lv2.wav" -i "$work/ref.wav" -filter_complex \
    "[0]atrim=start_sample=$latency,asetpts=PTS-STARTPTS,aformat=sample_fmts=dbl:channel_layouts=stereo[a];[1]aformat=sample_fmts=dbl:channel_layouts=stereo[b];[a][b]amerge=inputs=2,pan=stereo|c0=c0-c2|c1=c1-c3,atrim=start=1,astats=measure_perchannel=none:measure_overall=Peak_level" \
    -f null - 2>&1)"
difference="$(sed -n 's/.*Peak level dB: *\(-*[0-9.inf]*\).*/\1/p' <<<"$stats" | tail -1)"
[ -n "$difference" ] || fail "no difference could be measured: $stats"
level="$(ffmpeg -hide_banner -nostats -i "$work/lv2.wav" -af volumedetect -f null - 2>&1 | sed -n 's/.*max_volume: \(-*[0-9.]*\) dB.*/\1/p')"
awk -v p="$level" 'BEGIN { exit !(p > -30) }' || fail "lv2file's output is silent (peak $level dB)"
awk -v d="$difference" -v m="$maxDifferenceDb" 'BEGIN { exit !(d == "-inf" || d <= m) }' \
    || fail "lv2file's output differs from the renderer's by $difference dB (allowed $maxDifferenceDb dB)"
echo "ok: $uri rendered in lv2file in runs of 10000 frames, peak $level dB, differing from the renderer by at most $difference dB"
