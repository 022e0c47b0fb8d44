// The 25 ms task body (runs every 20 ms on the signal thread).
#pragma once

void Timer_aUXrF(void);
