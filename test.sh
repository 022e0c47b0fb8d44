#!/bin/sh
# Installs what is missing, builds, and runs every test: a normal build, a
# build under AddressSanitizer and UndefinedBehaviorSanitizer, one under
# ThreadSanitizer, the cross build for the unit's 32-bit ARM with its unit
# tests under qemu-arm, and a short run of each fuzzer. Prints each stage's
# time. Exits non-zero on any failure.
set -e
cd "$(dirname "$0")"
JOBS=$(nproc)
START=$(date +%s)
STAGE=""
STAGE_START=$START
TIMES=""
# Ends the stage running (its time into the summary) and names the next.
stage() {
  now=$(date +%s)
  if [ -n "$STAGE" ]; then
    echo "   ($STAGE: $((now - STAGE_START)) s)"
    TIMES="$TIMES
  $(printf '%-28s %5s s' "$STAGE" $((now - STAGE_START)))"
  fi
  STAGE="$1"
  STAGE_START=$now
  [ -n "$1" ] && echo "== $1"
  return 0
}
# Runs the tests of build folder $1 (the other arguments go to ctest), a
# failed one tried once more, and names every test that passed only on its
# retry (or says none did), so a flaky test is seen in every run.
run_tests() {
  dir=$1
  shift
  status=0
  ctest --test-dir "$dir" -j "$JOBS" --output-on-failure --repeat until-pass:2 -O "$dir/ctest.log" "$@" ||
    status=$?
  # ctest's result lines: "[N/M ]Test #K: NAME ....***Failed 0.01 sec",
  # then, for the retry, "Test #K: NAME ....   Passed 0.01 sec"
  retried=$(awk '/^ *([0-9]+\/[0-9]+ )?Test +#[0-9]+: .* +[0-9.]+ sec$/ {
      k = $0; sub(/^[^#]*#/, "", k); sub(/:.*/, "", k)
      if ($0 ~ /\*\*\*/) { failed[k] = 1; next }
      if (k in failed && $0 ~ / Passed +[0-9.]+ sec$/) {
        name = $0; sub(/^[^#]*#[0-9]+: /, "", name); sub(/ \.* *Passed +[0-9.]+ sec$/, "", name)
        printf "%s%s", sep, name; sep = ", "
      }
    }' "$dir/ctest.log")
  echo "passed only on their retry: ${retried:-none}"
  return $status
}

stage "dependencies"
./scripts/deps.sh --test
./scripts/deps-armhf.sh

stage "build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build
stage "tests"
run_tests build

stage "build (ASan + UBSan)"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DUNIT_SANITIZE=ON -DUNIT_BENCHMARKS=OFF >/dev/null
ninja -C build-asan
stage "tests (ASan + UBSan)"
# The run.sh and README tests here and under TSan run ./run.sh on ./build,
# built above.
(
  export ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  run_tests build-asan
)

stage "build (TSan)"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DUNIT_TSAN=ON -DUNIT_BENCHMARKS=OFF >/dev/null
ninja -C build-tsan
stage "tests (TSan)"
# Reports go to files, so that one from a unit a test started is seen too;
# any report fails the stage. tests/tsan.supp lists the by-design sharing.
TSAN_REPORTS="$PWD/build-tsan/tsan-reports"
rm -rf "$TSAN_REPORTS"
mkdir -p "$TSAN_REPORTS"
(
  export TSAN_OPTIONS="report_thread_leaks=0 allocator_may_return_null=1 suppressions=$PWD/tests/tsan.supp log_path=$TSAN_REPORTS/report"
  run_tests build-tsan
)
if [ -n "$(ls "$TSAN_REPORTS")" ]; then
  head -c 20000 "$TSAN_REPORTS"/*
  echo "ThreadSanitizer reports: $TSAN_REPORTS"
  exit 1
fi

stage "build (armhf)"
# The program with the unit's own devices (host/target/), no warning allowed.
cmake -S . -B build-armhf -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-armhf.cmake -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS=-Werror -DUNIT_TESTS=OFF -DUNIT_BENCHMARKS=OFF >/dev/null
ninja -C build-armhf dashboard
# The host layer for armhf, for the tests under qemu-arm; the programs the
# tests start run through it as well (build-armhf-host/qemu/).
cmake -S . -B build-armhf-host -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-armhf.cmake -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS=-Werror -DUNIT_HOST_LAYER=ON -DUNIT_BENCHMARKS=OFF >/dev/null
ninja -C build-armhf-host test_platform test_gfx test_sdk test_xcp test_model test_host test_target test_view_browser \
  qemu_programs
stage "tests (armhf, qemu-arm)"
# qemu-user runs the one program it is given: a program that runs itself
# again finds an ARM file it cannot start. Left out for that:
# - the death tests in the style that re-runs the test program (threadsafe);
# - the view's stick button, which runs unitsim again through /proc/self/exe.
# Left out besides: the run.sh and README command tests, which build and run
# the PC's programs; the page's rate against the framebuffer's, which under
# emulation measures the emulated view's PNG encoding, not the view. The
# serial port check leaves out the speeds qemu-user does not pass (500000 and
# above read back as 0).
ARM_LEFT_OUT='^(SysInfoCache|UnitUptime|ElementIds|ButtonBarIndex|RunSh|ReadmeCommands)\.'\
'|^LcdDrvTest\.(BacklightPassesThroughFullBrightnessFromOff|MismatchingFramebufferStopsTheStart|UnitOfUnknownSizeStopsTheStart|TouchUnitHas800x480)$'\
'|^SplashScreen\.HandsOverAfterTwoSecondsOfUptime$'\
'|^View\.KeysAndTheStickChangeTheUnitAsUnitsimKeyAndUsbDo$|^View\.EveryTextFrameIsUtf8ThoughAStickNameOrACommandIsNotOrIsCutInsideACharacter$'\
'|^ViewBrowser\.ThePageShowsTheUnitsScreenAndItsKeysKeyboardAndStickWorkTheUnit$'\
'|^ViewBrowser\.WithTheEngineMovingThePageKeepsUpWithTheFramebuffer$'\
'|_NOT_BUILT$'
echo "tests under qemu-arm: $(ctest --test-dir build-armhf-host -N -E "$ARM_LEFT_OUT" | sed -n 's/^Total Tests: //p')"
run_tests build-armhf-host -E "$ARM_LEFT_OUT"

stage "fuzzers"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DUNIT_FUZZ=ON -DUNIT_TESTS=OFF -DUNIT_BENCHMARKS=OFF >/dev/null
ninja -C build-fuzz fuzzers
# Undefined behaviour stops a fuzzer: every file is compiled so that a
# report aborts, and the run halts on one besides.
if grep '"command"' build-fuzz/compile_commands.json | grep -v -- '-fno-sanitize-recover=undefined' | grep -q .; then
  echo "build-fuzz/compile_commands.json: a file compiled without -fno-sanitize-recover=undefined"
  exit 1
fi
for f in build-fuzz/fuzz_*; do
  [ -x "$f" ] || continue
  name=$(basename "$f")
  corpus="fuzz/corpus/${name#fuzz_}"
  mkdir -p "build-fuzz/corpus-$name"
  echo "-- $name"
  if ! ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 "$f" -max_total_time="${FUZZ_SECONDS:-20}" -timeout=5 \
      "build-fuzz/corpus-$name" $( [ -d "$corpus" ] && echo "$corpus" ) >"build-fuzz/$name.log" 2>&1; then
    tail -40 "build-fuzz/$name.log"
    echo "$name failed"
    exit 1
  fi
  grep -E '^#[0-9]+' "build-fuzz/$name.log" | tail -n 1
done
stage ""
echo "== stage times$TIMES
  $(printf '%-28s %5s s' total $(( $(date +%s) - START )))"
echo "== all tests passed"
