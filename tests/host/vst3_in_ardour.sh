#!/usr/bin/env bash
# A VST3 bundle in Ardour (Debian's ardour 7, driven headless): a session records a region from the
# Dummy backend, the region's files are replaced by a prepared stereo signal, the plug-in is inserted
# on the track, Overall Gain and Bypass are set and the session is saved. Reopened, the session must
# still hold both; exported, it must equal the renderer's output with the same settings (bypassed:
# the input), be non-silent and finite.
#
# Ardour's exporter sometimes aborts or hangs on its own (also without any plug-in): every call is
# bounded by a timeout and retried a few times, and the output says so.
#
# usage: vst3_in_ardour.sh BUNDLE_DIR RENDERER PROGRAM
set -euo pipefail

bundle="$1" renderer="$2" program="$3"
for tool in ardour7-lua ardour7-export ffmpeg; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/setup.sh installs it)"; exit 77; }
done
scanner=/usr/lib/ardour7/ardour-vst3-scanner
[ -x "$scanner" ] || { echo "SKIP: $scanner is missing (scripts/setup.sh installs ardour)"; exit 77; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# A home of its own: Ardour keeps its plug-in cache and settings there.
export HOME="$work/home"
mkdir -p "$HOME/.vst3"
ln -s "$bundle" "$HOME/.vst3/$(basename "$bundle")"
LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 120 "$scanner" "$HOME/.vst3/$(basename "$bundle")" >"$work/scan.log" 2>&1 \
    || fail "ardour-vst3-scanner failed: $(cat "$work/scan.log")"
uid="$(sed -n 's/.*<VST3Info uid="\([0-9A-F]*\)".*/\1/p' "$HOME"/.cache/ardour7/vst/*.v3i | head -1)"
[ -n "$uid" ] || fail "the scanner found no plug-in in $bundle"

session="$work/session"
gain=0.4 # Overall Gain, normalised: -6 dB on its -18 ... +12 dB range

# Build: record about four seconds from the Dummy backend, insert the plug-in, set Overall Gain and
# Bypass, save.
cat >"$work/build.lua" <<EOF
AudioEngine:set_backend ("None (Dummy)", "", "")
local s = create_session ("$session", "session", 48000)
assert (s, "no session")
local t = s:new_audio_track (2, 2, nil, 1, "music", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front ()
t:rec_enable_control ():set_value (1, PBD.GroupControlDisposition.NoGroup)
s:maybe_enable_record (false)
s:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
os.execute ("sleep 4")
s:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
os.execute ("sleep 1")
t:rec_enable_control ():set_value (0, PBD.GroupControlDisposition.NoGroup)
local p = ARDOUR.LuaAPI.new_plugin (s, "$uid", ARDOUR.PluginType.VST3, "")
assert (not p:isnil (), "the plug-in did not load")
t:add_processor_by_index (p, 0, nil, true)
local plugin = p:to_insert ():plugin (0)
local gainSet, bypassSet = false, false
for i = 0, plugin:parameter_count () - 1 do
  local label = plugin:parameter_label (i)
  if label == "Overall Gain" and not gainSet then ARDOUR.LuaAPI.set_processor_param (p, i, $gain); gainSet = true end
  if label == "Bypass" and not bypassSet then ARDOUR.LuaAPI.set_processor_param (p, i, 1.0); bypassSet = true end
end
assert (gainSet and bypassSet, "no Overall Gain or Bypass")
s:save_state ("", false, false, false, false, false)
close_session ()
EOF
timeout 180 ardour7-lua "$work/build.lua" >"$work/build.log" 2>&1 || fail "building the session failed: $(grep -v WARNING "$work/build.log")"

# The prepared signal replaces the recorded take, sample for sample.
left="$(ls "$session"/interchange/*/audiofiles/*%L.wav)" right="$(ls "$session"/interchange/*/audiofiles/*%R.wav)"
samples="$(ffprobe -v error -select_streams a:0 -show_entries stream=duration_ts -of csv=p=0 "$left")"
[ "${samples:-0}" -gt 96000 ] || fail "the recorded take is too short ($samples samples)"
ffmpeg -hide_banner -loglevel error -f lavfi \
    -i "aevalsrc=(0.25*sin(2*PI*110*t)+0.08*sin(2*PI*2900*t)+0.1*(random(0)-0.5))*(0.6+0.4*sin(2*PI*0.7*t))|(0.25*sin(2*PI*165*t)+0.08*sin(2*PI*5100*t)+0.1*(random(1)-0.5)):s=48000" \
    -af "atrim=end_sample=$samples" -c:a pcm_f32le "$work/in.wav"
ffmpeg -hide_banner -loglevel error -y -i "$work/in.wav" -filter_complex "channelsplit=channel_layout=stereo[l][r]" \
    -map "[l]" -c:a pcm_f32le "$left" -map "[r]" -c:a pcm_f32le "$right"

# Reopen and read the settings back.
cat >"$work/read.lua" <<EOF
AudioEngine:set_backend ("None (Dummy)", "", "")
local s = load_session ("$session", "session")
assert (s, "the session did not reopen")
for r in s:get_routes ():iter () do
  local p = r:nth_plugin (0)
  if not p:isnil () then
    local plugin = p:to_insert ():plugin (0)
    local seen = {}
    for i = 0, plugin:parameter_count () - 1 do
      local label = plugin:parameter_label (i)
      if (label == "Overall Gain" or label == "Bypass") and not seen[label] then
        seen[label] = true
        print ("value " .. label:gsub (" ", "") .. " " .. ARDOUR.LuaAPI.get_processor_param (p, i, true))
      end
    end
  end
end
close_session ()
EOF
timeout 180 ardour7-lua "$work/read.lua" >"$work/read.log" 2>&1 || fail "reopening the session failed: $(grep -v WARNING "$work/read.log")"
bypass="$(sed -n 's/^value Bypass \([0-9.]*\).*/\1/p' "$work/read.log")"
gainRead="$(sed -n 's/^value OverallGain \([0-9.]*\).*/\1/p' "$work/read.log")"
awk -v b="${bypass:-0}" 'BEGIN { exit !(b > 0.5) }' || fail "Bypass reopened as ${bypass:-nothing}, saved on"
awk -v g="${gainRead:--1}" -v s="$gain" 'BEGIN { exit !(g > s - 0.01 && g < s + 0.01) }' || fail "Overall Gain reopened as ${gainRead:-nothing}, saved $gain"

# Export, bounded and retried; every attempt starts from the session as saved (an attempt that is
# stopped may leave the session changed behind it).
cp -a "$session" "$work/saved"
exported=""
for attempt in 1 2 3 4; do
    rm -rf "$session" "$work/export.wav"
    cp -a "$work/saved" "$session"
    if timeout 120 ardour7-export -b float -o "$work/export.wav" "$session" session >"$work/export.log" 2>&1 && [ -s "$work/export.wav" ]; then
        exported=yes
        break
    fi
    echo "note: Ardour's exporter failed on attempt $attempt (status or no file); retrying"
done
[ -n "$exported" ] || fail "Ardour's exporter failed four times: $(tail -5 "$work/export.log")"

"$renderer" "$program" "$work/in.wav" -o "$work/ref.wav" --set correct=off --set overallGain=-6 --set bypass=on --bits 32f >"$work/render.log" 2>&1 \
    || fail "the renderer failed: $(cat "$work/render.log")"
# The largest difference between the two files, channel by channel, in dB, away from the region's
# edges (Ardour fades every region in and out over its first and last 64 samples).
difference="$(for channel in 0 1; do
    ffmpeg -hide_banner -nostats -i "$work/export.wav" -i "$work/ref.wav" -filter_complex \
        "[0]aformat=sample_fmts=dbl:channel_layouts=stereo[a];[1]aformat=sample_fmts=dbl:channel_layouts=stereo[b];[a][b]amerge=inputs=2,pan=mono|c0=c$channel-c$((channel + 2)),atrim=start_sample=2400:end_sample=$((samples - 2400)),astats" \
        -f null - 2>&1 | sed -n 's/.*Peak level dB: *\(-*[0-9.inf]*\).*/\1/p' | tail -1
done | awk '$1 != "-inf" && (m == "" || $1 > m) { m = $1 } END { print (m == "" ? "-inf" : m) }')"
levels="$(ffmpeg -hide_banner -nostats -i "$work/export.wav" -af astats=measure_perchannel=none -f null - 2>&1)"
peak="$(sed -n 's/.*Peak level dB: *\(-*[0-9.inf]*\).*/\1/p' <<<"$levels" | tail -1)"
nonFinite="$(sed -n 's/.*Number of \(NaNs\|Infs\): *\([0-9]*\).*/\2/p' <<<"$levels" | awk '{ s += $1 } END { print s + 0 }')"
[ "$nonFinite" -eq 0 ] || fail "the export holds $nonFinite non-finite samples"
awk -v p="${peak:--inf}" 'BEGIN { exit !(p != "-inf" && p > -30) }' || fail "the export is silent (peak $peak dB)"
awk -v d="${difference:-0}" 'BEGIN { exit !(d == "-inf" || d <= -60) }' || fail "the export differs from the renderer's by $difference dB"
echo "ok: reopened with Bypass $bypass and Overall Gain $gainRead; the export (peak $peak dB) differs from the renderer's by at most $difference dB"
