/*
 * Connects the particle library to the engine's streams, graphics and loading work. A
 * CGlimParticleSystem asks the manager for a path; the manager returns the live registered file or
 * reads a new one, and that file keeps the list of emitter instances to move, simulate and draw.
 * The manager's registry holds the use counts, and each system remembers how many uses it took.
 * Shutdown deletes the library's files before the library itself. Manager and systems clear their
 * links to each other, so either side may be destroyed first.
 */
#include "sdk/particles/GlimFileManager.h"

#include "engine/core/BufferedStream.h"
#include "engine/core/FileManager.h"
#include "engine/core/Logger.h"
#include "engine/graphics/Graphics.h"

#include <algorithm>
#include <memory>

namespace Engine {

// Takes ownership of pEmitter. The last-alive time begins at the start time, so an emitter that
// has shown no particle yet lingers from its start, not from zero.
CGlimEmitterInstance::CGlimEmitterInstance(GlimParticles::IGlimEmitter* pEmitter, float fStartTime)
    : m_fStartTime(fStartTime), m_fLastAliveTime(fStartTime), m_pEmitter(pEmitter)
{
}

CGlimEmitterInstance::~CGlimEmitterInstance()
{
    delete m_pEmitter;
}

CGlimParticleFile::CGlimParticleFile(const CString& name, CRefPtr<CReferenced> pShapeContext,
                                     GlimParticles::IGlimFile* pFile, const CString& path)
    : m_name(name), m_path(path), m_pFile(pFile), m_pShapeContext(std::move(pShapeContext))
{
}

CGlimParticleFile::~CGlimParticleFile()
{
    ReleaseLibraryFile();
}

// Serves both the destructor and the manager's Shutdown, so a second call must do nothing; the
// null m_pFile ensures that. Instances are dropped before the library file because their emitters
// work from templates the file owns.
void CGlimParticleFile::ReleaseLibraryFile()
{
    if (!m_pFile)
        return;
    ReleaseDeviceObjects();
    m_instances.clear();
    // The library file closes its shape sources, whose sprite files the context holds.
    delete m_pFile;
    m_pFile = nullptr;
    m_pShapeContext = nullptr;
}

CRefPtr<CGlimEmitterInstance> CGlimParticleFile::CreateEmitter(const CString& emitterName, float fStartTime)
{
    // After ReleaseLibraryFile the caller gets the same error as for an unknown name. In both
    // cases the throw comes before m_instances changes.
    if (!m_pFile)
        throw GlimParticles::CGlimException("Unable to find Glim emitter '%s'", emitterName.CStr());
    CRefPtr<CGlimEmitterInstance> pInstance(
        new CGlimEmitterInstance(m_pFile->CreateEmitter(emitterName.CStr()), fStartTime));
    m_instances.push_back(pInstance);
    return pInstance;
}

CRefPtr<CGlimEmitterInstance> CGlimParticleFile::GetEmitterAt(int32_t nIndex) const
{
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
        // The comparison is strict: with a linger time of 2 and particles last seen at 10, the
        // instance is not marked at 12 but is at 12.5. Particles alive now have just reset the
        // difference to 0.
        if (m_fLingerTime < fTime - pInstance->m_fLastAliveTime)
            pInstance->m_bFinished = true;
    }
}

// Erases what MarkFinished flagged, so that call has to come first. Only the list's reference
// goes; an instance held elsewhere lives on.
void CGlimParticleFile::RemoveDeadEmitters()
{
    std::erase_if(m_instances, [](const CRefPtr<CGlimEmitterInstance>& p) { return p->m_bFinished; });
}

void CGlimParticleFile::SimulateAll(float fTime, float fDt)
{
    // Emitters run on their own clock: at time 12, an instance started at 10 is simulated at 2.
    // EmitAll uses the same conversion.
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
    m_pFile->CreateDeviceObjects();
    m_nReady = 1;
}

void CGlimParticleFile::ReleaseDeviceObjects()
{
    if (m_pFile)
        m_pFile->ReleaseDeviceObjects();
    m_nReady = 0;
}

