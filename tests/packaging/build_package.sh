#!/usr/bin/env bash
# Makes the Debian package of the build, as the README says, into a folder of its own:
#   build_package.sh BUILD FOLDER    FOLDER/larkspan_1.0.0_<arch>.deb
set -euo pipefail
build=$(cd "$1" && pwd)
folder=$2
rm -rf "$folder"
mkdir -p "$folder"
log=$folder/cpack.log
if ! (cd "$build" && cpack -G DEB -B "$folder") >"$log" 2>&1; then
    echo "FAIL: cpack: $(cat "$log")" >&2
    exit 1
fi
debs=("$folder"/larkspan_1.0.0_*.deb)
[ -f "${debs[0]}" ] || { echo "FAIL: no larkspan_1.0.0 package in: $(ls "$folder")" >&2; exit 1; }
echo "ok: ${debs[0]}"
