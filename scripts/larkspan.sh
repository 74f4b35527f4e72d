#!/usr/bin/env bash
# Set-up for a fresh Debian 12 machine.
#   scripts/larkspan.sh run    install what is missing, build, start build/Larkspan/larkspan
#   scripts/larkspan.sh test   install what is missing, build, run every test through CTest
set -euo pipefail
cd "$(dirname "$0")/.."

build_packages=(g++ cmake ninja-build qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libqt6sql6-sqlite libgl-dev)
test_packages=(poppler-utils desktop-file-utils appstream dpkg-dev file)

install_missing() {
    local missing=()
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}

build() {
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
    cmake --build build --parallel "$(nproc)"
}

case "${1:-}" in
run)
    install_missing "${build_packages[@]}"
    build -DCMAKE_COMPILE_WARNING_AS_ERROR=OFF -DLARKSPAN_BUILD_BENCHES=OFF
    exec build/Larkspan/larkspan
    ;;
test)
    install_missing "${build_packages[@]}" "${test_packages[@]}"
    # Warnings fail the build here, and the benchmarks are built (not run).
    build -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DLARKSPAN_BUILD_BENCHES=ON
    cd build
    QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 300
    ;;
*)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
