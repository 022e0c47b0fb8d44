// Element registry: previous and current rectangle of each element id.
#include "elements.h"

namespace {

// curRect collects the union of everything drawn for the id since the last ElementFlip, which then
// moves it to prevRect. Either may be empty, as told by isEmpty.
struct ELEMENT_T {
    U32 id;
    GFX_RECT_T prevRect;
    GFX_RECT_T curRect;
    ELEMENT_T *pNext;  // next record of the same bucket
};

// ElementGetNewId increments before returning, so the first id it gives is 10001; 10000 itself
// comes up only after a wrap.
constexpr U32 kFirstGeneratedId = 10000;

// 2000 records: a screen tracks a few dozen elements.
ELEMENT_T m_elementFreePool[ELEMENT_POOL_SIZE];
ELEMENT_T *m_pElementFreeList;
ELEMENT_T *m_elementHashTab[ELEMENT_HASH_SIZE];
U32 m_uniqueId = kFirstGeneratedId;
BOOL m_isElementInitialised;

S32 screenW(void)
{
    return static_cast<S32>(gScreenWidth);
}

// An empty element rectangle: Left at the screen width.
GFX_RECT_T emptyRect(void)
{
    return GFX_RECT_T{screenW(), 0, 0, 0};
}

// Left alone decides; the zeros in the other fields of emptyRect carry no meaning and must not be
// used as coordinates.
bool isEmpty(const GFX_RECT_T &r)
{
    return r.Left >= screenW();
}

void ensureInit(void)
{
    if (m_isElementInitialised)
        return;
    for (ELEMENT_T *&head : m_elementHashTab)
        head = nullptr;
    m_pElementFreeList = nullptr;
    for (U32 i = ELEMENT_POOL_SIZE; i-- > 0;) {
        m_elementFreePool[i].pNext = m_pElementFreeList;
        m_pElementFreeList = &m_elementFreePool[i];
    }
    m_uniqueId = kFirstGeneratedId;
    m_isElementInitialised = TRUE;
}

// Ids with the same remainder share a bucket, so the full id is compared along the chain. Callers
// run ensureInit first.
ELEMENT_T *find(U32 id)
{
    for (ELEMENT_T *p = m_elementHashTab[id % ELEMENT_HASH_SIZE]; p != nullptr; p = p->pNext)
        if (p->id == id)
            return p;
    return nullptr;
}

S32 clamp(S32 v, S32 lo, S32 hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

}  // namespace

U32 ElementGetNewId(void)
{
    ensureInit();
    m_uniqueId = m_uniqueId + 1;
    // After 0xFFFFFFFE the counter starts over at 10000, so 0xFFFFFFFF is never returned.
    if (m_uniqueId < kFirstGeneratedId || m_uniqueId > 0xFFFFFFFEu)
        m_uniqueId = kFirstGeneratedId;
    return m_uniqueId;
}

void ElementUpdate(U32 elementId, S32 left, S32 top, S32 right, S32 bottom)
{
    const GFX_RECT_T r = {left, top, right, bottom};
    ElementUpdateFromRect(elementId, &r);
}

void ElementUpdateFromRect(U32 elementId, const GFX_RECT_T *pRect)
{
    ensureInit();
    if (elementId == ELEMENTID_INVALID || pRect == nullptr)
        return;
    // A box that holds no pixel would only widen the union with a phantom corner.
    if (pRect->Right < pRect->Left || pRect->Bottom < pRect->Top)
        return;
    ELEMENT_T *p = find(elementId);
    if (p != nullptr) {
        // An empty rectangle is replaced, not united: at width 320, uniting (320,0,0,0) with
        // (50,40,60,50) would give (50,0,60,50), with 40 rows nobody drew.
        if (isEmpty(p->curRect))
            p->curRect = *pRect;
        else
            GfxRectUnion(&p->curRect, pRect);
        return;
    }
    p = m_pElementFreeList;
    if (p == nullptr)
        return;  // pool full: this element is not tracked
    m_pElementFreeList = p->pNext;
    p->id = elementId;
    // A new element has no previous rectangle until the first ElementFlip, so ElementGetPrevRect
    // returns FALSE for it until then.
    p->prevRect = emptyRect();
    p->curRect = *pRect;
    ELEMENT_T **head = &m_elementHashTab[elementId % ELEMENT_HASH_SIZE];
    p->pNext = *head;
    *head = p;
}

void ElementFillPrevRect(U32 elementId, U16 colour, LAYER_T layer)
{
    ensureInit();
    if (elementId == ELEMENTID_INVALID)
        return;
    const ELEMENT_T *p = find(elementId);
    if (p == nullptr || isEmpty(p->prevRect))
        return;
    const GFX_RECT_T prev = p->prevRect;

    // Only the part of the rectangle inside the layer (W x 2H) is filled.
    const S32 w = screenW();
    const S32 h2 = static_cast<S32>(gScreenHeight) * 2;
    const bool geometryOk = w > 0 && h2 > 0 && w <= MAX_SCREEN_WIDTH && h2 <= 2 * MAX_SCREEN_HEIGHT;
    // A rectangle wholly outside must be rejected before the clamp, which would otherwise pull it
    // onto the edge: columns -20..-5 would become column 0.
    if (geometryOk && prev.Right >= 0 && prev.Left < w && prev.Bottom >= 0 && prev.Top < h2) {
        const S32 left = clamp(prev.Left, 0, w - 1);
        const S32 right = clamp(prev.Right, 0, w - 1);
        const S32 top = clamp(prev.Top, 0, h2 - 1);
        const S32 bottom = clamp(prev.Bottom, 0, h2 - 1);
        U16 *pixels = layer == LAYER1 ? Layer1Buffer : Layer2Buffer;
        for (S32 y = top; y <= bottom; ++y) {
            U16 *row = pixels + static_cast<size_t>(y) * static_cast<size_t>(w);
            for (S32 x = left; x <= right; ++x)
                row[x] = colour;
        }
    }
    // Passed unclamped, since DirtyRectAdd limits it to the screen itself. It is marked even when
    // the fill above was skipped.
    DirtyRectAddFromRect(&prev);
}

BOOL ElementGetPrevRect(U32 elementId, GFX_RECT_T *pRect)
{
    ensureInit();
    if (pRect == nullptr || elementId == ELEMENTID_INVALID)
        return FALSE;
    const ELEMENT_T *p = find(elementId);
    if (p == nullptr || isEmpty(p->prevRect))
        return FALSE;
    *pRect = p->prevRect;
    return TRUE;
}

void ElementFlip(void)
{
    ensureInit();
    // An element not drawn since the last flip has an empty curRect and keeps its older prevRect,
    // so the place where it was last drawn stays known.
    for (ELEMENT_T *head : m_elementHashTab)
        for (ELEMENT_T *p = head; p != nullptr; p = p->pNext)
            if (!isEmpty(p->curRect)) {
                p->prevRect = p->curRect;
                p->curRect = emptyRect();
            }
}

// Returns every record to the pool but leaves m_uniqueId alone, so new ids carry on from the last
// one given out.
void ElementResetAll(void)
{
    ensureInit();
    for (ELEMENT_T *&head : m_elementHashTab) {
        while (head != nullptr) {
            // Saved first because pNext is about to become the free-list link. head refers to the
            // bucket itself, so the loop leaves the bucket null.
            ELEMENT_T *next = head->pNext;
            head->pNext = m_pElementFreeList;
            m_pElementFreeList = head;
            head = next;
        }
    }
}
