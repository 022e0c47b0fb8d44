// PNG files of screens: RGB565 pixels widened to 8-bit RGB by bit
// replication, written and read with libpng. One path for `unitsim
// screenshot` and the tests' reference pictures.
#pragma once

#include <string>
#include <vector>

#include "platform_types.h"

// One RGB565 pixel as 8-bit R, G, B: the top bits repeated into the low ones.
//   0xF800 -> (255, 0, 0); 0x07E0 -> (0, 255, 0); 0x8410 -> (132, 130, 132)
void Rgb565ToRgb888(U16 pixel, U8 *pRgb);

// width x height RGB565 pixels (row by row) as the bytes of an 8-bit RGB
// PNG. FALSE with a message in err when libpng fails.
BOOL PngEncodeRgb565(const U16 *pixels, U32 width, U32 height, std::vector<U8> *pPng, std::string *err);

// The same PNG written to a file.
// FALSE with a message in err when the file cannot be written.
BOOL PngWriteRgb565(const std::string &path, const U16 *pixels, U32 width, U32 height, std::string *err);

// A PNG of any format as 8-bit RGB, 3 bytes a pixel, row by row
// (alpha is dropped over black).
BOOL PngReadRgb(const std::string &path, std::vector<U8> *pRgb, U32 *pWidth, U32 *pHeight, std::string *err);

// The shown buffer of a unit root as a PNG (what `unitsim screenshot` does).
BOOL PngWriteScreenshot(const std::string &root, const std::string &path, std::string *err);
