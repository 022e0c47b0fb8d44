// Run locals of the 5 ms task: what one step of a run hands to a later step
// of the same run (receive ages, peak candidates, decoded values that no
// block output keeps). A run makes one of these on its stack; the receive
// steps fill it, the display and log steps read it, and the end-of-run
// update copies the candidates into their hold states. Nothing in it
// survives the run.
//
// The peak-hold rules are here too, so every step that keeps a hold applies
// the same rule.
#pragma once

#include <cmath>

#include "Torvyn_Kolvar_V5z_types.h"

// Age of a message that has not delivered a frame since its bus started.
inline constexpr uint16_T TIMER_7JE7R_AGE_NONE = 65535;

struct Timer_7Je7r_Locals {
    // Receive ages: task runs since the message's last 8-byte frame
    // (0x104 lives in B.Age_f, 0x121 in B.Age). They start stale, so a step
    // whose reader was not called shows "---".
    uint16_T rtb_Age = TIMER_7JE7R_AGE_NONE;      // 0x109
    uint16_T rtb_Age_l = TIMER_7JE7R_AGE_NONE;    // 0x151
    uint16_T rtb_Age_a = TIMER_7JE7R_AGE_NONE;    // 0x165
    uint16_T rtb_Age_f = TIMER_7JE7R_AGE_NONE;    // 0x148
    uint16_T rtb_Age_c = TIMER_7JE7R_AGE_NONE;    // 0x149
    uint16_T rtb_Age_e = TIMER_7JE7R_AGE_NONE;    // 0x147
    uint16_T rtb_Age_h = TIMER_7JE7R_AGE_NONE;    // 0x146
    uint16_T rtb_Age_p = TIMER_7JE7R_AGE_NONE;    // 0x145
    uint16_T rtb_Age_k = TIMER_7JE7R_AGE_NONE;    // 0x144
    uint16_T rtb_Age_ha = TIMER_7JE7R_AGE_NONE;   // 0x143
    uint16_T rtb_Age_pq = TIMER_7JE7R_AGE_NONE;   // 0x142
    uint16_T rtb_Age_o = TIMER_7JE7R_AGE_NONE;    // 0x141
    uint16_T rtb_Age_n = TIMER_7JE7R_AGE_NONE;    // 0x140
    uint16_T rtb_Age_ff = TIMER_7JE7R_AGE_NONE;   // 0x130, CAN port 1
    uint16_T rtb_Age_cz = TIMER_7JE7R_AGE_NONE;   // 0x133
    uint16_T rtb_Age_lv = TIMER_7JE7R_AGE_NONE;   // 0x132
    uint16_T rtb_Age_m = TIMER_7JE7R_AGE_NONE;    // 0x127
    uint16_T rtb_Age_f1 = TIMER_7JE7R_AGE_NONE;   // 0x126
    uint16_T rtb_Age_lb = TIMER_7JE7R_AGE_NONE;   // 0x164
    uint16_T rtb_Age_ez = TIMER_7JE7R_AGE_NONE;   // 0x163
    uint16_T rtb_Age_fo = TIMER_7JE7R_AGE_NONE;   // 0x162
    uint16_T rtb_Age_ky = TIMER_7JE7R_AGE_NONE;   // 0x161
    uint16_T rtb_Age_am = TIMER_7JE7R_AGE_NONE;   // 0x120
    uint16_T rtb_Age_d = TIMER_7JE7R_AGE_NONE;    // 0x119
    uint16_T rtb_Age_ph = TIMER_7JE7R_AGE_NONE;   // 0x118
    uint16_T rtb_Age_k2 = TIMER_7JE7R_AGE_NONE;   // 0x117
    uint16_T rtb_Age_b = TIMER_7JE7R_AGE_NONE;    // 0x116
    uint16_T rtb_Age_hm = TIMER_7JE7R_AGE_NONE;   // 0x115
    uint16_T rtb_Age_f2 = TIMER_7JE7R_AGE_NONE;   // 0x114
    uint16_T rtb_Age_bq = TIMER_7JE7R_AGE_NONE;   // 0x113
    uint16_T rtb_Age_d3 = TIMER_7JE7R_AGE_NONE;   // 0x112
    uint16_T rtb_Age_n0 = TIMER_7JE7R_AGE_NONE;   // 0x111
    uint16_T rtb_Age_hf = TIMER_7JE7R_AGE_NONE;   // 0x110
    uint16_T rtb_Age_bw = TIMER_7JE7R_AGE_NONE;   // 0x108
    uint16_T rtb_Age_bh = TIMER_7JE7R_AGE_NONE;   // 0x107
    uint16_T rtb_Age_c1 = TIMER_7JE7R_AGE_NONE;   // 0x106
    uint16_T rtb_Age_cd = TIMER_7JE7R_AGE_NONE;   // 0x105
    uint16_T rtb_Age_ca = TIMER_7JE7R_AGE_NONE;   // 0x103
    uint16_T rtb_Age_hfj = TIMER_7JE7R_AGE_NONE;  // 0x102
    uint16_T rtb_Age_bd = TIMER_7JE7R_AGE_NONE;   // 0x101
    uint16_T rtb_Age_e0 = TIMER_7JE7R_AGE_NONE;   // 0x125
    uint16_T rtb_Age_lm = TIMER_7JE7R_AGE_NONE;   // 0x122
    uint16_T rtb_Age_fu = TIMER_7JE7R_AGE_NONE;   // 0x124
    uint16_T rtb_Age_mg = TIMER_7JE7R_AGE_NONE;   // 0x123

