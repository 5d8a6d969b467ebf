/*
 * Sums the particle files' memory figures for the resource report, crossing the library's pair so
 * that its second figure counts as video memory.
 */
#include "sdk/particles/host/GlimMemoryCounter.h"

#include "sdk/particles/host/GlimParticleFile.h"

namespace Engine {

CString CGlimMemoryCounter::AddFile(const CGlimParticleFile& file)
{
    // Stay 0 when the library file is already released; such a file still gets its line.
    uint32_t nFirst = 0;
    uint32_t nSecond = 0;
    if (file.GetFile())
        file.GetFile()->GetMemoryUsage(nFirst, nSecond);
    m_nFirstTotal += nSecond;
    m_nSecondTotal += nFirst;
    return Describe(nSecond, nFirst);
}

CString CGlimMemoryCounter::DescribeTotals() const
{
    return Describe(m_nFirstTotal, m_nSecondTotal);
}

CString CGlimMemoryCounter::Describe(uint32_t nVideo, uint32_t nSystem)
{
    return CString::Format("Video Memory : %u, System Memory : %u", nVideo, nSystem);
}

}  // namespace Engine
