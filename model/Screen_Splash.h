// Splash screen (screen id 8): the start-up picture with the display
// software version; once the unit has been up for more than 2000 ms it opens
// the remembered start screen (1 quad, 2 faults, 3 knock, 4 system
// information). With any other number it stays until a key opens the quad
// screen (the 5 ms task's part).
#pragma once

// Does nothing.
void Screen_Splash_Enter(void);
// The picture and the version on the back layer (the layers are not cleared).
void Screen_Splash_Create(void);
// The hand-over to the start screen.
void Screen_Splash_Update(void);
