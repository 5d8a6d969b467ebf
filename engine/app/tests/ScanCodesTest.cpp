/*
 * Checks the translation between virtual keys and scan codes in both directions with tables of
 * known pairs, and then that the two functions agree with each other and with the named key codes.
 * A key without a counterpart gives -1 in either direction.
 */
#include "engine/app/ScanCodes.h"
#include "engine/app/KeyCodes.h"

#include <gtest/gtest.h>

namespace {

// Covers the edges too: 160 has no scan code although 16 and 161 do, and 0, 255 and -1 must give
// -1 instead of reading outside a table.
TEST(ScanCodes, VirtualKeyToScanCode) {
    const struct {
        int virtualKey;
        int scanCode;
    } cases[] = {
        {16, 42},  {160, -1}, {161, 54}, {27, 1},    {48, 11},  {49, 2},  {65, 30},  {90, 44},  {13, 28},
        {162, 29}, {163, 157}, {112, 59}, {121, 68}, {122, 87}, {126, 102}, {96, 82}, {110, 83}, {46, 211},
        {91, 219}, {93, 221}, {0, -1},   {255, -1},  {-1, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Engine::VirtualKeyToScanCode(c.virtualKey), c.scanCode) << "virtual key " << c.virtualKey;
}

// The value 300 lies above the 0 to 255 range and has to be refused like an unassigned code.
TEST(ScanCodes, ScanCodeToVirtualKey) {
    const struct {
        int scanCode;
        int virtualKey;
    } cases[] = {
        {42, 16}, {54, 161}, {1, 27}, {11, 48}, {57, 32}, {83, 110}, {100, 124}, {197, 19}, {221, 93},
        {156, -1}, {0, -1},  {84, -1}, {222, -1}, {300, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Engine::ScanCodeToVirtualKey(c.scanCode), c.virtualKey) << "scan code " << c.scanCode;
}

// Goes from scan code to virtual key and back, so no two scan codes may share a virtual key.
TEST(ScanCodes, EveryEntryMapsBackToItself) {
    int entries = 0;
    for (int scanCode = 0; scanCode < 256; ++scanCode) {
        const int virtualKey = Engine::ScanCodeToVirtualKey(scanCode);
        if (virtualKey < 0)
            continue;
        ++entries;
        EXPECT_EQ(Engine::VirtualKeyToScanCode(virtualKey), scanCode);
    }
    // Without this count the loop would also pass on a table that had lost entries, since unmapped
    // codes are skipped.
    EXPECT_EQ(entries, 106);
}

// The named keys are the codes the window layer makes of the keys' virtual keys.
TEST(ScanCodes, NamedKeysAreTheCodesOfTheirVirtualKeys) {
    const struct {
        int virtualKey;
        Engine::EKeyCode key;
    } cases[] = {
        {27, Engine::KEY_ESCAPE}, {13, Engine::KEY_RETURN},   {32, Engine::KEY_SPACE},     {65, Engine::KEY_A},
        {67, Engine::KEY_C},      {68, Engine::KEY_D},        {72, Engine::KEY_H},         {76, Engine::KEY_L},
        {79, Engine::KEY_O},      {90, Engine::KEY_Z},        {186, Engine::KEY_SEMICOLON}, {112, Engine::KEY_F1},
        {113, Engine::KEY_F2},    {116, Engine::KEY_F5},      {119, Engine::KEY_F8},       {120, Engine::KEY_F9},
        {145, Engine::KEY_SCROLL}, {109, Engine::KEY_SUBTRACT}, {103, Engine::KEY_NUMPAD7}, {38, Engine::KEY_UPARROW},
        {40, Engine::KEY_DOWNARROW}, {37, Engine::KEY_LEFTARROW}, {39, Engine::KEY_RIGHTARROW}, {46, Engine::KEY_DELETE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Engine::VirtualKeyToScanCode(c.virtualKey), c.key) << "virtual key " << c.virtualKey;
}

}  // namespace
