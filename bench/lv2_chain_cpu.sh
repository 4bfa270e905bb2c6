#!/usr/bin/env bash
# CPU of Solmere Master's LV2 bundle against a chain of general LV2 plug-ins doing the same kinds of
# work with true-peak oversampling: x42 fil4 (EQ, eight sections on), LSP compressor, LSP limiter at
# Half x4 oversampling, x42 dpl (true peak on) and the x42 EBU R128 meter. Every plug-in's run() is
# timed in thread CPU time by bench/lv2_chain_cpu.c over the same music, blocks of 512, the chains
# taking turns each round. Needs the packages scripts/setup.sh installs and a built bundle.
#
#   bench/lv2_chain_cpu.sh [MUSIC_FILE] [ROUNDS]
#
# MUSIC_FILE (any format ffmpeg reads; by default 60 s of game music from freedroidrpg-data) is
# converted to 44.1 kHz stereo and its first 60 s used.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
build="${BUILD_DIR:-$root/build}"
music="${1:-/usr/share/freedroidrpg/data/sound/music/AmbientBattle.ogg}"
rounds="${2:-7}"

bundle_dir="$(dirname "$(find "$build" -type d -name 'Solmere Master.lv2' | head -n 1)")"
if [ -z "$bundle_dir" ] || [ "$bundle_dir" = "." ]; then
    echo "no Solmere Master.lv2 under $build: build the SolmereMaster_LV2 target first" >&2
    exit 1
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cc -std=c11 -O2 -Wall -Wextra "$here/lv2_chain_cpu.c" $(pkg-config --cflags --libs lilv-0) -o "$work/lv2_chain_cpu"
ffmpeg -hide_banner -loglevel error -y -i "$music" -t 60 -f f32le -acodec pcm_f32le -ac 2 -ar 44100 "$work/music.f32"

export LV2_PATH="$bundle_dir:/usr/lib/lv2:/usr/local/lib/lv2"
"$work/lv2_chain_cpu" "$work/music.f32" 44100 "$rounds" 512 \
    https://solmere.audio/plugins/master \
    -- \
    "http://gareus.org/oss/lv2/fil4#stereo" HighPass=1 LowPass=1 LSsec=1 sec1=1 sec2=1 sec3=1 sec4=1 HSsec=1 \
        LSgain=1 gain1=2 gain2=-2 gain3=1.5 gain4=-1 HSgain=1 \
    http://lsp-plug.in/plugins/lv2/compressor_stereo \
    http://lsp-plug.in/plugins/lv2/limiter_stereo ovs=5 \
    "http://gareus.org/oss/lv2/dpl#stereo" truepeak=1 \
    "http://gareus.org/oss/lv2/meters#EBUr128" \
    | tee "$work/out.txt" | grep -E '^chain'

ours="$(awk '/^chain 0 total median/ { print $5 }' "$work/out.txt")"
peers="$(awk '/^chain 1 total median/ { print $5 }' "$work/out.txt")"
awk -v a="$ours" -v b="$peers" 'BEGIN { printf "Solmere Master / peer chain CPU: %.3f\n", a / b }'
