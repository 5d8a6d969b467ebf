/*
 * Holds a place's layers and their objects, and moves the whole of it to and from an archive.
 * Serialize reads the chunks in written order; ids gathered through AddObjectId and AddLayerId are
 * then sorted, and stored ids become pointers, first the transform parents, then the active
 * camera. FinishLoad resolves the remaining links and drops the id tables, so it has to come after
 * Serialize. The sprite and glim file lists belong to the caller and point back at the document.
 */
#include "sdk/place/PlaceDocument.h"

#include "engine/core/Archive.h"
#include "engine/core/PlaceException.h"
#include "sdk/place/PlaceMeshModifier.h"
#include "sdk/place/PlaceObjectKinds.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>

namespace PlaceSDK {

using Engine::CRefPtr;
using Engine::CString;

CPlaceDocument::CPlaceDocument(IPlaceObjectFactory& factory, CPlaceSpriteFileList& spriteFiles,
                               CPlaceGlimFileList& glimFiles, void* pRuntime)
    : m_pSpriteFiles(&spriteFiles),
      m_properties(m_registry),
      m_pFactory(&factory),
      m_pGlimFiles(&glimFiles),
      m_pRuntime(pRuntime)
{
    spriteFiles.SetTable(this);
    glimFiles.SetDocument(this);
}

// Another document may have taken over a file list since, so a back pointer is cleared just when
// it still points here. Clear destroys the layers through the factory, which must still exist.
CPlaceDocument::~CPlaceDocument()
{
    if (m_pSpriteFiles->GetTable() == this)
        m_pSpriteFiles->SetTable(nullptr);
    if (m_pGlimFiles->GetDocument() == this)
        m_pGlimFiles->SetDocument(nullptr);
    Clear();
}

// The type number is set after creation because both sprite types come from the same factory call
// and differ here in nothing else. An unknown number throws before anything is created.
CPlaceObject* CPlaceDocument::CreateObjectByType(CPlaceDocument& document, uint32_t nType)
{
    IPlaceObjectFactory& factory = document.GetFactory();
    CPlaceObject* pObject = nullptr;
    switch (nType) {
    case CPlaceObject::TYPE_SPRITE:
    case CPlaceObject::TYPE_SPRITE_WITHOUT_SPRITE: pObject = factory.CreateSpriteObject(document); break;
    case CPlaceObject::TYPE_SPLINE: pObject = factory.CreateSplineObject(document); break;
    case CPlaceObject::TYPE_GROUP: pObject = factory.CreateGroupObject(document); break;
    case CPlaceObject::TYPE_POINT: pObject = factory.CreatePointObject(document); break;
    case CPlaceObject::TYPE_EMITTER: pObject = factory.CreateEmitterObject(document); break;
    case CPlaceObject::TYPE_CAMERA: pObject = factory.CreateCameraObject(document); break;
    case CPlaceObject::TYPE_MESH: pObject = factory.CreateMeshObject(document); break;
    default: throw CPlaceException();
    }
    pObject->SetTypeId(static_cast<int32_t>(nType));
    return pObject;
}

// A negative index or one past the count appends. With three layers, index 3 still takes the
// insert path and lands at the end, while 4 or -1 goes to push_back.
void CPlaceDocument::InsertLayer(CPlaceLayer* pLayer, int32_t nIndex)
{
    if (nIndex < 0 || nIndex > GetLayerCount())
        m_layers.push_back(pLayer);
    else
        m_layers.insert(m_layers.begin() + nIndex, pLayer);
}

void CPlaceDocument::RemoveLayer(CPlaceLayer* pLayer)
{
    const auto it = std::find(m_layers.begin(), m_layers.end(), pLayer);
    if (it != m_layers.end())
        m_layers.erase(it);
}

// The layer leaves the list first, so the walk covers the objects that stay. Their cameras hold
// plain layer pointers, which have to go before DestroyLayer leaves them dangling.
void CPlaceDocument::DestroyFirstLayer()
{
    if (m_layers.empty())
        return;
    CPlaceLayer* pLayer = m_layers.front();
    m_layers.erase(m_layers.begin());
    CPlaceObjectIterator it(*this);
    while (it.Next()) {
        if (CPlaceCameraObject* pCamera = Engine::DynamicCast<CPlaceCameraObject>(it.GetCurrent()))
            std::erase(pCamera->m_layers, pLayer);
    }
    m_pFactory->DestroyLayer(pLayer);
}

void CPlaceDocument::Clear()
{
    // Every object goes, so no object needs its transform children or the references to it cleared as it dies;
    // with the layers out of the list first, the objects' destructors find nothing left to walk.
    CPlaceObjectIterator it(*this);
    while (it.Next()) {
        CPlaceObject::SetTransformParent(nullptr, it.GetCurrent(), false);
        if (CPlaceCameraObject* pCamera = Engine::DynamicCast<CPlaceCameraObject>(it.GetCurrent()))
            pCamera->m_layers.clear();
    }
    std::vector<CPlaceLayer*> layers;
    layers.swap(m_layers);
    for (CPlaceLayer* pLayer : layers)
        m_pFactory->DestroyLayer(pLayer);
    // Values go before the definitions, since they are typed by them and live in the registry's
    // arena.
    m_properties.RemoveAll();
    m_registry.RemoveAllSettings();
    m_camera.m_pActiveCamera = nullptr;
}

int32_t CPlaceDocument::CountObjects() const
{
    int32_t nCount = 0;
    CPlaceObjectIterator it(*this);
    while (it.Next())
        ++nCount;
    return nCount;
}

// Appends without sorting, which leaves one sort to SortIdMaps in place of an ordered insertion
// per object. Lookups do not test bSorted, so SortIdMaps has to run between the last addition and
// the first lookup.
void CPlaceDocument::AddObjectId(uint32_t nId, CPlaceObject* pObject)
{
    m_objectIds.pairs.emplace_back(nId, pObject);
    m_objectIds.bSorted = false;
}

void CPlaceDocument::AddLayerId(uint32_t nId, CPlaceLayer* pLayer)
{
    m_layerIds.pairs.emplace_back(nId, pLayer);
    m_layerIds.bSorted = false;
}

void CPlaceDocument::SortIdMaps()
{
    SortIdPairs(m_objectIds.pairs);
    m_objectIds.bSorted = true;
    SortIdPairs(m_layerIds.pairs);
    m_layerIds.bSorted = true;
}

namespace {

// Binary search, valid on pairs in ascending id order. Among ids 3, 7 and 9, a search for 8 stops
// at 9, fails the equality test and gives null; a search for 12 stops at the end.
template <class T>
T* FindId(const std::vector<std::pair<uint32_t, T*>>& pairs, uint32_t nId)
{
    const auto it = std::lower_bound(pairs.begin(), pairs.end(), nId,
                                     [](const std::pair<uint32_t, T*>& pair, uint32_t id) { return pair.first < id; });
    return it != pairs.end() && it->first == nId ? it->second : nullptr;
}

}  // namespace

// Id 0 stands for no object and gives null without a search. Another id must be registered, or an
// exception follows; its message prints the id signed, so 4294967295 shows as -1.
CPlaceObject* CPlaceDocument::FindObjectById(uint32_t nId) const
{
    if (nId == 0)
        return nullptr;
    CPlaceObject* pObject = FindId(m_objectIds.pairs, nId);
    if (!pObject)
        throw CPlaceException("Can't find object by ID : '%d'", static_cast<int32_t>(nId));
    return pObject;
}

CPlaceLayer* CPlaceDocument::FindLayerById(uint32_t nId) const
{
    if (nId == 0)
        return nullptr;
    CPlaceLayer* pLayer = FindId(m_layerIds.pairs, nId);
    if (!pLayer)
        throw CPlaceException("Can't find layer by ID : '%d'", static_cast<int32_t>(nId));
    return pLayer;
}

// A child can be read before its parent, so the link is kept as an id until the objects are in.
void CPlaceDocument::AddDeferredParent(CPlaceObject* pObject, uint32_t nParentId)
{
    m_deferredParents.emplace_back(pObject, nParentId);
}

void CPlaceDocument::ResolveDeferredParents()
{
    // Swapped out first, so the pending list is empty even when an unknown parent id throws below.
    std::vector<std::pair<CPlaceObject*, uint32_t>> links;
    links.swap(m_deferredParents);
    for (const auto& [pObject, nParentId] : links)
        CPlaceObject::SetTransformParent(FindObjectById(nParentId), pObject, false);
    // A file can link objects into a loop that no matrix walk would leave. One walk up from every linked object,
    // each object entered once, finds any loop; checking each link as it is set would walk the whole place per link.
    std::unordered_map<const CPlaceObject*, size_t> walkOf;
    walkOf.reserve(links.size() * 2);
    // With A under B and B under C, walk 0 enters A, B and C, and walk 1 from B stops at once, at
    // an object walk 0 has already followed to the top. With C under A as well, walk 0 comes back
    // to A, which carries its own number: a loop.
    for (size_t nWalk = 0; nWalk < links.size(); ++nWalk) {
        for (const CPlaceObject* p = links[nWalk].first; p; p = p->GetTransformParent()) {
            const auto [it, bNew] = walkOf.emplace(p, nWalk);
            if (bNew)
                continue;
            if (it->second != nWalk)
                break;
            // Back at an object of this walk: the links close a loop. None of them is kept.
            for (const auto& link : links)
                CPlaceObject::SetTransformParent(nullptr, link.first, false);
            throw CPlaceException("%s", CPlaceObject::kTransformLoopMessage);
        }
    }
}

// ResolveLinks runs while both id tables are still filled. The caller can keep the object ids for
// later lookups, but the layer ids go in either case.
void CPlaceDocument::FinishLoad(bool bClearObjectIds)
{
    CPlaceObjectIterator it(*this);
    while (it.Next())
        it.GetCurrent()->ResolveLinks();
    if (bClearObjectIds)
        m_objectIds.pairs.clear();
    m_layerIds.pairs.clear();
}

void CPlaceDocument::VisitReferences(IPlaceReferenceVisitor& visitor)
{
    for (CPlaceLayer* pLayer : m_layers) {
        for (CPlaceObject* pObject : pLayer->GetObjects())
            pObject->VisitReferences(visitor);
    }
}

void CPlaceDocument::DropReferences(CPlaceObject& dying)
{
    for (CPlaceLayer* pLayer : m_layers) {
        // A drop may destroy nothing, but the list is read afresh each step in case it shrinks.
        for (size_t i = 0; i < pLayer->GetObjects().size(); ++i)
            pLayer->GetObjects()[i]->DropReferences(dying);
    }
}

// Names the objects that hold one sprite reference, as in (Layer: 'Back', Object: 'Tree') (Layer:
// 'Front', Object: 'Rock'). A new finder per object keeps a hit from carrying over to the next.
// The text stays empty when no object holds it.
CString CPlaceDocument::DescribeReferences(const CPlaceSpriteRef* pReference)
{
    class CFinder : public IPlaceReferenceVisitor {
    public:
        explicit CFinder(const CPlaceSpriteRef* pWanted) : m_pWanted(pWanted) {}
        void VisitReference(CPlaceSpriteRef*& pReference) override { m_bFound |= pReference == m_pWanted; }
        const CPlaceSpriteRef* m_pWanted;
        bool m_bFound = false;
    };
    CString text;
    CPlaceObjectIterator it(*this);
    while (it.Next()) {
        CPlaceObject* pObject = it.GetCurrent();
        CFinder finder(pReference);
        // Groups pass the visitor on to their children, which the walk reaches themselves.
        if (Engine::DynamicCast<CPlaceGroupObject>(pObject))
            continue;
        pObject->VisitReferences(finder);
        if (!finder.m_bFound)
            continue;
        const CPlaceLayer* pLayer = pObject->GetOwnerLayer();
        if (!text.IsEmpty())
            text += " ";
        text += CString::Format("(Layer: '%s', Object: '%s')", pLayer ? pLayer->GetName().CStr() : "",
                                pObject->GetName().CStr());
    }
    return text;
}

namespace {

constexpr uint32_t kThumbnailChunk = 0x424D4854;
constexpr uint32_t kThumbnailVersion = 4096;
constexpr uint32_t kFirstWord = 100000;
constexpr uint32_t kViewChunk = 0xEBACB;
constexpr uint32_t kViewVersion = 272;
constexpr uint32_t kCameraBlockChunk = 0xAAAA;
constexpr uint32_t kCameraBlockVersion = 259;
constexpr uint32_t kEmitterFilesChunk = 0xAB2;
constexpr uint32_t kEmitterFilesVersion = 257;
constexpr uint32_t kEmitterFilesInnerChunk = 0x1A09;
constexpr uint32_t kEditorChunk = 0xA1A1;
constexpr uint32_t kEditorVersion = 258;
constexpr uint32_t kEditorEntryChunk = 0x1515;
constexpr uint32_t kEditorEntryVersion = 257;
// A layer record: its chunk header at least.
constexpr int64_t kMinLayerBytes = 12;
// An emitter entry: id and two empty strings.
constexpr int64_t kMinEmitterEntryBytes = 4 + 1 + 1;
constexpr int64_t kMinEditorEntryBytes = 12 + 8;

// Camera block flag word: bit, flag index, whether the bit is set when the flag is false.
struct SCameraFlagBit {
    int bit;
    int flag;
    bool inverted;
};
// One table serves writing and reading, so the two cannot drift apart. Row {5, 7, true} sets bit 5
// when flag 7 is false. Flags 0 to 2 have no row: they are not stored, and reading leaves them as
// they were.
constexpr SCameraFlagBit kCameraFlagBits[] = {
    {4, 3, false},  {5, 7, true},   {6, 6, true},   {7, 8, false},  {8, 5, false},  {9, 13, true},
    {10, 14, true}, {11, 9, true},  {12, 11, true}, {13, 10, true}, {14, 12, false}, {15, 4, true},
};

}  // namespace

CPlaceCameraSettings::CPlaceCameraSettings()
    : m_abFlags{false, true, true, true, true, false, true, true, false, true, true, true, false, true, true}
{
    // Inverse of half the extent seen at the camera's distance. For an angle of 0.7853982 and a
    // distance of 100 that is 1 / (0.4142 * 100), about 0.0241.
    m_fScale = 1.0f / (std::tan(m_fFieldOfView / 2.0f) * m_fDistance);
}

// The order of the fields is the file format, so a change needs a new block version and a branch
// in the reader. Two layouts are read: up to version 257 an extra word comes first and the eye,
// the floats and the camera id are absent.
void CPlaceCameraSettings::Serialize(CArchive& ar, CPlaceDocument& document)
{
    if (ar.IsWriting()) {
        ar.BeginChunk(kCameraBlockChunk, kCameraBlockVersion);
        ar.WriteInt32(m_nValueA);
        ar.WriteInt32(m_nValueE);
        ar.WriteUInt32(m_nValueF);
        uint32_t nWord = 0;
        for (const SCameraFlagBit& bit : kCameraFlagBits) {
            if (m_abFlags[bit.flag] != bit.inverted)
                nWord |= 1u << bit.bit;
        }
        ar.WriteUInt32(nWord);
        ar.WriteUInt32(0);
        ar.WriteUInt32(m_nValueG);
        ar.WriteUInt32(m_nValueH);
        ar.WriteUInt32(m_nValueC);
        ar.WriteUInt32(m_nValueD);
        ar.WriteVector3(m_eye.x, m_eye.y, m_eye.z);
        ar.WriteFloat(m_fFieldOfView);
        ar.WriteFloat(m_fDistance);
        ar.WriteFloat(m_fValueI);
        ar.WriteFloat(m_fValueJ);
        ar.WriteFloat(m_fValueK);
        ar.WriteFloat(m_fZoom);
        ar.WriteUInt32(m_pActiveCamera ? document.IdOf(m_pActiveCamera) : 0);
        ar.EndChunk();
        return;
    }
    const uint32_t nVersion = ReadPlaceChunkHeader(ar, kCameraBlockChunk).version;
    if (nVersion < 258)
        ar.ReadUInt32();
    m_nValueA = ar.ReadInt32();
    m_nValueE = ar.ReadInt32();
    m_nValueF = ar.ReadUInt32();
    const uint32_t nWord = ar.ReadUInt32();
    for (const SCameraFlagBit& bit : kCameraFlagBits)
        m_abFlags[bit.flag] = (((nWord >> bit.bit) & 1u) != 0) != bit.inverted;
    ar.ReadUInt32();
    m_nValueG = ar.ReadUInt32();
    m_nValueH = ar.ReadUInt32();
    m_nValueC = ar.ReadUInt32();
    m_nValueD = ar.ReadUInt32();
    if (nVersion > 257) {
        ar.ReadTriple32(m_eye.x, m_eye.y, m_eye.z);
        m_fFieldOfView = ar.ReadFloat();
        m_fDistance = ar.ReadFloat();
        m_fValueI = ar.ReadFloat();
        m_fValueJ = ar.ReadFloat();
        m_fValueK = ar.ReadFloat();
        m_fZoom = ar.ReadFloat();
        // The objects are not read yet, so just the id is kept; the document's Serialize turns it
        // into m_pActiveCamera at its end.
        m_nPendingCamera = ar.ReadUInt32();
    } else {
        // Older blocks carry no such values, so a fixed view is set, with the eye at z -100 to go
        // with the distance of 100. The two words that follow are read to keep the stream in step.
        m_eye = {0.0f, 0.0f, -100.0f};
        m_fFieldOfView = 0.7853982f;
        m_fDistance = 100.0f;
        m_fValueI = m_fValueJ = m_fValueK = 0.0f;
        m_fZoom = 1.0f;
        ar.ReadUInt32();
        ar.ReadUInt32();
    }
}

void CPlaceEditorSettings::Serialize(CArchive& ar)
{
    if (ar.IsWriting()) {
        ar.BeginChunk(kEditorChunk, kEditorVersion);
        ar.WriteUInt32(m_nValueP);
        uint32_t nWord = 0;
        for (int i = 0; i < 7; ++i) {
            if (m_abFlags[i])
                nWord |= 1u << i;
        }
        ar.WriteUInt32(nWord);
        ar.WriteUInt32(m_nValueQ);
        ar.WriteUInt32(m_nValueR);
        ar.WriteUInt32(m_nValueS);
        ar.WriteUInt32(m_nValueT);
        // The count stands before the entries, so it must leave out what the loop below skips:
        // with five entries, two of them transient, it is 3.
        const auto nKept = std::count_if(m_entries.begin(), m_entries.end(),
                                         [](const SEntry& entry) { return !entry.bTransient; });
        ar.WriteUInt32(static_cast<uint32_t>(nKept));
        for (const SEntry& entry : m_entries) {
            if (entry.bTransient)
                continue;
            ar.BeginChunk(kEditorEntryChunk, kEditorEntryVersion);
            ar.WriteUInt32(entry.first);
            ar.WriteUInt32(entry.second);
            ar.EndChunk();
        }
        ar.EndChunk();
        return;
    }
    m_entries.clear();
    const uint32_t nVersion = ReadPlaceChunkHeader(ar, kEditorChunk).version;
    m_nValueP = ar.ReadUInt32();
    if (nVersion > 257) {
        const uint32_t nWord = ar.ReadUInt32();
        for (int i = 0; i < 7; ++i)
            m_abFlags[i] = ((nWord >> i) & 1u) != 0;
    } else {
        // The older form has four flags as single bools; flags 4 to 6 keep the values they had.
        for (int i = 0; i < 4; ++i)
            m_abFlags[i] = ar.ReadBool();
    }
    m_nValueQ = ar.ReadUInt32();
    m_nValueR = ar.ReadUInt32();
    m_nValueS = ar.ReadUInt32();
    m_nValueT = ar.ReadUInt32();
    m_entries.resize(ReadPlaceRecordCount(ar, kMinEditorEntryBytes));
    for (SEntry& entry : m_entries) {
        ReadPlaceChunkHeader(ar, kEditorEntryChunk);
        entry.first = ar.ReadUInt32();
        entry.second = ar.ReadUInt32();
        entry.bTransient = false;
    }
}

// Saves the file and emitter name behind each emitter id, then the list of file names. Reading
// also makes the document's file list match the saved one: absent files are created, and files the
// place does not name are removed.
void CPlaceDocument::SerializeEmitterFiles(CArchive& ar)
{
    auto& references = m_pGlimFiles->GetReferences();
    if (ar.IsWriting()) {
        ar.BeginChunk(kEmitterFilesChunk, kEmitterFilesVersion);
        ar.WriteUInt32(0);
        // Rebuilt from the live objects, so that references of objects deleted in the meantime are
        // not written.
        references.clear();
        ForEachEmitterObject([&](CPlaceGlimObject& object) {
            CPlaceEmitterRuntime* pRuntime = object.GetEmitter();
            references[IdOf(pRuntime)] = {pRuntime->GetEmitterName(), pRuntime->GetFile(), false};
        });
        ar.WriteUInt32(static_cast<uint32_t>(references.size()));
        for (const auto& [nId, entry] : references) {
            ar.WriteUInt32(nId);
            ar.WriteString(entry.pFile ? entry.pFile->GetName() : CString());
            ar.WriteString(entry.emitterName);
        }
        ar.BeginChunk(kEmitterFilesInnerChunk, 257);
        ar.EndChunk();
        ar.WriteUInt32(static_cast<uint32_t>(m_pGlimFiles->GetFileCount()));
        for (int32_t i = 0; i < m_pGlimFiles->GetFileCount(); ++i)
            ar.WriteString(m_pGlimFiles->GetFile(i)->GetName());
        ar.EndChunk();
        return;
    }
    ReadPlaceChunkHeader(ar, kEmitterFilesChunk);
    ar.ReadUInt32();
    struct SRead {
        uint32_t nId;
        CString fileName;
        CString emitterName;
        CPlaceGlimFile* pFile = nullptr;
    };
    // The entries come before the file list in the stream, so they wait here with a name until the
    // files below give them a pointer.
    std::vector<SRead> entries(ReadPlaceRecordCount(ar, kMinEmitterEntryBytes));
    for (SRead& entry : entries) {
        entry.nId = ar.ReadUInt32();
        ar.ReadString(entry.fileName);
        ar.ReadString(entry.emitterName);
    }
    ar.SkipChunk(ar.ReadChunkHeader());
    const uint32_t nFiles = ReadPlaceRecordCount(ar, 1);
    std::set<const CPlaceGlimFile*> named;
    for (uint32_t i = 0; i < nFiles; ++i) {
        CString name;
        ar.ReadString(name);
        CPlaceGlimFile* pFile = m_pGlimFiles->FindFile(name);
        if (!pFile) {
            CRefPtr<CPlaceGlimFile> pCreated = m_pGlimFiles->CreateFile(name);
            m_pGlimFiles->AddFile(pCreated);
            pFile = pCreated.Get();
        }
        named.insert(pFile);
        for (SRead& entry : entries) {
            if (entry.fileName == name)
                entry.pFile = pFile;
        }
    }
    // Goes backwards because removing a file moves the later ones down, while the files still to
    // be tested keep their indexes. It waits for the whole list to be read, when the set of named
    // files is complete.
    for (int32_t i = m_pGlimFiles->GetFileCount(); i-- > 0;) {
        CPlaceGlimFile* pFile = m_pGlimFiles->GetFile(i);
        if (named.count(pFile) == 0)
            m_pGlimFiles->RemoveFile(pFile);
    }
    // An entry whose file was not in the list is an error. Storing replaces an entry of the same
    // id and leaves other ids in the map.
    for (const SRead& entry : entries) {
        if (!entry.pFile)
            throw Engine::CException("Unknown glim filename '%s'", entry.fileName.CStr());
        CPlaceGlimFileList::SEmitterEntry& stored = references[entry.nId];
        stored.emitterName = entry.emitterName;
        stored.pFile = entry.pFile;
    }
}

// Both directions must keep the same order, and some of it matters in itself: property values are
// stored by keys that the registry chunk defines, so the registry comes first. The camera block
// holds the id of an object that comes later with the layers.
void CPlaceDocument::Serialize(CArchive& ar)
{
    if (ar.IsWriting()) {
        ar.WriteUInt32(kMagic);
        ar.WriteUInt32(kVersion);
        ar.BeginChunk(kThumbnailChunk, kThumbnailVersion);
        ar.WriteUInt32(static_cast<uint32_t>(m_thumbnail.size()));
        if (!m_thumbnail.empty())
            ar.WriteBytes(m_thumbnail.data(), static_cast<int>(m_thumbnail.size()));
        ar.EndChunk();
        ar.BeginChunk(kMagic, kVersion);
        ar.WriteUInt32(kFirstWord);
        ar.BeginChunk(kViewChunk, kViewVersion);
        ar.WriteFloat(m_fViewValue);
        ar.WriteUInt32(m_nViewColor2);
        ar.WriteUInt32(m_nViewColor1);
        ar.EndChunk();
        m_camera.Serialize(ar, *this);
        SerializeEmitterFiles(ar);
        m_registry.Serialize(ar);
        m_properties.Serialize(ar);
        m_pSpriteFiles->Serialize(ar);
        ar.WriteUInt32(static_cast<uint32_t>(m_layers.size()));
        for (CPlaceLayer* pLayer : m_layers)
            pLayer->Serialize(ar, static_cast<int32_t>(kVersion));
        m_editor.Serialize(ar);
        SerializeStringList(ar, m_strings);
        ar.EndChunk();
        return;
    }
    if (ar.ReadUInt32() != kMagic)
        throw CPlaceException("Wrong place file ID");
    const uint32_t nFileVersion = ar.ReadUInt32();
    if (nFileVersion > kVersion)
        throw CPlaceException("PlaceSDK is outdated");
    // Files before 4146 have no thumbnail chunk. An unwanted one is skipped by its header, and
    // m_thumbnail stays as it was.
    if (nFileVersion >= 4146) {
        const CArchive::SChunkHeader thumbnail = ReadPlaceChunkHeader(ar, kThumbnailChunk);
        if (!m_bLoadThumbnail) {
            ar.SkipChunk(thumbnail);
        } else {
            const uint32_t nSize = ReadPlaceRecordCount(ar, 1);
            m_thumbnail.resize(nSize);
            if (nSize != 0)
                ar.ReadBytes(m_thumbnail.data(), static_cast<int>(nSize));
        }
    }
    // The place chunk has its own version beside the one at the file's start. The writer gives
    // both kVersion, but on reading the emitter files and layers go by this one, the thumbnail and
    // the string list by the other.
    const int32_t nPlaceVersion = static_cast<int32_t>(ReadPlaceChunkHeader(ar, kMagic).version);
    ar.ReadUInt32();
    ReadPlaceChunkHeader(ar, kViewChunk);
    m_fViewValue = ar.ReadFloat();
    m_nViewColor2 = ar.ReadUInt32();
    m_nViewColor1 = ar.ReadUInt32();
    m_camera.Serialize(ar, *this);
    if (nPlaceVersion > 4112)
        SerializeEmitterFiles(ar);
    m_registry.Serialize(ar);
    m_properties.Serialize(ar);
    m_pSpriteFiles->Serialize(ar);
    const uint32_t nLayers = ReadPlaceRecordCount(ar, kMinLayerBytes);
    // Links left over from a load that threw could point at objects that are gone.
    m_deferredParents.clear();
    m_layerIds.pairs.reserve(m_layerIds.pairs.size() + nLayers);
    m_layers.reserve(m_layers.size() + nLayers);
    for (uint32_t i = 0; i < nLayers; ++i) {
        CPlaceLayer* pLayer = m_pFactory->CreateLayer(*this);
        // Added before its contents are read, so a layer whose reading throws is not left without
        // an owner.
        m_pFactory->AddLayer(*this, pLayer, -1);
        pLayer->Serialize(ar, nPlaceVersion);
    }
    // Sorting has to come before the parent links and the camera lookup, as both search the id
    // tables.
    SortIdMaps();
    ResolveDeferredParents();
    m_editor.Serialize(ar);
    if (nFileVersion >= 4133)
        SerializeStringList(ar, m_strings);
    // Id 0 and an object of another type both end in no active camera, while an id that was not
    // registered throws.
    CPlaceObject* pCamera = FindObjectById(m_camera.m_nPendingCamera);
    m_camera.m_pActiveCamera = pCamera && pCamera->GetTypeId() == CPlaceObject::TYPE_CAMERA
                                   ? Engine::DynamicCast<CPlaceCameraObject>(pCamera)
                                   : nullptr;
    m_camera.m_nPendingCamera = 0;
}

void CPlaceDocument::RunAfterLoad()
{
    CPlaceObjectIterator it(*this);
    while (it.Next())
        it.GetCurrent()->AfterLoad(0);
}

// Collects the used references whose file has no emitter of the wanted name and reports them as
// one message, a line for each. Nothing is sent when none is missing or no reporter is set.
void CPlaceDocument::ReportMissingEmitters(CPlaceGlimFileList& list, const CString& placePath)
{
    std::set<std::pair<std::string, const CPlaceGlimFile*>> seen;
    CString text;
    for (const auto& [nId, entry] : list.GetReferences()) {
        if (!entry.bUsed || !entry.pFile)
            continue;
        // Ten references to the same missing emitter of the same file give one line, not ten.
        if (!seen.insert({entry.emitterName.CStr(), entry.pFile}).second)
            continue;
        bool bFound = false;
        for (int32_t i = 0; i < entry.pFile->GetEmitterCount() && !bFound; ++i) {
            const char* pName = entry.pFile->GetEmitterName(i);
            bFound = pName ? entry.emitterName == CString(pName) : entry.emitterName.IsEmpty();
        }
        if (bFound)
            continue;
        if (!text.IsEmpty())
            text += "\n";
        text += CString::Format("Unable to find glim emitter '%s' in '%s'", entry.emitterName.CStr(),
                                entry.pFile->GetName().CStr());
        if (!placePath.IsEmpty())
            text += CString::Format(" references from '%s'", placePath.CStr());
    }
    if (!text.IsEmpty() && list.GetReporter())
        list.GetReporter()->OnMessage(text);
}

// Sets flags and rebuilds nothing here. The type id is tested beside the cast, so a sprite object
// of type TYPE_SPRITE_WITHOUT_SPRITE is left unmarked.
void CPlaceDocument::MarkGraphicsDirty()
{
    CPlaceObjectIterator it(*this);
    while (it.Next()) {
        CPlaceObject* pObject = it.GetCurrent();
        if (auto* pMesh = Engine::DynamicCast<CPlaceMeshObject>(pObject); pMesh && pMesh->GetTypeId() == CPlaceObject::TYPE_MESH)
            pMesh->m_bRenderFlag1 = true;
        else if (auto* pSprite = Engine::DynamicCast<CPlaceSpriteObject>(pObject);
                 pSprite && pSprite->GetTypeId() == CPlaceObject::TYPE_SPRITE)
            pSprite->m_nSpriteFlags |= CPlaceSpriteObject::SPRITE_GRAPHICS_DIRTY;
    }
}

void CPlaceDocument::StartMeshModifiers()
{
    CPlaceObjectIterator it(*this);
    while (it.Next()) {
        if (auto* pMesh = Engine::DynamicCast<CPlaceMeshObject>(it.GetCurrent()))
            pMesh->ResetModifiers();
    }
}

// Compares addresses from the front. The -1 for a layer outside the document must not be used as
// an index, though InsertLayer takes it as the end.
int32_t IndexOfPointer(const CPlaceDocument& document, const CPlaceLayer* pLayer)
{
    for (int32_t i = 0; i < document.GetLayerCount(); ++i) {
        if (document.GetLayer(i) == pLayer)
            return i;
    }
    return -1;
}

}  // namespace PlaceSDK
