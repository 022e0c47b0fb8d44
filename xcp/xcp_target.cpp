/*
 * Runs the seed-and-key exchange that unlocks a resource, on four slots shared by the sessions.
 * XcpApp_InitSeedKey must run first, because it loads the secrets and picks the algorithm.
 * XcpApp_GetSeed then binds a slot to the session and has the algorithm write both the seed and
 * the expected key. The caller fills the buffer from XcpApp_GetKeyBuffer, and
 * XcpApp_UnlockResource compares the two keys and clears the slot. Slot pointers refer either to
 * the static default buffers or to heap memory, and release tells them apart.
 */
#include "xcp_target.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "regular_file.h"
#include "unit_path.h"

XCPSecurityFn XcpCustSecurity = nullptr;
// Goes into the seed from here, while the four secrets below are start-up copies: keys are
// computed from m_secrets.
uint16 XcpProjectId = 0;
uint32 XcpCALSecret = 0;
uint32 XcpDAQSecret = 0;
uint32 XcpSTIMSecret = 0;
uint32 XcpPGMSecret = 0;

namespace {

S_XcpSession xcpSessions[MAX_SESSIONS];
// Slot to be taken over next when no slot matches or is clear.
uint32 nextSession = 0;
uint8 defaultSeed[MAX_SESSIONS][XCP_DEFAULT_SEED_LEN];
uint8 defaultKey[MAX_SESSIONS][XCP_DEFAULT_KEY_LEN];
uint8 defaultKeyBuf[MAX_SESSIONS][XCP_DEFAULT_KEY_LEN];
XCP_SECRETS_T m_secrets;
bool m_seedRandom = false;  // the last default seed has its random bytes

constexpr size_t kSecretsFileMax = 4096;

uint32 slotIndex(const S_XcpSession *s) { return (uint32)(s - xcpSessions); }

bool builtIn(const S_XcpSession *s, const uint8 *p)
{
    uint32 i = slotIndex(s);
    return p == defaultSeed[i] || p == defaultKey[i] || p == defaultKeyBuf[i];
}

// Whatever a custom XcpCustSecurity leaves in the slot's pointers ends up here, so it must be a
// built-in buffer of that slot or come from malloc.
void release(S_XcpSession *s, uint8 *p)
{
    if (p != nullptr && !builtIn(s, p))
        free(p);
}

// Fills buf with bytes of the system's random source.
bool randomBytes(uint8 *buf, size_t n)
{
    size_t got = 0;
    // getrandom may return fewer bytes than asked or be interrupted by a signal, so the loop goes
    // on from what it has.
    while (got < n) {
        ssize_t r = getrandom(buf + got, n - got, 0);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        got += (size_t)r;
    }
    return true;
}

char *trim(char *s)
{
    while (*s == ' ' || *s == '\t')
        s++;
    char *e = s + strlen(s);
    while (e > s && (e[-1] == ' ' || e[-1] == '\t' || e[-1] == '\r' || e[-1] == '\n'))
        *--e = '\0';
    return s;
}

bool parseNumber(const char *text, U32 max, U32 *out)
{
    // strtoull would accept a sign and wrap a negative number to a large positive one.
    if (*text == '\0' || *text == '-' || *text == '+')
        return false;
    errno = 0;
    char *end = nullptr;
    unsigned long long v = strtoull(text, &end, 0);
    if (errno != 0 || end == text || *end != '\0' || v > max)
        return false;
    *out = (U32)v;
    return true;
}

// Cuts the line up in place. With a repeated name the last line wins, even when its value is
// malformed and so unsets the earlier one.
void parseLine(char *line, XCP_SECRETS_T *out)
{
    char *s = trim(line);
    if (*s == '\0' || *s == '#')
        return;
    char *eq = strchr(s, '=');
    if (eq == nullptr)
        return;
    *eq = '\0';
    const char *name = trim(s);
    const char *value = trim(eq + 1);
    U32 v;
    if (strcmp(name, "project_id") == 0) {
        out->projectIdSet = parseNumber(value, 0xFFFF, &v);
        out->projectId = out->projectIdSet ? (uint16)v : 0;
        return;
    }
    struct {
        const char *name;
        BOOL *set;
        uint32 *value;
    } const secrets[] = {
        {"cal_pag", &out->calSet, &out->cal},
        {"daq", &out->daqSet, &out->daq},
        {"stim", &out->stimSet, &out->stim},
        {"pgm", &out->pgmSet, &out->pgm},
    };
    for (const auto &sec : secrets) {
        if (strcmp(name, sec.name) == 0) {
            *sec.set = parseNumber(value, 0xFFFFFFFFu, &v);
            *sec.value = *sec.set ? v : 0;
            return;
        }
    }
}

}  // namespace

