// Values that one step of a run of the 5 ms task hands to later steps of
// the same run: the receive age of every message, the candidate of every
// peak hold, and the decoded values that no block output keeps. They live
// for one run only; the task keeps one TIMER_7JE7R_LOCALS_T on its stack
// and hands it to every step.
//
// Ages are task runs since the last 8-byte frame of the message: 0 when
// one arrived since the previous run, 65535 before the first one. The ages
// of 0x121 and 0x104 go to the block outputs Age and Age_f instead.
// A candidate is what a hold shows in this run; its state takes it at the
// end of the run.
#pragma once

#include "Torvyn_Kolvar_V5z_types.h"

struct TIMER_7JE7R_LOCALS_T {
    // Receive ages, one per message.
    uint16_T rtb_Age;      // 0x109 status, gear texts
    uint16_T rtb_Age_l;    // 0x151 engine-bay temperature
    uint16_T rtb_Age_a;    // 0x165 traction and acceleration
    uint16_T rtb_Age_f;    // 0x148 EGT1-4
    uint16_T rtb_Age_c;    // 0x149 EGT5-8
    uint16_T rtb_Age_e;    // 0x147 knock windows
    uint16_T rtb_Age_h;    // 0x146
    uint16_T rtb_Age_p;    // 0x145
    uint16_T rtb_Age_k;    // 0x144
    uint16_T rtb_Age_ha;   // 0x143
    uint16_T rtb_Age_pq;   // 0x142
    uint16_T rtb_Age_o;    // 0x141
    uint16_T rtb_Age_n;    // 0x140
    uint16_T rtb_Age_ff;   // 0x130 on CAN port 1
    uint16_T rtb_Age_cz;   // 0x133 faults
    uint16_T rtb_Age_lv;   // 0x132 faults
    uint16_T rtb_Age_m;    // 0x127 acceleration
    uint16_T rtb_Age_f1;   // 0x126 angles
    uint16_T rtb_Age_lb;   // 0x164
    uint16_T rtb_Age_ez;   // 0x163
    uint16_T rtb_Age_fo;   // 0x162
    uint16_T rtb_Age_ky;   // 0x161
    uint16_T rtb_Age_am;   // 0x120
    uint16_T rtb_Age_d;    // 0x119
    uint16_T rtb_Age_ph;   // 0x118
    uint16_T rtb_Age_k2;   // 0x117
    uint16_T rtb_Age_b;    // 0x116
    uint16_T rtb_Age_hm;   // 0x115
    uint16_T rtb_Age_f2;   // 0x114
    uint16_T rtb_Age_bq;   // 0x113
    uint16_T rtb_Age_d3;   // 0x112
    uint16_T rtb_Age_n0;   // 0x111
    uint16_T rtb_Age_hf;   // 0x110
    uint16_T rtb_Age_bw;   // 0x108
    uint16_T rtb_Age_bh;   // 0x107
    uint16_T rtb_Age_c1;   // 0x106
    uint16_T rtb_Age_cd;   // 0x105
    uint16_T rtb_Age_ca;   // 0x103
    uint16_T rtb_Age_hfj;  // 0x102
    uint16_T rtb_Age_bd;   // 0x101
    uint16_T rtb_Age_e0;   // 0x125
    uint16_T rtb_Age_lm;   // 0x122 firmware version
    uint16_T rtb_Age_fu;   // 0x124 part number
    uint16_T rtb_Age_mg;   // 0x123 serial number

