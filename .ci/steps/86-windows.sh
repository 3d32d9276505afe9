# The Windows build: both programs cross-compiled with mingw-w64 (./run
# windows), run in Wine under Xvfb and compared with the simulated PC's
# frames (the wine_ tests of the host build, which skip themselves when the
# Windows build is missing).
set -euo pipefail
./run windows
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target webframes wmclose conform-sim
timeout 900 ctest --test-dir build -R '^wine_' --output-on-failure
