#include "sdk/place/PlaceDocument.h"

#include "engine/core/PlaceException.h"
#include "sdk/place/PlaceObjectKinds.h"

#include <algorithm>

namespace PlaceSDK {

using Engine::CRefPtr;
using Engine::CString;

Engine::ClassTypeNode* CPlaceGlimFile::GetStaticType()
{
    static Engine::ClassTypeNode s_node{Engine::CReferenced::GetStaticType()};
    return &s_node;
}

Engine::ClassTypeNode* CPlaceGlimFile::GetType() const { return GetStaticType(); }

CRefPtr<CPlaceGlimFile> CPlaceGlimFileList::CreateFile(const CString& name)
{
    return CRefPtr<CPlaceGlimFile>(new CPlaceGlimFile(name));
}

CPlaceGlimFile* CPlaceGlimFileList::FindFile(const CString& name) const
{
    for (const CRefPtr<CPlaceGlimFile>& pFile : m_files) {
        const CString& fileName = pFile->GetName();
        if (fileName.IsEmpty() ? name.IsEmpty() : fileName.CompareNoCase(name) == 0)
            return pFile.Get();
    }
    return nullptr;
}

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

CPlaceDocument::~CPlaceDocument()
{
    if (m_pSpriteFiles->GetTable() == this)
        m_pSpriteFiles->SetTable(nullptr);
    if (m_pGlimFiles->GetDocument() == this)
        m_pGlimFiles->SetDocument(nullptr);
    CPlaceObjectIterator it(*this);
    while (it.Next())
        CPlaceObject::SetTransformParent(nullptr, it.GetCurrent(), false);
    Clear();
}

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
    while (!m_layers.empty())
        DestroyFirstLayer();
    m_properties.RemoveAll();
    m_registry.RemoveAllSettings();
    m_pActiveCamera = nullptr;
}

int32_t CPlaceDocument::CountObjects() const
{
    int32_t nCount = 0;
    CPlaceObjectIterator it(*this);
    while (it.Next())
        ++nCount;
    return nCount;
}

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

template <class T>
T* FindId(const std::vector<std::pair<uint32_t, T*>>& pairs, uint32_t nId)
{
    const auto it = std::lower_bound(pairs.begin(), pairs.end(), nId,
                                     [](const std::pair<uint32_t, T*>& pair, uint32_t id) { return pair.first < id; });
    return it != pairs.end() && it->first == nId ? it->second : nullptr;
}

}  // namespace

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

void CPlaceDocument::AddDeferredParent(CPlaceObject* pObject, uint32_t nParentId)
{
    m_deferredParents.emplace_back(pObject, nParentId);
}

void CPlaceDocument::ResolveDeferredParents()
{
    std::vector<std::pair<CPlaceObject*, uint32_t>> links;
    links.swap(m_deferredParents);
    // A file can link objects into a loop that no matrix walk would leave: such a link is refused.
    for (const auto& [pObject, nParentId] : links)
        CPlaceObject::SetTransformParent(FindObjectById(nParentId), pObject, true);
}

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

int32_t IndexOfPointer(const CPlaceDocument& document, const CPlaceLayer* pLayer)
{
    for (int32_t i = 0; i < document.GetLayerCount(); ++i) {
        if (document.GetLayer(i) == pLayer)
            return i;
    }
    return -1;
}

}  // namespace PlaceSDK
