#!/usr/bin/env bash
# Runs an LV2 bundle in a real Linux host: a private JACK server on the dummy driver, jalv hosting
# the plug-in, a metronome feeding its inputs and a recorder taking its outputs. Then checks what a
# user would: lv2info reads the bundle (name, class, latency port), jalv lists every parameter, and
# audio came out of the plug-in, under the ceiling for a limiter.
#
# usage: lv2_in_jalv.sh BUNDLE_DIR PLUGIN_URI "EXPECTED NAME" MAX_PEAK_DB EXPECTED_PARAMETER_COUNT
set -euo pipefail

bundle="$1" uri="$2" name="$3" maxPeakDb="$4" expectedCount="$5"
# The parameters the bundle declares (the host tests hold their ids to the program's list).
mapfile -t ids < <(sed -n 's/^plug:\([A-Za-z0-9]*\)$/\1/p' "$bundle/dsp.ttl")
[ "${#ids[@]}" -eq "$expectedCount" ] || { echo "FAIL: the bundle declares ${#ids[@]} parameters, not $expectedCount" >&2; exit 1; }

work="$(mktemp -d)"
# One fixed server name per plug-in: JACK keeps at most eight server names in its registry and frees
# a dead server's entry only when a server of the same name starts, so a name per run would fill the
# registry after a few interrupted runs. The lock keeps two runs of the same plug-in (two build trees)
# from meeting on that name.
server="solmere-lv2-${uri##*/}"
exec {lock}>"${TMPDIR:-/tmp}/$server.lock"
flock -w 100 "$lock" || { echo "FAIL: another run held $server's lock for 100 s" >&2; exit 1; }
export JACK_DEFAULT_SERVER="$server"
export JACK_NO_AUDIO_RESERVATION=1
# The folder holding the bundle, and the LV2 vocabulary that names the plug-in classes.
export LV2_PATH="$(dirname "$bundle"):/usr/lib/lv2"

. "$(dirname "$0")/../stop_processes.sh"
pids=()
cleanup()
{
    stop_for_good "${pids[@]}"
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Metadata.
info="$(timeout 30 lv2info "$uri")" || fail "lv2info cannot read $uri"
grep -q "Name: *$name\$" <<<"$info" || fail "lv2info reads no name \"$name\""
grep -q "Has latency: *yes" <<<"$info" || fail "lv2info finds no latency port"
grep -Eq "Class: *(Dynamics|Equaliser) Plugin" <<<"$info" || fail "lv2info reads a generic class: $(grep Class: <<<"$info")"

# The host. Every call that talks to the server has a time limit: a server that stalls would
# otherwise hold the run until CTest's timeout, with nothing said. A stall says where it happened
# and shows the server's and jalv's logs.
stalled()
{
    echo "JACK stalled: $1" >&2
    echo "--- jackd:" >&2; tail -20 "$work/jackd.log" >&2 || true
    echo "--- jalv:" >&2; tail -20 "$work/jalv.log" >&2 || true
    return 1
}
ports() { timeout 5 jack_lsp 2>/dev/null; }

play()
{
    rm -f "$work/out.wav"
    jackd --no-realtime -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 50); do ports >/dev/null && break; sleep 0.1; done
    ports >/dev/null || { stalled "jackd did not start"; return 1; }

    # jalv reads commands on stdin: list the controls once running, then keep playing a while.
    ( sleep 2; echo controls; sleep 5 ) | timeout 40 jalv -n solmere-plugin "$uri" >"$work/jalv.log" 2>&1 &
    jalvPid=$!
    pids+=($jalvPid)
    for _ in $(seq 50); do ports | grep -q "solmere-plugin:audio_out_1" && break; sleep 0.1; done
    ports | grep -q "solmere-plugin:audio_out_1" || { stalled "jalv did not start"; return 1; }

    jack_metro -b 240 -f 880 -A 0.9 -n metro >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 50); do ports | grep -q "metro:" && break; sleep 0.1; done
    metro="$(ports | grep '^metro:' | head -1)"
    [ -n "$metro" ] || { stalled "the metronome did not start"; return 1; }
    timeout 10 jack_connect "$metro" solmere-plugin:audio_in_1 || { stalled "connecting the metronome"; return 1; }
    timeout 10 jack_connect "$metro" solmere-plugin:audio_in_2 || { stalled "connecting the metronome"; return 1; }
    timeout 20 jack_rec -f "$work/out.wav" -d 3 solmere-plugin:audio_out_1 solmere-plugin:audio_out_2 >/dev/null 2>&1
    [ $? -ne 124 ] || { stalled "recording three seconds took over 20"; return 1; }
    # jalv leaves when its input ends; its output reaches the log file then.
    wait "$jalvPid" || true
}

if ! play; then
    # Once more from a fresh server: a run that stalls again fails.
    stop_for_good "${pids[@]}"
    pids=()
    echo "Starting the host once more." >&2
    play || fail "JACK stalled twice"
fi

for id in "${ids[@]}"; do
    grep -Eq "(^|[ >_])${id} = " "$work/jalv.log" || fail "jalv lists no parameter $id"
done

[ -s "$work/out.wav" ] || fail "nothing was recorded from the plug-in"
peak="$(timeout 30 ffmpeg -hide_banner -nostats -i "$work/out.wav" -af volumedetect -f null - 2>&1 | sed -n 's/.*max_volume: \(-*[0-9.]*\) dB.*/\1/p')"
[ -n "$peak" ] || fail "no level could be read from the recording"
awk -v p="$peak" 'BEGIN { exit !(p > -40) }' || fail "the plug-in played silence (peak $peak dB)"
awk -v p="$peak" -v m="$maxPeakDb" 'BEGIN { exit !(p <= m) }' || fail "peak $peak dB is above $maxPeakDb dB"
echo "ok: $name ran in jalv, ${#ids[@]} parameters listed, peak $peak dB"
