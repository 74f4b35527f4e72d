#!/usr/bin/env bash
# Installs the built program as a user or a package manager would, and checks the result.
#   check_install.sh prefix BUILD            cmake --install --strip into a scratch prefix
#   check_install.sh package BUILD FOLDER    the Debian package that build_package.sh made
#                                            in FOLDER: its dependencies, and unpacked with
#                                            dpkg-deb -x into a scratch root
# Either way the installed program is then started on the offscreen platform with
# --check-start, which quits once its first window has been painted, and must have made
# its data folder in the (scratch) user's data folder.
set -euo pipefail
mode=$1
build=$(cd "$2" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

expected_files="bin/larkspan
share/applications/example.quorvane.Larkspan.desktop
share/doc/larkspan/changelog.gz
share/doc/larkspan/copyright
share/icons/hicolor/16x16/apps/example.quorvane.Larkspan.png
share/icons/hicolor/24x24/apps/example.quorvane.Larkspan.png
share/icons/hicolor/256x256/apps/example.quorvane.Larkspan.png
share/icons/hicolor/32x32/apps/example.quorvane.Larkspan.png
share/icons/hicolor/48x48/apps/example.quorvane.Larkspan.png
share/icons/hicolor/scalable/apps/example.quorvane.Larkspan.svg
share/larkspan/ProposalOptions.txt
share/man/man1/larkspan.1.gz
share/metainfo/example.quorvane.Larkspan.metainfo.xml"

check_files() {
    local prefix=$1
    local files
    files=$(cd "$prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
    [ "$files" = "$expected_files" ] || fail "installed files differ:
$(diff <(echo "$expected_files") <(echo "$files"))"
    for size in 16 24 32 48 256; do
        file "$prefix/share/icons/hicolor/${size}x${size}/apps/example.quorvane.Larkspan.png" |
            grep -q "PNG image data, $size x $size" || fail "the ${size}px icon is not ${size}x${size}"
    done
}

# The long options (--list, --pdf ...), one a line, from the words that start with "--": in
# --help's Options section, where an option's line starts with two spaces and its names end
# where two spaces start its description; in the rendered manual page, anywhere, once the
# words that groff broke at a line's end are joined again.
help_options() {
    awk '/^Options:$/ { inside = 1; next } inside && /^$/ { exit } inside && /^  -/' |
        sed -E 's/^  //; s/  .*//' | { grep -oE -- '--[[:alnum:]][[:alnum:]-]*' || true; } |
        LC_ALL=C sort -u
}

manual_options() {
    # A word hyphenated by groff (U+2010) loses that hyphen; one broken after a hyphen of its
    # own keeps it.
    perl -0pe 's/\xe2\x80\x90\n[ \t]*//g; s/(?<=\w)-\n[ \t]*/-/g' |
        { grep -oE -- '--[[:alnum:]][[:alnum:]-]*' || true; } | LC_ALL=C sort -u
}

# The manual page, rendered as text, names every long option that the program's --help lists,
# and no other.
check_manual_options() {
    local program=$1 manual=$2
    local help listed named missing unknown
    help=$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --help) ||
        fail "$program --help ended with $?"
    listed=$(help_options <<<"$help")
    [ -n "$listed" ] || fail "no options found in the Options section of $program --help:
$help"
    named=$(manual_options <"$manual")
    missing=$(LC_ALL=C comm -23 <(echo "$listed") <(echo "$named") | paste -sd ' ')
    [ -z "$missing" ] || fail "the manual page lacks $missing, which larkspan --help lists"
    unknown=$(LC_ALL=C comm -13 <(echo "$listed") <(echo "$named") | paste -sd ' ')
    [ -z "$unknown" ] ||
        fail "the manual page names $unknown, which larkspan --help does not list"
}

check_start() {
    local program=$1
    local data_home=$scratch/home/.local/share
    local output
    output=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen XDG_DATA_HOME="$data_home" \
        timeout 120 "$program" --check-start) || fail "$program --check-start ended with $?"
    [ "$output" = "Larkspan started: Larkspan by Quorvane Co" ] ||
        fail "$program --check-start printed: $output"
    [ -f "$data_home/Larkspan/ProposalOptions.txt" ] ||
        fail "the first start did not make $data_home/Larkspan with ProposalOptions.txt"
    output=$(env -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME="$data_home" "$program" --data-folder)
    [ "$output" = "$data_home/Larkspan" ] || fail "--data-folder printed: $output"
}

case "$mode" in
prefix)
    prefix=$scratch/prefix
    cmake --install "$build" --prefix "$prefix" --strip >"$scratch/install.log" ||
        fail "cmake --install: $(cat "$scratch/install.log")"
    check_files "$prefix"
    # Stripped, as the README installs it: no debugging sections.
    if readelf -S "$prefix/bin/larkspan" | grep -q '\.debug_'; then
        fail "cmake --install --strip left debugging sections in bin/larkspan"
    fi
    # The manual page as man shows it.
    man --warnings -E UTF-8 -l "$prefix/share/man/man1/larkspan.1.gz" >"$scratch/man.txt" \
        2>"$scratch/man.log" || fail "man larkspan: $(cat "$scratch/man.log")"
    [ ! -s "$scratch/man.log" ] || fail "man larkspan warns: $(cat "$scratch/man.log")"
    check_manual_options "$prefix/bin/larkspan" "$scratch/man.txt"
    # The metadata, its desktop entry and icons as a software centre finds them installed.
    appstreamcli validate-tree --no-net "$prefix" >"$scratch/tree.log" 2>&1 ||
        fail "appstreamcli validate-tree: $(cat "$scratch/tree.log")"
    check_start "$prefix/bin/larkspan"
    ;;
package)
    debs=("${3:?the folder of the package}"/larkspan_1.0.0_*.deb)
    [ -f "${debs[0]}" ] || fail "no larkspan_1.0.0 package in $3 (run the package_built test)"
    depends=$(dpkg-deb -f "${debs[0]}" Depends)
    for package in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 libqt6sql6-sqlite; do
        grep -qE "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package: $depends"
    done
    root=$scratch/root
    dpkg-deb -x "${debs[0]}" "$root"
    check_files "$root/usr"
    check_start "$root/usr/bin/larkspan"
    ;;
*)
    fail "usage: $0 prefix BUILD | package BUILD FOLDER"
    ;;
esac
echo "ok: $mode"
