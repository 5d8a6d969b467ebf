/*
 * Loads particle files through the library and shares them by path. OpenFile returns a cached file
 * or has ReadFile make one, which runs the library over an engine stream while a shape context is
 * set on the loader. Files made are also tracked weakly, so that Shutdown can free their library
 * objects even when owners still hold them. Opening and reading need the library, so they must
 * come before Shutdown.
 */
#include "sdk/particles/host/GlimFileManager.h"

#include "engine/core/BufferedStream.h"
#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "engine/core/Logger.h"
#include "engine/core/ResourceReport.h"
#include "engine/graphics/Graphics.h"
#include "sdk/particles/host/GlimMemoryCounter.h"
#include "sdk/particles/host/GlimParticleSystem.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Engine {

// Without graphics the adapter and the loader stay null, which InitGraphics and ReadFile allow
// for.
CGlimFileManager::CGlimFileManager(Graphics::CGraphics* pGraphics)
    : m_pGraphics(pGraphics),
      m_pLibrary(GlimParticles::CreateParticleLibrary(GlimParticles::kGlimSdkVersion, kLibraryFlags))
{
    if (pGraphics) {
        m_pDevice = std::make_unique<CGlimGraphicsDevice>(pGraphics);
        m_pShapeLoader = std::make_unique<CGlimShapeLoader>();
    }
}

bool CGlimFileManager::InitGraphics()
{
    // The library pointer is null after Shutdown, and the device is null without a renderer.
    if (!m_pLibrary || !m_pDevice)
        return false;
    try {
        m_pLibrary->InitGraphics(m_pDevice.get(), m_pShapeLoader.get());
    } catch (const CException& e) {
        CLogger::GetInstance().Printf("CGlimFileManager::InitGraphics() : FAILED : %s", e.GetMessage().CStr());
        return false;
    }
    return true;
}

// Shutdown runs first, while the members it uses still exist. The systems then lose their pointer
// to the manager, as they may outlive it.
CGlimFileManager::~CGlimFileManager()
{
    Shutdown();
    for (CGlimParticleSystem* pSystem : m_systems)
        pSystem->m_pManager = nullptr;
}

// The pointer is kept raw and written through in the destructor, so a system must detach before it
// is destroyed.
void CGlimFileManager::AttachSystem(CGlimParticleSystem* pSystem)
{
    m_systems.push_back(pSystem);
}

void CGlimFileManager::DetachSystem(CGlimParticleSystem* pSystem)
{
    std::erase(m_systems, pSystem);
}

// The order matters: device objects, then library files, then the library's graphics, then the
// library itself. The cleared pointer makes a second call return at once.
void CGlimFileManager::Shutdown()
{
    if (!m_pLibrary)
        return;
    InvalidateDeviceObjects();
    // Owners may hold files and effects past the library (the renderer's place files go only with the renderer):
    // what the library made for them goes now, while the library, the adapter and the shape loader still stand.
    for (const CWeakPtr<CGlimParticleFile>& pMade : m_made)
        if (CRefPtr<CGlimParticleFile> pFile = pMade.Lock())
            pFile->ReleaseLibraryFile();
    m_made.clear();
    m_pLibrary->ReleaseGraphics();
    GlimParticles::DestroyParticleLibrary(m_pLibrary);
    m_pLibrary = nullptr;
}

// Visits cached files only; a file held past the cache is reached through m_made in Shutdown.
void CGlimFileManager::InvalidateDeviceObjects()
{
    for (auto it = m_files.LowerBound(CString()); it != m_files.End(); ++it)
        it->second.file->ReleaseDeviceObjects();
}

void CGlimFileManager::ReportFiles()
{
    CLogger& log = CLogger::GetInstance();
    log.BeginBlock("GlimFileManager");
    // One counter serves the whole loop, because the totals printed afterwards come from what it
    // gathered file by file.
    CGlimMemoryCounter counter;
    ForEachLiveFile(m_files, [&counter](CGlimParticleFile& file) {
        ReportResourceFile(file.GetFileName(), CString(), counter.AddFile(file));
    });
    log.Printf("%s", counter.DescribeTotals().CStr());
    log.EndBlock();
}

int32_t CGlimFileManager::GetUseCount(const CString& path)
{
    const auto it = m_files.Find(path);
    return it == m_files.End() ? 0 : it->second.useCount;
}

