# The Debian package: build it, check it with lintian, inspect it, install
# it into a fresh minimal root and run the installed programs there.
set -euo pipefail
apt-get install -y -q debootstrap desktop-file-utils groff man-db lintian xvfb xdotool x11-utils imagemagick >/dev/null
cmake -S . -B build-pkg -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DTRAILS_TESTS=OFF -DTRAILS_BENCH=OFF -DTRAILS_WERROR=ON
./run package
bash tests/package/check.sh build-pkg/trails_*.deb
