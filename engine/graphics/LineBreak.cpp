#include "engine/graphics/LineBreak.h"

namespace Engine::Graphics {

namespace {

// Row: class before, column: class after, both OP ... JT.
const uint8_t kPairTable[LB_PAIR_CLASSES][LB_PAIR_CLASSES] = {
    // OP CL CP QU GL NS EX SY IS PR PO NU AL ID IN HY BA BB B2 ZW CM WJ H2 H3 JL JV JT
    {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 3, 4, 4, 4, 4, 4, 4},  // OP
    {0, 4, 4, 1, 1, 4, 4, 4, 4, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 4, 2, 4, 0, 0, 0, 0, 0},  // CL
    {0, 4, 4, 1, 1, 4, 4, 4, 4, 1, 1, 1, 1, 0, 0, 1, 1, 0, 0, 4, 2, 4, 0, 0, 0, 0, 0},  // CP
    {4, 4, 4, 1, 1, 1, 4, 4, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 2, 4, 1, 1, 1, 1, 1},  // QU
    {1, 4, 4, 1, 1, 1, 4, 4, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 2, 4, 1, 1, 1, 1, 1},  // GL
    {0, 4, 4, 1, 1, 1, 4, 4, 4, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 4, 2, 4, 0, 0, 0, 0, 0},  // NS
    {0, 4, 4, 1, 1, 1, 4, 4, 4, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 4, 2, 4, 0, 0, 0, 0, 0},  // EX
    {0, 4, 4, 1, 1, 1, 4, 4, 4, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 4, 2, 4, 0, 0, 0, 0, 0},  // SY
    {0, 4, 4, 1, 1, 1, 4, 4, 4, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 4, 2, 4, 0, 0, 0, 0, 0},  // IS
    {1, 4, 4, 1, 1, 1, 4, 4, 4, 0, 0, 1, 1, 1, 0, 1, 1, 0, 0, 4, 2, 4, 1, 1, 1, 1, 1},  // PR
    {1, 4, 4, 1, 1, 1, 4, 4, 4, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 4, 2, 4, 0, 0, 0, 0, 0},  // PO
    {1, 4, 4, 1, 1, 1, 4, 4, 4, 1, 1, 1, 1, 0, 1, 1, 1, 0, 0, 4, 2, 4, 0, 0, 0, 0, 0},  // NU
    {1, 4, 4, 1, 1, 1, 4, 4, 4, 0, 0, 1, 1, 0, 1, 1, 1, 0, 0, 4, 2, 4, 0, 0, 0, 0, 0},  // AL
    {0, 4, 4, 1, 1, 1, 4, 4, 4, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 4, 2, 4, 0, 0, 0, 0, 0},  // ID
    {0, 4, 4, 1, 1, 1, 4, 4, 4, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 4, 2, 4, 0, 0, 0, 0, 0},  // IN
    {0, 4, 4, 1, 0, 1, 4, 4, 4, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 4, 2, 4, 0, 0, 0, 0, 0},  // HY
    {0, 4, 4, 1, 0, 1, 4, 4, 4, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 4, 2, 4, 0, 0, 0, 0, 0},  // BA
    {1, 4, 4, 1, 1, 1, 4, 4, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 2, 4, 1, 1, 1, 1, 1},  // BB
    {0, 4, 4, 1, 1, 1, 4, 4, 4, 0, 0, 0, 0, 0, 0, 1, 1, 0, 4, 4, 2, 4, 0, 0, 0, 0, 0},  // B2
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0},  // ZW
    {1, 4, 4, 1, 1, 1, 4, 4, 4, 0, 0, 1, 1, 0, 1, 1, 1, 0, 0, 4, 2, 4, 0, 0, 0, 0, 0},  // CM
    {1, 4, 4, 1, 1, 1, 4, 4, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 2, 4, 1, 1, 1, 1, 1},  // WJ
    {0, 4, 4, 1, 1, 1, 4, 4, 4, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 4, 2, 4, 0, 0, 0, 1, 1},  // H2
    {0, 4, 4, 1, 1, 1, 4, 4, 4, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 4, 2, 4, 0, 0, 0, 0, 1},  // H3
    {0, 4, 4, 1, 1, 1, 4, 4, 4, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 4, 2, 4, 1, 1, 1, 1, 0},  // JL
    {0, 4, 4, 1, 1, 1, 4, 4, 4, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 4, 2, 4, 0, 0, 0, 1, 1},  // JV
    {0, 4, 4, 1, 1, 1, 4, 4, 4, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 4, 2, 4, 0, 0, 0, 0, 1},  // JT
};

// Classes without a row of their own take the row of the class they behave like.
uint8_t ResolveAfter(uint8_t k)
{
    if (k == LB_XX || k == LB_SA || k >= LB_UNUSED)
        return LB_AL;
    if (k == LB_AI)
        return LB_ID;
    return k;
}

// The class carried forward as "before". Besides the resolution above, the classes that the pair table has no row
// for are turned into one (an object replacement or an unknown code unit at the start of a text must not index
// past the table).
uint8_t ResolveBefore(uint8_t k)
{
    switch (k) {
    case LB_NL:
    case LB_LF:
        return LB_BK;
    case LB_SP:
        return LB_WJ;
    case LB_CB:
        return LB_BA;
    default:
        return ResolveAfter(k);
    }
}

}  // namespace

