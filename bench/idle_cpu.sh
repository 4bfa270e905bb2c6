#!/usr/bin/env bash
# Idle CPU of a standalone window: starts the program under its own Xvfb screen (1920 x 1200, no
# audio device, a fresh settings folder so it opens at its first size), lets it settle, then reads
# the process's user + system time from /proc over a window of seconds and prints the share of one
# core in percent. Usage: bench/idle_cpu.sh PROGRAM [SECONDS=30] [SETTLE=8]
set -euo pipefail
program="$1"
seconds="${2:-30}"
settle="${3:-8}"

home="$(mktemp -d)"
trap 'kill "$app" "$xvfb" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$home"' EXIT

# A free display number.
display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
    display=$((display + 1))
done
Xvfb ":$display" -screen 0 1920x1200x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
sleep 1

HOME="$home" DISPLAY=":$display" "$program" >/dev/null 2>&1 &
app=$!
sleep "$settle"

ticks() { awk '{ print $14 + $15 }' "/proc/$app/stat"; }
hz="$(getconf CLK_TCK)"
start="$(ticks)"
sleep "$seconds"
end="$(ticks)"
awk -v a="$start" -v b="$end" -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.1f\n", 100.0 * (b - a) / hz / s }'
