# Every program of the table, whole, on the simulated PC under valgrind memcheck: a few
# thousand frames along a pointer walk, then a click. Any memory error and
# any block not freed (leaked or still reachable) fails the step.
set -euo pipefail
dpkg-query -W -f='${Status}' valgrind 2>/dev/null | grep -q 'ok installed' ||
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q valgrind

# valgrind does not go with the sanitizers: the plain build of the suite.
cmake --build build --target soak
for prog in $(cut -d' ' -f1 build/programs.txt); do
    echo "== valgrind: $prog"
    valgrind --error-exitcode=99 --leak-check=full --show-leak-kinds=all --errors-for-leak-kinds=all \
        build/tests/soak/soak "$prog" 3000
done
