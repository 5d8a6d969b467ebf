/*
 * Reads, writes and resolves the sprite files of a place and the named references into them. On
 * load the list reads its files, each file creates its references through the list, and each
 * reference enters its stored key into the table; the list then merges files by name and sorts the
 * table for FindByKey. Sprite data comes separately through LoadAll, which binds references to
 * sprites by name, and CheckReferences throws for those in use that still have none. Destroying a
 * reference or a file also nulls, through the table, the pointers that holders keep to it.
 */
#include "sdk/place/PlaceSpriteFiles.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "engine/core/PlaceException.h"
#include "engine/graphics/sprites/AnimSpriteData.h"
#include "engine/graphics/sprites/SprFile.h"

#include <algorithm>
#include <set>

namespace PlaceSDK {

using Engine::CString;

namespace {

constexpr uint32_t kListChunk = 0x9090;
constexpr uint32_t kListVersion = 4099;
constexpr uint32_t kReferenceChunk = 0x2020;
constexpr uint32_t kReferenceVersion = 257;
// A reference chunk: header, key, an empty name, six words.
constexpr int64_t kMinReferenceBytes = 12 + 4 + 1 + 6 * 4;
// A file record: an empty name and the reference count.
constexpr int64_t kMinFileBytes = 1 + 4;

// Sets every held pointer that is one of the given references to null.
class CHolderClearer : public IPlaceReferenceVisitor {
public:
    explicit CHolderClearer(std::set<const CPlaceSpriteRef*> targets) : m_targets(std::move(targets)) {}
    void VisitReference(CPlaceSpriteRef*& pReference) override
    {
        if (m_targets.count(pReference) != 0)
            pReference = nullptr;
    }

private:
    std::set<const CPlaceSpriteRef*> m_targets;
};

class CHolderCollector : public IPlaceReferenceVisitor {
public:
    void VisitReference(CPlaceSpriteRef*& pReference) override { m_used.insert(pReference); }
    std::set<const CPlaceSpriteRef*> m_used;
};

CPlaceSpriteRefTable* TableOf(const CPlaceSpriteFile& file) { return file.GetOwner().GetTable(); }

}  // namespace

// A pointer seen for the first time takes m_nNext, while emplace leaves an existing entry alone,
// so asking for A, B, A gives 1, 2, 1. Serials start at 1, which leaves 0 free for no reference.
uint32_t CPlaceIdMap::IdOf(const void* pThing)
{
    const auto [it, bAdded] = m_ids.emplace(pThing, m_nNext);
    if (bAdded)
        ++m_nNext;
    return it->second;
}

// The table is reached through the file and its list, so both must still exist when a reference is
// destroyed.
CPlaceSpriteRef::~CPlaceSpriteRef()
{
    if (CPlaceSpriteRefTable* pTable = TableOf(*m_pFile)) {
        pTable->Remove(this);
        pTable->ClearHolders(this);
    }
}

void CPlaceSpriteRef::Serialize(CArchive& ar)
{
    if (ar.IsWriting()) {
        CPlaceSpriteRefTable* pTable = TableOf(*m_pFile);
        ar.BeginChunk(kReferenceChunk, kReferenceVersion);
        ar.WriteUInt32(pTable ? pTable->KeyOf(this) : 0);
        ar.WriteString(m_name);
        // The two words before the values and the two after them are written as zero and dropped
        // on reading; they only keep the record's layout.
        ar.WriteUInt32(0);
        ar.WriteUInt32(0);
        ar.WriteInt32(m_nValue1);
        ar.WriteInt32(m_nValue2);
        ar.WriteUInt32(0);
        ar.WriteUInt32(0);
        ar.EndChunk();
        return;
    }
    if (ar.ReadChunkHeader().id != kReferenceChunk)
        throw CPlaceException("CFileChunk:Error");
    const uint32_t nKey = ar.ReadUInt32();
    ar.ReadString(m_name);
    ar.ReadUInt32();
    ar.ReadUInt32();
    m_nValue1 = ar.ReadInt32();
    m_nValue2 = ar.ReadInt32();
    ar.ReadUInt32();
    ar.ReadUInt32();
    if (CPlaceSpriteRefTable* pTable = TableOf(*m_pFile))
        pTable->Add(nKey, this);
}

// The list must outlive its files, since both the table and DestroySpriteRef are reached through
// m_pOwner.
CPlaceSpriteFile::~CPlaceSpriteFile()
{
    if (CPlaceSpriteRefTable* pTable = TableOf(*this)) {
        CHolderClearer clearer(std::set<const CPlaceSpriteRef*>(m_references.begin(), m_references.end()));
        pTable->VisitSpriteReferences(clearer);
    }
    // The member is emptied before the references are destroyed, so nothing that looks at the file
    // during their destructors meets a dead pointer.
    std::vector<CPlaceSpriteRef*> references;
    references.swap(m_references);
    for (CPlaceSpriteRef* pReference : references)
        m_pOwner->DestroySpriteRef(pReference);
    DropData();
}

void CPlaceSpriteFile::DropData()
{
    // References outlive the data and keep their names, so a later load can bind them again.
    for (CPlaceSpriteRef* pReference : m_references)
        pReference->m_pSprite = nullptr;
    m_pData = nullptr;
    m_pOwnedData.reset();
}

std::unique_ptr<SprSDK::CSprFile> CPlaceSpriteFile::CreateSprData()
{
    return std::make_unique<SprSDK::CSprFile>();
}

void CPlaceSpriteFile::Load(CStream& stream, CString&, int32_t)
{
    stream.Seek(0, CStream::SeekBegin);
    // The data is built in a local and handed to the members only once it is complete, so a failed
    // read leaves the earlier data and bindings in place.
    std::unique_ptr<SprSDK::CSprFile> pData = CreateSprData();
    try {
        CArchive ar(&stream, false);
        pData->Load(ar);
    } catch (const Engine::CException& e) {
        throw Engine::CException("%s", e.GetMessage().CStr());
    }
    m_pOwnedData = std::move(pData);
    m_pData = m_pOwnedData.get();
    BindReferences();
}

void CPlaceSpriteFile::LoadSpriteFile(const CString& path, CString& message, int32_t nFlag)
{
    // Repeating LoadAll therefore opens only the files that have no data yet, such as those that
    // failed before.
    if (m_pData)
        return;
    CFileManager::CFile file;
    if (!file.OpenByString(path))
        throw CPlaceException("CPlaceSpriteFile::LoadSpriteFile() : FAILED : Can't open '%s'", path.CStr());
    Load(file, message, nFlag);
}

void CPlaceSpriteFile::Reload(CString& message) { LoadSpriteFile(m_name, message, 1); }

// The sprites drive the loop, so a reference whose name no sprite bears is not touched. With
// unbound references a and b and sprites b and c, b is bound, c gets a new reference and a stays
// null, which CheckReferences reports if something holds it.
void CPlaceSpriteFile::BindReferences()
{
    if (!m_pData)
        return;
    for (SprSDK::CAnimSpriteData* pSprite : m_pData->m_Sprites) {
        CPlaceSpriteRef* pReference = FindReference(pSprite->m_Name);
        if (!pReference) {
            pReference = m_pOwner->CreateSpriteRef(*this);
            m_references.push_back(pReference);
            pReference->m_name = pSprite->m_Name;
        }
        pReference->m_pSprite = pSprite;
    }
}

CPlaceSpriteRef* CPlaceSpriteFile::FindReference(const CString& name) const
{
    for (CPlaceSpriteRef* pReference : m_references) {
        if (pReference->m_name == name)
            return pReference;
    }
    return nullptr;
}

void CPlaceSpriteFile::Serialize(CArchive& ar)
{
    if (ar.IsWriting()) {
        ar.WriteString(m_name);
        ar.WriteUInt32(static_cast<uint32_t>(m_references.size()));
        for (CPlaceSpriteRef* pReference : m_references)
            pReference->Serialize(ar);
        return;
    }
    ar.ReadString(m_name);
    const uint32_t nCount = ReadPlaceRecordCount(ar, kMinReferenceBytes);
    m_references.reserve(m_references.size() + nCount);
    for (uint32_t i = 0; i < nCount; ++i) {
        CPlaceSpriteRef* pReference = m_pOwner->CreateSpriteRef(*this);
        // The file holds the reference before it is read, so a throw from its Serialize leaves it
        // to the file's destructor.
        m_references.push_back(pReference);
        pReference->Serialize(ar);
    }
}

// A binary search, so it needs the pairs in key order: call it after Sort, as Add merely appends
// and clears m_bSorted. With keys 3, 5 and 9, a search for 4 stops at 5, sees another key and
// gives null.
CPlaceSpriteRef* CPlaceSpriteRefTable::FindByKey(uint32_t nKey) const
{
    const auto it = std::lower_bound(m_pairs.begin(), m_pairs.end(), nKey,
                                     [](const auto& pair, uint32_t key) { return pair.first < key; });
    return it != m_pairs.end() && it->first == nKey ? it->second : nullptr;
}

void CPlaceSpriteRefTable::Add(uint32_t nKey, CPlaceSpriteRef* pReference)
{
    m_pairs.emplace_back(nKey, pReference);
    m_bSorted = false;
}

void CPlaceSpriteRefTable::Remove(const CPlaceSpriteRef* pReference)
{
    std::erase_if(m_pairs, [pReference](const auto& pair) { return pair.second == pReference; });
}

void CPlaceSpriteRefTable::Sort()
{
    // Stable, so of two pairs with one key the earlier added stays first and is the one FindByKey
    // returns.
    std::stable_sort(m_pairs.begin(), m_pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    m_bSorted = true;
}

void CPlaceSpriteRefTable::ClearHolders(const CPlaceSpriteRef* pReference)
{
    CHolderClearer clearer({pReference});
    VisitSpriteReferences(clearer);
}

void CPlaceSpriteRefTable::Swap(CPlaceSpriteRefTable& other)
{
    std::swap(m_pairs, other.m_pairs);
    std::swap(m_bSorted, other.m_bSorted);
    std::swap(m_keys, other.m_keys);
}

CPlaceSpriteFileList::~CPlaceSpriteFileList()
{
    // Files remove themselves through the virtual operation, which a derived list no longer has here.
    while (!m_files.empty()) {
        CPlaceSpriteFile* pFile = m_files.back();
        m_files.pop_back();
        delete pFile;
    }
}

void CPlaceSpriteFileList::LoadAll()
{
    CString message;
    for (CPlaceSpriteFile* pFile : m_files) {
        try {
            pFile->Reload(message);
        } catch (const Engine::CException& e) {
            if (m_pSink)
                m_pSink->OnMessage(e.GetReport());
        }
    }
    if (!message.IsEmpty() && m_pSink)
        m_pSink->OnMessage(message);
}

CPlaceSpriteFile* CPlaceSpriteFileList::CreateSpriteFile() { return new CPlaceSpriteFile(*this); }

CPlaceSpriteRef* CPlaceSpriteFileList::CreateSpriteRef(CPlaceSpriteFile& file) { return new CPlaceSpriteRef(file); }

void CPlaceSpriteFileList::DestroySpriteRef(CPlaceSpriteRef* pReference) { delete pReference; }

void CPlaceSpriteFileList::RemoveSpriteFile(CPlaceSpriteFile* pFile)
{
    const auto it = std::find(m_files.begin(), m_files.end(), pFile);
    if (it == m_files.end())
        return;
    delete pFile;
    // The position is looked up again because the destructor calls out to the table and its
    // holders, so the iterator taken before it is not relied on.
    m_files.erase(std::find(m_files.begin(), m_files.end(), pFile));
}

CPlaceSpriteFile* CPlaceSpriteFileList::FindSpriteFile(const CString& name) const
{
    for (CPlaceSpriteFile* pFile : m_files) {
        if (pFile->GetName() == name)
            return pFile;
    }
    return nullptr;
}

void CPlaceSpriteFileList::RemoveAll()
{
    while (!m_files.empty())
        RemoveSpriteFile(m_files.back());
}

void CPlaceSpriteFileList::Serialize(CArchive& ar)
{
    if (ar.IsWriting()) {
        uint32_t nTotal = 0;
        for (const CPlaceSpriteFile* pFile : m_files)
            nTotal += static_cast<uint32_t>(pFile->GetReferences().size());
        ar.BeginChunk(kListChunk, kListVersion);
        ar.WriteUInt32(nTotal);
        ar.WriteUInt32(static_cast<uint32_t>(m_files.size()));
        for (CPlaceSpriteFile* pFile : m_files)
            pFile->Serialize(ar);
        ar.EndChunk();
        return;
    }
    const CArchive::SChunkHeader header = ReadPlaceChunkHeader(ar, kListChunk);
    uint32_t nTotal = 0;
    // An older list stores no total, so nothing is reserved and OnReferenceCount gets 0.
    if (header.version >= kListVersion) {
        nTotal = ReadPlaceRecordCount(ar, kMinReferenceBytes);
        if (m_pTable)
            m_pTable->Reserve(nTotal);
    }
    OnReferenceCount(nTotal);
    const uint32_t nFiles = ReadPlaceRecordCount(ar, kMinFileBytes);
    // Files read but not yet merged are freed if the read fails.
    std::vector<std::unique_ptr<CPlaceSpriteFile>> read;
    read.reserve(nFiles);
    for (uint32_t i = 0; i < nFiles; ++i) {
        read.emplace_back(CreateSpriteFile());
        read.back()->Serialize(ar);
    }
    std::vector<CPlaceSpriteFile*> named;
    // A name already listed keeps its old file and data, and the keys read for the new copy are
    // moved to the old file's references by name. If the old file has only "walk" and the copy
    // brings key 7 for "walk" and key 8 for "run", 7 now leads to the old "walk" and 8 to null.
    // Two files of one name in the same chunk merge the same way, into the first.
    for (std::unique_ptr<CPlaceSpriteFile>& pNew : read) {
        CPlaceSpriteFile* pExisting = FindSpriteFile(pNew->GetName());
        if (!pExisting) {
            m_files.push_back(pNew.get());
            named.push_back(pNew.release());
            continue;
        }
        if (m_pTable) {
            for (auto& pair : m_pTable->GetPairs()) {
                if (pair.second && &pair.second->GetFile() == pNew.get())
                    pair.second = pExisting->FindReference(pair.second->m_name);
            }
        }
        // Deleted only after the pairs have moved, because each reference's destructor takes out
        // the pairs that still name it.
        pNew.reset();
        named.push_back(pExisting);
    }
    // Removes the files this chunk did not name, from the back. RemoveSpriteFile is virtual and
    // may take out more than one, so i is checked against the size again.
    for (size_t i = m_files.size(); i-- > 0;) {
        if (i < m_files.size() && std::find(named.begin(), named.end(), m_files[i]) == named.end())
            RemoveSpriteFile(m_files[i]);
    }
    if (m_pTable)
        m_pTable->Sort();
}

// Only references that some holder points to count; without a table none is known to be used, and
// the check passes.
void CPlaceSpriteFileList::CheckReferences(const CString& placeName)
{
    CHolderCollector collector;
    if (m_pTable)
        m_pTable->VisitSpriteReferences(collector);
    CString lines;
    for (CPlaceSpriteFile* pFile : m_files) {
        for (CPlaceSpriteRef* pReference : pFile->GetReferences()) {
            if (pReference->m_pSprite || collector.m_used.count(pReference) == 0)
                continue;
            lines += CString::Format("Can't find sprite named '%s' in '%s', empty assigned: ",
                                     pReference->m_name.CStr(), pFile->GetName().CStr());
            if (m_pTable)
                lines += m_pTable->DescribeReference(pReference);
            lines += "\r\n";
        }
    }
    if (lines.IsEmpty())
        return;
    CString message("Checking references failed");
    if (!placeName.IsEmpty()) {
        message += " for '";
        message += placeName;
        message += "'";
    }
    message += " : ";
    message += lines;
    throw Engine::CException("%s", message.CStr());
}

int32_t GetSpriteFrameCount(const CPlaceSpriteRef* pReference)
{
    if (!pReference || !pReference->m_pSprite)
        return 0;
    return static_cast<int32_t>(pReference->m_pSprite->m_Frames.size());
}

}  // namespace PlaceSDK
