#!/usr/bin/env bash
# Installs every Debian package the project needs. Safe to run again: it only calls apt-get
# when something is missing. ffmpeg is for the tests (its ebur128 filter is the independent
# loudness meter the renderer's loudness figures are checked against) and for the renderer's --codec
# checks (its libmp3lame, aac and libopus encoders). jackd, jalv and lv2info run the
# LV2 bundles in a real Linux host and read their metadata (lv2-dev brings the LV2 vocabulary files they
# read classes from and lv2_validate, sordi the validator); lv2file is a host that offers no bounded
# block length, and ardour (run headless: ardour7-lua, ardour7-export) a full DAW. clang-22 and its
# runtime libraries are for the realtime-safety run (RealtimeSanitizer; llvm-22 brings the symbolizer
# that names its stack frames); Debian 12 has them in bookworm-security. fonts-league-spartan is the
# geometric sans-serif the windows embed (SIL Open Font License) for where the design family is not
# installed. libsamplerate resamples files the standalone plays at another rate than the device's;
# libjack-jackd2-dev lets the standalone play through a JACK server. The drum kits, the General MIDI
# soundfont with fluidsynth, the recorded speech and the game music are the real recordings
# scripts/source_corpus.py cuts the source-detection corpus from (with python3-numpy). x42-plugins,
# lsp-plugins-lv2 and liblilv-dev are the general LV2 plug-ins and the host library
# bench/lv2_chain_cpu.sh compares Solmere Master's CPU against.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config ccache git
    juce-modules-source
    libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
    libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev
    libxcomposite-dev libxrender-dev
    libsamplerate0-dev libjack-jackd2-dev
    libgtest-dev libbenchmark-dev
    xvfb xauth
    fonts-league-spartan
    ffmpeg
    jackd2 jalv lilv-utils lv2-dev sordi lv2file
    x42-plugins lsp-plugins-lv2 liblilv-dev
    ardour
    clang-22 libclang-rt-22-dev llvm-22
    python3-numpy hydrogen-drumkits fluid-soundfont-gm timgm6mb-soundfont fluidsynth klettres-data pocketsphinx-testdata
    wesnoth-1.16-music supertux-data freedroidrpg-data
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}" >&2
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
