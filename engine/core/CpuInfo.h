#pragma once
// The processor's features and count, measured once at start-up and consulted by whoever needs them (the video
// decoder picks its code paths and threads by them).

#include <cstdint>

namespace Engine {

class CCpuInfo {
public:
    enum EFeature : uint32_t {
        FEATURE_RDTSC = 0x1,
        FEATURE_MMX = 0x2,
        FEATURE_MMXEXT = 0x4,
        FEATURE_3DNOW = 0x10,
        FEATURE_3DNOWEXT = 0x20,
        FEATURE_SSE = 0x40,
        FEATURE_SSE2 = 0x80,
        FEATURE_TM = 0x200,
        FEATURE_ACPI = 0x400,
    };

    // The process-wide record: no features and one processor until measured.
    static CCpuInfo& Get();
    // Reads the processor (CPUID leaves 1 and 0x80000001) and the number of online processors into the record.
    static void Measure();

    bool Has(EFeature feature) const { return (m_nFlags & feature) != 0; }

    uint32_t m_nFlags = 0;
    int32_t m_nProcessors = 1;
};

// Writes the record to the log as the block "CPU Info".
void LogCpuInfo();

}  // namespace Engine
