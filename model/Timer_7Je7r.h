// The 5 ms task body (runs every 10 ms on the signal thread).
#pragma once

void Timer_7Je7r(void);
