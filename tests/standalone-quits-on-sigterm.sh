#!/usr/bin/env bash
# A standalone program stopped by SIGTERM or SIGINT (a session manager, a service stop, Ctrl-C) quits
# as its close button does: exit status 0, and its settings file written with what the program saves.
# Usage: standalone-quits-on-sigterm.sh APP "SETTINGS NAME" EXPECTED_KEY
set -euo pipefail
app="$1" name="$2" key="$3"
if [ -z "${DISPLAY:-}" ]; then
    echo "no display: skipped" >&2
    exit 77
fi

home="$(mktemp -d)"
pid=""
cleanup() {
    if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
    rm -rf "$home"
}
trap cleanup EXIT
settings="$home/.config/$name.settings"

for signal in TERM INT; do
    rm -rf "$home/.config"
    HOME="$home" "$app" >/dev/null 2>&1 &
    pid=$!
    sleep 4 # the window is up and the audio device (none here) was tried
    kill -0 "$pid" 2>/dev/null || { echo "the standalone exited by itself" >&2; exit 1; }
    kill -"$signal" "$pid"
    status=0
    for _ in $(seq 1 200); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && { echo "SIG$signal: the standalone is still running after 20 s" >&2; exit 1; }
    wait "$pid" || status=$?
    pid=""
    [ "$status" -eq 0 ] || { echo "SIG$signal: exit status $status" >&2; exit 1; }
    [ -f "$settings" ] || { echo "SIG$signal: no settings file was written" >&2; exit 1; }
    grep -q "name=\"$key\"" "$settings" || { echo "SIG$signal: the settings file holds no $key" >&2; cat "$settings" >&2; exit 1; }
    echo "SIG$signal: exit status 0, settings saved with $key"
done
