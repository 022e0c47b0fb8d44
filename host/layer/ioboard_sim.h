// The I/O board played on the master side of a pseudo-terminal whose slave
// side is the unit's serial port ("$UNIT_ROOT/dev/ttySP2" links to it).
//
// Boot loader: answers "$W" with "$W,b,BB.0,AA.0,HH" (boot loader,
// application and hardware versions; AA 255 without a valid application),
// "$e,ADDR" (erase the sector at ADDR) and "$p,ADDR,VV" (program a byte)
// with "$e,0" / "$p,0" ("...,1" for an address outside 0x7C00-0xF9FF),
// "$c,LLLL" with "$c,SSSS" (16-bit sum of L flash bytes from 0x7C00), and
// "$x" by starting the application when the flash holds a valid one (its
// length word at most 0x7E00 and its checksum right). "$Z,A55A" restarts
// into the boot loader from either mode.
// Application: answers "$W" with "$W,m,AA.0,BB.0,HH" and then streams,
// per second: 'I' 20, 'k' 5, 'S' 10, 'G' 10, 'P' 20, 'L' and 'e' 2, and with
// the third connector on ("$T,2") 'J' 20, 'n' 5, 'R' 10, 'H' 10, 'O' and 'd'
// 2; 'T' 1. It applies "$M", "$Q", "$E", "$D" and "$T" and reports them in
// its next 'L'/'O', 'e'/'d' and 'T' sentences; a change of a relay output
// is logged ("ioboard: relay output 2 on").
// Values: supply 13.8 V, channel n 0.5 + 0.3 n V (resistance mode:
// 100 + 50 n ohm), each with a slow wobble; switch 1 closes every 2 s,
// switch 2 stays closed; tach near 100 Hz; output pins at the supply when
// on, 0 V when off. Reference words: 1000, 2048, 1000, 1500, 2100.
// The flash (0x7C00-0xFFFF) persists in "run/ioboard-flash.bin" of the root.
#pragma once

#include <atomic>
#include <cstdio>
#include <string>

#include "platform_types.h"

// The simulator's own application version (the one ./run.sh lays as image).
constexpr U32 IOBOARD_SIM_APP_VERSION = 12;
constexpr U32 IOBOARD_SIM_BOOTLOADER_VERSION = 3;
constexpr U32 IOBOARD_SIM_HARDWARE_VERSION = 0x21;

// Misbehaviours; a running simulator reads them on every step.
struct IOBOARD_SIM_FAULTS_T {
    std::atomic<bool> badChecksums{false};  // every third streamed sentence
    std::atomic<bool> junk{false};          // junk bytes between sentences
    std::atomic<bool> overlong{false};      // a 1100-character sentence every second
    std::atomic<bool> flood{false};         // nothing but junk, without pause
    std::atomic<bool> silent{false};        // no byte at all
    std::atomic<U32> lateMs{0};             // boot loader answers "$W" this late
    std::atomic<int> lateCount{-1};         // ... that many times (-1: always)
};

struct IOBOARD_SIM_T;

// A pseudo-terminal whose slave is linked at root/dev/ttySP<port> (a link
// in its place is replaced). The slave stays open in the simulator so the
// unit may close and reopen its side; its descriptor goes to *heldSlave
// (for the caller to close after the master). -1 with a message in err.
int IoboardSimOpenPty(const char *root, U32 port, std::string &slave, int *heldSlave, std::string &err);

// A simulator over the flash of root (laid with an application of
// appVersion when missing; 255: erased). Log lines go to log.
IOBOARD_SIM_T *IoboardSimCreate(const char *root, U32 appVersion, FILE *log);
void IoboardSimDestroy(IOBOARD_SIM_T *sim);
IOBOARD_SIM_FAULTS_T &IoboardSimFaults(IOBOARD_SIM_T *sim);
// Lays a fresh application of `version` into the flash (255: erases it).
void IoboardSimLayApplication(IOBOARD_SIM_T *sim, U32 version);
// Reads what came on the master fd, answers, streams what is due.
void IoboardSimStep(IOBOARD_SIM_T *sim, int masterFd);
// Steps until stop is set (polls the fd, at most 5 ms apart).
void IoboardSimRun(IOBOARD_SIM_T *sim, int masterFd, const std::atomic<bool> &stop);
// Counters of what the simulator took, for tests and its log.
struct IOBOARD_SIM_STATS_T {
    U32 resets, versionQueries, erases, programs, checksums, starts;
    U32 lowestErase;   // sector address of the last erase sequence's lowest erase
    U32 programmed0xFF;  // program commands with the value 0xFF
    U32 connectorMode;
    U8 duty[8];
    U32 resistanceMask, highGainMask;
};
IOBOARD_SIM_STATS_T IoboardSimStats(IOBOARD_SIM_T *sim);
// Application version the flash holds now (255: none valid).
U32 IoboardSimAppVersion(IOBOARD_SIM_T *sim);

// A firmware image of the simulator's application with `version`
// (33792 bytes).
void IoboardSimApplicationImage(U32 version, U8 *image);
// Sets the image's length word L and its checksum (sum of bytes 0..L-1).
void IoboardSimSealImage(U8 *image, U32 length);
