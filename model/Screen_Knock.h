// Knock screen (screen id 2, remembered number 3): the peak knock retard of
// cylinders 1 to 8.
#pragma once

// Start-screen bookkeeping and the key bar.
void Screen_Knock_Enter(void);
// Background and title on the back layer.
void Screen_Knock_Create(void);
// The eight labels and values on the front layer.
void Screen_Knock_Update(void);
