#pragma once
// Line-break opportunities of UTF-16 text for the text renderer's word wrap: a class per code unit (a table
// generated from the Unicode line-break data at build time) and a pair table that says whether a line may break
// between two classes.

#include <cstdint>

namespace Engine::Graphics {

// Line-break classes as the class table stores them; the first 27 index the pair table.
enum ELineBreakClass : uint8_t {
    LB_OP, LB_CL, LB_CP, LB_QU, LB_GL, LB_NS, LB_EX, LB_SY, LB_IS, LB_PR, LB_PO, LB_NU, LB_AL, LB_ID, LB_IN,
    LB_HY, LB_BA, LB_BB, LB_B2, LB_ZW, LB_CM, LB_WJ, LB_H2, LB_H3, LB_JL, LB_JV, LB_JT,
    LB_XX, LB_AI, LB_NL, LB_BK, LB_SP, LB_SA, LB_LF, LB_CR, LB_CB,
    // No code unit carries it; resolved like XX.
    LB_UNUSED,
    LB_PAIR_CLASSES = LB_JT + 1,
};

// Actions of the pair table.
enum ELineBreakAction : uint8_t {
    LB_DIRECT_BREAK = 0,
    LB_INDIRECT_BREAK = 1,
    LB_COMBINING_INDIRECT_BREAK = 2,
    LB_COMBINING_PROHIBITED_BREAK = 3,
    LB_PROHIBITED_BREAK = 4,
};

// The break value of the position after a code unit.
enum ELineBreakValue : uint8_t {
    LB_BREAK_MANDATORY = 1,
    LB_BREAK_ALLOWED = 2,
    LB_BREAK_PROHIBITED = 3,
};

// One class per UTF-16 code unit; generated.
extern const uint8_t g_lineBreakClasses[65536];

inline uint8_t GetLineBreakClass(char16_t c)
{
    return g_lineBreakClasses[static_cast<uint16_t>(c)];
}

// The pair-table action between a class before and a class after, both below LB_PAIR_CLASSES.
uint8_t GetLineBreakAction(uint8_t before, uint8_t after);

// Writes the break value after each of the nLength code units of pText to pBreaks; the last always gets
// LB_BREAK_MANDATORY. Spaces stay with the text before them.
void FindLineBreaks(const char16_t* pText, int32_t nLength, uint8_t* pBreaks);

}  // namespace Engine::Graphics
