// Real fonts for the text tests: six faces of the Debian font
// packages read from /usr/share/fonts, in the order of the six font roles.
#pragma once

#include "freetype_api.h"

namespace gfxtext {

constexpr unsigned kNumSystemFonts = 6;

// The table, or null when a font file is missing.
const FTF_FONT_DATA_T *SystemFonts();

}  // namespace gfxtext
