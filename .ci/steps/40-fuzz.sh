# Each fuzz target for a bounded time from its seed corpus (FUZZSECONDS,
# 30 by default); a crash, a failed check, a leak or a hang fails the step.
set -euo pipefail
seconds=${FUZZSECONDS:-30}

need=()
for p in clang libclang-rt-dev; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${need[@]}"
fi

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTRAILS_FUZZ=ON -DTRAILS_BENCH=OFF -DTRAILS_WERROR=ON
cmake --build build-fuzz --target fuzz

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for target in build-fuzz/tests/fuzz/*_fuzz; do
    name=$(basename "$target" _fuzz)
    maxlen=4096
    [ "$name" = picture ] && maxlen=65100 # room for a whole 255 x 255 picture
    echo "== fuzz $name for $seconds s"
    mkdir -p "$work/$name"
    # New inputs go to the scratch folder; the committed seeds stay as they are.
    if ! "$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -max_len="$maxlen" \
        -print_final_stats=1 -artifact_prefix="$work/" "$work/$name" "tests/fuzz/corpus/$name" \
        >"$work/$name.log" 2>&1; then
        tail -n 60 "$work/$name.log"
        echo "fuzz $name: finding"
        exit 1
    fi
    grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$work/$name.log"
done
