#!/usr/bin/env bash
# Builds everything and runs the whole test suite: the host's GoogleTest suite under CTest,
# the page's unit tests under Vitest, and the end-to-end tests in the real program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
source scripts/env.sh

build=build/test
# The end-to-end tests sign in with this first-run password; the build reads it from a file
# only its owner can read. QVX_PAGE_ENV is emptied of what older builds kept there.
mkdir -p "$build"
(umask 077; printf '%s' test-admin-pass > "$build/initial-admin-secret")
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DQVX_PAGE_ENV=" \
  "-DQVX_INITIAL_ADMIN_PASSWORD_FILE=$PWD/$build/initial-admin-secret" > /dev/null
ninja -C "$build"

failed=0
echo "== host tests"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" || failed=1

echo "== page lint"
npm run --silent lint || failed=1

echo "== page unit tests"
# Dates are shown in the local time zone: run the page's tests east and west of UTC.
for zone in Asia/Kolkata America/New_York; do
  echo "-- TZ=$zone"
  TZ=$zone npx vitest run || failed=1
done

echo "== end-to-end tests"
QVX_BUILD_DIR="$PWD/$build" node --test --test-concurrency="$(( $(nproc) > 4 ? 4 : $(nproc) ))" \
  --test-timeout=180000 tests/e2e/ || failed=1

exit $failed
