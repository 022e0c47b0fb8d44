// What every fuzzer may use.
#pragma once

// A harness's own check or set-up loop: the same work for every input, so
// no coverage and no compare tracing (per pixel it would cost more than the
// code under test and fill the fuzzer's tables with the checker's compares).
#define FUZZ_HARNESS __attribute__((no_sanitize("coverage")))
