# The web build: both programs compiled to WebAssembly, run in headless
# Chromium and compared with the simulated PC along the same pointer path.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
apt-get install -y -q emscripten chromium
command -v npm >/dev/null || apt-get install -y -q npm
timeout 1800 web/test
