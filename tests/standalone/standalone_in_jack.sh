#!/usr/bin/env bash
# A standalone program as a user runs it against an audio server: a private JACK server on the dummy
# driver, the program opening a file from its command line with a state the renderer learned from it
# (--load-state), --play and --export, jack_rec taking five seconds of its output. Then checks that
# the recording is the file through the processor (it lines up with the exported master in shape and
# level, and is not the mix), that the export is the renderer's file for the same state, and that the
# program quits cleanly on SIGTERM.
#
# usage: standalone_in_jack.sh APP "SETTINGS NAME" RENDERER PROGRAM PYTHON
set -euo pipefail
app="$1" name="$2" renderer="$3" program="$4" python="$5"
if [ -z "${DISPLAY:-}" ]; then
    echo "no display: skipped" >&2
    exit 77
fi
command -v jackd >/dev/null && command -v jack_rec >/dev/null || { echo "jackd or jack_rec missing: skipped" >&2; exit 77; }

work="$(mktemp -d)"
# One fixed server name per program (JACK keeps few server names in its registry); the lock keeps two
# runs of the same program (two build trees) apart.
server="solmere-standalone-$(basename "$app" | tr -c 'A-Za-z0-9\n' '-')"
exec {lock}>"${TMPDIR:-/tmp}/$server.lock"
flock "$lock"
export JACK_DEFAULT_SERVER="$server"
export JACK_NO_AUDIO_RESERVATION=1

. "$(dirname "$0")/../stop_processes.sh"
pids=()
cleanup()
{
    stop_for_good "${pids[@]}"
    [ -n "${SOLMERE_KEEP:-}" ] && cp -r "$work" "$SOLMERE_KEEP" || true; rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; [ -f "$work/app.log" ] && tail -20 "$work/app.log" >&2; exit 1; }

# A 30 s stereo mix at 44.1 kHz, played on a 48 kHz server: the program resamples it. Noise and a
# slow sweep make every moment of it different, so a recording lines up with it in one place only.
"$python" - "$work/mix.wav" <<'PY'
import sys, wave, numpy as np
rate = 44100
t = np.arange(30 * rate) / rate
rng = np.random.default_rng(5)
sweep = 0.15 * np.sin(2 * np.pi * (150 * t + 25 * t * t))  # 150 Hz rising to 1650 Hz
bass = 0.2 * np.sin(2 * np.pi * 55 * t) * (0.6 + 0.4 * np.sin(2 * np.pi * 0.37 * t))
noise = np.cumsum(rng.standard_normal((2, len(t))), axis=1)
noise = 0.02 * (noise - np.convolve(noise[0], np.ones(64) / 64, "same")[None, :])  # brown noise, its slow drift taken out
left = bass + sweep + noise[0]
right = bass + 0.8 * sweep + noise[1]
pcm = (np.clip(np.stack([left, right], axis=1), -1, 1) * 32767).astype('<i2')
with wave.open(sys.argv[1], 'wb') as w:
    w.setnchannels(2); w.setsampwidth(2); w.setframerate(rate); w.writeframes(pcm.tobytes())
PY

# The master (or EQ) the renderer learns from the mix, as a user would load it in the program.
"$renderer" "$program" "$work/mix.wav" -o "$work/learned.wav" --save-state "$work/learned.state" --no-progress >/dev/null \
    || fail "the renderer could not learn from the mix"

# The program's settings: the JACK server's ports as its device, as a user would choose them.
home="$work/home"
mkdir -p "$home/.config"
cat >"$home/.config/$name.settings" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"
                 audioDeviceRate="48000" audioDeviceBufferSize="1024"/>
  </VALUE>
</PROPERTIES>
XML

jackd --no-realtime -d dummy -r 48000 -p 1024 >"$work/jackd.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do jack_lsp >/dev/null 2>&1 && break; sleep 0.1; done
jack_lsp >/dev/null 2>&1 || fail "jackd did not start: $(cat "$work/jackd.log")"

HOME="$home" "$app" "$work/mix.wav" --load-state "$work/learned.state" --play --export "$work/master.wav" --bits 32f >"$work/app.log" 2>&1 &
app_pid=$!
pids+=($app_pid)

# The program's JACK client appears once its window and device are up.
port=""
for _ in $(seq 150); do
    port="$(jack_lsp 2>/dev/null | grep -m1 ':out_1$' || true)"
    [ -n "$port" ] && break
    kill -0 "$app_pid" 2>/dev/null || fail "the program exited early"
    sleep 0.1
done
[ -n "$port" ] || fail "the program never opened the JACK device: $(jack_lsp 2>&1 | tr '\n' ' ')"
client="${port%:out_1}"

# The file plays from its start once read: five seconds of the output from here.
jack_rec -f "$work/heard.wav" -d 5 -b 32 "$client:out_1" "$client:out_2" >"$work/rec.log" 2>&1 || fail "jack_rec failed: $(cat "$work/rec.log")"

