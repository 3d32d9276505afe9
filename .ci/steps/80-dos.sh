# The DOS build: both programs as .COM files, run in DOSBox under Xvfb and
# compared with the simulated PC, and its check build along random paths
# with trailrec (the dos_ tests of the host build, which skip themselves
# when the DOS build is missing).
set -euo pipefail
./run dos
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target dosref arena_test trailrec x87maths_test x87frames x87frames32_build
timeout 900 ctest --test-dir build -R '^dos_' --output-on-failure
