// The settings block store: one CRC-guarded block at the start of the
// EEPROM image.
//
// Block layout (little-endian words, `length` bytes in all, 8 <= length <= EEPROM_SIZE):
//   0  U32  CRC word: uiCrcCalculation over bytes 4 .. length-1 (low 16 bits)
//   4  U32  write counter, incremented by every store (inside the CRC's range)
//   8  ...  the block's contents
#pragma once

#include "platform_types.h"

// Set to 1 by whoever wants the block stored; cleared by every Store_eeprom.
extern U8 gucStoreEepromRequired;

// Reads the block from image offset 0. On a CRC mismatch the previous image
// file is tried (eeprom_load_old); when that gives no good block either,
// load_eeprom_defaults() loads the defaults and a store is requested.
// `copy` is not used. A null block or a length outside 8 .. EEPROM_SIZE is
// refused with a message and changes nothing.
void Restore_eeprom(void *block, void *copy, U32 length);

// When a store is requested and the block changed since the last one:
// takes a snapshot of the block, increments its write counter, computes its
// CRC, writes the snapshot into the image and copies it to `copy` (may be
// null); the new CRC word and counter go back into the live block. Always
// clears gucStoreEepromRequired. Arguments as for Restore_eeprom.
void Store_eeprom(void *block, void *copy, U32 length);

// The lock under which other threads write the block (both null: none).
// Store_eeprom holds it around its snapshot copy only and has released it
// before the image is written, so no store holds two locks at once; a lock
// call that returns FALSE took nothing (no writer runs yet).
void Store_eeprom_set_lock(BOOL (*lock)(void), void (*unlock)(void));
