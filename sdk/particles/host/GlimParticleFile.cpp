/*
 * Runs the emitters of one loaded particle file and controls when the library file goes away.
 * CreateEmitter lists an instance, and the calls for all emitters then walk that list to move,
 * simulate and draw. Removal takes two steps: MarkFinished only sets a flag, and
 * RemoveDeadEmitters erases what is flagged. Once the library file is released the list is empty,
 * so those walks do nothing and CreateEmitter throws.
 */
#include "sdk/particles/host/GlimParticleFile.h"

#include "engine/core/Exception.h"

#include <algorithm>
#include <utility>

namespace Engine {

CGlimParticleFile::CGlimParticleFile(const CString& name, CRefPtr<CReferenced> pShapeContext,
                                     GlimParticles::IGlimFile* pFile, const CString& path)
    : m_name(name), m_path(path), m_pFile(pFile), m_pShapeContext(std::move(pShapeContext))
{
}

CGlimParticleFile::~CGlimParticleFile()
{
    ReleaseLibraryFile();
}

void CGlimParticleFile::ReleaseLibraryFile()
{
    // Makes a second call harmless, such as the destructor's after an explicit release.
    if (!m_pFile)
        return;
    // Both steps need the library file still there: its device objects are released through it,
    // and the instances hold emitters it made.
    ReleaseDeviceObjects();
    m_instances.clear();
    // The library file closes its shape sources, whose sprite files the context holds.
    delete m_pFile;
    m_pFile = nullptr;
    m_pShapeContext = nullptr;
}

CRefPtr<CGlimEmitterInstance> CGlimParticleFile::CreateEmitter(const CString& emitterName, float fStartTime)
{
    if (!m_pFile)
        throw GlimParticles::CGlimException("Unable to find Glim emitter '%s'", emitterName.CStr());
    CRefPtr<CGlimEmitterInstance> pInstance(
        new CGlimEmitterInstance(m_pFile->CreateEmitter(emitterName.CStr()), fStartTime));
    m_instances.push_back(pInstance);
    return pInstance;
}

CRefPtr<CGlimEmitterInstance> CGlimParticleFile::GetEmitterAt(int32_t nIndex) const
{
    // An index outside the list throws std::out_of_range; a negative one turns into a huge
    // unsigned value and throws as well.
    return m_instances.at(static_cast<size_t>(nIndex));
}

void CGlimParticleFile::RemoveEmitter(const CGlimEmitterInstance* pInstance)
{
    const auto it = std::find_if(m_instances.begin(), m_instances.end(),
                                 [&](const CRefPtr<CGlimEmitterInstance>& p) { return p.Get() == pInstance; });
    if (it != m_instances.end())
        m_instances.erase(it);
}

void CGlimParticleFile::SetColor(const CColor& color)
{
    for (const CRefPtr<CGlimEmitterInstance>& pInstance : m_instances)
        pInstance->GetEmitter()->SetColor(color.r, color.g, color.b, color.a);
}

void CGlimParticleFile::Render(CGlimEmitterInstance& instance)
{
    instance.m_nAlive = instance.GetEmitter()->RenderAll() > 0 ? 1 : 0;
}

void CGlimParticleFile::RenderAll()
{
    for (const CRefPtr<CGlimEmitterInstance>& pInstance : m_instances)
        Render(*pInstance);
}

void CGlimParticleFile::RenderEmitter(const CGlimEmitterInstance* pInstance)
{
    for (const CRefPtr<CGlimEmitterInstance>& pListed : m_instances)
        if (pListed.Get() == pInstance) {
            Render(*pListed);
            return;
        }
}

void CGlimParticleFile::MarkFinished(float fTime)
{
    for (const CRefPtr<CGlimEmitterInstance>& pInstance : m_instances) {
        if (pInstance->GetEmitter()->HasParticles())
            pInstance->m_fLastAliveTime = fTime;
        // With a linger time of 0.2 and particles last seen at 5.0, the instance stays at 5.1 and
        // is finished at 5.3. While particles show, the difference is 0.
        if (m_fLingerTime < fTime - pInstance->m_fLastAliveTime)
            pInstance->m_bFinished = true;
    }
}

void CGlimParticleFile::RemoveDeadEmitters()
{
    std::erase_if(m_instances, [](const CRefPtr<CGlimEmitterInstance>& p) { return p->m_bFinished; });
}

void CGlimParticleFile::SimulateAll(float fTime, float fDt)
{
    // Emitters run on their own clock: one started at 12.0 gets 0.5 when the time is 12.5.
    for (const CRefPtr<CGlimEmitterInstance>& pInstance : m_instances)
        pInstance->GetEmitter()->Simulate(fTime - pInstance->m_fStartTime, fDt);
}

void CGlimParticleFile::EmitAll(float fTime, float fDt)
{
    for (const CRefPtr<CGlimEmitterInstance>& p : m_instances)
        p->GetEmitter()->Move(fTime - p->m_fStartTime, fDt, p->m_fX, p->m_fY, p->m_fZ, p->m_nEmitting);
}

void CGlimParticleFile::CreateDeviceObjects()
{
    if (!m_pFile)
        return;
    // The textures come from the pictures inside the file: one that cannot be made is the file's damage.
    ReadNamingFile(m_path, [&] { m_pFile->CreateDeviceObjects(); });
    // Reached only when the creation did not throw, so a failed attempt does not mark the file
    // ready.
    m_nReady = 1;
}

void CGlimParticleFile::ReleaseDeviceObjects()
{
    if (m_pFile)
        m_pFile->ReleaseDeviceObjects();
    m_nReady = 0;
}

}  // namespace Engine
