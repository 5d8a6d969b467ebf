#include "engine/scene/Animatable.h"

#include <utility>

#include "engine/reflection/Holders.h"
#include "engine/reflection/TypeRegistry.h"

namespace Engine::Scene {

CAnimatable::CAnimatable(const CCreationParams& params)
    : IReflectionAnimObject(params), m_params(CArenaStorage<CParam>(params.pArena))
{
}

CAnimatable::~CAnimatable()
{
    NotifyDependents(kRefMessageDetaching, false);
    ReleaseParams();
    m_target.Reset();
}

void CAnimatable::ReleaseParams()
{
    // Moved out first: a controller that the release destroys may reach back into this object.
    CParamList params(std::move(m_params));
    m_params.clear();
}

int CAnimatable::NotifyRefChanged(CReferenceTarget*, int nMessage)
{
    if (nMessage != kRefMessageChanged)
        return kRefResultContinue;
    const bool bUpdating = (m_nFlags & kFlagUpdating) != 0;
    m_nFlags |= kFlagChangedWhileUpdating;
    return bUpdating ? kRefResultStop : kRefResultContinue;
}

void CAnimatable::DeleteMe()
{
    CRefPtr<CReferenceTarget> self = KeepAlive();
    DeleteAllReferences();
    ReleaseParams();
}

CString CAnimatable::GetName() const
{
    if (m_target.IsEmpty())
        return CString();
    const IReflectionAnimObject* pTarget = Reflection::Unbox<IReflectionAnimObject*>(m_target);
    // An animatable that is its own target (and names nothing else) has no name to ask for.
    if (pTarget == nullptr || pTarget == this)
        return CString();
    return pTarget->GetName();
}

CRefPtr<CAnimatable> CAnimatable::GetParamController(int nIndex) const
{
    return m_params[static_cast<std::size_t>(nIndex)].controller;
}

void CAnimatable::SetParamController(CAnimatable* pController, int nIndex)
{
    m_params[static_cast<std::size_t>(nIndex)].controller = pController;
}

void CAnimatable::DeleteParamController(int nIndex)
{
    CRefPtr<CAnimatable> subAnim = GetSubAnim(nIndex);
    if (!subAnim.IsLive())
        return;
    subAnim->DeleteMe();
    SetParamController(nullptr, nIndex);
}

int CAnimatable::GetNumSubAnims() const
{
    return GetNumParams();
}

CRefPtr<CAnimatable> CAnimatable::GetSubAnim(int nIndex) const
{
    return GetParamController(nIndex);
}

CString CAnimatable::GetSubAnimName(int nIndex) const
{
    return m_params[static_cast<std::size_t>(nIndex)].pProperty->GetName();
}

Reflection::CProperty* CAnimatable::GetParamProperty(int nIndex) const
{
    return m_params[static_cast<std::size_t>(nIndex)].pProperty;
}

CString CAnimatable::GetClassName() const
{
    return Reflection::DescriptorOf(GetType())->GetShortName();
}

CSubAnimValueType CAnimatable::GetSubAnimValueType(int nIndex) const
{
    const Reflection::CProperty* pProperty = GetParamProperty(nIndex);
    if (pProperty == nullptr)
        return {};
    return {pProperty->GetValueType(), true};
}

void CAnimatable::ScaleKeyValues(CVisitedSet&, const Geometry::CVector3&) {}

void CAnimatable::OffsetKeyValues(CVisitedSet&, const Geometry::CVector3&) {}

void CAnimatable::CreateParamControllers()
{
    std::vector<Reflection::CProperty*> properties;
    Reflection::DescriptorOf(GetType())->GetAllProperties(properties);
    ReleaseParams();
    m_params.reserve(properties.size());
    for (Reflection::CProperty* pProperty : properties)
        AddParam(nullptr, pProperty);
}

void CAnimatable::AddParam(CAnimatable* pController, Reflection::CProperty* pProperty)
{
    if (pController != nullptr && pController->IsAlive())
        AddReference(pController, 0);
    m_params.push_back(CParam{pProperty, CRefPtr<CAnimatable>(pController)});
}

void CAnimatable::AttachParamController(int nIndex, CAnimatable* pController)
{
    DeleteParamController(nIndex);
    SetParamController(pController, nIndex);
    if (pController != nullptr && pController->IsAlive())
        AddReference(pController, nIndex);
}

int CAnimatable::FindParamIndex(const char* pName) const
{
    if (pName == nullptr)
        return -1;
    for (int i = 0; i < GetNumParams(); ++i) {
        if (m_params[static_cast<std::size_t>(i)].pProperty->GetName().EqualsCStr(pName))
            return i;
    }
    return -1;
}

int CAnimatable::FindSubAnimIndex(const char* pName) const
{
    if (pName == nullptr)
        return -1;
    const int nCount = GetNumSubAnims();
    for (int i = 0; i < nCount; ++i) {
        if (GetSubAnimName(i).EqualsCStr(pName))
            return i;
    }
    return -1;
}

int CAnimatable::FindParamByProperty(const Reflection::CProperty* pProperty) const
{
    for (int i = 0; i < GetNumParams(); ++i) {
        if (m_params[static_cast<std::size_t>(i)].pProperty == pProperty)
            return i;
    }
    return -1;
}

CRefPtr<CAnimatable> CAnimatable::GetParamController(const char* pName) const
{
    const int nIndex = FindParamIndex(pName);
    return nIndex >= 0 ? GetParamController(nIndex) : CRefPtr<CAnimatable>();
}

void CAnimatable::ScaleParamKeys(CVisitedSet& visited, const char* pName, const Geometry::CVector3& factors)
{
    CRefPtr<CAnimatable> controller = GetParamController(pName);
    if (controller.IsLive())
        controller->ScaleKeyValues(visited, factors);
}

void CAnimatable::OffsetParamKeys(CVisitedSet& visited, const char* pName, const Geometry::CVector3& offsets)
{
    CRefPtr<CAnimatable> controller = GetParamController(pName);
    if (controller.IsLive())
        controller->OffsetKeyValues(visited, offsets);
}

CRefPtr<CReferenceTarget> CAnimatable::GetFirstDependent() const
{
    return CRefPtr<CReferenceTarget>(GetNumDependents() > 0 ? GetDependent(0) : nullptr);
}

void CAnimatable::BeginUpdate()
{
    m_nFlags = (m_nFlags | kFlagUpdating) & ~kFlagChangedWhileUpdating;
}

void CAnimatable::EndUpdate()
{
    m_nFlags &= ~kFlagUpdating;
    if ((m_nFlags & kFlagChangedWhileUpdating) == 0)
        return;
    m_nFlags &= ~(kFlagChangedWhileUpdating | kFlagUpdating);
    NotifyDependents(kRefMessageChanged, true);
}

}  // namespace Engine::Scene
