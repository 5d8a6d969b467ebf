#include "sdk/place/PlaceFile.h"

#include "engine/core/Exception.h"
#include "engine/reflection/Holders.h"
#include "engine/reflection/TypeRegistry.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceMeshModifier.h"
#include "sdk/place/PlaceObjectKinds.h"

namespace PlaceSDK {

using Engine::CRefPtr;
using Engine::CString;

Engine::ClassTypeNode* CPlaceFile::GetStaticType()
{
    static Engine::ClassTypeNode s_node{Engine::CReferenced::GetStaticType()};
    return &s_node;
}

Engine::ClassTypeNode* CPlaceFile::GetType() const { return GetStaticType(); }

CPlaceFile::CPlaceFile() : m_document(*this, m_spriteFiles, m_glimFiles, this) {}

CPlaceFile::~CPlaceFile() { m_document.Clear(); }

void CPlaceFile::AttachEmitterCallbacks(CPlaceGlimObject& object)
{
    if (CPlaceEmitterRuntime* pRuntime = object.GetEmitter())
        pRuntime->SetCallbackObject(&object);
}

void CPlaceFile::AttachModifier(CPlaceMeshObject& mesh, CPlaceBaseMeshModifier* pModifier)
{
    mesh.GetModifiers().push_back(pModifier);
}

void CPlaceFile::DetachModifier(CPlaceMeshObject& mesh, CPlaceBaseMeshModifier* pModifier)
{
    RemovePointer(mesh.GetModifiers(), pModifier);
}

CPlaceLayer* CPlaceFile::CreateLayer(CPlaceDocument& document) { return new CPlaceLayer(document); }

CPlaceBaseMeshModifier* CPlaceFile::CreateModifier(Engine::Reflection::CType* pType, CPlaceMeshObject& mesh)
{
    Engine::Reflection::CType* pBase = Engine::Reflection::DescriptorOf(CPlaceBaseMeshModifier::GetStaticType());
    const bool bModifier = pType && (pType == pBase || pType->IsDerivedFrom(pBase)) && !pType->IsAbstract();
    const CString name = pType ? pType->GetFullName() : CString();
    if (bModifier) {
        Engine::Reflection::CValueList args;
        Engine::Reflection::CValue meshArgument;
        Engine::Reflection::Box(meshArgument, &mesh);
        args.PushBack(meshArgument);
        try {
            Engine::Reflection::CValue instance;
            pType->CreateInstance(args, nullptr, instance);
            if (auto* pModifier = Engine::Reflection::Unbox<CPlaceBaseMeshModifier*>(instance))
                return pModifier;
        } catch (int) {
            // No constructor that takes the mesh: reported below like any class that is no modifier.
        }
    }
    throw Engine::CException("Class '%s' must be derived from PlaceSDK::CPlaceBaseModifier", name.CStr());
}

void CPlaceFile::DestroyModifier(CPlaceBaseMeshModifier* pModifier) { delete pModifier; }

void CPlaceFile::DestroyLayer(CPlaceLayer* pLayer) { delete pLayer; }

void CPlaceFile::DestroyObject(CPlaceObject* pObject) { delete pObject; }

void CPlaceFile::AddLayer(CPlaceDocument& document, CPlaceLayer* pLayer, int32_t nIndex)
{
    document.InsertLayer(pLayer, nIndex);
}

CPlaceObject* CPlaceFile::CreateSpriteObject(CPlaceDocument& document) { return new CPlaceSpriteObject(document); }
CPlaceObject* CPlaceFile::CreateSplineObject(CPlaceDocument& document) { return new CPlaceSplineObject(document); }
CPlaceObject* CPlaceFile::CreateMeshObject(CPlaceDocument& document) { return new CPlaceMeshObject(document); }
CPlaceObject* CPlaceFile::CreatePointObject(CPlaceDocument& document) { return new CPlacePointObject(document); }
CPlaceObject* CPlaceFile::CreateCameraObject(CPlaceDocument& document) { return new CPlaceCameraObject(document); }
CPlaceObject* CPlaceFile::CreateGroupObject(CPlaceDocument& document) { return new CPlaceGroupObject(document); }
CPlaceObject* CPlaceFile::CreateEmitterObject(CPlaceDocument& document) { return new CPlaceGlimObject(document); }

void CPlaceFile::MoveToGroup(CPlaceGroupObject& group, CPlaceObject* pObject, int32_t nIndex)
{
    AddObjectToGroup(pObject, group, nIndex);
}

void CPlaceFile::MoveToLayer(CPlaceLayer& layer, CPlaceObject* pObject, int32_t nIndex)
{
    AddObjectToLayer(layer, pObject, nIndex);
}

void CPlaceFile::RemoveFromParent(CPlaceObject* pObject) { RemoveObjectFromGroup(pObject); }

void CPlaceFile::RemoveFromLayer(CPlaceObject* pObject)
{
    if (CPlaceLayer* pLayer = pObject->GetOwnerLayer())
        RemoveObjectFromLayer(*pLayer, pObject);
}

CPlaceTransform* CPlaceFile::CreateTransform() { return new CPlaceTransform(); }

void CPlaceFile::DestroyTransform(CPlaceTransform* pTransform) { delete pTransform; }

CRefPtr<CPlaceEmitterRuntime> CPlaceFile::CreateEmitterRuntime(CPlaceGlimFile* pFile, const CString& emitterName)
{
    return CRefPtr<CPlaceEmitterRuntime>(new CPlaceEmitterRuntime(pFile, emitterName));
}

Engine::Geometry::CSpline* CPlaceFile::CreateRegion()
{
    auto* pSpline = new Engine::Geometry::CSpline();
    pSpline->SetClosed(true);
    return pSpline;
}

void CPlaceFile::DestroyRegion(Engine::Geometry::CSpline* pSpline) { delete pSpline; }

}  // namespace PlaceSDK
