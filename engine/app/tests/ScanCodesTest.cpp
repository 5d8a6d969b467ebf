#include "engine/app/ScanCodes.h"

#include <gtest/gtest.h>

namespace {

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

TEST(ScanCodes, EveryEntryMapsBackToItself) {
    int entries = 0;
    for (int scanCode = 0; scanCode < 256; ++scanCode) {
        const int virtualKey = Engine::ScanCodeToVirtualKey(scanCode);
        if (virtualKey < 0)
            continue;
        ++entries;
        EXPECT_EQ(Engine::VirtualKeyToScanCode(virtualKey), scanCode);
    }
    EXPECT_EQ(entries, 106);
}

}  // namespace
