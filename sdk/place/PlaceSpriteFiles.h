#pragma once
// The sprite files a place uses and the named references into them that sprite objects and mesh modifiers hold. The
// list is stored as chunk 0x9090 with one chunk 0x2020 per reference; holders store the reference's key, which the
// document's reference table resolves after the list is read. After loading, each file binds its references to its
// sprites by name.

#include "engine/core/String.h"
#include "engine/graphics/sprites/SprFile.h"
#include "sdk/place/PlaceObject.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class CArchive;
class CStream;

namespace PlaceSDK {

class CPlaceSpriteFile;
class CPlaceSpriteFileList;

// Non-zero serials for things a writer names by identity: the first request of a thing gives it the next serial, and
// it keeps it for the life of the map. Readers only match them.
class CPlaceIdMap {
public:
    uint32_t IdOf(const void* pThing);

private:
    std::unordered_map<const void*, uint32_t> m_ids;
    uint32_t m_nNext = 1;
};

// One named reference into a sprite file.
class CPlaceSpriteRef {
public:
    explicit CPlaceSpriteRef(CPlaceSpriteFile& file) : m_pFile(&file) {}
    // Leaves the reference table and clears every pointer that holders keep to it.
    virtual ~CPlaceSpriteRef();
    CPlaceSpriteRef(const CPlaceSpriteRef&) = delete;
    CPlaceSpriteRef& operator=(const CPlaceSpriteRef&) = delete;

    // Chunk 0x2020; reading enters (key, this) into the table.
    void Serialize(CArchive& ar);

    CPlaceSpriteFile& GetFile() const { return *m_pFile; }

    // The name of the animated sprite in the file.
    Engine::CString m_name;
    // The sprite of that name in the loaded file; null while unresolved.
    SprSDK::CAnimSpriteData* m_pSprite = nullptr;
    // Stored and restored; no meaning here.
    int32_t m_nValue1 = -1;
    int32_t m_nValue2 = -1;

private:
    CPlaceSpriteFile* m_pFile;
};

// One sprite file of the place with its references.
class CPlaceSpriteFile {
public:
    explicit CPlaceSpriteFile(CPlaceSpriteFileList& owner) : m_pOwner(&owner) {}
    // Clears every held pointer to its references, destroys them through the list and frees the sprite data.
    virtual ~CPlaceSpriteFile();
    CPlaceSpriteFile(const CPlaceSpriteFile&) = delete;
    CPlaceSpriteFile& operator=(const CPlaceSpriteFile&) = delete;

    // Reads the sprite data from the stream's start and binds the references to it; a reader failure drops the
    // data and throws its message again.
    virtual void Load(CStream& stream, Engine::CString& message, int32_t nFlag);
    // Opens the path and loads it, unless the data is there already. Throws "CPlaceSpriteFile::LoadSpriteFile() :
    // FAILED : Can't open '%s'" for a path that cannot be opened.
    virtual void LoadSpriteFile(const Engine::CString& path, Engine::CString& message, int32_t nFlag);
    const Engine::CString& GetName() const { return m_name; }
    void SetName(const Engine::CString& name) { m_name = name; }
    // Loads the file under its own name.
    virtual void Reload(Engine::CString& message);

    // The file record inside chunk 0x9090: name, reference count and the references.
    void Serialize(CArchive& ar);
    // Points each reference to the first sprite of its name; a sprite no reference names gets a new reference.
    void BindReferences();

    SprSDK::CSprFile* GetData() const { return m_pData; }
    // The first reference of the name (exact bytes), or null.
    CPlaceSpriteRef* FindReference(const Engine::CString& name) const;
    std::vector<CPlaceSpriteRef*>& GetReferences() { return m_references; }
    const std::vector<CPlaceSpriteRef*>& GetReferences() const { return m_references; }
    CPlaceSpriteFileList& GetOwner() const { return *m_pOwner; }

protected:
    // An empty sprite data object for Load.
    virtual std::unique_ptr<SprSDK::CSprFile> CreateSprData();
    // Data kept elsewhere (a run-time file of the sprite-file manager) is pointed to, not owned.
    void SetData(SprSDK::CSprFile* pData) { m_pData = pData; }
    void DropData();

private:
    Engine::CString m_name;
    std::unique_ptr<SprSDK::CSprFile> m_pOwnedData;
    SprSDK::CSprFile* m_pData = nullptr;
    CPlaceSpriteFileList* m_pOwner;
    std::vector<CPlaceSpriteRef*> m_references;
};

// Keys to references, and the way to reach every holder of a reference pointer; the document provides it.
class CPlaceSpriteRefTable {
public:
    virtual ~CPlaceSpriteRefTable() = default;

