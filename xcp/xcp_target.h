// Seed-and-key of this slave: the seed-and-key slots, the default
// algorithm (a 6-byte seed: project id, four random bytes; the key is the
// 32-bit FNV-1a hash of secret, seed and resource), and the secrets.
//
// The project id and the four secrets are settings read at start-up from
// XCP_SECRETS_FILE, one "name = value" a line:
//   # comment
//   project_id = 0x4B56
//   cal_pag = 0x1A2B3C4D
//   daq = 0x5E6F7081
//   stim = 0x92A3B4C5
//   pgm = 0xD6E7F809
// Values are decimal or 0x-hex numbers (project_id up to 0xFFFF, secrets up
// to 0xFFFFFFFF). A resource whose secret is missing or malformed cannot be
// unlocked. The file is made 0600; its values are never printed.
#pragma once

#include "Common/xcp_common.h"

#define XCP_SECRETS_FILE "/app/data/config/xcp_secrets.conf"

#define MAX_SESSIONS 4
#define XCP_DEFAULT_SEED_LEN 6
#define XCP_DEFAULT_KEY_LEN 4

// One seed-and-key slot.
typedef struct {
    uint32 sessionId;
    uint8 resource;
    uint8 seedLen;
    uint8 *seed;
    uint8 keyLen;
    uint8 *key;  // the expected key
    uint8 keyBufLen;
    uint8 *keyBuf;  // the key received from the tool
} S_XcpSession;

// Fills the seed and the expected key of a resource.
typedef void (*XCPSecurityFn)(uint8 resource, uint8 *pSeedLen, uint8 **ppSeed, uint8 *pKeyLen, uint8 **ppKey);

// The secrets, as read from the file.
typedef struct {
    BOOL projectIdSet;
    uint16 projectId;
    BOOL calSet, daqSet, stimSet, pgmSet;
    uint32 cal, daq, stim, pgm;
} XCP_SECRETS_T;

extern XCPSecurityFn XcpCustSecurity;
extern uint16 XcpProjectId;
extern uint32 XcpCALSecret;
extern uint32 XcpDAQSecret;
extern uint32 XcpSTIMSecret;
extern uint32 XcpPGMSecret;

// Start-up: clears the slots, reads the secrets file, takes the default
// algorithm when none is set.
void XcpApp_InitSeedKey(void);
// A new seed and expected key for the resource in the session's slot; the
// seed's pointer and length (null and 0 without a slot).
void XcpApp_GetSeed(uint32 sessionId, uint8 resource, uint8 **ppSeed, uint8 *pSeedLen);
// A key buffer of exactly keyLen bytes in the session's slot; null when
// there is no slot or no memory.
void XcpApp_GetKeyBuffer(uint32 sessionId, uint8 resource, uint8 **ppKey, uint8 keyLen);
// TRUE when the received key is the expected one for a resource with a
// configured secret; the slot is cleared either way.
BOOL XcpApp_UnlockResource(uint32 sessionId, uint8 resource);

S_XcpSession *XcpGetSession(uint32 sessionId);
void XcpClearSession(S_XcpSession *pSession);
uint32 flipEndian(uint32 in);
void XcpVorlixSecurity(uint8 resource, uint8 *pSeedLen, uint8 **ppSeed, uint8 *pKeyLen, uint8 **ppKey);

// The key of a seed: FNV-1a 32 over the secret (most significant byte
// first), the seed bytes and the resource byte.
uint32 XcpVorlixKey(uint32 secret, const uint8 *seed, uint32 seedLen, uint8 resource);

// Reads a secrets file (a real path). FALSE when it cannot be read or is not
// a regular file (opened without blocking); lines
// that do not parse leave their value unset.
BOOL XcpSecretsRead(const char *path, XCP_SECRETS_T *out);
// The secret of a resource bit; FALSE when it is not configured.
BOOL XcpSecretOf(const XCP_SECRETS_T *secrets, uint8 resource, uint32 *pSecret);
