#!/usr/bin/env bash
# Builds everything and runs the whole test suite: the host's GoogleTest suite under CTest,
# the page's unit tests under Vitest, the end-to-end tests in the real program, then the host's
# tests under ASan with UBSan and under TSan, and a short run of each fuzz harness.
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
# The program and the test executable as the build made them: a stack protector, fortified
# libc calls, full RELRO with immediate binding and PIE, each of which hardening-check finds in
# the binary or fails the step; the web-process extension the same, but for the fortified calls,
# as it makes none whose sizes the compiler knows. Control-flow protection is checked apart:
# Debian 12's own start files (Scrt1.o, crti.o) carry no IBT or SHSTK property, so the linker
# marks no program of this system as protected, Debian's own neither, and hardening-check
# cannot see it; that the program's code is built with it shows in main's first instruction.
echo "== hardening"
hardening-check --quiet --nocfprotection "$build/tarvo-computer-app" "$build/tarvo-computer-app-test" || failed=1
hardening-check --quiet --nocfprotection --nofortify "$build/web-extensions/qvx-bridge-extension.so" || failed=1
for program in "$build/tarvo-computer-app" "$build/tarvo-computer-app-test"; do
  if ! objdump --disassemble=main "$program" | grep -A1 '<main>:' | grep -q endbr64; then
    echo "-- $program: main does not begin with endbr64 (no -fcf-protection)"
    failed=1
  fi
done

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
# The time limit holds for each test file as a whole too: a file of many tests needs minutes on a
# loaded machine, and a test that hangs still ends the run.
# The report is kept, so that the failures can be shown again at the very end of the run.
e2e_report="$build/e2e-report.tap"
QVX_BUILD_DIR="$PWD/$build" node --test --test-concurrency="$(( $(nproc) > 4 ? 4 : $(nproc) ))" \
  --test-timeout=600000 --test-reporter=tap tests/e2e/ | tee "$e2e_report" || failed=1

# Every benchmark once at its smallest size, only to show that it still runs to its figures: a
# bench that broke unnoticed measures nothing the day it is needed. So short a run's figures mean
# nothing and are not kept; a bench fails the step when it stops early or its figures' line is
# missing from what it printed.
echo "== benchmarks at their smallest size"
bench_log="$build/bench-smoke.log"
bench_smoke() {
  local figures=$1
  shift
  if QVX_BUILD_DIR="$PWD/$build" timeout 300 "$@" > "$bench_log" 2>&1 && grep -q -- "$figures" "$bench_log"; then
    echo "-- $*: $(grep -m 1 -- "$figures" "$bench_log" | sed 's/^ *//')"
  else
    echo "-- $*: FAILED (no \"$figures\" in what it printed)"
    tail -n 30 "$bench_log"
    return 1
  fi
}
bench_smoke "small call mean, full fetch" "$build/bridge_bench" smoke || failed=1
bench_smoke "single-row select through the service" "$build/sql_select_bench" smoke || failed=1
bench_smoke "keystrokes: median" node bench/directory_bench.mjs 50 || failed=1
bench_smoke "students: export" node bench/directory_export_bench.mjs 50 || failed=1
bench_smoke "views: " env BENCH_ROUNDS=2 node bench/office_bench.mjs 50 || failed=1
bench_smoke "host -> page" node bench/backup_bench.mjs 1 --bridge=smoke || failed=1
bench_smoke "launch to drawn window" node bench/launch_bench.mjs 1 || failed=1

# The host's tests again in builds of their own, instrumented by the sanitizers. They run after
# the end-to-end tests, whose timing a full machine of compilers would upset, and embed the page
# built above instead of building it again.
# A handful of SQL tests measure the pool's waiting against fixed deadlines of a few tens of
# milliseconds; instrumented code runs several times slower and misses them. They run in the
# plain build above; the sanitizer builds run everything else.
timed_tests='^(SqlPool\.LendsAtMostItsMaximumAndLetsTheRestWait|SqlConcurrency\.(ALoadOfAnotherTextWaitsForAMigrationUnderWay|StatementsWaitForALoadsRegistrationWhichWaitsForRunningStatements|CommandStuckPastThePoolsWaitTimesOut|CloseWakesCommandsWaitingForAConnection)|SqlService\.SetupTakesTheApplicationsDataFolderAndExitClosesEveryPool)$'
sanitized_host_tests() {
  local folder=$1 sanitizer=$2
  echo "-- $sanitizer"
  cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DQVX_SANITIZE=$sanitizer" \
    "-DQVX_PREBUILT_PAGE=$PWD/$build/page" > /dev/null
  ninja -C "$folder" -j "$(nproc)" host_tests
  ctest --test-dir "$folder" --output-on-failure -j "$(nproc)" -E "$timed_tests"
}
echo "== host tests under the sanitizers"
sanitized_host_tests build/asan address,undefined || failed=1
# The host's worker threads, pools and queues under ThreadSanitizer: a data race fails the run.
sanitized_host_tests build/tsan thread || failed=1

# Each harness runs briefly on its seed corpus and on what earlier runs found, all at once: one
# core each. New inputs go to the build folder, never into the committed seeds. An input that
# takes more than 10 s counts as a fault.
echo "== fuzz harnesses"
fuzz_build=build/fuzz
fuzz_seconds=20
cmake -S . -B "$fuzz_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DQVX_FUZZ=ON -DQVX_BUILD_TESTS=OFF "-DQVX_PREBUILT_PAGE=$PWD/$build/page" > /dev/null
if ninja -C "$fuzz_build" -j "$(nproc)" fuzzers; then
  pids=()
  for harness in tests/fuzz/corpus/*/; do
    name=$(basename "$harness")
    mkdir -p "$fuzz_build/found/$name" "$fuzz_build/faults"
    "$fuzz_build/tests/fuzz/${name}_fuzz" -max_total_time=$fuzz_seconds -timeout=10 \
      -artifact_prefix="$fuzz_build/faults/$name-" "$fuzz_build/found/$name" "$harness" \
      > "$fuzz_build/$name.log" 2>&1 &
    pids+=("$!:$name")
  done
  for entry in "${pids[@]}"; do
    if wait "${entry%%:*}"; then
      echo "-- ${entry#*:}: $(grep -E '^Done [0-9]+ runs' "$fuzz_build/${entry#*:}.log")"
    else
      echo "-- ${entry#*:}: FAILED (the input that shows it is in $fuzz_build/faults)"
      tail -n 40 "$fuzz_build/${entry#*:}.log"
      failed=1
    fi
  done
else
  failed=1
fi

# A long run's end is what a reader sees first: each failed end-to-end test with its error.
if grep -q '^ *not ok' "$e2e_report"; then
  echo "== end-to-end failures"
  awk '/^ *not ok/ { shown = 1 } shown { print } shown && /^ *\.\.\.$/ { shown = 0 }' "$e2e_report"
fi

exit $failed
