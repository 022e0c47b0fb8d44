// I/O board driver: the co-processor board on serial port 2 (115200 8N1).
//
// ioboard_open probes the board (once per process), opens the port, loads
// the firmware image "/app/bin/ioboard<product id>.bin" and starts the
// board thread, which resets the board into its boot loader, brings its
// application up to the image's version, starts it and receives its
// measurement sentences. The getters give TRUE with the value while the
// data are valid (application running and every sentence kind of the
// configured banks received since the last reset), else FALSE with -1.0
// (analogue, supply and output voltages), 0.0 (tach) or 0 (switches).
// Channel, output and switch numbers count from 1.
#pragma once

#include "platform_types.h"

typedef enum {
    ANALOG_CHANNEL_1 = 1,
    ANALOG_CHANNEL_2,
    ANALOG_CHANNEL_3,
    ANALOG_CHANNEL_4,
    ANALOG_CHANNEL_5,
    ANALOG_CHANNEL_6,
    ANALOG_CHANNEL_7,
    ANALOG_CHANNEL_8,
    ANALOG_CHANNEL_9,
    ANALOG_CHANNEL_10,
    ANALOG_CHANNEL_11,
    ANALOG_CHANNEL_12,
    ANALOG_CHANNEL_13,
    ANALOG_CHANNEL_14,
    ANALOG_CHANNEL_MAX = ANALOG_CHANNEL_14,
} ANALOG_CHANNEL_T;

typedef enum {
    DIG_OUT_CHANNEL_1 = 1,
    DIG_OUT_CHANNEL_2,
    DIG_OUT_CHANNEL_3,
    DIG_OUT_CHANNEL_4,
    DIG_OUT_CHANNEL_5,
    DIG_OUT_CHANNEL_6,
    DIG_OUT_CHANNEL_7,
    DIG_OUT_CHANNEL_8,
    DIG_OUT_CHANNEL_MAX = DIG_OUT_CHANNEL_8,
} DIG_OUT_CHANNEL_T;

typedef enum {
    DIG_IN_CHANNEL_1 = 1,
    DIG_IN_CHANNEL_2,
    DIG_IN_CHANNEL_3,
    DIG_IN_CHANNEL_MAX = DIG_IN_CHANNEL_3,
} DIG_IN_CHANNEL_T;

constexpr U32 IOBOARD_NUMBER_ADC_MUX_CHANNELS = ANALOG_CHANNEL_MAX;
constexpr U32 IOBOARD_NUMBER_RELAY_OUTPUTS = DIG_OUT_CHANNEL_MAX;
constexpr U32 IOBOARD_NUMBER_SWITCH_INPUTS = DIG_IN_CHANNEL_MAX;

// The serial port of the board.
constexpr U32 IOBOARD_UART_PORT = 2;
// "$Z,%04X": the value the board's boot loader requires before it restarts.
constexpr U16 IOBOARD_RESET_GUARD = 0xA55A;

// Firmware image: the board's flash 0x7C00-0xFFFF, one byte per address.
constexpr U32 IOBOARD_FLASH_START = 0x7C00;
constexpr U32 IOBOARD_FIRMWARE_SIZE = 0x10000 - IOBOARD_FLASH_START;  // 33792
constexpr U32 IOBOARD_APP_END = 0xFA00;  // first address not written to the board
constexpr U32 IOBOARD_SECTOR_SIZE = 0x300;
constexpr U32 IOBOARD_SECTORS = (IOBOARD_APP_END - IOBOARD_FLASH_START) / IOBOARD_SECTOR_SIZE;  // 42
constexpr U32 IOBOARD_VERSION_OFFSET = 0x7DFB;   // U8 application version
constexpr U32 IOBOARD_CHECKSUM_OFFSET = 0x7DFC;  // U16 big-endian sum of bytes 0 .. L-1
constexpr U32 IOBOARD_LENGTH_OFFSET = 0x7DFE;    // U16 big-endian L
static_assert(IOBOARD_SECTORS == 42);