    // Calls the visitor with every reference pointer that the document's objects and modifiers hold.
    virtual void VisitSpriteReferences(IPlaceReferenceVisitor& visitor) = 0;
    // Names the holders of the reference, for messages.
    virtual Engine::CString DescribeReference(const CPlaceSpriteRef* pReference) = 0;

    // The reference of the key in the sorted table, or null.
    CPlaceSpriteRef* FindByKey(uint32_t nKey) const;
    // The key under which a writer stores the reference (0 for none).
    uint32_t KeyOf(const CPlaceSpriteRef* pReference) { return pReference ? m_keys.IdOf(pReference) : 0; }
    void Add(uint32_t nKey, CPlaceSpriteRef* pReference);
    // Takes every pair of the reference out.
    void Remove(const CPlaceSpriteRef* pReference);
    void Sort();
    void Reserve(size_t nCount) { m_pairs.reserve(m_pairs.size() + nCount); }
    // Sets every pointer that holders keep to the reference to null.
    void ClearHolders(const CPlaceSpriteRef* pReference);

    using CPairs = std::vector<std::pair<uint32_t, CPlaceSpriteRef*>>;
    CPairs& GetPairs() { return m_pairs; }
    bool IsSorted() const { return m_bSorted; }
    // Two documents exchange their keys and pairs while one copies objects of the other.
    void Swap(CPlaceSpriteRefTable& other);

private:
    CPairs m_pairs;
    bool m_bSorted = true;
    CPlaceIdMap m_keys;
};

// Receives the texts of problems the place loader reports rather than throws.
class IPlaceMessageSink {
public:
    virtual ~IPlaceMessageSink() = default;
    virtual void OnMessage(const Engine::CString& message) = 0;
};

// The sprite files of a place, owned by whoever makes the document.
class CPlaceSpriteFileList {
public:
    explicit CPlaceSpriteFileList(IPlaceMessageSink* pSink = nullptr) : m_pSink(pSink) {}
    // Removes every file.
    virtual ~CPlaceSpriteFileList();
    CPlaceSpriteFileList(const CPlaceSpriteFileList&) = delete;
    CPlaceSpriteFileList& operator=(const CPlaceSpriteFileList&) = delete;

    // Reloads every file; a file's failure goes to the sink and the others still load.
    virtual void LoadAll();
    virtual CPlaceSpriteFile* CreateSpriteFile();
    // A new reference of the file: empty name, no sprite, both values -1.
    virtual CPlaceSpriteRef* CreateSpriteRef(CPlaceSpriteFile& file);
    virtual void DestroySpriteRef(CPlaceSpriteRef* pReference);
    // A load is about to read this many references.
    virtual void OnReferenceCount(uint32_t nCount) { m_nAnnouncedReferences = nCount; }
    // Destroys the file and takes it out of the list.
    virtual void RemoveSpriteFile(CPlaceSpriteFile* pFile);

    // Chunk 0x9090. Reading merges files of one name, keeps the files named again (with their data) and removes the
    // others, and leaves the reference table sorted.
    void Serialize(CArchive& ar);
    // The first file of the name (exact bytes), or null.
    CPlaceSpriteFile* FindSpriteFile(const Engine::CString& name) const;
    void RemoveAll();
    // Throws "Checking references failed[ for '<place>'] : " with one line per used reference without a sprite.
    void CheckReferences(const Engine::CString& placeName);

    int32_t GetFileCount() const { return static_cast<int32_t>(m_files.size()); }
    CPlaceSpriteFile* GetFile(int32_t nIndex) const { return m_files[static_cast<size_t>(nIndex)]; }
    CPlaceSpriteRefTable* GetTable() const { return m_pTable; }
    void SetTable(CPlaceSpriteRefTable* pTable) { m_pTable = pTable; }
    uint32_t GetAnnouncedReferences() const { return m_nAnnouncedReferences; }

protected:
    IPlaceMessageSink* GetSink() const { return m_pSink; }

private:
    IPlaceMessageSink* m_pSink;
    std::vector<CPlaceSpriteFile*> m_files;
    CPlaceSpriteRefTable* m_pTable = nullptr;
    uint32_t m_nAnnouncedReferences = 0;
};

// The number of frames of a sprite of the sprite files; 0 for none.
int32_t GetSpriteFrameCount(const CPlaceSpriteRef* pReference);

// Marks every opened sprite file of the list for the loaders that take marked files first.
void MarkListEntriesDirty(CPlaceSpriteFileList& list);

}  // namespace PlaceSDK
