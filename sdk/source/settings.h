// The frame's hook through which the settings store asks the application
// for its default settings.
#pragma once

// Loads the application's default settings into its settings block
// (App_EE_Defaults), which also requests a store. Called by Restore_eeprom
// when the stored block is damaged.
void load_eeprom_defaults(void);