// Swaps the order, as the library reports system memory first and the totals keep video first. A
// file with 300 bytes of system and 500 of video memory adds 500 to m_nFirstTotal and 300 to
// m_nSecondTotal.
CString CGlimMemoryCounter::AddFile(const CGlimParticleFile& file)
{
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

ClassTypeNode* CGlimPrepareStep::GetStaticType()
{
    static ClassTypeNode s_node{CLoadingWork::GetStaticType()};
    return &s_node;
}

ClassTypeNode* CGlimPrepareStep::GetType() const
{
    return GetStaticType();
}

// For files marked 0, 3 and 0, mode 1 takes the second, mode 2 the other two, and any other mode
// takes all three.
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
        // A ready file is passed over, so IsReady is the record of progress and no position is
        // kept between calls.
        if (!file.IsReady()) {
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
    if (!m_pLibrary || !m_pDevice)
        return false;
    try {
        m_pLibrary->InitGraphics(m_pDevice.get(), m_pShapeLoader.get());
    } catch (const CException& e) {
        // An engine exception is logged and becomes false, which lets the factory below answer
        // with null. Exceptions of other types pass through.
        CLogger::GetInstance().Printf("CGlimFileManager::InitGraphics() : FAILED : %s", e.GetMessage().CStr());
        return false;
    }
    return true;
}

CGlimFileManager::~CGlimFileManager()
{
    Shutdown();
    // Systems can outlive the manager. With the pointer cleared, their destructors do not call
    // ReleaseFile or DetachSystem on a destroyed object.
    for (CGlimParticleSystem* pSystem : m_systems)
        pSystem->m_pManager = nullptr;
}

void CGlimFileManager::AttachSystem(CGlimParticleSystem* pSystem)
{
    m_systems.push_back(pSystem);
}

void CGlimFileManager::DetachSystem(CGlimParticleSystem* pSystem)
{
    std::erase(m_systems, pSystem);
}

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

void CGlimFileManager::InvalidateDeviceObjects()
{
    for (auto it = m_files.LowerBound(CString()); it != m_files.End(); ++it)
        it->second.file->ReleaseDeviceObjects();
}

void CGlimFileManager::ReportFiles()
{
    CLogger& log = CLogger::GetInstance();
    log.BeginBlock("GlimFileManager");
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

CRefPtr<CGlimParticleFile> CGlimFileManager::OpenFile(const CString& path, bool bDeferPreparation)
{
    const auto it = m_files.Find(path);
    // A registered path whose file is no longer live is read again like a new one. Each further
    // open of a live file adds one use.
    if (it != m_files.End() && it->second.file.IsLive()) {
        ++it->second.useCount;
        return it->second.file;
    }
    CFileManager::CFile stream;
    stream.OpenSafe(path.CStr());
    CBufferedStream buffered(&stream, kReadBufferSize);
    CRefPtr<CGlimParticleFile> pFile = ReadFile(buffered, path, bDeferPreparation);
    m_files.Register(pFile.Get());
    return pFile;
}

namespace {

// The library reads through this view of an engine stream.
class CGlimStreamAdapter : public GlimParticles::IGlimStream {
public:
    explicit CGlimStreamAdapter(CStream& stream) : m_stream(stream) {}
    int32_t Read(void* pBuffer, int32_t nCount) override { return m_stream.Read(pBuffer, nCount); }
    int32_t Seek(int32_t nOffset, int32_t nOrigin) override { return m_stream.Seek(nOffset, nOrigin); }
    int32_t Tell() override { return m_stream.Tell(); }

private:
    CStream& m_stream;
};

// Cuts after the last slash of either kind: "fx/rain/drop.glim" gives "drop.glim", a path without
// a slash comes back whole, and one ending in a slash gives an empty name.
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
    ~CShapeContextScope()
    {
        // Runs after a throwing read as well, so the loader is not left with this read's context.
        // The lookup mode stays, since the next scope sets it anew.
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
    // Declared before pLoaded so that, if a later step throws, the library file is deleted first
    // and the context with its sprite files afterwards.
    CRefPtr<CGlimShapeContext> pContext;
    if (m_pGraphics)
        pContext = CRefPtr<CGlimShapeContext>(new CGlimShapeContext(m_pGraphics->GetSprFileManager().Get()));
    std::unique_ptr<GlimParticles::IGlimFile> pLoaded;
    {
        CShapeContextScope scope(m_pShapeLoader.get(), pContext, bDeferPreparation);
        CGlimStreamAdapter adapter(stream);
        pLoaded.reset(m_pLibrary->LoadFileFromMemory(&adapter));
    }
    CRefPtr<CGlimParticleFile> pFile(
        new CGlimParticleFile(FileNameOf(path), CRefPtr<CReferenced>(pContext.Get()), pLoaded.get(), path));
    // Ownership passes only once the CGlimParticleFile exists; if its construction throws, pLoaded
    // still deletes the library file.
    pLoaded.release();
    // The entries are weak and keep no file alive. Dropping expired ones at each read stops the
    // list from growing with files long gone.
    std::erase_if(m_made, [](const CWeakPtr<CGlimParticleFile>& pMade) { return !pMade.IsLive(); });
    m_made.emplace_back(pFile);
    return pFile;
}

void CGlimFileManager::ReleaseFile(const CRefPtr<CGlimParticleFile>& pFile)
{
    m_files.Unregister(pFile);
}

CRefPtr<CLoadingWork> CGlimFileManager::CollectWork(int32_t nMode)
{
    CRefPtr<CGlimPrepareStep> pStep(new CGlimPrepareStep(this, nMode));
    // Counting also fills the step's size before the step is handed out. Null means that no file
    // of this mode awaits preparation.
    if (pStep->CountSteps() == 0)
        return nullptr;
    return CRefPtr<CLoadingWork>(pStep.Get());
}

CGlimParticleSystem::CGlimParticleSystem(CGlimFileManager* pManager) : m_pManager(pManager)
{
    if (m_pManager)
        m_pManager->AttachSystem(this);
}

CGlimParticleSystem::~CGlimParticleSystem()
{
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
    // m_uses runs parallel to m_files: earlier counts survive the resize and a new slot starts at
    // 0. A second load of a file takes its slot from 1 to 2.
    m_uses.resize(static_cast<size_t>(m_files.GetFileCount()), 0);
    for (int32_t i = 0; i < m_files.GetFileCount(); ++i)
        if (m_files.GetAt(i).Get() == pFile.Get())
            ++m_uses[static_cast<size_t>(i)];
    // The use is already counted here, so ReleaseAll still gives it back if making the device
    // objects throws.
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

// Lays the flat matrix out as three rows of four, translation last. The third row, 0 0 1 0, leaves
// depth unchanged. A pure shift by 5 and 7 becomes 1 0 0 5, 0 1 0 7, 0 0 1 0.
std::array<float, 12> ViewTransformRecord(const Geometry::CMatrix23& view)
{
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

// Calls ReleaseFile once for each counted load, so a file loaded three times is released three
// times. Without a manager only the lists are cleared.
void CGlimParticleSystem::ReleaseAll()
{
    if (m_pManager)
        for (int32_t i = 0; i < m_files.GetFileCount(); ++i)
            for (int32_t nUse = 0; nUse < m_uses[static_cast<size_t>(i)]; ++nUse)
                m_pManager->ReleaseFile(m_files.GetAt(i));
    m_files = CResourceFileList<CGlimParticleFile>();
    m_uses.clear();
}

namespace {

// The application makes the manager through this factory when its graphics driver comes up; a driver that is no
// renderer, or a library that cannot set up its graphics, gets none.
const bool s_registered = [] {
    CApplicationDrivers::SetParticleFactory([](CGraphicsDriver* pDriver) -> IParticleFileManager* {
        auto* pGraphics = dynamic_cast<Graphics::CGraphics*>(pDriver);
        if (!pGraphics)
            return nullptr;
        // Held by a unique_ptr until InitGraphics succeeds, so a failed start also destroys the
        // manager and its library.
        auto pManager = std::make_unique<CGlimFileManager>(pGraphics);
        if (!pManager->InitGraphics())
            return nullptr;
        return pManager.release();
    });
    return true;
}();

}  // namespace

}  // namespace Engine
