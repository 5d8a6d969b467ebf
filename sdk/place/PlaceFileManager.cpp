/*
 * Loads place files by path and caches them, so that one path shares a live file among its users,
 * with a use count kept beside each entry. A holder takes files through the manager, keeps each
 * one once in its own set and gives the uses back when it is destroyed. A load may defer starting
 * the meshes; loading tasks then walk the manager's map and start the files that are left, one per
 * step. The manager is reached through the graphics object, which makes it with a function
 * registered here during static initialization.
 */
#include "sdk/place/PlaceFileManager.h"

#include "engine/core/Archive.h"
#include "engine/core/BufferedStream.h"
#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "engine/core/Logger.h"
#include "engine/core/Path.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/sprites/SprFileManager.h"
#include "sdk/place/PlaceSprFileList.h"

#include <string>

namespace PlaceSDK {

namespace {

// The finished text goes in as an argument to "%s", so a percent sign in the path is not read as a
// format specifier.
[[noreturn]] void ThrowNotFound(const Engine::CString& path)
{
    const Engine::CString message = Engine::CString::Format("Couldn't find place file '%s'", path.CStr());
    Engine::CLogger::GetInstance().Printf("%s", message.CStr());
    throw Engine::CException("%s", message.CStr());
}

// The graphics object keeps one manager, made here; its place loader tasks come from that manager.
Engine::CReferenced* MakeManager(Engine::Graphics::CGraphics& graphics)
{
    Engine::Graphics::CGraphics* pGraphics = &graphics;
    // The manager does not exist yet when this factory is set, so the lambda looks it up through
    // the graphics object each time a task is wanted.
    graphics.GetPlaceLoaderTasks()->SetFactory([pGraphics](int32_t nMode) {
        return Engine::CRefPtr<Engine::CLoadingWork>(CPlaceFileManager::Of(pGraphics)->CreateLoadTask(nMode));
    });
    return new CPlaceFileManager(&graphics);
}

// The constant exists for the side effect of its initializer, which registers the maker.
const bool s_bMakerRegistered = [] {
    Engine::Graphics::CGraphics::SetPlaceManagerMaker(&MakeManager);
    return true;
}();

}  // namespace

// The parent's node is fetched inside the initializer of the local static, so it exists before
// this one whichever type is asked for first.
Engine::ClassTypeNode* CPlaceFileLoadTask::GetStaticType() {
    static Engine::ClassTypeNode s_node{Engine::CLoadingWork::GetStaticType()};
    return &s_node;
}

Engine::ClassTypeNode* CPlaceFileLoadTask::GetType() const { return GetStaticType(); }

// Mode 1 takes marked files, mode 2 unmarked ones and other values both; a started file is refused
// in all modes. With mode 2 and a marked file the first test passes and the second fails.
bool CPlaceFileLoadTask::Selects(const CPlaceFile& file) const {
    return (m_nMode != 1 || file.IsMarked()) && (m_nMode != 2 || !file.IsMarked()) && !file.IsStarted();
}

// Counts afresh on each call. Step uses the same test and handles one file, so the count is the
// number of steps with work to do.
void CPlaceFileLoadTask::Prepare() {
    m_nCount = 0;
    FileNameMap<CPlaceFile>& files = m_pManager->GetFiles();
    for (auto it = files.LowerBound(Engine::CString()); it != files.End(); ++it)
        if (it->second.file && Selects(*it->second.file))
            ++m_nCount;
}

// Keeps no position between calls: each scan begins at the front and passes over files that
// already report being started. With nothing left to select it does nothing.
void CPlaceFileLoadTask::Step() {
    FileNameMap<CPlaceFile>& files = m_pManager->GetFiles();
    for (auto it = files.LowerBound(Engine::CString()); it != files.End(); ++it) {
        if (it->second.file && Selects(*it->second.file)) {
            // A mesh the place cannot build fails its load here when the start was deferred.
            CPlaceFile& file = *it->second.file;
            Engine::ReadNamingFile(file.GetPath(), [&] { file.StartMeshes(); });
            return;
        }
    }
}

Engine::ClassTypeNode* CPlaceFileManager::GetStaticType() {
    static Engine::ClassTypeNode s_node{Engine::CReferenced::GetStaticType()};
    return &s_node;
}

Engine::ClassTypeNode* CPlaceFileManager::GetType() const { return GetStaticType(); }

CPlaceFileManager::~CPlaceFileManager() { m_files.Clear(); }

// The cast is unchecked and relies on the graphics object's manager having come from MakeManager.
CPlaceFileManager* CPlaceFileManager::Of(Engine::Graphics::CGraphics* pGraphics) {
    if (!pGraphics)
        return nullptr;
    return static_cast<CPlaceFileManager*>(pGraphics->GetPlaceManager().Get());
}

void CPlaceFileManager::ReportFiles() {
    Engine::CLogger& log = Engine::CLogger::GetInstance();
    log.BeginBlock("PlaceFileManager");
    Engine::ForEachLiveFile(m_files, [](CPlaceFile& file) {
        Engine::ReportResourceFile(file.GetFileName(), file.GetSecondName(), DescribeResources(file));
    });
    log.EndBlock();
}

Engine::CString CPlaceFileManager::DescribeResources(CPlaceFile& file) {
    std::string joined;
    // A sprite list of another kind yields an empty description.
    if (auto* pList = dynamic_cast<CPlaceSprFileList*>(&file.GetSpriteFiles())) {
        const CResourceFileList<Engine::Graphics::CSprFile>& files = pList->GetHolder().GetList();
        for (int i = 0; i < files.GetFileCount(); ++i) {
            const Engine::CRefPtr<Engine::Graphics::CSprFile> pSprFile = files.GetAt(i);
            if (!pSprFile.IsLive())
                continue;
            Engine::CStringPair name;
            name.first = pSprFile->GetFileName();
            name.second = pSprFile->m_SecondName;
            if (!joined.empty())
                joined += ", ";
            joined += Engine::ApplyFileVariant(name).CStr();
        }
    }
    return Engine::CString(joined.c_str());
}

// A live cached file is registered again, which counts this load's use, and returned as it stands:
// bDeferStart affects only a fresh read.
Engine::CRefPtr<CPlaceFile> CPlaceFileManager::LoadPlaceFile(const Engine::CString& path, bool bDeferStart) {
    const auto it = m_files.Find(path);
    if (it != m_files.End() && it->second.file && it->second.file->IsAlive()) {
        Engine::CRefPtr<CPlaceFile> pFile = it->second.file;
        m_files.Register(pFile.Get());
        return pFile;
    }
    Engine::CRefPtr<CPlaceFile> pFile = Engine::ReadNamingFile(path, [&] {
        CFileManager::CFile file;
        if (!file.OpenByString(path))
            throw Engine::CException("Unable to open .place file '%s'", path.CStr());
        CBufferedStream stream(&file, kReadBuffer);
        CArchive ar(&stream, false);
        Engine::CRefPtr<CPlaceFile> pLoaded(new CPlaceFile(path, m_pGraphics, file.GetVariant()));
        // Must come before Load, which builds the generated scene, if one was assigned, in place
        // of the stored one.
        pLoaded->AssignGeneratedClass(path);
        pLoaded->Load(ar, bDeferStart, m_bClearIds);
        // What the reader consumed, not where the buffered file stream ran ahead to.
        const int nConsumed = stream.Tell();
        const int nSize = file.GetSize();
        // Checked before FinishLoad, so links are not finished on a misread document. A 1000-byte
        // file of which 996 bytes were consumed is rejected.
        if (nConsumed != nSize)
            throw Engine::CException("Invalid or corrupted .place file '%s' (Position = %d, Expected = %d)",
                                     path.CStr(), nConsumed, nSize);
        pLoaded->FinishLoad(bDeferStart);
        return pLoaded;
    });
    // Reached only when the read succeeded, so a load that throws leaves no new entry.
    m_files.Register(pFile.Get());
    return pFile;
}

// Registers nothing, so the caller gains no counted use to give back. An absent entry and a dead
// file both throw.
Engine::CRefPtr<CPlaceFile> CPlaceFileManager::GetLoadedPlaceFile(const Engine::CString& path) {
    const auto it = m_files.Find(path);
    if (it == m_files.End() || !it->second.file || !it->second.file->IsAlive())
        ThrowNotFound(path);
    return it->second.file;
}

// Reads the stored count without testing whether the file is alive.
int32_t CPlaceFileManager::GetUseCount(const Engine::CString& path) {
    const auto it = m_files.Find(path);
    return it == m_files.End() ? 0 : it->second.useCount;
}

Engine::CRefPtr<CPlaceFileLoadTask> CPlaceFileManager::CreateLoadTask(int32_t nMode) {
    return Engine::CRefPtr<CPlaceFileLoadTask>(new CPlaceFileLoadTask(this, nMode));
}

Engine::CRefPtr<Engine::CLoadingWork> CPlaceFileManager::CollectWork(int32_t nMode) {
    return Engine::CRefPtr<Engine::CLoadingWork>(CreateLoadTask(nMode));
}

Engine::ClassTypeNode* CPlaceFileHolder::GetStaticType() {
    static Engine::ClassTypeNode s_node{Engine::CReferenced::GetStaticType()};
    return &s_node;
}

Engine::ClassTypeNode* CPlaceFileHolder::GetType() const { return GetStaticType(); }

CPlaceFileHolder::~CPlaceFileHolder() {
    if (CPlaceFileManager* pManager = GetManager()) {
        // This reference keeps the manager alive until the last file has been released.
        Engine::CRefPtr<CPlaceFileManager> pKept(pManager);
        for (int i = 0; i < m_list.GetFileCount(); ++i)
            pManager->ReleasePlaceFile(m_list.GetAt(i));
    }
}

// Needs a manager. Loading one path twice takes two uses and returns one, leaving the single use
// that the destructor releases.
Engine::CRefPtr<CPlaceFile> CPlaceFileHolder::LoadPlaceFile(const Engine::CString& path, bool bDeferStart) {
    Engine::CRefPtr<CPlaceFileManager> pManager(GetManager());
    Engine::CRefPtr<CPlaceFile> pFile =
        bDeferStart ? pManager->LoadPlaceFileFlagged(path) : pManager->LoadPlaceFileFull(path);
    // The set gives back one use per file when it goes, so a file it holds already gives this load's use back now.
    if (m_list.Contains(pFile.Get()))
        pManager->ReleasePlaceFile(pFile);
    else
        m_list.Add(pFile);
    return pFile;
}

Engine::CRefPtr<CPlaceFile> CPlaceFileHolder::GetPlaceFile(const Engine::CString& path) {
    Engine::CRefPtr<CPlaceFileManager> pManager(GetManager());
    Engine::CRefPtr<CPlaceFile> pFile = pManager->GetLoadedPlaceFile(path);
    // A file loaded only through another holder is reported as not found here too.
    if (!m_list.Contains(pFile.Get()))
        ThrowNotFound(path);
    return pFile;
}

// Loads the file when it is not cached, without deferring the start, and the holder keeps its use.
Engine::CRefPtr<CPlaceFile> FindPlaceFile(CPlaceFileHolder& holder, const Engine::CString& name) {
    return holder.LoadPlaceFile(name, false);
}

}  // namespace PlaceSDK