    // Peak candidates (max unless marked min).
    real_T rtb_MinMax_n;     // EngineBayTemp
    real_T rtb_MinMax_c;     // EGT1
    real_T rtb_MinMax_a;     // EGT2
    real_T rtb_MinMax_g;     // EGT3
    real_T rtb_MinMax_j;     // EGT4
    real_T rtb_MinMax_l;     // EGT5
    real_T rtb_MinMax_h;     // EGT6
    real_T rtb_MinMax_e;     // EGT7
    real_T rtb_MinMax_cz;    // EGT8
    real_T rtb_MinMax_ny;    // exhaust back pressure 2 of 0x130, throttle-gated
    real_T rtb_MinMax_pb;    // lambda 2 x 14.6 of 0x130, throttle-gated
    real_T rtb_MinMax1_is;   // Y_Axis_AccelG, min
    real_T rtb_MinMax_m;     // Y_Axis_AccelG
    real_T rtb_MinMax1_pa;   // X_Axis_AccelG, min
    real_T rtb_MinMax_cv;    // X_Axis_AccelG
    real_T rtb_MinMax1_hb;   // Y_Axis_Degrees, min
    real_T rtb_MinMax_jy;    // Y_Axis_Degrees
    real_T rtb_MinMax1_ou;   // X_Axis_Degrees, min
    real_T rtb_MinMax_f;     // X_Axis_Degrees
    real_T rtb_MinMax_af;    // Final_O2_Bank1, gated
    real_T rtb_MinMax_po;    // Final_O2_Bank2, gated
    real_T rtb_MinMax_hg;    // Manifold_Surface_Temp
    real_T rtb_MinMax_pd;    // WasteGatePressure
    real_T rtb_MinMax_i;     // Radiator_Pressure
    real_T rtb_MinMax_hd;    // Oil_Pressure
    real_T rtb_MinMax_p2;    // ExhaustBP2
    real_T rtb_MinMax_o;     // ExhaustBP
    real_T rtb_MinMax_jj;    // InletPressure, min, gated
    real_T rtb_MinMax_he;    // EngineTorque, gated
    real_T rtb_MinMax_p3;    // Cam1PhaseRelative, gated
    real_T rtb_MinMax_g1;    // Cam2PhaseRelative, gated
    real_T rtb_MinMax_je;    // BrakePressure
    real_T rtb_MinMax_m5;    // Engine_HP_Potential
    real_T rtb_MinMax_nc;    // Inlet_Air_Temp
    real_T rtb_MinMax_ej;    // Coolant_Temp
    real_T rtb_MinMax_gs;    // BatteryVolts, min
    real_T rtb_MinMax_iw;    // MassAirFlow
    real_T rtb_MinMax_lg;    // Pressure_Ratio, min, gated
    real_T rtb_MinMax_ms;    // EGT
    real_T rtb_MinMax_k;     // EGT2_m
    real_T rtb_MinMax_k2;    // oil pressure (PSI) of 0x110
    real_T rtb_MinMax_b;     // radiator pressure (PSI) of 0x110
    real_T rtb_MinMax_d;     // exhaust back pressure 2 (PSI) of 0x110
    real_T rtb_MinMax_bc;    // wastegate pressure (PSI) of 0x110
    real_T rtb_MinMax_lx;    // TransTemp
    real_T rtb_MinMax_c0;    // OilTemp
    real_T rtb_MinMax_g4;    // Launch_Time, gated
    real_T rtb_MinMax_cvg;   // RPM
    real_T rtb_MinMax_is;    // Knock_CYL8_RTD, min
    real_T rtb_MinMax_cj;    // Knock_CYL7_RTD, min
    real_T rtb_MinMax_av;    // Knock_CYL6_RTD, min
    real_T rtb_MinMax_on;    // Knock_CYL5_RTD, min
    real_T rtb_MinMax_gk;    // Knock_CYL4_RTD, min
    real_T rtb_MinMax_ly;    // Knock_CYL3_RTD, min
    real_T rtb_MinMax_ds;    // Knock_CYL2_RTD, min
    real_T rtb_MinMax_jh;    // Knock_CYL1_RTD, min
    real_T rtb_MinMax_f4;    // Transmission_Pressure
    real_T rtb_MinMax_bn;    // NonDrivenWheelSpeed
    real_T rtb_MinMax_bi;    // DrivenWheelSpeed
    real_T rtb_MinMax_eg;    // exhaust back pressure 1 (PSI) of 0x102
    real_T rtb_MinMax_gl;    // Primary_Injector_Duty
    real_T rtb_MinMax_eq;    // Differential_WheelSpeed, gated
    real_T rtb_MinMax_jn;    // MAP_p
    real_T rtb_MinMax_jc;    // Final_AFR2, gated
    real_T rtb_MinMax_ag;    // Final_AFR1, gated

    // Decoded values that no block output keeps.
    real_T rtb_ExhaustBackPressure2;  // 0x130, raw / 42.6657564638621
    real_T rtb_Lambda2;               // 0x130, raw / 4098.360655737705
    real_T rtb_CruiseSetPoint;        // 0x161 bytes 6, 7
    real_T rtb_TurboSpeed1;           // 0x106 bytes 0 to 3
    real_T rtb_TurboSpeed2;           // 0x106 bytes 4 to 7
    real_T rtb_WasteGatePressurePSI;  // 0x110 byte 1, feeds its peak only
    real_T rtb_ExhaustBP2PSI;         // 0x110 byte 2, feeds its peak only
    real_T rtb_RadiatorPressurePSI;   // 0x110 byte 3, feeds its peak only
    real_T rtb_OilPressurePSI;        // 0x110 byte 4, feeds its peak only
    real_T rtb_ExhaustBP1PSI;         // 0x102 byte 0, feeds its peak only
    real32_T rtb_SupplyVoltage;       // I/O board, -1.0 without valid data; nothing reads it
    uint16_T rtb_AN1Count;            // I/O board input 1 x 409.6; nothing reads it
};