struct IOBOARD_REF_T {
    U16 raw;
    float state;     // filter state
    float filtered;  // the same value after each update
};
struct IOBOARD_ADC_T {
    U16 raw;
    float state;
    float filtered;
    float value;  // volts or ohms by the channel's mode
};
struct IOBOARD_OUTPUT_T {
    U16 raw;
    float volts;
};
// The working data that ioboard_get_working_data copies out.
struct IOBOARD_WORKING_DATA_T {
    U32 calFunction;  // 1 table, any other value linear
    float calZeroOhmOffset;
    float calTable[21];      // factors at 0, 100, ... 2000 ohm
    float custCalTable[5];   // factors at 0, 500, ... 2000 ohm
    BOOL bCustCalTable;
    IOBOARD_REF_T bankRef[2][5];
    IOBOARD_ADC_T adcChannel[IOBOARD_NUMBER_ADC_MUX_CHANNELS];
    U16 iFirstWord, jFirstWord, iLastWord, jLastWord;
    IOBOARD_OUTPUT_T relayOutput[IOBOARD_NUMBER_RELAY_OUTPUTS];
    U16 supplyRaw, supplyRef;
    float supplyVolts;
    U16 tachCount;
};

// Link (probe, open, close).
BOOL ioboard_probe(void);
BOOL ioboard_open(void);
BOOL ioboard_close(void);

// Data interface.
BOOL ioboard_is_running(void);
BOOL ioboard_is_upgrading(void);
BOOL ioboard_get_version_info(U32 *bootloaderVersion, U32 *applicationVersion);
BOOL ioboard_enable_third_connector(void);
BOOL ioboard_get_supply_voltage(float *volts);
BOOL ioboard_set_adc_mux_config(U32 channel, BOOL resistance, BOOL highGain);
BOOL ioboard_get_adc_mux_config(U32 channel, BOOL *resistance, BOOL *highGain);
BOOL ioboard_set_adc_mux_filter_rate(U32 channel, float rate);
BOOL ioboard_get_adc_mux_filter_rate(U32 channel, float *rate);
BOOL ioboard_get_adc_mux_data(U32 channel, float *value);
BOOL ioboard_set_relay_out_config(U32 output, BOOL on);
BOOL ioboard_get_relay_out_config(U32 output, BOOL *on);
BOOL ioboard_set_relay_out_pwm_frequency(U8 frequency);
BOOL ioboard_set_relay_out_pwm_duty_cycle(U32 output, U8 duty);
BOOL ioboard_get_relay_out_pwm_duty_cycle(U32 output, U8 *duty);
BOOL ioboard_get_relay_out_data(U32 output, float *volts);
BOOL ioboard_get_switch_in_data(U32 input, BOOL *closed, U16 *count);
BOOL ioboard_get_switch_extra_in_data(BOOL *closed, U16 *count);
BOOL ioboard_get_rpm_frequency_data(float *frequency);
BOOL ioboard_get_rpm_period_data(float *period);
BOOL ioboard_get_working_data(IOBOARD_WORKING_DATA_T *buffer);
BOOL ioboard_set_cal_zero_ohm_offset(float offset);
BOOL ioboard_set_cal_table(const float *table21);
BOOL ioboard_set_cust_cal_table(const float *table5);
BOOL ioboard_set_cal_function(U32 function);
// Ohms of a filtered channel value of bank 0 or 1; the caller holds the lock.
float ioboard_calc_sensor_resistance(U32 bank, float filtered);

inline BOOL bSetANVoltageLowGainMode(ANALOG_CHANNEL_T channel)
{
    return ioboard_set_adc_mux_config(channel, FALSE, FALSE);
}
inline BOOL bSetANFilterRate(ANALOG_CHANNEL_T channel, float filter_rate)
{
    return ioboard_set_adc_mux_filter_rate(channel, filter_rate);
}
inline float fGetANValue(ANALOG_CHANNEL_T channel)
{
    float value = -1.0f;
    ioboard_get_adc_mux_data(channel, &value);
    return value;
}
inline float fGetIOSupplyVoltage(void)
{
    float volts = -1.0f;
    ioboard_get_supply_voltage(&volts);
    return volts;
}
inline BOOL bSetIODigOutput(DIG_OUT_CHANNEL_T channel, BOOL isHigh)
{
    return ioboard_set_relay_out_config(channel, isHigh);
}
