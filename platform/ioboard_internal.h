// The I/O board driver's record and lock, shared by the link
// (ioboard_drv.cpp) and the data interface (ioboard_data.cpp), and the
// link's inner steps for the tests and the fuzzer.
#pragma once

#include <pthread.h>

#include <atomic>
#include <mutex>

#include "ioboard_drv.h"

// Bytes read from the port in one go.
constexpr U32 IOBOARD_RX_BUFFER_SIZE = 10240;
// A sentence of at most 1022 characters and its NUL (the CR's place).
constexpr U32 IOBOARD_SENTENCE_BUFFER_SIZE = 1024;
constexpr U32 IOBOARD_SENTENCE_MAX = IOBOARD_SENTENCE_BUFFER_SIZE - 2;

// Sentence kinds received since the last reset.
constexpr U32 IOBOARD_MASK_BANK0 = 0x007F;
constexpr U32 IOBOARD_MASK_BOTH = 0x3F7F;

struct IOBOARD_DATA_T {
    std::atomic<BOOL> bOpen;
    U32 productId;
    U8 rxBuffer[IOBOARD_RX_BUFFER_SIZE];
    U32 rxCount;
    U32 rxIndex;
    char sentenceBuffer[IOBOARD_SENTENCE_BUFFER_SIZE];
    U32 sentenceLength;
    pthread_t boardThread;
    std::atomic<BOOL> bStopThread;
    std::atomic<U32> linkState;  // 0 reset, 1 application started
    U32 appState;                // 0 start check due, 1 receiving
    U32 sentenceMask;
    std::atomic<BOOL> bUpgrading;
    std::atomic<U32> bootloaderVersion, applicationVersion, hardwareVersion;
    U32 connectorModeSent;  // 0 none yet, 1 off, 2 on
    U32 appStartSeconds;
    BOOL bRefFilterSlow;
    float refFilterRate[5];
    U32 connectorModeWanted;
    float channelFilterRate[IOBOARD_NUMBER_ADC_MUX_CHANNELS];
    U32 resistanceModeMask;
    U32 highGainModeMask;
    U8 pwmFrequency;
    U8 dutyCycle[IOBOARD_NUMBER_RELAY_OUTPUTS];
    IOBOARD_WORKING_DATA_T work;
    float pubSupplyVolts;
    float pubChannelValue[IOBOARD_NUMBER_ADC_MUX_CHANNELS];
    float pubOutputVolts[IOBOARD_NUMBER_RELAY_OUTPUTS];
    U16 switchCount[IOBOARD_NUMBER_SWITCH_INPUTS];
    BOOL switchClosed[IOBOARD_NUMBER_SWITCH_INPUTS];
    U16 extraSwitchCount;
    BOOL bExtraSwitchClosed;
    float tachFrequency, tachPeriod;
};

extern IOBOARD_DATA_T m_data;
extern std::mutex m_mutex;

// Step 3 of the open: every field zero, then the defaults (lock held).
void ioboard_reset_data(void);
// Validity rule (lock held).
BOOL ioboard_data_valid(void);

// Conversions of Part of the data interface, run by the dispatch (lock held).
void ioboard_convert_refs(U32 bank);
void ioboard_convert_channels(U32 bank);
void ioboard_convert_supply(void);
void ioboard_convert_outputs_high(void);
void ioboard_convert_tach(void);

BOOL ioboard_convert_asciihex_to_u32(const char *text, U32 digits, U32 *value);
BOOL ioboard_convert_asciihex_to_u16(const char *text, U16 *value);
BOOL ioboard_send_command(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Examines the buffered bytes from rxIndex on; TRUE with the sentence when
// one completed (no refill).
BOOL ioboard_scan_sentence(char **sentence);
// The next valid sentence, refilling from the port; FALSE with
// "I/O Board: Timeout receiving data!" when none came within 1 s.
BOOL ioboard_wait_for_reply(char **sentence);
// Dispatch of a measurement sentence by length and letter (lock held).
void ioboard_dispatch_sentence(const char *sentence);
BOOL ioboard_read_firmware(void);
// The loaded image, or null.
const U8 *ioboard_firmware(void);
// Lets the next ioboard_probe ask the board again (tests).
void ioboard_forget_probe(void);
