#!/usr/bin/env bash
# Checks ./run with stubs for what it calls (dpkg-query, id, cmake, ctest and
# the built programs) on a PATH of their own, so nothing is built or
# installed.
#   runtest.sh path/to/run
set -uo pipefail
run=$(realpath "$1")
work=$(mktemp -d /tmp/runtest.XXXXXX)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# A PATH with only the basic tools ./run needs, and the stubs.
bin=$work/bin
mkdir -p "$bin"
for t in bash sed grep sort dirname nproc cat; do ln -s "$(command -v "$t")" "$bin/$t"; done
stub() { printf '#!/bin/sh\n%s\n' "$2" >"$bin/$1" && chmod +x "$bin/$1"; }
stub id 'echo 1000'
stub cmake 'exit 0'
stub ctest 'echo "ctest $*"'
installed() { stub dpkg-query "$([ "$1" = yes ] && echo "printf 'install ok installed'" || echo 'exit 1')"; }

# runs ./run with the stubs: status, stdout and stderr in $status, $out, $err
call() {
    out=$(cd "$work/elsewhere" && env -i PATH="$bin" TRAILS_BUILD="$work/build" HOME="$work" "$run" "$@" \
        2>"$work/err")
    status=$?
    err=$(cat "$work/err")
}
mkdir -p "$work/elsewhere" "$work/build/beadtrail"
printf '#!/bin/sh\necho "ran in $PWD with $*"\n' >"$work/build/beadtrail/beadtrail"
chmod +x "$work/build/beadtrail/beadtrail"

installed yes
call --help
[ "$status" -eq 0 ] || fail "--help: status $status"
grep -q '^./run test' <<<"$out" || fail "--help: no usage on standard output: $out"

call frobnicate
[ "$status" -eq 2 ] || fail "unknown command: status $status"
grep -q 'unknown command "frobnicate"' <<<"$err" || fail "unknown command: $err"

call
[ "$status" -eq 2 ] || fail "no command: status $status"

# A program runs in the folder ./run was called from, with its arguments.
call beadtrail one two
[ "$status" -eq 0 ] || fail "beadtrail: status $status: $err"
[ "$out" = "ran in $work/elsewhere with one two" ] || fail "beadtrail: $out"

call test -R rotput
grep -q -- '-R rotput$' <<<"$out" || fail "test: ctest was not given the arguments: $out"

call bench
[ "$status" -eq 1 ] || fail "bench with nothing built: status $status"
grep -q 'no benchmarks' <<<"$err" || fail "bench with nothing built: $err"

# A DOS program runs in DOSBox with the build's settings, closing with it.
stub dosbox 'echo "dosbox $*"'
dos=$(dirname "$run")/build-dos
call dos beadtrail
[ "$status" -eq 0 ] || fail "dos beadtrail: status $status: $err"
[ "$out" = "dosbox -conf $dos/dosbox.conf $dos/BEADTRL.COM -exit" ] || fail "dos beadtrail: $out"
call dos frobnicate
[ "$status" -eq 2 ] || fail "dos with an unknown program: status $status"
grep -q 'not "frobnicate"' <<<"$err" || fail "dos with an unknown program: $err"

# Not root and no sudo: the whole install line, and only what a program
# builds from.
installed no
call fintrail
[ "$status" -eq 1 ] || fail "missing packages: status $status"
line=$(grep '^apt-get install' <<<"$err")
[ "$line" = "apt-get install cmake g++ libsdl2-dev ninja-build pkg-config" ] || fail "missing packages: $err"

[ "$failed" -eq 0 ] && echo "run: all cases passed"
exit "$failed"
