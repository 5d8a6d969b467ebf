/*
 * Keeps one owner's particle files and passes each per-frame call on to all of them. Files come
 * from the manager and go back to it, with every load counted as a use that ReleaseAll must
 * return. Without a manager, loading throws and releasing only empties the lists.
 */
#include "sdk/particles/host/GlimParticleSystem.h"

#include "engine/core/Exception.h"
#include "sdk/particles/host/GlimFileManager.h"

namespace Engine {

CGlimParticleSystem::CGlimParticleSystem(CGlimFileManager* pManager) : m_pManager(pManager)
{
    if (m_pManager)
        m_pManager->AttachSystem(this);
}

CGlimParticleSystem::~CGlimParticleSystem()
{
    // The uses go back while the manager still knows this system.
    ReleaseAll();
    if (m_pManager)
        m_pManager->DetachSystem(this);
}

CRefPtr<CGlimParticleFile> CGlimParticleSystem::LoadFile(const CString& path, bool bDeferPreparation)
{
    if (!m_pManager)
        throw CException("CGlimParticleSystem::LoadFile(...) : FAILED : no particle file manager for '%s'",
                         path.CStr());
    CRefPtr<CGlimParticleFile> pFile = m_pManager->OpenFile(path, bDeferPreparation);
    m_files.Add(pFile);
    // A newly listed file gets a count of 0 here, which the loop below raises to 1; loading a
    // listed file again raises it further.
    m_uses.resize(static_cast<size_t>(m_files.GetFileCount()), 0);
    for (int32_t i = 0; i < m_files.GetFileCount(); ++i)
        if (m_files.GetAt(i).Get() == pFile.Get())
            ++m_uses[static_cast<size_t>(i)];
    // Runs after the use is counted, so if it throws, ReleaseAll still returns the file.
    if (!bDeferPreparation)
        pFile->CreateDeviceObjects();
    return pFile;
}

void CGlimParticleSystem::MarkFinished(float fTime)
{
    ForEachFile([&](CGlimParticleFile& file) { file.MarkFinished(fTime); });
}

void CGlimParticleSystem::RemoveDeadEmitters()
{
    ForEachFile([](CGlimParticleFile& file) { file.RemoveDeadEmitters(); });
}

void CGlimParticleSystem::SimulateAll(float fTime, float fDt)
{
    ForEachFile([&](CGlimParticleFile& file) { file.SimulateAll(fTime, fDt); });
}

void CGlimParticleSystem::EmitAll(float fTime, float fDt)
{
    ForEachFile([&](CGlimParticleFile& file) { file.EmitAll(fTime, fDt); });
}

std::array<float, 12> ViewTransformRecord(const Geometry::CMatrix23& view)
{
    // Rows are x, y and z. With a = 2, b = 0 and tx = 10, x = 3 lands on 16; z passes unchanged.
    return {view.a, view.b, 0.0f, view.tx, view.c, view.d, 0.0f, view.ty, 0.0f, 0.0f, 1.0f, 0.0f};
}

void CGlimParticleSystem::SetTransform(const std::array<float, 12>& transform)
{
    m_transform = transform;
    ForEachFile([&](CGlimParticleFile& file) {
        for (int32_t i = 0; i < file.GetEmitterCount(); ++i) {
            CRefPtr<CGlimEmitterInstance> pInstance = file.GetEmitterAt(i);
            if (pInstance && pInstance->GetEmitter())
                pInstance->GetEmitter()->SetTransform(m_transform.data());
        }
    });
}

void CGlimParticleSystem::ReleaseAll()
{
    // Must run before the list is cleared, since the counts match the files by index.
    if (m_pManager)
        for (int32_t i = 0; i < m_files.GetFileCount(); ++i)
            for (int32_t nUse = 0; nUse < m_uses[static_cast<size_t>(i)]; ++nUse)
                m_pManager->ReleaseFile(m_files.GetAt(i));
    m_files = CResourceFileList<CGlimParticleFile>();
    m_uses.clear();
}

}  // namespace Engine
