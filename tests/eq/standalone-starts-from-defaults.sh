#!/usr/bin/env bash
# Solmere EQ's standalone drops the shell's saved copy of the last session's state before the shell
# could restore it, and keeps the rest of its settings. Usage: standalone-starts-from-defaults.sh APP
set -euo pipefail
app="$1"
if [ -z "${DISPLAY:-}" ]; then
    echo "no display: skipped" >&2
    exit 77
fi

home="$(mktemp -d)"
pid=""
cleanup() {
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
    rm -rf "$home"
}
trap cleanup EXIT

mkdir -p "$home/.config"
settings="$home/.config/Solmere EQ.settings"
cat > "$settings" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>

<PROPERTIES>
  <VALUE name="filterState" val="the last session's state"/>
  <VALUE name="windowX" val="40"/>
</PROPERTIES>
XML

HOME="$home" "$app" >/dev/null 2>&1 &
pid=$!
for _ in $(seq 1 300); do
    if ! grep -q 'name="filterState"' "$settings"; then
        grep -q 'name="windowX"' "$settings" || { echo "the other settings were lost" >&2; exit 1; }
        exit 0
    fi
    kill -0 "$pid" 2>/dev/null || { echo "the standalone exited" >&2; exit 1; }
    sleep 0.1
done
echo "the saved state is still there" >&2
exit 1
