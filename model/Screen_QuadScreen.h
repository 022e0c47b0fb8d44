// Quad screen (screen id 0, remembered number 1): one page of the active
// user profile in four slots of 160 x 120 pixels, each showing the gauge its
// gauge code selects, with the page box of the gauge editor, the USB-stick
// status words and the warning banners over them.
#pragma once

// Start-screen bookkeeping and the key bar.
void Screen_QuadScreen_Enter(void);
// Both layers blanked, the background on the back layer.
void Screen_QuadScreen_Create(void);
// Full redraw: background, gauges, page box, status words, banners.
void Screen_QuadScreen_Update(void);
