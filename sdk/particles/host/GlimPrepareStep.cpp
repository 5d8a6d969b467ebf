/*
 * Makes the device objects of cached particle files, one file per unit of loading work. CountSteps
 * must run first, since the unit count is the size it stores, which starts at 0. PrepareNext keeps
 * no position: it walks the cache from the start and passes files already ready, so RunUnit can
 * ignore its index.
 */
#include "sdk/particles/host/GlimPrepareStep.h"

#include "sdk/particles/host/GlimFileManager.h"
#include "sdk/particles/host/GlimParticleFile.h"

namespace Engine {

ClassTypeNode* CGlimPrepareStep::GetStaticType()
{
    static ClassTypeNode s_node{CLoadingWork::GetStaticType()};
    return &s_node;
}

ClassTypeNode* CGlimPrepareStep::GetType() const
{
    return GetStaticType();
}

bool CGlimPrepareStep::InGroup(const CGlimParticleFile& file) const
{
    switch (m_nMode) {
    case 1:
        return file.m_nGroupMark != 0;
    case 2:
        return file.m_nGroupMark == 0;
    default:
        return true;
    }
}

int32_t CGlimPrepareStep::CountSteps()
{
    m_nSize = 0;
    FileNameMap<CGlimParticleFile>& files = m_pManager->GetFiles();
    for (auto it = files.LowerBound(CString()); it != files.End(); ++it)
        if (InGroup(*it->second.file) && !it->second.file->IsReady())
            ++m_nSize;
    return m_nSize;
}

bool CGlimPrepareStep::PrepareNext()
{
    FileNameMap<CGlimParticleFile>& files = m_pManager->GetFiles();
    for (auto it = files.LowerBound(CString()); it != files.End(); ++it) {
        CGlimParticleFile& file = *it->second.file;
        if (!InGroup(file))
            return false;
        if (!file.IsReady()) {
            // Run's loop relies on this call making IsReady true; otherwise the next walk would
            // stop at the same file again.
            file.CreateDeviceObjects();
            return true;
        }
    }
    return false;
}

void CGlimPrepareStep::Run()
{
    while (PrepareNext()) {
    }
}

void CGlimPrepareStep::RunUnit(int32_t /*nIndex*/)
{
    PrepareNext();
}

}  // namespace Engine
