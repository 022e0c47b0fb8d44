// Restores and stores settings from any bytes at the start of the EEPROM
// image: either the stored block is taken as it is, or the defaults are
// loaded and stored; the stored block always carries its own CRC.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "crc.h"
#include "data.h"
#include "eeprom.h"
#include "eeprom_drv.h"

namespace {

bool CrcOk(const EEVariables_T &e)
{
    return e.uiCRC == uiCrcCalculation(reinterpret_cast<const U8 *>(&e) + 4, EEVARIABLES_SIZE - 4);
}

void Check(bool ok)
{
    if (!ok)
        abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (freopen("/dev/null", "w", stdout) == nullptr)
        return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The image in memory only: no eeprom_init, so no writer and no files.
    static U8 image[EEPROM_SIZE];
    memset(image, 0xFF, sizeof image);
    memcpy(image, data, size < sizeof image ? size : sizeof image);
    Check(eeprom_write(0, image, EEPROM_SIZE));

    gucStoreEepromRequired = 0;
    App_EE_Init();
    const EEVariables_T &e = EEVariables_RAMShadow;
    if (gucStoreEepromRequired) {
        EEVariables_T d = EEVariables_DEFAULT;
        Check(e.ulEECounter == 0 || e.ulEECounter == 1000);
        d.ulEECounter = e.ulEECounter;
        Check(memcmp(&d, &e, sizeof d) == 0);
    } else {
        Check(CrcOk(e) && e.EE_UniqID == EEVARIABLES_UNIQID);
        Check(memcmp(&e, image, sizeof e) == 0);
    }

    App_EE_Store();
    EEVariables_T stored;
    Check(eeprom_read(0, &stored, sizeof stored));
    Check(CrcOk(stored) && stored.EE_UniqID == EEVARIABLES_UNIQID);
    Check(memcmp(&stored, &e, sizeof e) == 0);
    return 0;
}
