// The unit's EEPROM: a 32768-byte image in memory, mirrored into a file in
// the configuration folder by a background writer thread.
//
// Files (in "/app/data/config", named after the program's invocation name):
//   current  "%s/%s-eeprom.dat"      the raw image, exactly EEPROM_SIZE bytes
//   previous "%s/%s-eeprom.dat.old"  the image before the last write
// A write goes to a temporary file in the same folder ("...-eeprom.dat.new"),
// is synced, then the current file becomes the previous one and the new file
// the current one, so a power cut at any moment leaves a whole image behind;
// the write is done once the folder is synced too. A failed folder sync is
// tried again alone, at most once a second, and until it works the previous
// file keeps the image from before that write: a later change replaces the
// current file without moving it to the previous name. A file made gets
// mode 0644.
//
// At start the current file is used when it holds at least EEPROM_SIZE
// bytes (a longer file gives its first EEPROM_SIZE bytes), else the previous
// one, else the image is all 0xFF.
#pragma once

#include "platform_types.h"

#define EEPROM_SIZE (32 * 1024)

// Forms the file names, loads the image and starts the writer thread.
// Called again, it stops the running writer first (after its pending write).
void eeprom_init(void);
// Stops the writer after it has written any pending change (one last try
// when the file cannot be written) and joins it. The image stays usable in
// memory. Does nothing when no writer runs.
void eeprom_deinit(void);

// Copies `length` bytes from `src` into the image at `offset` and wakes the
// writer. FALSE, and nothing copied, when the range is not inside the image
// or `src` is null.
BOOL eeprom_write(S32 offset, const void *src, S32 length);
// Copies `length` bytes of the image at `offset` to `dst`. FALSE, and
// nothing copied, when the range is not inside the image or `dst` is null.
BOOL eeprom_read(S32 offset, void *dst, S32 length);

// For a damaged image taken from the current file: replaces the image by
// the previous file's when that holds a whole image. The next write then
// replaces the current file without moving it over the previous one.
// TRUE when the image was replaced.
BOOL eeprom_load_old(void);
