// The 25 ms task body: writes the rows of the data log, which comes with the
// periodic tasks; nothing to do until then.
#include "Timer_aUXrF.h"

void Timer_aUXrF(void) {}
