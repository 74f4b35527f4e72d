#!/usr/bin/env bash
# The real program in a real X server: the main menu's File / Proposals, Esc, then
# File / Exit. The program must end with status 0 and leave no lock file behind, also
# after it has opened the proposal book. Skipped (77) where Xvfb or xdotool is missing.
set -u
program=$1
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
server=""
cleanup() {
    [ -n "$server" ] && kill "$server" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

# A portable copy with a profile: the splash leads on to the main menu.
mkdir -p "$work/Larkspan" "$work/runtime"
chmod 700 "$work/runtime"
cp "$program" "$work/Larkspan/larkspan"
touch "$work/Larkspan/ProposalOptions.txt"
printf '"Ace Roofing Co.","1 Main St","","Springfield","IL","62701","555-0199","555-0198"\r\n' \
    >"$work/Larkspan/BusinessInfo.txt"

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
server=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(cat "$work/display")" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

"$work/Larkspan/larkspan" >"$work/output" 2>&1 &
larkspan=$!
# Runs a check again and again until it holds; after 20 seconds the test fails, saying what
# it waited for.
await() {
    local what=$1 end=$((SECONDS + 20))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$end" ] || fail "waited in vain for $what"
        sleep 0.05
    done
}
# Whether a shown window whose title matches has the keyboard, given to it here; its id is
# kept in $window. A window that goes while xdotool looks at the windows (the splash
# closing) makes xdotool stop with an X error: the check fails and is made again.
window=""
has_keyboard() {
    window=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
    [ -n "$window" ] && xdotool windowfocus --sync "$window" 2>/dev/null &&
        [ "$(xdotool getwindowfocus 2>/dev/null)" = "$window" ]
}
focus() { await "the window '$1' to be shown and take the keyboard" has_keyboard "$1"; }
# Whether a menu of the window $window is open: the program shows it as a pop-up window of
# its own, one that no window manager places, that belongs to $window.
menu_open() {
    local owner popup
    owner=$(printf '0x%x' "$window")
    for popup in $(xdotool search --onlyvisible --classname '^larkspan$' 2>/dev/null); do
        xwininfo -id "$popup" 2>/dev/null | grep -q 'Override Redirect State: yes' &&
            xprop -id "$popup" WM_TRANSIENT_FOR 2>/dev/null |
                grep -qx "WM_TRANSIENT_FOR(WINDOW): window id # $owner" && return 0
    done
    return 1
}
# Whether the window with the id $1 is no longer shown, or no longer there at all.
closed() { ! xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

# The splash's Continue with Return; the main menu's File menu with Alt+F, and Proposals in
# it with P; each key once what it goes to is shown and has the keyboard.
focus 'Larkspan by Quorvane Co'
xdotool key Return
focus 'Main Menu'
xdotool key alt+f
await "the File menu to open" menu_open
xdotool key p
focus '^Proposals$'
# Esc closes Proposals; the main menu has the keyboard again, and File / Exit ends the
# program.
proposals=$window
xdotool key Escape
await "the Proposals window to close after Esc" closed "$proposals"
focus 'Main Menu'
xdotool key alt+f
await "the File menu to open" menu_open
xdotool key e
for _ in $(seq 100); do kill -0 "$larkspan" 2>/dev/null || break; sleep 0.1; done
kill -0 "$larkspan" 2>/dev/null && { kill -9 "$larkspan"; fail "File / Exit did not end the program"; }
wait "$larkspan"
status=$?
[ "$status" -eq 0 ] || { cat "$work/output"; fail "the program ended with status $status"; }
[ -e "$work/Larkspan/.larkspan.lock" ] && fail "the lock file was left behind"
[ -s "$work/Larkspan/Proposals.db" ] || fail "the proposal book was never opened"
echo "PASS: ended with status 0 after using the proposal book"