uint8_t GetLineBreakAction(uint8_t before, uint8_t after)
{
    if (before >= LB_PAIR_CLASSES || after >= LB_PAIR_CLASSES)
        return LB_PROHIBITED_BREAK;
    return kPairTable[before][after];
}

void FindLineBreaks(const char16_t* pText, int32_t nLength, uint8_t* pBreaks)
{
    if (pText == nullptr || nLength <= 0)
        return;
    uint8_t cls = ResolveBefore(GetLineBreakClass(pText[0]));
    for (int32_t i = 1; i < nLength; ++i) {
        const uint8_t k = GetLineBreakClass(pText[i]);
        uint8_t& value = pBreaks[i - 1];
        // The text's first code unit never counts as a space before a break.
        const bool afterSpace = i >= 2 && GetLineBreakClass(pText[i - 1]) == LB_SP;
        if (cls == LB_BK || (cls == LB_CR && k != LB_LF)) {
            value = LB_BREAK_MANDATORY;
            cls = ResolveBefore(k);
            continue;
        }
        switch (k) {
        case LB_SP:
            value = LB_BREAK_PROHIBITED;
            continue;
        case LB_BK:
        case LB_NL:
        case LB_LF:
            value = LB_BREAK_PROHIBITED;
            cls = LB_BK;
            continue;
        case LB_CR:
            value = LB_BREAK_PROHIBITED;
            cls = LB_CR;
            continue;
        case LB_CB:
            value = LB_BREAK_ALLOWED;
            cls = LB_BA;
            continue;
        default:
            break;
        }
        const uint8_t after = ResolveAfter(k);
        switch (GetLineBreakAction(cls, after)) {
        case LB_DIRECT_BREAK:
            value = LB_BREAK_ALLOWED;
            break;
        case LB_INDIRECT_BREAK:
        case LB_COMBINING_INDIRECT_BREAK:
            value = afterSpace ? LB_BREAK_ALLOWED : LB_BREAK_PROHIBITED;
            break;
        case LB_COMBINING_PROHIBITED_BREAK:
            value = LB_BREAK_PROHIBITED;
            if (!afterSpace)
                continue;
            break;
        default:
            value = LB_BREAK_PROHIBITED;
            break;
        }
        cls = after;
    }
    pBreaks[nLength - 1] = LB_BREAK_MANDATORY;
}

}  // namespace Engine::Graphics
