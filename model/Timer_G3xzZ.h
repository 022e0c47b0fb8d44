// The 1 s task body: stores the settings image when it changed.
#pragma once

void Timer_G3xzZ(void);