    // Peak candidates (message; input; kind; hold state).
    real_T rtb_MinMax_n;     // 0x151 B.EngineBayTemp max, DW.UnitDelay_DSTATE
    real_T rtb_MinMax_c;     // 0x148 B.EGT1 max, DW.UnitDelay_DSTATE_l
    real_T rtb_MinMax_a;     // 0x148 B.EGT2 max, DW.UnitDelay_DSTATE_b
    real_T rtb_MinMax_g;     // 0x148 B.EGT3 max, DW.UnitDelay_DSTATE_ll
    real_T rtb_MinMax_j;     // 0x148 B.EGT4 max, DW.UnitDelay_DSTATE_k
    real_T rtb_MinMax_l;     // 0x149 B.EGT5 max, DW.UnitDelay_DSTATE_h
    real_T rtb_MinMax_h;     // 0x149 B.EGT6 max, DW.UnitDelay_DSTATE_i
    real_T rtb_MinMax_e;     // 0x149 B.EGT7 max, DW.UnitDelay_DSTATE_e
    real_T rtb_MinMax_cz;    // 0x149 B.EGT8 max, DW.UnitDelay_DSTATE_m
    real_T rtb_MinMax_ny;    // 0x130 exhaust back pressure 2 max, gated, DW.UnitDelay_DSTATE_g
    real_T rtb_MinMax_pb;    // 0x130 lambda 2 x 14.6 max, gated, DW.UnitDelay_DSTATE_el
    real_T rtb_MinMax1_is;   // 0x127 B.Y_Axis_AccelG min, DW.UnitDelay1_DSTATE
    real_T rtb_MinMax_m;     // 0x127 B.Y_Axis_AccelG max, DW.UnitDelay_DSTATE_ey
    real_T rtb_MinMax1_pa;   // 0x127 B.X_Axis_AccelG min, DW.UnitDelay1_DSTATE_d
    real_T rtb_MinMax_cv;    // 0x127 B.X_Axis_AccelG max, DW.UnitDelay_DSTATE_g5
    real_T rtb_MinMax1_hb;   // 0x126 B.Y_Axis_Degrees min, DW.UnitDelay1_DSTATE_m
    real_T rtb_MinMax_jy;    // 0x126 B.Y_Axis_Degrees max, DW.UnitDelay_DSTATE_n
    real_T rtb_MinMax1_ou;   // 0x126 B.X_Axis_Degrees min, DW.UnitDelay1_DSTATE_i
    real_T rtb_MinMax_f;     // 0x126 B.X_Axis_Degrees max, DW.UnitDelay_DSTATE_iw
    real_T rtb_MinMax_af;    // 0x164 B.Final_O2_Bank1 max, gated, DW.UnitDelay_DSTATE_d
    real_T rtb_MinMax_po;    // 0x164 B.Final_O2_Bank2 max, gated, DW.UnitDelay_DSTATE_hk
    real_T rtb_MinMax_hg;    // 0x164 B.Manifold_Surface_Temp max, DW.UnitDelay_DSTATE_hj
    real_T rtb_MinMax_pd;    // 0x163 B.WasteGatePressure max, DW.UnitDelay_DSTATE_p
    real_T rtb_MinMax_i;     // 0x163 B.Radiator_Pressure max, DW.UnitDelay_DSTATE_ps
    real_T rtb_MinMax_hd;    // 0x163 B.Oil_Pressure max, DW.UnitDelay_DSTATE_lc
    real_T rtb_MinMax_p2;    // 0x162 B.ExhaustBP2 max, DW.UnitDelay_DSTATE_kd
    real_T rtb_MinMax_o;     // 0x162 B.ExhaustBP max, DW.UnitDelay_DSTATE_j
    real_T rtb_MinMax_jj;    // 0x161 B.InletPressure min, gated, DW.UnitDelay_DSTATE_gv
    real_T rtb_MinMax_he;    // 0x161 B.EngineTorque max, gated, DW.UnitDelay_DSTATE_gh
    real_T rtb_MinMax_p3;    // 0x120 B.Cam1PhaseRelative max, gated, DW.UnitDelay_DSTATE_e2
    real_T rtb_MinMax_g1;    // 0x120 B.Cam2PhaseRelative max, gated, DW.UnitDelay_DSTATE_eyv
    real_T rtb_MinMax_je;    // 0x119 B.BrakePressure max, DW.UnitDelay_DSTATE_pd
    real_T rtb_MinMax_m5;    // 0x119 B.Engine_HP_Potential max, DW.UnitDelay_DSTATE_le
    real_T rtb_MinMax_nc;    // 0x118 B.Inlet_Air_Temp max, DW.UnitDelay_DSTATE_i5
    real_T rtb_MinMax_ej;    // 0x118 B.Coolant_Temp max, DW.UnitDelay_DSTATE_iv
    real_T rtb_MinMax_gs;    // 0x118 B.BatteryVolts min, DW.UnitDelay_DSTATE_jc
    real_T rtb_MinMax_iw;    // 0x112 B.MassAirFlow max, DW.UnitDelay_DSTATE_nq
    real_T rtb_MinMax_lg;    // 0x112 B.Pressure_Ratio min, gated, DW.UnitDelay_DSTATE_nz
    real_T rtb_MinMax_ms;    // 0x112 B.EGT max, DW.UnitDelay_DSTATE_f
    real_T rtb_MinMax_k;     // 0x112 B.EGT2_m max, DW.UnitDelay_DSTATE_jm
    real_T rtb_MinMax_k2;    // 0x110 byte 4 max, DW.UnitDelay_DSTATE_o
    real_T rtb_MinMax_b;     // 0x110 byte 3 max, DW.UnitDelay_DSTATE_pc
    real_T rtb_MinMax_d;     // 0x110 byte 2 max, DW.UnitDelay_DSTATE_jb
    real_T rtb_MinMax_bc;    // 0x110 byte 1 max, DW.UnitDelay_DSTATE_fj
    real_T rtb_MinMax_lx;    // 0x109 B.TransTemp max, DW.UnitDelay_DSTATE_kw
    real_T rtb_MinMax_c0;    // 0x109 B.OilTemp max, DW.UnitDelay_DSTATE_hg
    real_T rtb_MinMax_g4;    // 0x108 B.Launch_Time max, gated, DW.UnitDelay_DSTATE_nu
    real_T rtb_MinMax_cvg;   // 0x108 B.RPM max, DW.UnitDelay_DSTATE_h3
    real_T rtb_MinMax_is;    // 0x107 B.Knock_CYL8_RTD min, DW.UnitDelay_DSTATE_c
    real_T rtb_MinMax_cj;    // 0x107 B.Knock_CYL7_RTD min, DW.UnitDelay_DSTATE_eo
    real_T rtb_MinMax_av;    // 0x107 B.Knock_CYL6_RTD min, DW.UnitDelay_DSTATE_it
    real_T rtb_MinMax_on;    // 0x107 B.Knock_CYL5_RTD min, DW.UnitDelay_DSTATE_cf
    real_T rtb_MinMax_gk;    // 0x107 B.Knock_CYL4_RTD min, DW.UnitDelay_DSTATE_ghs
    real_T rtb_MinMax_ly;    // 0x107 B.Knock_CYL3_RTD min, DW.UnitDelay_DSTATE_h2
    real_T rtb_MinMax_ds;    // 0x107 B.Knock_CYL2_RTD min, DW.UnitDelay_DSTATE_a
    real_T rtb_MinMax_jh;    // 0x107 B.Knock_CYL1_RTD min, DW.UnitDelay_DSTATE_fc
    real_T rtb_MinMax_f4;    // 0x103 B.Transmission_Pressure max, DW.UnitDelay_DSTATE_nh
    real_T rtb_MinMax_bn;    // 0x102 B.NonDrivenWheelSpeed max, DW.UnitDelay_DSTATE_hv
    real_T rtb_MinMax_bi;    // 0x102 B.DrivenWheelSpeed max, DW.UnitDelay_DSTATE_pp
    real_T rtb_MinMax_eg;    // 0x102 byte 0 max, DW.UnitDelay_DSTATE_jmp
    real_T rtb_MinMax_gl;    // 0x101 B.Primary_Injector_Duty max, DW.UnitDelay_DSTATE_dc
    real_T rtb_MinMax_eq;    // 0x101 B.Differential_WheelSpeed max, gated, DW.UnitDelay_DSTATE_az
    real_T rtb_MinMax_jn;    // 0x125 B.MAP_p max, DW.UnitDelay_DSTATE_iq
    real_T rtb_MinMax_jc;    // 0x125 B.Final_AFR2 max, gated, DW.UnitDelay_DSTATE_ar
    real_T rtb_MinMax_ag;    // 0x125 B.Final_AFR1 max, gated, DW.UnitDelay_DSTATE_ie

