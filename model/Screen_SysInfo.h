// System information screen (screen id 7, remembered number 4): the engine
// control unit's serial number, firmware version and part number, and the
// display's software version.
#pragma once

// Start-screen bookkeeping and the key bar.
void Screen_SysInfo_Enter(void);
// Background, title and labels.
void Screen_SysInfo_Create(void);
// The four values on the front layer.
void Screen_SysInfo_Update(void);
