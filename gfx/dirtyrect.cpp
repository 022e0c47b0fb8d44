// Layers, opacity table, rectangles and the dirty-rectangle tracker.
#include "dirtyrect.h"

// ---- layers and the opacity table -------------------------------------------

// Word-aligned: the merge reads pixel pairs.
alignas(16) U16 Layer1Buffer[LAYER_SIZE_PIXELS];
alignas(16) U16 Layer2Buffer[LAYER_SIZE_PIXELS];

// [a][v] = (a * v) >> 8, spelled out row by row so the table is a plain
// constant array.
#define AB1(a, v) static_cast<U8>(((a) * (v)) >> 8)
#define AB4(a, v) AB1(a, v), AB1(a, (v) + 1), AB1(a, (v) + 2), AB1(a, (v) + 3)
#define AB16(a, v) AB4(a, v), AB4(a, (v) + 4), AB4(a, (v) + 8), AB4(a, (v) + 12)
// One table row: the four groups of 16 cover v = 0..63 for a fixed a. The wider macros then repeat
// whole rows for consecutive values of a.
#define ABROW(a) {AB16(a, 0), AB16(a, 16), AB16(a, 32), AB16(a, 48)}
#define ABROW4(a) ABROW(a), ABROW((a) + 1), ABROW((a) + 2), ABROW((a) + 3)
#define ABROW16(a) ABROW4(a), ABROW4((a) + 4), ABROW4((a) + 8), ABROW4((a) + 12)
#define ABROW64(a) ABROW16(a), ABROW16((a) + 16), ABROW16((a) + 32), ABROW16((a) + 48)
// The four blocks of 64 rows start where the previous one ends, so the row number equals a. For
// example, [128][63] is 8064 >> 8 = 31 and [255][63] is 62, not 63.
const U8 ALPHABLEND_LOOKUP_TABLE[256][64] = {ABROW64(0), ABROW64(64), ABROW64(128), ABROW64(192)};
#undef AB1
#undef AB4
#undef AB16
#undef ABROW
#undef ABROW4
#undef ABROW16
#undef ABROW64

// Does the three table lookups of the source colour once per alpha, so AlphaBlendWithTerms only
// has to look up the destination. White at alpha 127 gives 15, 31, 15, packed as 0x7BEF.
void AlphaBlendSourceTerms(U16 colour, U16 terms[256])
{
    for (U32 a = 0; a < 256; ++a) {
        const U8 *t = ALPHABLEND_LOOKUP_TABLE[a];
        // A table entry never exceeds the channel value it was scaled from, so each one fits its
        // field and the OR cannot mix channels.
        terms[a] = (U16)(((U32)t[RGB_GET_RED(colour)] << 11) | ((U32)t[RGB_GET_GREEN(colour)] << 5) |
                         t[RGB_GET_BLUE(colour)]);
    }
}

// ---- rectangles ---------------------------------------------------------------

BOOL GfxRectDoesIntersect(const GFX_RECT_T *a, const GFX_RECT_T *b)
{
    // Two ranges overlap when either one starts inside the other. The comparisons include the ends
    // because corners are inclusive: 0..10 and 10..20 share column 10, 0..10 and 11..20 share
    // none.
    const bool xs = (a->Left >= b->Left && a->Left <= b->Right) || (b->Left >= a->Left && b->Left <= a->Right);
    const bool ys = (a->Top >= b->Top && a->Top <= b->Bottom) || (b->Top >= a->Top && b->Top <= a->Bottom);
    return xs && ys ? TRUE : FALSE;
}

// Changes a in place and leaves b alone. The box can cover pixels that were in neither rectangle.
GFX_RECT_T *GfxRectUnion(GFX_RECT_T *a, const GFX_RECT_T *b)
{
    if (b->Left < a->Left)
        a->Left = b->Left;
    if (b->Top < a->Top)
        a->Top = b->Top;
    if (b->Right > a->Right)
        a->Right = b->Right;
    if (b->Bottom > a->Bottom)
        a->Bottom = b->Bottom;
    return a;
}

// ---- dirty rectangles -----------------------------------------------------------

