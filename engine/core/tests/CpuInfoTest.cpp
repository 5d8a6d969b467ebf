#include "engine/core/CpuInfo.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Engine::CCpuInfo;

// Restores the process-wide record after a test that writes it.
class CpuInfoTest : public ::testing::Test {
protected:
    CpuInfoTest() : saved(CCpuInfo::Get()) {}
    ~CpuInfoTest() override { CCpuInfo::Get() = saved; }
    CCpuInfo saved;
};

TEST(CpuInfoBeforeMeasuring, HoldsNoFlagsAndOneProcessor) {
    // Every test that measures or writes the record puts it back, so this holds in a shared run too.
    const CCpuInfo& info = CCpuInfo::Get();
    EXPECT_EQ(info.m_nFlags, 0u);
    EXPECT_EQ(info.m_nProcessors, 1);
}

TEST_F(CpuInfoTest, MeasuringFindsTheProcessorsAndTheBaselineFeatures) {
    CCpuInfo::Measure();
    const CCpuInfo& info = CCpuInfo::Get();
    EXPECT_GE(info.m_nProcessors, 1);
#if defined(__x86_64__)
    // Every 64-bit x86 processor has these.
    EXPECT_TRUE(info.Has(CCpuInfo::FEATURE_SSE2));
    EXPECT_TRUE(info.Has(CCpuInfo::FEATURE_MMX));
    EXPECT_TRUE(info.Has(CCpuInfo::FEATURE_RDTSC));
#endif
}

TEST_F(CpuInfoTest, LogBlockListsEveryFlagInItsOrder) {
    TestSupport::CLogCapture log;
    CCpuInfo::Get().m_nFlags = 0x1 | 0x2 | 0x4 | 0x10 | 0x20 | 0x40 | 0x80 | 0x200 | 0x400;
    CCpuInfo::Get().m_nProcessors = 8;
    Engine::LogCpuInfo();
    const std::vector<std::string> expected = {
        "[CPU Info begin]",
        "    Number of Processors : 8",
        "    Endian : Little",
        "    Features : RDTSC MMX MMXExt 3DNow 3DNowExt SSE SSE2 ACPI TM",
        "[CPU Info end]",
    };
    EXPECT_EQ(log.Lines(), expected);
}

TEST_F(CpuInfoTest, LogWithoutFlagsHasABareFeaturesLine) {
    TestSupport::CLogCapture log;
    CCpuInfo::Get().m_nFlags = 0;
    CCpuInfo::Get().m_nProcessors = 1;
    Engine::LogCpuInfo();
    const std::vector<std::string> lines = log.Lines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[3], "    Features :");
}

}  // namespace
