// Settings screen (screen id 3): a blank screen with a sliding key bar,
// opened only during the model's initialisation.
#pragma once

// The key bar (no start-screen bookkeeping).
void Screen_Settings_Enter(void);
// Does nothing.
void Screen_Settings_Create(void);
// Erases the screen's element, which nothing draws with.
void Screen_Settings_Update(void);
