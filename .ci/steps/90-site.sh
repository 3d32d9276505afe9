# The site: ./run site assembles the page, the web programs and the
# downloads that the earlier steps built (web, package, DOS, Windows;
# rebuilt only where out of date), and the landing page's browser tests
# require every download on it: the Windows zip, the DOS zip and floppy
# image, the Debian packages of the programs and of the library, and the
# source tarball.
set -euo pipefail
./run site
cd web
TRAILS_WEB_SITE=../build-site TRAILS_SITE_DOWNLOADS="windows dos floppy debian library source" \
    timeout 600 node --test --test-concurrency=1 tests/landing.test.mjs
