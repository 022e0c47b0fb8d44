// Text buffers of the model that the screens draw and that other blocks
// fill. Each descriptor owns its buffer (the name followed by _str); writers
// format with a limit of size - 1, so the last byte always stays 0.
#pragma once

#include "Torvyn_Kolvar_V5z_types.h"

// Identification texts filled by the 5 ms task from the engine control
// unit's messages; empty until then.
extern S_String s2896__0004;  // ECU serial number, size 9
extern S_String s1177__0004;  // firmware version, two 7-character halves, size 15
extern S_String s2705__0004;  // part number, size 9

// Display software version of the system information screen and of the
// splash screen, size 13 each; the screens format them.
extern S_String s37146__0004;
extern S_String s38476__0002;

// Shared 41-byte scratch text of the main thread (faults count, gauge texts):
// valid only between formatting and drawing.
extern S_String s38609__0002;

// Display software version, shown as "v%02.2f".
inline constexpr real_T TORVYN_DISPLAY_SW_VERSION = 6.67;
