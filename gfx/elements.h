// Element registry: for each display item drawn anew every frame, the
// rectangle it covered in the last frame it drew (previous) and the one it
// covers in this frame (current), so its owner can erase the old place.
#pragma once

#include "dirtyrect.h"
#include "platform_types.h"

// No element: every element operation ignores it.
#define ELEMENTID_INVALID 0xFFFFFFFFu
// Fixed ids that callers choose themselves; generated ids start above.
#define ELEMENTID_STATIC_BEGIN 0u
#define ELEMENTID_STATIC_END 9999u

// Elements tracked at once, and hash buckets (an id lives in id % buckets).
constexpr unsigned ELEMENT_POOL_SIZE = 2000;
constexpr unsigned ELEMENT_HASH_SIZE = 1000;

// Every operation first initialises the registry when it is not yet.

// The next generated id: 10001 first, then 10002 ...; after 0xFFFFFFFE, 10000.
U32 ElementGetNewId(void);

// Records that the element drew into (left, top, right, bottom) in this frame:
// the current rectangle grows to hold it. An inverted (empty) rectangle is
// ignored. When the pool is full a new element is not tracked.
//   (0,0,5,5) then (10,10,12,12) in one frame -> current (0,0,12,12)
void ElementUpdate(U32 elementId, S32 left, S32 top, S32 right, S32 bottom);
void ElementUpdateFromRect(U32 elementId, const GFX_RECT_T *pRect);

// Fills the element's previous rectangle, clipped to the layer (W x 2H), with
// the colour, opaquely (0xFFFF on layer 2 makes it transparent), and marks
// the unclipped rectangle dirty. Nothing for an element without a record or
// without a previous rectangle.
void ElementFillPrevRect(U32 elementId, U16 colour, LAYER_T layer);

// Copies the previous rectangle. FALSE for a null pointer, ELEMENTID_INVALID,
// an id without a record or without a previous rectangle.
BOOL ElementGetPrevRect(U32 elementId, GFX_RECT_T *pRect);

// End of frame: every current rectangle becomes the previous one; an element
// that did not draw keeps its previous rectangle.
void ElementFlip(void);

// Forgets every element (ids handed out stay valid and start afresh).
void ElementResetAll(void);