    // Decoded values that no block output keeps.
    real_T rtb_ExhaustBackPressure2;  // 0x130 bytes 3, 4
    real_T rtb_Lambda2;               // 0x130 bytes 5, 6
    real_T rtb_CruiseSetPoint;        // 0x161 bytes 6, 7
    real_T rtb_TurboSpeed1;           // 0x106 bytes 0 to 3
    real_T rtb_TurboSpeed2;           // 0x106 bytes 4 to 7
};

// Peak holds. u is the run's input, p the hold's state; the result is the
// run's candidate, which the state takes at the end of the run.
//   max: u when u >= p or p is NaN, else p   (u NaN, p 3 -> 3; u 1, p NaN -> 1)
//   min: u when u <= p or p is NaN, else p
inline real_T Timer_7Je7r_MaxHold(real_T u, real_T p)
{
    return (u >= p || std::isnan(p)) ? u : p;
}

inline real_T Timer_7Je7r_MinHold(real_T u, real_T p)
{
    return (u <= p || std::isnan(p)) ? u : p;
}

// Gated holds. A closed gate feeds a maximum the input 0.0, which a maximum
// of a positive quantity ignores. A minimum keeps its state while the gate
// is closed: fed 0.0 it would drop to 0.0 whenever the gate closes.
inline real_T Timer_7Je7r_GatedMaxHold(bool gate, real_T u, real_T p)
{
    return Timer_7Je7r_MaxHold(gate ? u : 0.0, p);
}

inline real_T Timer_7Je7r_GatedMinHold(bool gate, real_T u, real_T p)
{
    return gate ? Timer_7Je7r_MinHold(u, p) : p;
}
