// CRC-16/XMODEM, table driven; the table is built on the first call.
#include "crc.h"

U16 crc_table[256];
U8 crc_init_done = 0;

namespace {

void _CrcBuildTable(void)
{
    for (U32 i = 0; i < 256; i++) {
        U16 crc = (U16)(i << 8);
        for (int bit = 0; bit < 8; bit++)
            crc = (crc & 0x8000) ? (U16)((crc << 1) ^ 0x1021) : (U16)(crc << 1);
        crc_table[i] = crc;
    }
    crc_init_done = 1;
}

}  // namespace

U32 uiCrcCalculation(const U8 *data, U32 length)
{
    // Built on first use; the first caller is the main thread at start-up
    // (restore), before the 1 s task can store.
    if (!crc_init_done)
        _CrcBuildTable();
    if (data == nullptr)
        return 0;
    U16 crc = 0;
    for (U32 i = 0; i < length; i++)
        crc = (U16)((crc << 8) ^ crc_table[((crc >> 8) ^ data[i]) & 0xFF]);
    return crc;
}
