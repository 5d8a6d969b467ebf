/*
 * Keeps sprite files shared by name with a count of uses, and turns the in-use flags of their
 * pages into small loading jobs. OpenFile adds a use to a registered file or reads and registers a
 * new one, and LoadFile also enters the file in an owner's holder. An entry made that way stands
 * for one use in the registry, so releasing takes the entry out of the holder and then unregisters
 * once. A loader task goes through Prepare, RunJob by index and Finish; a page's decode job is
 * queued before its texture job because the texture is made from the decoded pixels.
 */
#include "engine/graphics/sprites/SprFileManager.h"

#include "engine/core/Archive.h"
#include "engine/core/BufferedStream.h"
#include "engine/core/Exception.h"
#include "engine/core/Logger.h"

namespace Engine::Graphics {

namespace {

// A deferred open reads only the headers; the pages are decoded later, one job at a time.
constexpr int kReadBuffer = 0x40000;
constexpr int kDeferredReadBuffer = 0x8000;

// The loader task of a source without a factory: it never has jobs.
class CEmptyLoaderTask : public CLoadingWork {
public:
    static ClassTypeNode* GetStaticType()
    {
        // Built on the first call, after the base class's node it links to, so the order in which
        // source files are initialised does not matter.
        static ClassTypeNode s_node{CLoadingWork::GetStaticType()};
        return &s_node;
    }
    ClassTypeNode* GetType() const override { return GetStaticType(); }
    int32_t GetUnitCount() override { return 0; }
    void RunUnit(int32_t) override {}
};

}  // namespace

// --- File list ---

CSprFileHolder::CSprFileHolder(CSprFileManager* pManager) : m_pManager(pManager) {}

CSprFileHolder::~CSprFileHolder()
{
    if (m_pManager)
        m_pManager->ReleaseSprFileList(*this);
}

ClassTypeNode* CSprFileHolder::GetStaticType()
{
    static ClassTypeNode s_node{CReferenced::GetStaticType()};
    return &s_node;
}

ClassTypeNode* CSprFileHolder::GetType() const
{
    return GetStaticType();
}

// Adds one reference. The list holds distinct files and m_referenceCounts runs parallel to it:
// adding A, B, A gives the files A, B and the counts 2, 1.
void CSprFileHolder::Add(CSprFile* pFile)
{
    const int32_t before = m_list.GetFileCount();
    m_list.Add(pFile);
    if (m_list.GetFileCount() > before) {
        m_referenceCounts.push_back(1);
        return;
    }
    // The number of files did not grow, so the list already has this file; its position there is
    // also the position of its count.
    for (int32_t i = 0; i < m_list.GetFileCount(); ++i)
        if (LiveOrNull<CSprFile>(m_list.GetAt(i).Get()) == LiveOrNull<CSprFile>(pFile)) {
            ++m_referenceCounts[static_cast<size_t>(i)];
            return;
        }
}

// Callers that still need the file must hold their own reference, because the list may drop its
// last one here.
bool CSprFileHolder::Remove(CSprFile* pFile)
{
    int32_t found = -1;
    for (int32_t i = 0; i < m_list.GetFileCount(); ++i)
        if (m_list.GetAt(i).Get() == pFile) {
            found = i;
            break;
        }
    if (found < 0)
        return false;
    // The shared list type cannot drop one reference: it is built again without it, distinct files in their order.
    std::vector<CRefPtr<CSprFile>> files;
    std::vector<int32_t> counts;
    for (int32_t i = 0; i < m_list.GetFileCount(); ++i) {
        // Only the found file loses one: counts 2, 1 become 1, 1 when the first file is removed,
        // and a file that reaches 0 is left out of the new list.
        const int32_t count = m_referenceCounts[static_cast<size_t>(i)] - (i == found ? 1 : 0);
        if (count <= 0)
            continue;
        files.push_back(m_list.GetAt(i));
        counts.push_back(count);
    }
    // The references in the local vector keep the remaining files alive while the old list is
    // replaced. Each file is added as often as it is counted, so the list sees the same number of
    // adds as m_referenceCounts records.
    m_list = CResourceFileList<CSprFile>();
    for (size_t i = 0; i < files.size(); ++i)
        for (int32_t k = 0; k < counts[i]; ++k)
            m_list.Add(files[i]);
    m_referenceCounts = std::move(counts);
    return true;
}

// --- Loader task ---

CSprLoaderTask::CSprLoaderTask(CSprFileManager* pManager, int32_t nMode) : m_pManager(pManager), m_nMode(nMode) {}

CSprLoaderTask::~CSprLoaderTask() = default;

ClassTypeNode* CSprLoaderTask::GetStaticType()
{
    static ClassTypeNode s_node{CLoadingWork::GetStaticType()};
    return &s_node;
}

ClassTypeNode* CSprLoaderTask::GetType() const
{
    return GetStaticType();
}

// Compares each page's state with its in-use flag and queues only what differs. The jobs are a
// snapshot: a flag changed later adds no job until the next Prepare, though RunJob reads the flag
// again when it runs.
void CSprLoaderTask::Prepare()
{
    m_jobs.clear();
    if (m_pManager == nullptr)
        return;
    for (const CRefPtr<CSprFile>& pFile : m_pManager->GetFiles()) {
        if (m_nMode == MODE_APPLICATION_WIDE && !pFile->m_bApplicationWide)
            continue;
        if (m_nMode == MODE_OTHERS && pFile->m_bApplicationWide)
            continue;
        for (int32_t i = 0; i < pFile->GetImageCount(); ++i) {
            const SprFile::CImage* pImage = pFile->GetImage(i);
            const bool bReady = pImage->IsTextureReady();
            const bool bDecoded = pImage->HasDecodedPixels();
            // Decoding is queued for a used page with neither texture nor pixels, and for an
            // unused page whose pixels are to be freed. A used page with nothing loaded gets two
            // jobs, decode then texture; one that already has its pixels gets only the texture
            // job.
            if ((!bReady && pImage->m_bInUse && !bDecoded) || (!pImage->m_bInUse && bDecoded))
                m_jobs.push_back({pFile, i, true, false});
            if (bReady != pImage->m_bInUse)
                m_jobs.push_back({pFile, i, false, true});
        }
    }
}

void CSprLoaderTask::Finish()
{
    m_jobs.clear();
    // The stream was built on a raw pointer to the file, so it has to go before the file does.
    m_pStream.reset();
    m_pFile.reset();
    m_pOpenFile = nullptr;
}

CStream& CSprLoaderTask::StreamOf(CSprFile& file)
{
    // Prepare queues the jobs file by file, so running them in order opens each file once instead
    // of once per page.
    if (m_pOpenFile.Get() != &file || !m_pStream) {
        m_pStream.reset();
        m_pFile.reset();
        m_pOpenFile = nullptr;
        auto pFile = std::make_unique<CFileManager::CFile>();
        if (!pFile->OpenByString(file.GetFileName()))
            throw CException("Unable to open .spr file '%s'", file.GetFileName().CStr());
        m_pStream = std::make_unique<CBufferedStream>(pFile.get(), kDeferredReadBuffer);
        m_pFile = std::move(pFile);
        // Set last: if opening throws, no file is recorded as open and the next call starts
        // afresh.
        m_pOpenFile = CRefPtr<CSprFile>(&file);
    }
    return *m_pStream;
}

void CSprLoaderTask::RunJob(int32_t nIndex)
{
    if (nIndex < 0 || nIndex >= GetJobCount())
        return;
    // A copy, whose reference keeps the file alive for the whole job.
    const SJob job = m_jobs[static_cast<size_t>(nIndex)];
    SprFile::CImage* pImage = job.file->GetImage(job.image);
    if (pImage == nullptr)
        return;
    // Old pixels go in either case. For an unused page that is the whole job; a used one is then
    // decoded from the file's stream.
    if (job.decode) {
        pImage->FreeDecodedPixels();
        if (pImage->m_bInUse)
            ReadNamingFile(job.file->GetFileName(), [&] { pImage->Decode(StreamOf(*job.file), nullptr); });
    } else if (job.texture) {
        pImage->UpdateTexture();
    }
}

// --- Loader tasks of other kinds ---

ClassTypeNode* CLoaderTaskSource::GetStaticType()
{
    static ClassTypeNode s_node{CReferenced::GetStaticType()};
    return &s_node;
}

ClassTypeNode* CLoaderTaskSource::GetType() const
{
    return GetStaticType();
}

CRefPtr<CLoadingWork> CLoaderTaskSource::CollectWork(int32_t nMode)
{
    if (m_factory)
        return m_factory(nMode);
    return CRefPtr<CLoadingWork>(new CEmptyLoaderTask());
}

const ClassTypeNode* CLoaderTaskSource::GetWorkType() const
{
    return CEmptyLoaderTask::GetStaticType();
}

// --- Manager ---

CSprFileManager::CSprFileManager(CGraphics* pGraphics) : m_pGraphics(pGraphics) {}

CSprFileManager::~CSprFileManager()
{
    m_files.Clear();
}

ClassTypeNode* CSprFileManager::GetStaticType()
{
    static ClassTypeNode s_node{CReferenced::GetStaticType()};
    return &s_node;
}

ClassTypeNode* CSprFileManager::GetType() const
{
    return GetStaticType();
}

CRefPtr<CSprFile> CSprFileManager::Find(const CString& name)
{
    const auto it = m_files.Find(name);
    // An entry whose file is no longer live counts as not registered, so OpenFile reads the file
    // again.
    if (it == m_files.End() || !it->second.file.IsLive())
        return nullptr;
    return it->second.file;
}

// Unlike Find, this does not check that the file is still live; it reports the count stored in the
// entry.
int32_t CSprFileManager::GetUseCount(const CString& name)
{
    const auto it = m_files.Find(name);
    return it == m_files.End() ? 0 : it->second.useCount;
}

std::vector<CRefPtr<CSprFile>> CSprFileManager::GetFiles()
{
    std::vector<CRefPtr<CSprFile>> files;
    // The empty name orders before every other: the walk starts at the first entry.
    for (auto it = m_files.LowerBound(CString()); it != m_files.End(); ++it)
        if (it->second.file.IsLive())
            files.push_back(it->second.file);
    return files;
}

CRefPtr<CSprFile> CSprFileManager::OpenFile(const CString& name, bool bDeferred)
{
    // Registering a file that is already there is what adds the use. The deferred flag has no
    // effect on this path: the file is returned in whatever state its pages are.
    if (CRefPtr<CSprFile> pRegistered = Find(name)) {
        m_files.Register(pRegistered.Get());
        return pRegistered;
    }
    CRefPtr<CSprFile> pFile = ReadNamingFile(name, [&] {
        CFileManager::CFile file;
        if (!file.OpenByString(name))
            throw CException("Unable to open .spr file '%s'", name.CStr());
        CBufferedStream stream(&file, bDeferred ? kDeferredReadBuffer : kReadBuffer);
        CRefPtr<CSprFile> pRead(new CSprFile(name, m_pGraphics));
        pRead->m_SecondName = file.GetVariant();
        CArchive archive(&stream, false);
        // The records must be read first, since they describe the pages whose textures are then
        // made from the same stream.
        pRead->Serialize(archive);
        // The file manager's bytes do not outlive this call, so decoded pages always own their pixels.
        if (!bDeferred)
            pRead->CreateTexturesFromFile(stream, nullptr);
        return pRead;
    });
    // Reached only after a complete read; an exception above leaves the registry as it was.
    m_files.Register(pFile.Get());
    return pFile;
}

CRefPtr<CSprFile> CSprFileManager::FindFile(const CString& name)
{
    CRefPtr<CSprFile> pFile = Find(name);
    if (!pFile)
        throw CException("Couln't find spr file '%s'", name.CStr());
    return pFile;
}

CRefPtr<CSprFile> CSprFileManager::LoadFile(CSprFileHolder& list, const CString& name, bool bDeferred)
{
    // Opened before the list is touched, so a failed open leaves no entry behind.
    CRefPtr<CSprFile> pFile = OpenFile(name, bDeferred);
    list.Add(pFile.Get());
    return pFile;
}

// A lookup that adds neither a use nor an entry. It fails both for a name that is not registered
// and for a file that only other lists hold.
CRefPtr<CSprFile> CSprFileManager::GetFile(CSprFileHolder& list, const CString& name)
{
    CRefPtr<CSprFile> pFile = FindFile(name);
    if (!list.GetList().Contains(pFile.Get()))
        throw CException("Couldn't find spr file '%s'", name.CStr());
    return pFile;
}

void CSprFileManager::ReleaseFile(CSprFileHolder& list, CRefPtr<CSprFile> pFile)
{
    if (!pFile)
        return;
    // The parameter's own reference keeps the file alive after the list has let go of it, until
    // the registry has taken its use back.
    list.Remove(pFile.Get());
    m_files.Unregister(std::move(pFile));
}

void CSprFileManager::ReleaseSprFileList(CSprFileHolder& list)
{
    // Each turn gives back one reference, so a file opened three times takes three turns before
    // the next one comes first. The break ends the loop should Remove ever fail, as the count
    // would then never reach zero.
    while (list.GetList().GetFileCount() > 0) {
        // A reference of its own is needed here, because Remove rebuilds the list.
        CRefPtr<CSprFile> pFirst = list.GetList().GetAt(0);
        if (!list.Remove(pFirst.Get()))
            break;
        m_files.Unregister(std::move(pFirst));
    }
}

CRefPtr<CSprLoaderTask> CSprFileManager::CreateLoaderTask(int32_t nMode)
{
    return CRefPtr<CSprLoaderTask>(new CSprLoaderTask(this, nMode));
}

SSprFileMemory SSprFileMemory::Of(const CSprFile& file)
{
    SSprFileMemory memory;
    for (int32_t i = 0; i < file.m_Textures.GetCount(); ++i) {
        const CTexture* pTexture = file.m_Textures.GetAt(i);
        const CHardwareTexture* pDevice = pTexture != nullptr ? pTexture->GetHardwareTexture() : nullptr;
        if (pDevice == nullptr || !pDevice->IsAlive() || !pDevice->IsCreated())
            continue;
        ++memory.nTextures;
        memory.nVideoMemory += pDevice->m_nVideoMemory;
    }
    for (int32_t i = 0; i < file.GetImageCount(); ++i) {
        const SprFile::CImage* pImage = file.GetImage(i);
        if (pImage == nullptr || !pImage->HasDecodedPixels())
            continue;
        const CBitmap& bitmap = *pImage->m_pDecoded;
        ++memory.nBitmaps;
        // Multiplied in 64 bits before dividing: 512 x 512 at 32 bits is 8388608 bits, or 1048576
        // bytes, while 16384 x 8192 at 32 bits is 2^32 bits and would wrap to 0 in 32-bit
        // arithmetic.
        memory.nSystemMemory += static_cast<uint32_t>(static_cast<uint64_t>(bitmap.m_Width) * bitmap.m_Height *
                                                      bitmap.m_Format.m_BitsPerPixel / 8);
    }
    return memory;
}

void SSprFileMemory::Add(const SSprFileMemory& other)
{
    nVideoMemory += other.nVideoMemory;
    nTextures += other.nTextures;
    nSystemMemory += other.nSystemMemory;
    nBitmaps += other.nBitmaps;
}

CString SSprFileMemory::Describe() const
{
    return CString::Format("Video Memory : %u, Textures : %d, System Memory : %u, Bitmaps : %d", nVideoMemory,
                           nTextures, nSystemMemory, nBitmaps);
}

void CSprFileManager::ReportFiles()
{
    CLogger& log = CLogger::GetInstance();
    log.BeginBlock("SprFileManager");
    SSprFileMemory total;
    // One walk both reports each file and adds to the totals, which are therefore printed after
    // the files and inside the same block.
    ForEachLiveFile(m_files, [&total](CSprFile& file) {
        const SSprFileMemory memory = SSprFileMemory::Of(file);
        total.Add(memory);
        ReportResourceFile(file.GetFileName(), file.m_SecondName, memory.Describe());
    });
    log.Printf("%s", total.Describe().CStr());
    log.EndBlock();
}

CRefPtr<CLoadingWork> CSprFileManager::CollectWork(int32_t nMode)
{
    return CreateLoaderTask(nMode);
}

// Not a plain lookup: every call adds a use and a holder entry, even for a file the holder already
// has. The holder must have a manager.
CRefPtr<CSprFile> FindSprFile(CSprFileHolder& holder, const CString& name)
{
    return holder.GetManager()->LoadFile(holder, name, false);
}

}  // namespace Engine::Graphics
