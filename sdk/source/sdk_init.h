// Start-up of the platform devices and of the portable parts of the frame.
#pragma once

// platform_init, then portable_init.
void sdk_init(void);
// Brings up the devices in their order.
void platform_init(void);
// Fonts and the first clearing of the two layers.
void portable_init(void);
