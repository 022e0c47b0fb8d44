// Default settings hook of the frame.
#include "settings.h"

#include "data.h"

void load_eeprom_defaults(void)
{
    App_EE_Defaults();
}
