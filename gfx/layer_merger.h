// Layer merge: once per pass the front layer is composed over the back
// layer, for the changed rectangles and the key-bar overlay, into the next
// frame buffer, which is then shown. Also the whole-layer fills.
#pragma once

#include "dirtyrect.h"
#include "platform_types.h"

// Composes the frame into lcd_buffer() and shows it (lcd_swap, which waits
// for vertical sync). A composed pixel is the layer-2 pixel, or the layer-1
// pixel where layer 2 holds ALPHA_COLOR. The bottom h rows of the screen
// (h = overlay height) show layer-2 rows H..H+h-1 over layer-1 rows H-h..H-1.
void merge_layers(void);
// The first step of merge_layers alone: the frame composed into
// lcd_buffer(), nothing flipped or shown.
void compose_layers(void);

// Marks the whole screen dirty and fills its W x H pixels (rows 0..H-1) of
// the layer with the colour; the key-bar rows are not touched.
void fill_lcd_screen(U16 colour, LAYER_T layer);

// fill_lcd_screen(colourLayer1, LAYER1), then (colourLayer2, LAYER2).
//   vLcdBlankerEx(0, 0xFFFF): black back, transparent front
void vLcdBlankerEx(U16 colourLayer1, U16 colourLayer2);

// Key-bar rows shown at the bottom of the screen; more than H is held at H.
void SetButtonOverlayHeight(U32 height);
U32 GetButtonOverlayHeight(void);

// The picture is rotated by 180 degrees (0 at start).
BOOL isLcdFlipped(void);
void vSetLcdFlipped(BOOL flipped);