// Every successful call counts as one use, to be paired with a ReleaseFile. On a cache hit
// bDeferPreparation has no effect, as the file is already read.
CRefPtr<CGlimParticleFile> CGlimFileManager::OpenFile(const CString& path, bool bDeferPreparation)
{
    const auto it = m_files.Find(path);
    if (it != m_files.End() && it->second.file.IsLive()) {
        ++it->second.useCount;
        return it->second.file;
    }
    CRefPtr<CGlimParticleFile> pFile = ReadNamingFile(path, [&] {
        CFileManager::CFile stream;
        stream.OpenSafe(path.CStr());
        CBufferedStream buffered(&stream, kReadBufferSize);
        return ReadFile(buffered, path, bDeferPreparation);
    });
    // Registered only after a complete read, so a read that throws leaves no entry behind.
    m_files.Register(pFile.Get());
    return pFile;
}

namespace {

// The library reads through this view of an engine stream.
class CGlimStreamAdapter : public GlimParticles::IGlimStream {
public:
    // Keeps a reference, so the stream must outlive the adapter; in ReadFile both last through the
    // load.
    explicit CGlimStreamAdapter(CStream& stream) : m_stream(stream) {}
    int32_t Read(void* pBuffer, int32_t nCount) override { return m_stream.Read(pBuffer, nCount); }
    int32_t Seek(int32_t nOffset, int32_t nOrigin) override { return m_stream.Seek(nOffset, nOrigin); }
    int32_t Tell() override { return m_stream.Tell(); }

private:
    CStream& m_stream;
};

// Cuts after the last slash of either kind: "fx/fire\smoke.dat" gives "smoke.dat", and a path
// without a slash comes back whole.
CString FileNameOf(const CString& path)
{
    const std::string text = path.CStr();
    const size_t nSlash = text.find_last_of("/\\");
    return CString(nSlash == std::string::npos ? text.c_str() : text.c_str() + nSlash + 1);
}

// The loader's shape context and lookup mode for the time of one file read.
class CShapeContextScope {
public:
    CShapeContextScope(CGlimShapeLoader* pLoader, CRefPtr<CGlimShapeContext> pContext, bool bDeferred)
        : m_pLoader(pLoader)
    {
        if (m_pLoader) {
            m_pLoader->SetLookupMode(bDeferred ? 1 : 0);
            m_pLoader->SetContext(std::move(pContext));
        }
    }
    // Clears the context even when the load throws. It sets null instead of restoring an earlier
    // context, so scopes must not nest; the lookup mode stays as last set.
    ~CShapeContextScope()
    {
        if (m_pLoader)
            m_pLoader->SetContext(nullptr);
    }
    CShapeContextScope(const CShapeContextScope&) = delete;
    CShapeContextScope& operator=(const CShapeContextScope&) = delete;

private:
    CGlimShapeLoader* m_pLoader;
};

}  // namespace

CRefPtr<CGlimParticleFile> CGlimFileManager::ReadFile(CStream& stream, const CString& path, bool bDeferPreparation)
{
    CRefPtr<CGlimShapeContext> pContext;
    if (m_pGraphics)
        pContext = CRefPtr<CGlimShapeContext>(new CGlimShapeContext(m_pGraphics->GetSprFileManager().Get()));
    std::unique_ptr<GlimParticles::IGlimFile> pLoaded;
    {
        CShapeContextScope scope(m_pShapeLoader.get(), pContext, bDeferPreparation);
        CGlimStreamAdapter adapter(stream);
        pLoaded.reset(m_pLibrary->LoadFileFromMemory(&adapter));
    }
    // The new file keeps the shape context alive through its reference. The unique_ptr lets go
    // only after construction, so if the constructor throws, the library's file is still deleted.
    CRefPtr<CGlimParticleFile> pFile(
        new CGlimParticleFile(FileNameOf(path), CRefPtr<CReferenced>(pContext.Get()), pLoaded.get(), path));
    pLoaded.release();
    // Drops entries of files already gone, so the list does not grow with every read.
    std::erase_if(m_made, [](const CWeakPtr<CGlimParticleFile>& pMade) { return !pMade.IsLive(); });
    m_made.emplace_back(pFile);
    return pFile;
}

void CGlimFileManager::ReleaseFile(const CRefPtr<CGlimParticleFile>& pFile)
{
    m_files.Unregister(pFile);
}

// Builds the step first and asks it to count; with nothing to prepare, the step is dropped and the
// runner gets null.
CRefPtr<CLoadingWork> CGlimFileManager::CollectWork(int32_t nMode)
{
    CRefPtr<CGlimPrepareStep> pStep(new CGlimPrepareStep(this, nMode));
    if (pStep->CountSteps() == 0)
        return nullptr;
    return CRefPtr<CLoadingWork>(pStep.Get());
}

}  // namespace Engine