namespace {

// 18000 records: 6000 changes a frame for each of the three buffers.
DIRTYRECT_T m_dirtyRectFreePool[DIRTYRECT_POOL_SIZE];
// Head of the unused pool records, linked through pNext; null means the pool is exhausted.
DIRTYRECT_T *m_pDirtyRectFreeList;
// One list per frame buffer. A change goes into all of them, and each list is emptied only when
// its own turn ends in DirtyRectFlip.
DIRTYRECT_T *m_pDirtyRectLists[DIRTYRECT_LIST_COUNT];
// Selects the list that DirtyRectFixup, DirtyRectGetFirst and DirtyRectFlip work on; DirtyRectAdd
// ignores it.
U32 m_curDirtyRectListIndex;
BOOL m_isDirtyRectInitialised;
BOOL m_isDirtyRectEnabled = TRUE;
BOOL m_isDirtyRectDebugEnabled;

// When the pool runs out, a list gives back its records and holds only its
// whole-screen record until that buffer is composed: nothing is missed.
DIRTYRECT_T m_wholeScreenRects[DIRTYRECT_LIST_COUNT];
// TRUE while list k consists of just its record in m_wholeScreenRects.
BOOL m_isWholeScreen[DIRTYRECT_LIST_COUNT];

bool isWholeScreenRecord(const DIRTYRECT_T *p)
{
    return p >= m_wholeScreenRects && p < m_wholeScreenRects + DIRTYRECT_LIST_COUNT;
}

GFX_RECT_T toRect(const DIRTYRECT_T *p)
{
    return GFX_RECT_T{p->Left, p->Top, p->Right, p->Bottom};
}

// Whole-screen records are not part of the pool. On the free list, one could be handed out as an
// ordinary record and later be overwritten by setWholeScreen.
void freeRecord(DIRTYRECT_T *p)
{
    if (isWholeScreenRecord(p))
        return;
    p->pNext = m_pDirtyRectFreeList;
    m_pDirtyRectFreeList = p;
}

void freeList(U32 k)
{
    DIRTYRECT_T *p = m_pDirtyRectLists[k];
    while (p != nullptr) {
        // Read before freeRecord, which reuses pNext as the free-list link.
        DIRTYRECT_T *next = p->pNext;
        freeRecord(p);
        p = next;
    }
    m_pDirtyRectLists[k] = nullptr;
    // Without this reset DirtyRectAdd would go on skipping a list that no longer holds anything.
    m_isWholeScreen[k] = FALSE;
}

void ensureInit(void)
{
    if (m_isDirtyRectInitialised)
        return;
    m_pDirtyRectFreeList = nullptr;
    // Counting down while pushing to the front leaves record 0 at the head, so records are first
    // handed out in array order.
    for (U32 i = DIRTYRECT_POOL_SIZE; i-- > 0;) {
        m_dirtyRectFreePool[i].pNext = m_pDirtyRectFreeList;
        m_pDirtyRectFreeList = &m_dirtyRectFreePool[i];
    }
    for (U32 k = 0; k < DIRTYRECT_LIST_COUNT; ++k) {
        m_pDirtyRectLists[k] = nullptr;
        m_isWholeScreen[k] = FALSE;
    }
    m_isDirtyRectEnabled = TRUE;
    m_isDirtyRectInitialised = TRUE;
}

void setWholeScreen(U32 k)
{
    // Comes first because it returns the list's records to the pool. Within the same DirtyRectAdd
    // call the following lists can then take records from there instead of falling back as well.
    freeList(k);
    DIRTYRECT_T *p = &m_wholeScreenRects[k];
    p->Left = 0;
    p->Top = 0;
    p->Right = static_cast<S32>(gScreenWidth) - 1;
    p->Bottom = static_cast<S32>(gScreenHeight) - 1;
    p->pNext = nullptr;
    m_pDirtyRectLists[k] = p;
    m_isWholeScreen[k] = TRUE;
}

}  // namespace

void DirtyRectInit(void)
{
    ensureInit();
}

void DirtyRectAdd(S32 left, S32 top, S32 right, S32 bottom)
{
    ensureInit();
    if (!m_isDirtyRectEnabled)
        return;
    // The screen is at most 800 x 480, so W - 1 and H - 1 fit an S32.
    const S32 maxX = static_cast<S32>(gScreenWidth) - 1;
    const S32 maxY = static_cast<S32>(gScreenHeight) - 1;
    if (left < 0)
        left = 0;
    if (top < 0)
        top = 0;
    if (right > maxX)
        right = maxX;
    if (bottom > maxY)
        bottom = maxY;
    // Also catches what the clamp itself empties: key-bar rows get top H and bottom H - 1, and a
    // screen size of 0 gives a right edge of -1.
    if (right < left || bottom < top)
        return;

    // Each list needs its own copy, since lists are merged and freed independently of one another.
    for (U32 k = 0; k < DIRTYRECT_LIST_COUNT; ++k) {
        if (m_isWholeScreen[k])
            continue;  // the whole screen is composed anyway
        DIRTYRECT_T *p = m_pDirtyRectFreeList;
        if (p == nullptr) {
            setWholeScreen(k);
            continue;
        }
        m_pDirtyRectFreeList = p->pNext;
        p->Left = left;
        p->Top = top;
        p->Right = right;
        p->Bottom = bottom;
        p->pNext = m_pDirtyRectLists[k];
        m_pDirtyRectLists[k] = p;
    }
}

