#!/usr/bin/env bash
# Validates an LV2 bundle's Turtle against the installed LV2 vocabulary (lv2_validate, from lv2-dev)
# and checks what the validator does not: no preset without a name.
#
# usage: lv2_validate.sh BUNDLE_DIR
set -euo pipefail

bundle="$1"
command -v lv2_validate >/dev/null || { echo "SKIP: lv2_validate is not installed (scripts/setup.sh installs lv2-dev)"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }

# lv2_validate passes its arguments on unquoted: name the files from inside the bundle, whose own
# name may hold spaces.
cd "$bundle"
files=(*.ttl)
[ "${#files[@]}" -ge 2 ] || fail "no Turtle in $bundle"

report="$(lv2_validate "${files[@]}" 2>&1)" || true
for f in "${files[@]}"; do
    if grep -q "Skipping file.*$f" <<<"$report"; then fail "lv2_validate could not read $f: $report"; fi
done
errors="$(grep -c '^error:' <<<"$report" || true)"
warnings="$(grep -c '^warning:' <<<"$report" || true)"
[ "$errors" -eq 0 ] || { grep -A3 '^error:' <<<"$report" >&2; fail "lv2_validate reports $errors errors"; }

if grep -q 'rdfs:label ""' manifest.ttl; then
    fail "the manifest lists a preset without a name"
fi
echo "ok: lv2_validate reports 0 errors ($warnings warnings) on ${files[*]}"
