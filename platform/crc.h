// CRC-16/XMODEM of the settings block.
//
// Polynomial 0x1021, initial value 0, no reflection, no final XOR:
//   uiCrcCalculation("123456789", 9) -> 0x31C3
//   uiCrcCalculation(any, 0)         -> 0
#pragma once

#include "platform_types.h"

// The 16-bit CRC of `length` bytes at `data`, in the low half of the result.
// A null `data` gives 0.
U32 uiCrcCalculation(const U8 *data, U32 length);
