/*
 * Runs the seed-and-key exchange that unlocks one protected resource of a session at a time.
 * GET_SEED fetches a seed from the application and sends it in parts; UNLOCK then collects the key
 * in parts and lets the application judge it. Both use seedOrKey as their position, first in the
 * seed and then in the key buffer, with null marking the change between them. A good key clears
 * the resource's bit in ctResourceProtection, and a bad one disconnects the session.
 */
#include "xcp_seedkey.h"

#include "xcp_target.h"

namespace {

// True for exactly one known resource bit: a combination or 0 fails, because a key unlocks a
// single resource.
bool singleResource(uint8 r)
{
    return r == XCP_RESOURCE_CAL_PAG || r == XCP_RESOURCE_DAQ || r == XCP_RESOURCE_STIM || r == XCP_RESOURCE_PGM;
}

// Forgets the key exchange: a new GET_SEED must come first.
void clearKeyState(Xcp_Session_t *sess)
{
    sess->unlockResource = 0;
    sess->seedOrKey = nullptr;
    sess->keyRemainBytes = 0;
}

}  // namespace

XCP_CMD_HANDLER(Xcp_CmdGetSeed)
{
    (void)prevCmd;
    const Xcp_SessionCfg_t *cfg = &Xcp_SessionConfigs[sessionId];
    Xcp_Session_t *sess = &Xcp_Sessions[sessionId];
    const uint8 *rx = Xcp_PacketBytes(pRxPacket);
    uint8 *tx = Xcp_PacketBytes(pTxPacket);
    uint8 mode = rx[1], resource = rx[2];
    tx[0] = XCP_PID_RES;
    // Resource 0 goes on from here: a first request is then refused below, while a follow-up part
    // need not name a resource.
    if (resource != 0 && (resource & sess->ctResourceProtection) == 0) {
        tx[1] = 0;  // free: no seed needed
        *pTxPacketSize = 2;
        return 3;
    }
    if (mode == 0) {
        if (!singleResource(resource))
            return Xcp_ErrorResponse(pTxPacket, XCP_ERR_OUT_OF_RANGE, pTxPacketSize);
        uint8 *seed = nullptr;
        uint8 seedLen = 0;
        XcpApp_GetSeed(sessionId, resource, &seed, &seedLen);
        sess->seedOrKey = seed;
        // A missing seed counts as length 0, so no bytes are to be copied from the null pointer.
        sess->seedRemainBytes = seed != nullptr ? seedLen : 0;
        sess->keyRemainBytes = 0;
        sess->unlockResource = resource;
    } else if (sess->seedRemainBytes == 0) {
        return Xcp_ErrorResponse(pTxPacket, XCP_ERR_SEQUENCE, pTxPacketSize);
    }
    // With maxCtoLen 8 a part holds 6 bytes. A seed of 10 is sent as 6 bytes announced as 10, then
    // 4 announced as 4.
    uint32 partMax = cfg->maxCtoLen - 2u;
    uint32 n = sess->seedRemainBytes;
    uint32 part = n > partMax ? partMax : n;
    tx[1] = (uint8)n;  // this part and what follows
    Xcp_MemCopy(&tx[2], sess->seedOrKey, part);
    if (n > partMax) {
        sess->seedRemainBytes = (uint8)(n - partMax);
        sess->seedOrKey += partMax;
    } else {
        sess->seedRemainBytes = 0;
        // Null tells UNLOCK that no key buffer has been fetched yet.
        sess->seedOrKey = nullptr;
    }
    tx[0] = XCP_PID_RES;
    *pTxPacketSize = part + 2;
    return 3;
}

XCP_CMD_HANDLER(Xcp_CmdUnlock)
{
    (void)prevCmd;
    const Xcp_SessionCfg_t *cfg = &Xcp_SessionConfigs[sessionId];
    Xcp_Session_t *sess = &Xcp_Sessions[sessionId];
    uint8 *rx = Xcp_PacketBytes(pRxPacket);
    uint8 *tx = Xcp_PacketBytes(pTxPacket);
    // A key is accepted only after a GET_SEED named the resource and its seed was read to the end.
    if (sess->unlockResource == 0 || sess->seedRemainBytes != 0)
        return Xcp_ErrorResponse(pTxPacket, XCP_ERR_SEQUENCE, pTxPacketSize);
    uint8 remaining = rx[1];
    // First part of the key: byte 1 is the whole key length, and the buffer is requested for that
    // many bytes.
    if (sess->seedOrKey == nullptr) {
        uint8 *key = nullptr;
        XcpApp_GetKeyBuffer(sessionId, sess->unlockResource, &key, remaining);
        if (key == nullptr) {
            clearKeyState(sess);
            return Xcp_ErrorResponse(pTxPacket, XCP_ERR_MEMORY_OVERFLOW, pTxPacketSize);
        }
        sess->seedOrKey = key;
        sess->keyRemainBytes = remaining;
    } else if (remaining != sess->keyRemainBytes) {
        // a part that does not continue the announced key would run past
        // the key buffer or leave it short
        clearKeyState(sess);
        return Xcp_ErrorResponse(pTxPacket, XCP_ERR_SEQUENCE, pTxPacketSize);
    }
    uint32 partMax = cfg->maxCtoLen - 2u;
    uint32 part = remaining > partMax ? partMax : remaining;
    if (remaining > partMax)
        rx[1] = (uint8)partMax;
    Xcp_MemCopy(sess->seedOrKey, &rx[2], part);
    sess->keyRemainBytes = (uint8)(sess->keyRemainBytes - part);
    // More parts are due, so the answer still shows the resource as protected. A key of 10
    // announces 10, then 4.
    if (sess->keyRemainBytes != 0) {
        sess->seedOrKey += part;
        tx[0] = XCP_PID_RES;
        tx[1] = sess->ctResourceProtection;
        *pTxPacketSize = 2;
        return 3;
    }
    sess->seedOrKey = nullptr;
    if (!XcpApp_UnlockResource(sessionId, sess->unlockResource)) {
        Xcp_DoDisconnect(sessionId, sess);
        return Xcp_ErrorResponse(pTxPacket, XCP_ERR_ACCESS_LOCKED, pTxPacketSize);
    }
    // Only the resource just unlocked is released; others keep their protection and need an
    // exchange of their own.
    sess->ctResourceProtection &= (uint8)~sess->unlockResource;
    tx[0] = XCP_PID_RES;
    tx[1] = sess->ctResourceProtection;
    *pTxPacketSize = 2;
    return 3;
}
