// Where the kernel release of the start-up gate comes from.
#pragma once

#include <cstddef>

// The kernel release text ("4.9.88-142"), without a line end, into out.
// FALSE (out empty) when there is none that fits.
bool UnitKernelRelease(char *out, size_t size);
