#include "sdk/particles/GlimFileManager.h"

#include "engine/core/FileManager.h"

namespace Engine {

CGlimFileManager::CGlimFileManager(CGraphicsDriver* pGraphics) : m_pGraphics(pGraphics), m_bLibraryInitialized(true)
{
}

CGlimFileManager::~CGlimFileManager()
{
    Shutdown();
}

void CGlimFileManager::Shutdown()
{
    m_bLibraryInitialized = false;
}

ClassTypeNode* CGlimFile::GetStaticType()
{
    static ClassTypeNode s_node{CReferenced::GetStaticType()};
    return &s_node;
}

ClassTypeNode* CGlimFile::GetType() const
{
    return GetStaticType();
}

ClassTypeNode* CGlimFileManager::CWork::GetStaticType()
{
    static ClassTypeNode s_node{CLoadingWork::GetStaticType()};
    return &s_node;
}

ClassTypeNode* CGlimFileManager::CWork::GetType() const
{
    return GetStaticType();
}

void CGlimFileManager::CWork::RunUnit(int32_t nIndex)
{
    if (nIndex < 0 || nIndex >= static_cast<int32_t>(m_files.size()))
        return;
    CGlimFile* pFile = m_files[static_cast<size_t>(nIndex)].Get();
    if (pFile->IsAlive() && !pFile->HasDeviceObjects())
        pFile->CreateDeviceObjects();
}

CRefPtr<CGlimFile> CGlimFileManager::Load(const CString& name)
{
    const auto it = m_files.Find(name);
    CRefPtr<CGlimFile> pFile = it == m_files.End() ? nullptr : it->second.file;
    if (!pFile) {
        CFileManager::CFile stream;
        stream.OpenSafe(name.CStr());
        pFile = CRefPtr<CGlimFile>(new CGlimFile(name));
        m_pending.emplace_back(pFile.Get());
    }
    m_files.Register(pFile.Get());
    return pFile;
}

CString CGlimFileManager::Describe(const CGlimFile& file)
{
    return CString::Format("Video Memory : %u, System Memory : %u", file.m_nVideoMemory, file.m_nSystemMemory);
}

CRefPtr<CLoadingWork> CGlimFileManager::CollectWork(int32_t /*nMode*/)
{
    std::vector<CRefPtr<CGlimFile>> files;
    for (const CWeakPtr<CGlimFile>& pWeak : m_pending)
        if (CGlimFile* pFile = pWeak.Get(); pFile && !pFile->HasDeviceObjects())
            files.emplace_back(pFile);
    m_pending.clear();
    if (files.empty())
        return nullptr;
    return CRefPtr<CLoadingWork>(new CWork(std::move(files)));
}

namespace {

// The application makes the manager through this factory when its graphics driver comes up.
const bool s_registered = [] {
    CApplicationDrivers::SetParticleFactory(
        [](CGraphicsDriver* pGraphics) -> IParticleFileManager* { return new CGlimFileManager(pGraphics); });
    return true;
}();

}  // namespace

}  // namespace Engine
