/*
 * Converts a camera's field of view between degrees and radians, and gives the mesh wrapper one
 * child beyond its parameters: the list of its modifiers' wrappers. The list is made first in the
 * constructor and linked last, and the destructor detaches it again. The index-based accessors
 * test for the list's slot and leave other indices to the base class. New modifier wrappers are
 * held as references of the list, not of the mesh wrapper.
 */
#include "engine/anim/AniPlaceObjects.h"

#include "engine/anim/AniMeshModifiers.h"
#include "engine/core/Archive.h"
#include "sdk/place/PlaceObjectKinds.h"

void CAniCameraObject::SetFOV(float fDegrees)
{
    if (auto* pCamera = GetPlaceObjectAs<PlaceSDK::CPlaceCameraObject>())
        pCamera->m_fFieldOfView = fDegrees * kAniDegreesToRadians;
}

float CAniCameraObject::GetFOV() const
{
    const auto* pCamera = GetPlaceObjectAs<PlaceSDK::CPlaceCameraObject>();
    // A wrapper without a camera object reads 0 degrees, in step with SetFOV, which then stores
    // nothing.
    return pCamera ? pCamera->m_fFieldOfView * kAniRadiansToDegrees : 0.0f;
}

// --- mesh -----------------------------------------------------------------------------------------------------

namespace {

// Scene data from this version on carries the mesh's modifier list.
constexpr uint32_t kFirstVersionWithModifierList = 261;

// A list in the arena (the heap without one) that gives its block back when its constructor throws.
Engine::CRefPtr<CAniMeshModifierList> NewModifierList(Engine::Scene::CObjectArena* pArena, CAniMeshObject* pOwner)
{
    // Placement new needs raw memory, and the catch block has to return it to the place it came
    // from.
    void* pMemory = pArena ? pArena->Allocate(sizeof(CAniMeshModifierList)) : ::operator new(sizeof(CAniMeshModifierList));
    try {
        return Engine::CRefPtr<CAniMeshModifierList>(
            new (pMemory) CAniMeshModifierList(Engine::Scene::CCreationParams{pArena, nullptr}, pOwner));
    } catch (...) {
        if (pArena)
            pArena->Free(pMemory);
        else
            ::operator delete(pMemory);
        throw;
    }
}

}  // namespace

CAniMeshObject::CAniMeshObject(const Engine::Scene::CCreationParams& params) : CAniPlaceBaseObject(params)
{
    // The list receives a raw pointer to this wrapper, so each way out of the wrapper's life has
    // to call ClearOwner.
    m_pModifierList = NewModifierList(params.pArena, this);
    try {
        Finish(this, params);
        // Last: once linked, the list holds this wrapper as its dependent, which a failed construction could not
        // undo.
        AddReference(m_pModifierList.Get(), 0);
    } catch (...) {
        // The destructor does not run for a constructor that throws, so the owner pointer is
        // cleared here.
        m_pModifierList->ClearOwner();
        m_pModifierList = nullptr;
        throw;
    }
}

CAniMeshObject::~CAniMeshObject()
{
    if (m_pModifierList) {
        // GetModifierListObject hands out counted references, so the list can outlive this wrapper
        // and must not keep pointing to it.
        m_pModifierList->ClearOwner();
        m_pModifierList = nullptr;
    }
}

bool CAniMeshObject::Serialize(CArchive& ar, uint32_t nVersion)
{
    if (!CAniPlaceBaseObject::Serialize(ar, nVersion))
        return false;
    // The same test governs reading and writing, so data written at version 260 ends where a read
    // at 260 stops.
    if (nVersion >= kFirstVersionWithModifierList)
        m_pModifierList->Serialize(ar, nVersion);
    return true;
}

Engine::CRefPtr<CAniMeshModifierList> CAniMeshObject::GetModifierListObject() const
{
    return m_pModifierList;
}

void CAniMeshObject::AddModifierWrapper(PlaceSDK::CPlaceAnimObject* pWrapper)
{
    m_pModifierList->AddReference(pWrapper, 0);
}

Engine::Scene::CReferenceTarget& CAniMeshObject::GetModifierList()
{
    return *m_pModifierList;
}

Engine::CRefPtr<Engine::Scene::CAnimatable> CAniMeshObject::GetParamController(int nIndex) const
{
    // The list is a child but not a parameter: with 10 parameters, index 10 gives null here and 0
    // to 9 go to the base.
    return IsListSlot(nIndex) ? nullptr : CAniPlaceBaseObject::GetParamController(nIndex);
}

void CAniMeshObject::SetParamController(Engine::Scene::CAnimatable* pController, int nIndex)
{
    if (!IsListSlot(nIndex))
        CAniPlaceBaseObject::SetParamController(pController, nIndex);
}

int CAniMeshObject::GetNumSubAnims() const
{
    return GetNumParams() + 1;
}

Engine::CRefPtr<Engine::Scene::CAnimatable> CAniMeshObject::GetSubAnim(int nIndex) const
{
    if (IsListSlot(nIndex))
        return Engine::CRefPtr<Engine::Scene::CAnimatable>(m_pModifierList.Get());
    return CAniPlaceBaseObject::GetSubAnim(nIndex);
}

Engine::CString CAniMeshObject::GetSubAnimName(int nIndex) const
{
    return IsListSlot(nIndex) ? Engine::CString("ModifierList") : CAniPlaceBaseObject::GetSubAnimName(nIndex);
}

Engine::Reflection::CProperty* CAniMeshObject::GetParamProperty(int nIndex) const
{
    return IsListSlot(nIndex) ? nullptr : CAniPlaceBaseObject::GetParamProperty(nIndex);
}
