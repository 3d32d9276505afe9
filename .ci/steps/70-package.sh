# The Debian package: build it, inspect it, install it into a fresh minimal
# root and run the installed programs there.
set -euo pipefail
apt-get install -y -q debootstrap desktop-file-utils groff man-db xvfb xdotool x11-utils imagemagick >/dev/null
cmake -S . -B build-pkg -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DTRAILS_TESTS=OFF -DTRAILS_BENCH=OFF
cmake --build build-pkg
(cd build-pkg && cpack -G DEB)
bash tests/package/check.sh build-pkg/trails_*.deb
