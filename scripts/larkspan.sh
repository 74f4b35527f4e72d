#!/usr/bin/env bash
# Set-up for a fresh Debian 12 machine.
#   scripts/larkspan.sh run    install what is missing, build, start build/Larkspan/larkspan
#   scripts/larkspan.sh test   install what is missing, build, run every test through CTest
#   scripts/larkspan.sh sanitize   the same tests on a build with AddressSanitizer and
#                              UndefinedBehaviorSanitizer, in build-sanitize/
set -euo pipefail
cd "$(dirname "$0")/.."

# dpkg-dev gives the distribution's hardening flags (dpkg-buildflags).
build_packages=(g++ cmake ninja-build qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libqt6sql6-sqlite libqt6sql6-psql libsqlite3-dev libgl-dev dpkg-dev)
# The tests print with the faces compiled into the program and, for Chinese and Japanese
# text, with a CJK face of the system. The desktop tests run the program on a private X
# server and accessibility bus; the Debian package is checked by lintian, the manual page
# read with man. The office book's tests start a throw-away PostgreSQL server.
test_packages=(clang-format poppler-utils desktop-file-utils appstream dpkg-dev file fonts-liberation fonts-liberation2 fonts-wqy-microhei
    xvfb x11-utils dbus at-spi2-core python3-pyatspi xdotool lintian man-db postgresql)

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

# The repository's .clang-format is the house style; a file off it fails the test command.
check_format() {
    local files=()
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        mapfile -t files < <(git ls-files '*.cpp' '*.h')
    else
        mapfile -t files < <(find app bench book model platform printing profile proposal tests -name '*.cpp' -o -name '*.h')
    fi
    clang-format --dry-run -Werror "${files[@]}"
}

# build FOLDER [--target TARGET] [CMAKE_OPTION...]
build() {
    local folder="$1"
    shift
    local targets=()
    if [ "${1:-}" = "--target" ]; then
        targets=(--target "$2")
        shift 2
    fi
    cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
    cmake --build "$folder" --parallel "$(nproc)" "${targets[@]}"
}

case "${1:-}" in
run)
    install_missing "${build_packages[@]}"
    # The program alone: the tests are built by the test command.
    build build --target larkspan -DCMAKE_COMPILE_WARNING_AS_ERROR=OFF -DLARKSPAN_BUILD_BENCHES=OFF
    exec build/Larkspan/larkspan
    ;;
test)
    install_missing "${build_packages[@]}" "${test_packages[@]}"
    check_format
    # Warnings fail the build here, and the benchmarks are built (not run). Line tables
    # only (-g1): a failure's backtrace still names every function, file and line, and the
    # build takes a quarter less time than with full debugging information.
    build build -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DLARKSPAN_BUILD_BENCHES=ON \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
    cd build
    QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 300 -j "$(nproc)"
    ;;
sanitize)
    install_missing "${build_packages[@]}" "${test_packages[@]}"
    # Any report of either sanitizer fails its test. Leaks are looked for too; the
    # suppressions name only libraries outside this program.
    sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
    # The sanitizers check every access; fortified library calls would keep some from them.
    # -O1 and line tables only: the instrumented build takes half the time of -O2 -g, and
    # the reports still name every function, file and line.
    build build-sanitize -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DLARKSPAN_BUILD_BENCHES=OFF \
        -DLARKSPAN_HARDENING=OFF -DCMAKE_CXX_FLAGS="$sanitizers" -DCMAKE_EXE_LINKER_FLAGS="$sanitizers" \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
    cd build-sanitize
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0"
    export LSAN_OPTIONS="suppressions=$PWD/../scripts/sanitizer-leaks.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 600 -j "$(nproc)"
    ;;
*)
    echo "usage: $0 run|test|sanitize" >&2
    exit 2
    ;;
esac
