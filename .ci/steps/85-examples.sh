# A program of one's own, out of the tree: the layer installed (its "dev"
# component) into a folder of its own, then examples/fanlines built against
# it with CMake for a window and the simulated PC, with pkg-config for a
# window, with the installed DOS toolchain for DOS, and with emscripten for
# the browser; each window build, the .COM in DOSBox and the page in
# Chromium checked against the simulated PC's pictures. After the browser
# step (emscripten, Chromium, web/node_modules) and the DOS step (clang,
# lld, DOSBox).
set -euo pipefail
apt-get install -y -q xvfb xdotool x11-apps >/dev/null
out=$PWD/build-examples
prefix=$out/prefix
rm -rf "$out"
cmake -S . -B build-lib -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRAILS_TESTS=OFF -DTRAILS_BENCH=OFF \
    -DTRAILS_TOOLS=OFF -DTRAILS_WERROR=ON -DCMAKE_INSTALL_PREFIX="$prefix"
cmake --build build-lib
cmake --install build-lib --component dev

cmake -S examples/fanlines -B "$out/host" -G Ninja -DCMAKE_PREFIX_PATH="$prefix"
cmake --build "$out/host"
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
# shellcheck disable=SC2046 # pkg-config's words are the compiler's arguments
c++ -std=c++17 -O2 examples/fanlines/fanlines.cpp $(pkg-config --cflags --libs trails) -o "$out/fanlines-pc"
cmake -S examples/fanlines -B "$out/dos" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$prefix/share/trails/dos/toolchain.cmake" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=MinSizeRel
cmake --build "$out/dos"
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs} EMSDK_PYTHON=${EMSDK_PYTHON:-/usr/bin/python3}
emcmake cmake -S examples/fanlines -B "$out/web" -G Ninja -Dtrails_DIR="$prefix/share/trails/cmake"
cmake --build "$out/web"

sim=$out/host/fanlines-sim
timeout 120 python3 tests/conform/check.py window --exe "$out/host/fanlines" --sim "$sim" --to 100,40 250,150
cp "$out/fanlines-pc" "$out/fanlines" # the window's title is the program's name
timeout 120 python3 tests/conform/check.py window --exe "$out/fanlines" --sim "$sim" --to 100,40 250,150
timeout 180 python3 tests/conform/check.py dos --com "$out/dos/FANLINES.COM" --sim "$sim"
(cd web && timeout 180 node tests/simcheck.mjs "$out/web" fanlines "$sim" 100,40 250,150)
