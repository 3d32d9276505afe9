#!/usr/bin/env bash
# startwait.sh STARTWAIT WMCLOSE BEADTRAIL
# A window closed while its program waits for the buttons to be up: the
# wait goes on (a close reads as a held button) and the program is ended
# about a second later with status 0, printing nothing more. Also: beadtrail
# without a display ends with status 1 and says why. Exit 77 (skipped) when
# no X server can be started.
set -uo pipefail
startwait=$(realpath "$1") wmclose=$(realpath "$2") beadtrail=$(realpath "$3")
fail() { echo "startwait: $*" >&2; exit 1; }
# Sanitized builds would report at exit what SDL's display libraries keep;
# the programs' own memory is leak-checked on the simulated PC.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

out=$(cd "$(dirname "$beadtrail")" && env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER \
    timeout 20 "$beadtrail" 2>&1 >/dev/null)
status=$?
[ "$status" -eq 1 ] || fail "beadtrail without a display: status $status"
[[ $out =~ ^"beadtrail: cannot open a window: " ]] || fail "beadtrail without a display said: $out"

for tool in Xvfb xdotool; do command -v $tool >/dev/null || exit 77; done
work=$(mktemp -d)
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
exec 3>&-
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || exit 77
export DISPLAY=:$(head -n 1 "$work/display")
unset WAYLAND_DISPLAY SDL_VIDEODRIVER

"$startwait" >"$work/out" 2>"$work/err" &
prog=$!
wid=
for _ in $(seq 200); do
    wid=$(xdotool search --onlyvisible --name '^startwait$' 2>/dev/null | head -n 1)
    [ -n "$wid" ] && break
    sleep 0.05
done
[ -n "$wid" ] || { kill $prog; fail "no window appeared"; }
eval "$(xdotool getwindowgeometry --shell "$wid")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) mousedown 1
for _ in $(seq 100); do grep -q held "$work/out" && break; sleep 0.05; done
grep -q held "$work/out" || { kill $prog; fail "the press was not seen"; }
start=$(date +%s%N)
"$wmclose" "$wid" || { kill $prog; fail "cannot send the close request"; }
for _ in $(seq 100); do kill -0 $prog 2>/dev/null || break; sleep 0.05; done
kill -0 $prog 2>/dev/null && { kill $prog; fail "still running 5 s after the close"; }
wait $prog
status=$?
took=$((($(date +%s%N) - start) / 1000000))
xdotool mouseup 1
[ "$status" -eq 0 ] || fail "status $status after the close"
[ "$(cat "$work/out")" = held ] || fail "printed: $(cat "$work/out")"
[ ! -s "$work/err" ] || fail "stderr: $(cat "$work/err")"
[ "$took" -ge 900 ] || fail "ended $took ms after the close: the wait did not go on"
echo "ended $took ms after the close, status 0"
