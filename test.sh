#!/bin/sh
# Installs what is missing, builds, and runs every test: a normal build, a
# build under AddressSanitizer and UndefinedBehaviorSanitizer, and a short
# run of each fuzzer. Exits non-zero on any failure.
set -e
cd "$(dirname "$0")"
./scripts/deps.sh --test
JOBS=$(nproc)

echo "== build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build
echo "== tests"
ctest --test-dir build -j "$JOBS" --output-on-failure --repeat until-pass:2

echo "== build (ASan + UBSan)"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DUNIT_SANITIZE=ON -DUNIT_BENCHMARKS=OFF >/dev/null
ninja -C build-asan
echo "== tests (ASan + UBSan)"
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan -j "$JOBS" --output-on-failure --repeat until-pass:2

echo "== fuzzers"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DUNIT_FUZZ=ON -DUNIT_TESTS=OFF -DUNIT_BENCHMARKS=OFF >/dev/null
ninja -C build-fuzz fuzzers
for f in build-fuzz/fuzz_*; do
  [ -x "$f" ] || continue
  name=$(basename "$f")
  corpus="fuzz/corpus/${name#fuzz_}"
  mkdir -p "build-fuzz/corpus-$name"
  echo "-- $name"
  if ! ASAN_OPTIONS=detect_leaks=0 "$f" -max_total_time="${FUZZ_SECONDS:-20}" -timeout=5 \
      "build-fuzz/corpus-$name" $( [ -d "$corpus" ] && echo "$corpus" ) >"build-fuzz/$name.log" 2>&1; then
    tail -40 "build-fuzz/$name.log"
    echo "$name failed"
    exit 1
  fi
  tail -1 "build-fuzz/$name.log"
done
echo "== all tests passed"