uint32 XcpVorlixKey(uint32 secret, const uint8 *seed, uint32 seedLen, uint8 resource)
{
    uint32 h = 2166136261u;
    auto mix = [&h](uint8 b) {
        h ^= b;
        h *= 16777619u;
    };
    // Shifting fixes the byte order whatever the host's: 0x1A2B3C4D is mixed as 1A, 2B, 3C, 4D.
    for (int shift = 24; shift >= 0; shift -= 8)
        mix((uint8)(secret >> shift));
    for (uint32 i = 0; i < seedLen; i++)
        mix(seed[i]);
    mix(resource);
    return h;
}

BOOL XcpSecretsRead(const char *path, XCP_SECRETS_T *out)
{
    memset(out, 0, sizeof *out);
    FILE *f = FopenRegularFile(path, "r");
    if (f == nullptr)
        return FALSE;
    // One byte more than fread may fill, which leaves room for the terminator.
    static char text[kSecretsFileMax + 1];
    size_t n = fread(text, 1, kSecretsFileMax, f);
    fclose(f);
    text[n] = '\0';
    char *save = nullptr;
    for (char *line = strtok_r(text, "\n", &save); line != nullptr; line = strtok_r(nullptr, "\n", &save))
        parseLine(line, out);
    // The buffer is static, so the secrets would otherwise stay in it after the return.
    memset(text, 0, sizeof text);
    return TRUE;
}

BOOL XcpSecretOf(const XCP_SECRETS_T *secrets, uint8 resource, uint32 *pSecret)
{
    // Takes exactly one resource bit; a combination such as 0x05 falls to the default and counts
    // as not configured.
    switch (resource) {
    case 0x01:
        *pSecret = secrets->cal;
        return secrets->calSet;
    case 0x04:
        *pSecret = secrets->daq;
        return secrets->daqSet;
    case 0x08:
        *pSecret = secrets->stim;
        return secrets->stimSet;
    case 0x10:
        *pSecret = secrets->pgm;
        return secrets->pgmSet;
    default:
        *pSecret = 0;
        return FALSE;
    }
}

// Keeps sessionId, so the same session finds this slot again. The zero keyLen marks the slot as
// free for XcpGetSession.
void XcpClearSession(S_XcpSession *pSession)
{
    release(pSession, pSession->key);
    release(pSession, pSession->keyBuf);
    release(pSession, pSession->seed);
    uint32 i = slotIndex(pSession);
    memset(defaultKey[i], 0, sizeof defaultKey[i]);
    memset(defaultKeyBuf[i], 0, sizeof defaultKeyBuf[i]);
    pSession->seed = pSession->key = pSession->keyBuf = nullptr;
    pSession->seedLen = pSession->keyLen = pSession->keyBufLen = 0;
    pSession->resource = 0;
}

// Looks for the session's own slot, then a cleared one, then takes slots over in turn, so the
// result is never null. It does not store sessionId; XcpApp_GetSeed does that.
S_XcpSession *XcpGetSession(uint32 sessionId)
{
    S_XcpSession *s = nullptr;
    for (S_XcpSession &slot : xcpSessions) {
        if (slot.sessionId == sessionId) {
            s = &slot;
            break;
        }
    }
    if (s == nullptr) {
        for (S_XcpSession &slot : xcpSessions) {
            if (slot.keyLen == 0) {
                s = &slot;
                break;
            }
        }
    }
    if (s == nullptr) {
        s = &xcpSessions[nextSession];
        nextSession = (nextSession + 1) % MAX_SESSIONS;
    }
    uint32 i = slotIndex(s);
    // Cleared slots have null pointers; this gives them their default buffers again before use.
    if (s->seed == nullptr) {
        s->seed = defaultSeed[i];
        s->seedLen = XCP_DEFAULT_SEED_LEN;
    }
    if (s->key == nullptr) {
        s->key = defaultKey[i];
        s->keyLen = XCP_DEFAULT_KEY_LEN;
    }
    if (s->keyBuf == nullptr) {
        s->keyBuf = defaultKeyBuf[i];
        s->keyBufLen = XCP_DEFAULT_KEY_LEN;
    }
    return s;
}

void XcpApp_InitSeedKey(void)
{
    for (uint32 i = 0; i < MAX_SESSIONS; i++) {
        XcpClearSession(&xcpSessions[i]);
        xcpSessions[i].sessionId = 0;
        // XcpClearSession wipes the two key buffers but not the seed.
        memset(defaultSeed[i], 0, sizeof defaultSeed[i]);
    }
    nextSession = 0;
    char path[1024];
    if (UnitPath(XCP_SECRETS_FILE, path, sizeof path) == nullptr || !XcpSecretsRead(path, &m_secrets))
        memset(&m_secrets, 0, sizeof m_secrets);
    XcpProjectId = m_secrets.projectId;
    XcpCALSecret = m_secrets.cal;
    XcpDAQSecret = m_secrets.daq;
    XcpSTIMSecret = m_secrets.stim;
    XcpPGMSecret = m_secrets.pgm;
    // An algorithm set before start-up is kept.
    if (XcpCustSecurity == nullptr)
        XcpCustSecurity = XcpVorlixSecurity;
}

