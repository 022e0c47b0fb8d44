// Faults screen (screen id 4, remembered number 2): one line per active
// fault condition of the engine control unit, the count of active faults,
// or the loss of fault communication.
#pragma once

// Start-screen bookkeeping and the key bar.
void Screen_Faults_Enter(void);
// Background and title on the back layer.
void Screen_Faults_Create(void);
// The live list, count and communication text on the front layer.
void Screen_Faults_Update(void);

