# Every C++ file of the tree as the formatter (.clang-format) writes it.
set -euo pipefail
command -v clang-format >/dev/null || apt-get install -y -q clang-format
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
echo "format: $(git ls-files '*.cpp' '*.h' | wc -l) files as the formatter writes them"