void XcpVorlixSecurity(uint8 resource, uint8 *pSeedLen, uint8 **ppSeed, uint8 *pKeyLen, uint8 **ppKey)
{
    uint8 *seed = *ppSeed;
    uint8 *key = *ppKey;
    // The lengths come in as the room in the buffers, and the seed length goes out as the bytes
    // used.
    if (seed == nullptr || key == nullptr || *pSeedLen < XCP_DEFAULT_SEED_LEN || *pKeyLen < XCP_DEFAULT_KEY_LEN) {
        *pSeedLen = 0;
        return;
    }
    // Project id 0x4B56 gives the seed bytes 4B 56, followed by four random ones.
    seed[0] = (uint8)(XcpProjectId >> 8);
    seed[1] = (uint8)XcpProjectId;
    *pSeedLen = XCP_DEFAULT_SEED_LEN;
    m_seedRandom = randomBytes(&seed[2], 4);
    uint32 secret;
    if (!m_seedRandom || !XcpSecretOf(&m_secrets, resource, &secret)) {
        // no key is expected: XcpApp_UnlockResource refuses this resource
        memset(key, 0, XCP_DEFAULT_KEY_LEN);
        return;
    }
    uint32 h = XcpVorlixKey(secret, seed, XCP_DEFAULT_SEED_LEN, resource);
    // Most significant byte first: a hash of 0x12345678 becomes the key 12 34 56 78.
    key[0] = (uint8)(h >> 24);
    key[1] = (uint8)(h >> 16);
    key[2] = (uint8)(h >> 8);
    key[3] = (uint8)h;
}

void XcpApp_GetSeed(uint32 sessionId, uint8 resource, uint8 **ppSeed, uint8 *pSeedLen)
{
    S_XcpSession *s = XcpGetSession(sessionId);
    if (s == nullptr || XcpCustSecurity == nullptr) {
        *ppSeed = nullptr;
        *pSeedLen = 0;
        return;
    }
    s->sessionId = sessionId;
    // Remembered so that a key made for one resource cannot unlock another.
    s->resource = resource;
    XcpCustSecurity(resource, &s->seedLen, &s->seed, &s->keyLen, &s->key);
    if (XcpCustSecurity == XcpVorlixSecurity && !m_seedRandom)
        s->resource = 0;  // a seed without its random bytes unlocks nothing
    *ppSeed = s->seed;
    *pSeedLen = s->seedLen;
}

void XcpApp_GetKeyBuffer(uint32 sessionId, uint8 resource, uint8 **ppKey, uint8 keyLen)
{
    (void)resource;
    S_XcpSession *s = XcpGetSession(sessionId);
    *ppKey = nullptr;
    if (s == nullptr)
        return;
    // A buffer of the right length is reused; otherwise it is replaced. With the default length of
    // 4, a request for 2 stays in the built-in buffer and one for 5 goes to the heap.
    if (s->keyBuf != nullptr && s->keyBufLen == keyLen) {
        *ppKey = s->keyBuf;
        return;
    }
    release(s, s->keyBuf);
    uint32 i = slotIndex(s);
    if (keyLen <= XCP_DEFAULT_KEY_LEN) {
        s->keyBuf = defaultKeyBuf[i];  // room enough in the built-in buffer
    } else {
        s->keyBuf = (uint8 *)malloc(keyLen);
        if (s->keyBuf == nullptr) {
            // The old buffer may just have been freed, so the slot must not keep its pointer. The
            // caller still gets null.
            s->keyBuf = defaultKeyBuf[i];
            s->keyBufLen = XCP_DEFAULT_KEY_LEN;
            return;
        }
    }
    s->keyBufLen = keyLen;
    *ppKey = s->keyBuf;
}

BOOL XcpApp_UnlockResource(uint32 sessionId, uint8 resource)
{
    S_XcpSession *s = XcpGetSession(sessionId);
    if (s == nullptr)
        return FALSE;
    uint32 secret;
    // The secret is looked up again because a resource without one has an all-zero expected key,
    // which must not match. Unequal key lengths also fail here, before the loop relies on them.
    bool ok = resource != 0 && s->resource == resource && XcpSecretOf(&m_secrets, resource, &secret) &&
              s->key != nullptr && s->keyBuf != nullptr && s->keyLen != 0 && s->keyLen == s->keyBufLen;
    if (ok) {
        // Collects the differences of all bytes without stopping early, so the time taken does not
        // show where the first mismatch is. Keys ending in 78 and 79 leave diff at 01.
        uint8 diff = 0;
        for (uint32 i = 0; i < s->keyLen; i++)
            diff |= (uint8)(s->key[i] ^ s->keyBuf[i]);
        ok = diff == 0;
    }
    // Each seed is good for one attempt: resource is now 0, so a second call fails until
    // XcpApp_GetSeed is called again.
    XcpClearSession(s);
    return ok ? TRUE : FALSE;
}

// Reverses the four bytes: 0x11223344 becomes 0x44332211.
uint32 flipEndian(uint32 in)
{
    return (in >> 24) | ((in >> 8) & 0x0000FF00u) | ((in << 8) & 0x00FF0000u) | (in << 24);
}
