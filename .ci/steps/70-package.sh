# The Debian packages: build them, check them with lintian, inspect them,
# install the programs' into a fresh minimal root and run them there.
set -euo pipefail
apt-get install -y -q debootstrap desktop-file-utils groff man-db lintian xvfb xdotool x11-utils imagemagick >/dev/null
cmake -S . -B build-pkg -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DTRAILS_TESTS=OFF -DTRAILS_BENCH=OFF -DTRAILS_WERROR=ON
./run package
bash tests/package/check.sh build-pkg/trails_*.deb
# The library's package: lintian, and what a program of one's own builds from.
dev=$(echo build-pkg/trails-dev_*.deb)
lintian --allow-root --fail-on error,warning "$dev"
contents=$(dpkg-deb --contents "$dev" | awk '{print $NF}')
for f in usr/include/trails/screen.h usr/include/trails/draw.h usr/share/trails/cmake/trailsConfig.cmake \
    "usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/pkgconfig/trails.pc" usr/share/trails/dos/toolchain.cmake \
    usr/share/trails/sim/simrun.cpp; do
    grep -qx "./$f" <<<"$contents" || { echo "package check: $dev lacks /$f" >&2; exit 1; }
done
