#pragma once
// The particle files' figures in the resource report.

#include "engine/core/String.h"

#include <cstdint>

namespace Engine {

class CGlimParticleFile;

// The resource report's totals of the particle files.
class CGlimMemoryCounter {
public:
    // Adds the file's figures and answers "Video Memory : %u, System Memory : %u"; the library's second figure is
    // where textures report their size, so it shows as video memory.
    CString AddFile(const CGlimParticleFile& file);
    // The totals in the same form.
    CString DescribeTotals() const;

    uint32_t m_nFirstTotal = 0;
    uint32_t m_nSecondTotal = 0;

private:
    static CString Describe(uint32_t nVideo, uint32_t nSystem);
};

}  // namespace Engine
