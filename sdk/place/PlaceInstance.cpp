/*
 * Carries out what game code asks of a place through its layer and object handles. A layer handle
 * passes name lookups on to the place file and starts walks over the document's objects; it may
 * stand for no layer, which lookups and walks test for first. An object handle forwards to its
 * object and governs that object's lifetime: constructing it registers it with the object, and
 * destroying it ends the object too.
 */
#include "sdk/place/PlaceInstance.h"

#include "engine/core/Exception.h"
#include "engine/scene/Scene.h"
#include "sdk/place/PlaceDrawSupport.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceLayer.h"

namespace PlaceSDK {

using Engine::Geometry::CMatrix;
using Engine::Geometry::CMatrix23;

CPlaceCustomProperties& CPlaceLayerInstance::GetCustomProperties()
{
    return m_pLayer ? m_pLayer->GetCustomProperties() : m_pFile->GetCustomProperties();
}

CPlaceObjectInstance* CPlaceLayerInstance::FindObject(const char* pName) const
{
    return m_pLayer ? m_pFile->FindObject(*m_pLayer, pName) : nullptr;
}

CPlaceObjectInstance* CPlaceLayerInstance::GetObject(const char* pName) const
{
    if (!m_pLayer)
        throw Engine::CException("Can't find object '%s' in place layer '%s' in place file '%s'", pName ? pName : "",
                                 "", m_pFile->GetPath().CStr());
    return m_pFile->GetObject(*m_pLayer, pName);
}

CPlaceObjectInstance* CPlaceLayerInstance::GetObjectByName(const Engine::CString& name) const
{
    return GetObject(name.IsEmpty() ? nullptr : name.CStr());
}

Engine::CRefPtr<CPlaceFile> CPlaceLayerInstance::GetPlaceFile() const { return Engine::CRefPtr<CPlaceFile>(m_pFile); }

CPlaceObjectIterator CPlaceLayerInstance::BeginObjects() const
{
    const CPlaceDocument& document = m_pFile->GetDocument();
    if (!m_pLayer)
        return CPlaceObjectIterator(document);
    // The iterator takes a layer's position, so the pointer is searched for; a layer in third
    // place gives 2.
    int32_t nIndex = 0;
    while (nIndex < document.GetLayerCount() && document.GetLayer(nIndex) != m_pLayer)
        ++nIndex;
    return CPlaceObjectIterator(document, nIndex);
}

CPlaceObjectInstance::CPlaceObjectInstance(CPlaceObject& object) : m_pObject(&object) { object.SetInstance(this); }

CPlaceObjectInstance::~CPlaceObjectInstance()
{
    // The handle is detached first, so the object's destructor no longer finds it. Only the
    // destructor runs, as the memory belongs to the arena.
    CPlaceObject* pObject = m_pObject;
    pObject->SetInstance(nullptr);
    pObject->~CPlaceObject();
}

CPlaceCustomProperties& CPlaceObjectInstance::GetCustomProperties() { return m_pObject->GetCustomProperties(); }

CMatrix23 CPlaceObjectInstance::GetLocal2DTransform() const
{
    return To2D(CMatrix::Multiply(m_pObject->GetLocalMatrix(), m_pObject->GetUnitMatrix()));
}

CMatrix23 CPlaceObjectInstance::GetWorld2DTransform() const { return To2D(m_pObject->GetWorldMatrix()); }

void CPlaceObjectInstance::Draw(Engine::Graphics::CDrawContext&, float, float, bool, float) {}

void CPlaceObjectInstance::DrawAlone(float, float, bool, float) {}

CPlaceFile* CPlaceObjectInstance::GetPlaceFile() const
{
    return dynamic_cast<CPlaceFile*>(&m_pObject->GetDocument().GetFactory());
}

Engine::CRefPtr<Engine::Scene::CSubScene> CPlaceObjectInstance::GetAnimatingSubScene() const
{
    Engine::CRefPtr<CPlaceAnimObject> pWrapper = m_pObject->GetAnimObject();
    if (!pWrapper)
        return {};
    // Only the first dependent is looked at: when it is no sub-scene the result is null, even if a
    // later one would match. pDependent keeps it counted until the result holds its own reference.
    Engine::CRefPtr<Engine::Scene::CReferenceTarget> pDependent = pWrapper->GetFirstDependent();
    return Engine::CRefPtr<Engine::Scene::CSubScene>(Engine::DynamicCast<Engine::Scene::CSubScene>(pDependent.Get()));
}

}  // namespace PlaceSDK
