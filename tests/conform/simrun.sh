#!/usr/bin/env bash
# The runner of a program on the simulated PC along a pointer path
# (platform/sim/simrun.cpp), on the conformance program, which returns 0
# only when the reset left the pointer at the centre and both corners were
# reached: a case a line, the path, TRAILS_READS, the status and what
# standard error must hold.
#   simrun.sh path/to/conform-sim
set -uo pipefail
sim=$1
work=$(mktemp -d /tmp/simrun.XXXXXX)
trap 'rm -rf "$work"' EXIT
failed=0

# case PATHTEXT READS STATUS ERROR-PATTERN FRAMES: FRAMES is the number of
# digest lines wanted, or - for any.
case1() {
    printf "$1" >"$work/path"
    TRAILS_PATH=$work/path TRAILS_FRAMES=$work/frames TRAILS_READS=$2 "$sim" 2>"$work/err"
    local status=$? err
    err=$(cat "$work/err")
    if [ "$status" -ne "$3" ] || ! grep -Eq "$4" <<<"$err"; then
        echo "FAIL: path '$1', reads $2: status $status, stderr '$err'"
        failed=1
    elif [ "$5" != - ] && [ "$(grep -c '^[0-9a-f]\{8\}$' "$work/frames")" -ne "$5" ]; then
        echo "FAIL: path '$1': $(wc -l <"$work/frames") digest lines, not $5"
        failed=1
    fi
}

case1 '0 0\n319 199\n' 3 0 '^$' 3                             # the centre first, then the corners, one line a button test
case1 '# the corners\n0 0 \n\n 319 199\n' 3 0 '^$' 3          # comments, blanks and blank lines
case1 '0 0\n' 3 1 '^$' 2                                      # a corner not reached: conform's own status
case1 '0 0\n319 199\n' 4 1 'kept running after the click' -   # another count of reads a frame
case1 '320 0\n' 3 2 'not a sample' -
case1 '1 2 3\n' 3 2 'not a sample' -
case1 '' 3 2 'no samples' -
case1 '0 0\n' 0 2 'TRAILS_READS' -
TRAILS_PATH=$work/none TRAILS_FRAMES=$work/frames "$sim" 2>"$work/err"
[ $? -eq 2 ] && grep -q 'cannot read the path' "$work/err" || { echo "FAIL: a missing path: $(cat "$work/err")"; failed=1; }

[ "$failed" -eq 0 ] && echo "simrun: all cases passed"
exit "$failed"