for _ in $(seq 600); do [ -f "$work/master.wav" ] && break; sleep 0.1; done
[ -f "$work/master.wav" ] || fail "no export after 60 s"

# The state was held, so the export is the renderer's render of the loaded state, bit for bit.
"$renderer" "$program" "$work/mix.wav" -o "$work/rendered.wav" --load-state "$work/learned.state" --bits 32f --no-progress >/dev/null \
    || fail "the renderer could not render the loaded state"
cmp -s "$work/master.wav" "$work/rendered.wav" || fail "the export differs from the renderer's --load-state render"

kill -TERM "$app_pid"
status=0
for _ in $(seq 200); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "the program is still running 20 s after SIGTERM"
wait "$app_pid" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status after SIGTERM"

"$python" - "$work/mix.wav" "$work/master.wav" "$work/heard.wav" <<'PY'
import subprocess, sys, numpy as np

def read_any(path):
    # ffmpeg decodes every WAV flavour (jack_rec's and the export's float files among them) to float.
    probe = subprocess.run(['ffprobe', '-v', 'error', '-show_entries', 'stream=sample_rate,channels', '-of', 'csv=p=0', path],
                           capture_output=True, text=True, check=True).stdout.strip().split(',')
    rate, ch = int(probe[0]), int(probe[1])
    raw = subprocess.run(['ffmpeg', '-v', 'error', '-i', path, '-f', 'f32le', '-'], capture_output=True, check=True).stdout
    return np.frombuffer(raw, '<f4').astype(float).reshape(-1, ch), rate

mix, mix_rate = read_any(sys.argv[1])
master, master_rate = read_any(sys.argv[2])
heard, heard_rate = read_any(sys.argv[3])
assert master_rate == mix_rate and len(master) == len(mix), f"export: {len(master)} frames at {master_rate} Hz, the mix {len(mix)} at {mix_rate}"
assert heard_rate == 48000, heard_rate
loud = np.abs(heard).max()
assert loud > 0.05, f"the recording is silent (peak {loud})"

# The master at the server's rate, to set beside what was heard.
def at48(x, rate):
    n = int(round(len(x) * 48000 / rate))
    t = np.arange(n) * rate / 48000
    return np.interp(t, np.arange(len(x)), x[:, 0])
ref, dry = at48(master, master_rate), at48(mix, mix_rate)
rec = heard[:, 0]
start = int(np.argmax(np.abs(rec) > 0.01)) + 4800   # playback may begin after the recording
span = min(len(rec) - start, 2 * 48000)
assert span > 48000, "less than a second of sound was recorded"

def locate(signal, reference):
    # Where the stretch of the recording lies in the reference: the peak of their cross-correlation.
    n = 1 << int(np.ceil(np.log2(len(reference) + len(signal))))
    c = np.fft.irfft(np.fft.rfft(reference, n) * np.conj(np.fft.rfft(signal, n)), n)[:len(reference) - len(signal)]
    return int(np.argmax(c))

def similarity(a, b):
    return float(np.dot(a, b) / (np.linalg.norm(a) * np.linalg.norm(b) + 1e-12))

lag = locate(rec[start:start + span], ref)
# Period by period (1024 frames), each allowed to slip a little: without realtime scheduling a busy
# machine makes the program miss a period now and then, and JACK then plays what its buffer held.
scores, levels = [], []
w = 1024
for i in range(start, start + span - w, w):
    base = lag + (i - start)
    js = range(max(0, base - 256), min(len(ref) - w, base + 256))
    j = max(js, key=lambda j: similarity(rec[i:i + w], ref[j:j + w]))
    scores.append(similarity(rec[i:i + w], ref[j:j + w]))
    levels.append(20 * np.log10(np.sqrt(np.mean(rec[i:i + w] ** 2)) / np.sqrt(np.mean(ref[j:j + w] ** 2))))
scores = np.array(scores)
matching = float(np.mean(scores > 0.98))
level = float(np.median(levels))
print(f"recording lines up with the master {lag / 48000:.2f} s into the file: {100 * matching:.0f} % of its periods match "
      f"(median correlation {np.median(scores):.4f}), level {level:+.2f} dB; the unprocessed mix there: "
      f"{similarity(rec[start:start + span], dry[lag:lag + span]):.4f}")
assert matching > 0.6, f"the recording does not follow the master ({100 * matching:.0f} % of periods match)"
assert abs(level) < 1.0, f"the recording is {level:+.2f} dB from the master"
dry_score = similarity(rec[start:start + span], dry[lag:lag + span])
assert dry_score < 0.99, f"the recording is the unprocessed mix (correlation {dry_score:.4f})"
PY
echo "played into JACK, exported, quit with status 0"
