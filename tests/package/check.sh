#!/usr/bin/env bash
# Checks a built Debian package: lintian finds no error and no warning; its
# fields and files, the manual pages and menu entries in it, and, installed with apt-get into a fresh minimal
# Debian root (debootstrap), that both programs open their window under
# Xvfb from a folder without picture files, show their picture and end on
# a click with status 0.
#   tests/package/check.sh path/to/trails_VERSION_ARCH.deb
set -euo pipefail
deb=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d /tmp/trails-package.XXXXXX)
root=$work/root
xpid=
cleanup() {
    [ -n "$xpid" ] && kill "$xpid" 2>/dev/null || true
    for m in proc tmp/.X11-unix; do mountpoint -q "$root/$m" 2>/dev/null && umount "$root/$m"; done
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "package check: $*" >&2; exit 1; }

lintian --allow-root --fail-on error,warning "$deb" || fail "lintian reports errors or warnings"

# Fields.
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = trails ] || fail "package name $(field Package)"
[ "$(field Section)" = games ] || fail "section $(field Section)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture $(field Architecture)"
# The window needs SDL2, the tools libpng; the GIFs are written without a
# library.
for dep in libsdl2-2.0-0 libpng16-16 libc6; do
    field Depends | grep -q "$dep" || fail "Depends lacks $dep: $(field Depends)"
done
! field Depends | grep -q libgif || fail "Depends names libgif, which nothing links: $(field Depends)"
[ "$(field Description | wc -l)" -gt 2 ] || fail "no long description"

# Files at their places.
contents=$(dpkg-deb --contents "$deb" | awk '{print $NF}')
for f in usr/games/beadtrail usr/games/fintrail usr/games/pictool usr/games/trailrec \
    usr/share/beadtrail/bead.pic usr/share/beadtrail/backg1.pic \
    usr/share/man/man6/beadtrail.6.gz usr/share/man/man6/fintrail.6.gz \
    usr/share/man/man1/pictool.1.gz usr/share/man/man1/trailrec.1.gz \
    usr/share/doc/trails/copyright usr/share/doc/trails/changelog.gz \
    usr/share/applications/beadtrail.desktop usr/share/applications/fintrail.desktop \
    usr/share/icons/hicolor/48x48/apps/beadtrail.png usr/share/icons/hicolor/256x256/apps/fintrail.png; do
    grep -qx "./$f" <<<"$contents" || fail "missing $f"
done

# Manual pages render without warnings; menu entries are valid.
mkdir -p "$work/x" && dpkg-deb -x "$deb" "$work/x"
for page in "$work"/x/usr/share/man/man*/*; do
    out=$(zcat "$page" | groff -ww -z -man 2>&1) || fail "groff failed on $page"
    [ -z "$out" ] || fail "groff warns on $page: $out"
    man -l "$page" >/dev/null 2>&1 || fail "man -l failed on $page"
done
desktop-file-validate "$work"/x/usr/share/applications/*.desktop || fail "desktop entries"

# A fresh minimal root from the machine's own Debian mirror.
mirror=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
[ -n "$mirror" ] || mirror=$(awk '$1 == "deb" {print $2; exit}' /etc/apt/sources.list)
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$work/debootstrap.log" 2>&1 ||
    { tail -20 "$work/debootstrap.log"; fail "debootstrap failed"; }
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/tmp/trails.deb"
mount -t proc proc "$root/proc"
chroot "$root" apt-get update -q >/dev/null
DEBIAN_FRONTEND=noninteractive chroot "$root" apt-get install -y -q --no-install-recommends /tmp/trails.deb \
    >"$work/apt.log" 2>&1 || { tail -20 "$work/apt.log"; fail "apt-get install failed"; }
for f in /usr/share/man/man6/beadtrail.6.gz /usr/share/applications/fintrail.desktop /usr/share/beadtrail/bead.pic; do
    [ -f "$root$f" ] || fail "installed root lacks $f"
done

# What the windows must show, through the installed pictool: the colours of
# the background tile, and the fin colours 32 to 62.
chroot "$root" /usr/games/pictool topng --opaque /usr/share/beadtrail/backg1.pic /tmp/backg1.png
printf '\037\001' >"$root/tmp/fins.pic"
for i in $(seq 32 62); do printf "\\$(printf %03o "$i")" >>"$root/tmp/fins.pic"; done
chroot "$root" /usr/games/pictool topng --opaque /tmp/fins.pic /tmp/fins.png
convert "$root/tmp/backg1.png" -depth 8 "$work/beadtrail-ref.ppm"
convert "$root/tmp/fins.png" -depth 8 "$work/fintrail-ref.ppm"
declare -A least=([beadtrail]=4 [fintrail]=8)

# The installed programs in a window, started from an empty folder.
display=:$((90 + RANDOM % 9))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xpid=$!
for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
mkdir -p "$root/tmp/.X11-unix" "$root/tmp/empty"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
export DISPLAY=$display
for prog in beadtrail fintrail; do
    chroot "$root" sh -c "cd /tmp/empty && DISPLAY=$display exec /usr/games/$prog" >"$work/$prog.out" 2>&1 &
    pid=$!
    win=$(timeout 10 xdotool search --sync --name "^$prog\$" | head -1) || fail "$prog: no window"
    eval "$(xdotool getwindowgeometry --shell "$win")"
    xdotool mousemove --window "$win" $((WIDTH / 2)) $((HEIGHT / 2))
    sleep 0.5
    xdotool mousemove --window "$win" $((WIDTH / 2 + 40)) $((HEIGHT / 2))
    sleep 0.5
    import -window "$win" -depth 8 "$work/$prog-shot.ppm"
    python3 "$here/picture.py" "$work/$prog-shot.ppm" "$work/$prog-ref.ppm" "${least[$prog]}" ||
        fail "$prog: the window does not show the expected picture"
    xdotool click 1
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && { kill "$pid"; fail "$prog: still running after a click"; }
    status=0; wait "$pid" || status=$?
    [ "$status" -eq 0 ] || { cat "$work/$prog.out"; fail "$prog: exit status $status"; }
    echo "package check: installed $prog ran and ended on a click"
done
echo "package check: passed"