void DirtyRectAddFromRect(const GFX_RECT_T *pRect)
{
    if (pRect == nullptr)
        return;
    DirtyRectAdd(pRect->Left, pRect->Top, pRect->Right, pRect->Bottom);
}

void DirtyRectFixup(void)
{
    ensureInit();
    if (!m_isDirtyRectEnabled)
        return;
    DIRTYRECT_T *head = m_pDirtyRectLists[m_curDirtyRectListIndex];
    if (head == nullptr)
        return;

    // So many changes are cheaper composed as their bounding box than
    // compared pair by pair.
    U32 n = 0;
    for (const DIRTYRECT_T *p = head; p != nullptr; p = p->pNext)
        ++n;
    // The head record takes the bounding box and the rest return to the pool, so no record has to
    // be allocated and the list pointer stays valid.
    if (n > DIRTYRECT_FIXUP_LIMIT) {
        GFX_RECT_T box = toRect(head);
        DIRTYRECT_T *p = head->pNext;
        while (p != nullptr) {
            DIRTYRECT_T *next = p->pNext;
            const GFX_RECT_T r = toRect(p);
            GfxRectUnion(&box, &r);
            freeRecord(p);
            p = next;
        }
        head->Left = box.Left;
        head->Top = box.Top;
        head->Right = box.Right;
        head->Bottom = box.Bottom;
        head->pNext = nullptr;
        return;
    }

    // Passes over all pairs until one merges nothing. Whatever the order of
    // merging, the rectangles that end up together are the same.
    bool merged;
    // A rectangle that grows can reach one already passed over. With (0,0,5,5), (20,0,25,5),
    // (4,0,21,5) the first pass skips the second and merges the third, giving (0,0,21,5). The
    // second pass merges (20,0,25,5) into (0,0,25,5), and the third finds nothing and ends the
    // loop.
    do {
        merged = false;
        for (DIRTYRECT_T *r = head; r != nullptr; r = r->pNext) {
            // Working copy of r, kept equal to the record after every merge so that later
            // comparisons in this pass use the grown box.
            GFX_RECT_T rr = toRect(r);
            DIRTYRECT_T *prev = r;
            DIRTYRECT_T *s = r->pNext;
            while (s != nullptr) {
                const GFX_RECT_T sr = toRect(s);
                if (!GfxRectDoesIntersect(&rr, &sr)) {
                    prev = s;
                    s = s->pNext;
                    continue;
                }
                GfxRectUnion(&rr, &sr);
                r->Left = rr.Left;
                r->Top = rr.Top;
                r->Right = rr.Right;
                r->Bottom = rr.Bottom;
                // Unlink before freeing, because freeRecord overwrites s->pNext. prev stays where
                // it is, and the walk goes on with the record that followed s.
                prev->pNext = s->pNext;
                freeRecord(s);
                s = prev->pNext;
                merged = true;
            }
        }
    } while (merged);
}

DIRTYRECT_T *DirtyRectGetFirst(void)
{
    ensureInit();
    if (!m_isDirtyRectEnabled)
        return nullptr;
    return m_pDirtyRectLists[m_curDirtyRectListIndex];
}

void DirtyRectFlip(void)
{
    ensureInit();
    if (!m_isDirtyRectEnabled)
        return;
    // Drops the changes for this buffer, so it belongs after the buffer has been composed. The
    // other lists still hold their own copies.
    freeList(m_curDirtyRectListIndex);
    m_curDirtyRectListIndex = (m_curDirtyRectListIndex + 1) % DIRTYRECT_LIST_COUNT;
}

BOOL DirtyRectIsEnabled(void)
{
    ensureInit();
    return m_isDirtyRectEnabled;
}

void DirtyRectEnable(BOOL enable)
{
    // Must run before the store below: ensureInit sets the flag to TRUE, so initialising later
    // would undo a disable.
    ensureInit();
    m_isDirtyRectEnabled = enable ? TRUE : FALSE;
}

BOOL DirtyRectIsDebugEnabled(void)
{
    ensureInit();
    return m_isDirtyRectDebugEnabled;
}

void DirtyRectDebugEnable(BOOL enable)
{
    ensureInit();
    if (!m_isDirtyRectEnabled)
        return;
    m_isDirtyRectDebugEnabled = enable ? TRUE : FALSE;
    // Goes through DirtyRectAdd, so the whole screen is marked in every buffer's list, not just
    // the current one.
    if (!enable)
        DirtyRectAdd(0, 0, static_cast<S32>(gScreenWidth) - 1, static_cast<S32>(gScreenHeight) - 1);
}
