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

// Number of fault conditions listed.
inline constexpr unsigned FAULTS_ROW_COUNT = 191;

// Points the 191 fault text members of the block outputs, s_FAULTS and
// s_NOFAULTS at their constant texts (done by the 5 ms task on each run).
void Screen_Faults_PointTexts(void);
