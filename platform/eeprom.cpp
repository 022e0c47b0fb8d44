// Settings block store on the EEPROM image.
#include "eeprom.h"

#include <cstdio>
#include <cstring>

#include "crc.h"
#include "eeprom_drv.h"
#include "settings.h"

U8 gucStoreEepromRequired = 0;

namespace {

constexpr U32 kHeaderSize = 8;  // CRC word and write counter

// The store's snapshot; only the 1 s task stores.
U8 m_snapshot[EEPROM_SIZE];
// The block writers' lock, set once at start-up.
BOOL (*m_pLock)(void) = nullptr;
void (*m_pUnlock)(void) = nullptr;

BOOL _BlockArgsOk(const char *what, const void *block, U32 length)
{
    if (block == nullptr || length < kHeaderSize || length > EEPROM_SIZE) {
        printf("EEPROM: %s of a block of %u bytes refused\n", what, (unsigned)length);
        return FALSE;
    }
    return TRUE;
}

U32 _GetWord(const U8 *p)
{
    return (U32)p[0] | ((U32)p[1] << 8) | ((U32)p[2] << 16) | ((U32)p[3] << 24);
}

void _PutWord(U8 *p, U32 v)
{
    p[0] = (U8)v;
    p[1] = (U8)(v >> 8);
    p[2] = (U8)(v >> 16);
    p[3] = (U8)(v >> 24);
}

BOOL _BlockCrcOk(const U8 *b, U32 length)
{
    return _GetWord(b) == uiCrcCalculation(b + 4, length - 4);
}

}  // namespace

void Restore_eeprom(void *block, void *, U32 length)
{
    if (!_BlockArgsOk("Restore", block, length))
        return;
    U8 *b = static_cast<U8 *>(block);
    eeprom_read(0, b, (S32)length);
    if (_BlockCrcOk(b, length))
        return;
    // A damaged current file must not push a good previous copy out: take
    // the previous copy when its block is good.
    if (eeprom_load_old()) {
        eeprom_read(0, b, (S32)length);
        if (_BlockCrcOk(b, length)) {
            printf("EEPROM: Settings block failed its CRC, the previous copy's block is used\n");
            return;
        }
    }
    printf("EEPROM: Settings block failed its CRC, defaults loaded\n");
    load_eeprom_defaults();
    gucStoreEepromRequired = 1;
}

void Store_eeprom(void *block, void *copy, U32 length)
{
    if (!gucStoreEepromRequired)
        return;
    gucStoreEepromRequired = 0;
    if (!_BlockArgsOk("Store", block, length))
        return;
    U8 *b = static_cast<U8 *>(block);
    // Other threads may change the block meanwhile: everything below works
    // on one snapshot, so the stored CRC always matches the stored bytes,
    // and a writer's change is in it whole or not at all.
    const BOOL locked = m_pLock != nullptr && m_pUnlock != nullptr && m_pLock();
    memcpy(m_snapshot, b, length);
    if (locked)
        m_pUnlock();
    if (_BlockCrcOk(m_snapshot, length))
        return;  // unchanged since the last store
    U32 counter = _GetWord(m_snapshot + 4) + 1;
    _PutWord(m_snapshot + 4, counter);
    U32 crc = uiCrcCalculation(m_snapshot + 4, length - 4);
    _PutWord(m_snapshot, crc);
    eeprom_write(0, m_snapshot, (S32)length);
    if (copy != nullptr)
        memcpy(copy, m_snapshot, length);
    // A change made since the snapshot no longer matches this CRC, so the
    // next store writes it.
    _PutWord(b + 4, counter);
    _PutWord(b, crc);
}

void Store_eeprom_set_lock(BOOL (*lock)(void), void (*unlock)(void))
{
    m_pLock = lock;
    m_pUnlock = unlock;
}
