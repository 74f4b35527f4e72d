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
# Waits for a window whose title matches, and gives it the keyboard. A window that goes
# while xdotool looks at the windows (the splash closing) makes xdotool stop with an X
# error: it looks again.
focus() {
    local window=""
    for _ in $(seq 200); do
        window=$(xdotool search --name "$1" 2>/dev/null | head -n 1)
        if [ -n "$window" ] && xdotool windowfocus --sync "$window" 2>/dev/null; then
            break
        fi
        window=""
        sleep 0.1
    done
    [ -n "$window" ] || fail "no window '$1' appeared"
    sleep 0.3
}
focus 'Larkspan by Quorvane Co'
xdotool key Return
focus 'Main Menu'
xdotool key alt+f
sleep 0.3
xdotool key p
focus '^Proposals$'
xdotool key Escape
sleep 0.5
focus 'Main Menu'
xdotool key alt+f
sleep 0.3
xdotool key e
for _ in $(seq 100); do kill -0 "$larkspan" 2>/dev/null || break; sleep 0.1; done
kill -0 "$larkspan" 2>/dev/null && { kill -9 "$larkspan"; fail "File / Exit did not end the program"; }
wait "$larkspan"
status=$?
[ "$status" -eq 0 ] || { cat "$work/output"; fail "the program ended with status $status"; }
[ -e "$work/Larkspan/.larkspan.lock" ] && fail "the lock file was left behind"
[ -s "$work/Larkspan/Proposals.db" ] || fail "the proposal book was never opened"
echo "PASS: ended with status 0 after using the proposal book"
