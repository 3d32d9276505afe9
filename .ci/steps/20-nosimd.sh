# The suite built with every vector path left out (TRAILS_NO_SIMD), so the
# plain paths run everywhere and meet the plain references, as on a
# processor without vectors.
set -euo pipefail
cmake -S . -B build-nosimd -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRAILS_NO_SIMD=ON -DTRAILS_BENCH=OFF -DTRAILS_WERROR=ON
cmake --build build-nosimd
ctest --test-dir build-nosimd --output-on-failure -j"$(nproc)"
