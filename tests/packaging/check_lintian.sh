#!/usr/bin/env bash
# The Debian package as Debian's own checker sees it: any error or warning fails, and so
# does a missing hardening flag, which lintian tells only as a note.
#   check_lintian.sh FOLDER hardened|unhardened
# FOLDER is the one that build_package.sh made; an unhardened build (the sanitizer build)
# is not looked at for its hardening.
set -euo pipefail
debs=("$1"/larkspan_1.0.0_*.deb)
[ -f "${debs[0]}" ] || { echo "FAIL: no package in $1 (run the package_built test)" >&2; exit 1; }
command -v lintian >/dev/null || { echo "FAIL: lintian is not installed (Debian package lintian)" >&2; exit 1; }
# Root is told that lintian would rather not run as root; CI runs as root.
report=$(lintian --display-info "${debs[0]}" 2>&1 | grep -v '^running with root privileges' || true)
echo "$report"
failed=$(grep -E '^(E|W): ' <<<"$report" || true)
hardening=""
if [ "${2:-hardened}" = hardened ]; then
    hardening=$(grep -E '^[A-Z]: [^ ]+ hardening-' <<<"$report" || true)
fi
if [ -n "$failed" ] || [ -n "$hardening" ]; then
    echo "FAIL: lintian finds:" >&2
    printf '%s\n' "$failed" "$hardening" | sed '/^$/d' >&2
    exit 1
fi
echo "ok: lintian finds no error, warning or missing hardening"
