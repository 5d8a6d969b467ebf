/*
 * Moves values both ways between a target object's reflected properties and the controllers paired
 * with them. Evaluate and ApplyParamValues go from controller to property through the setter;
 * CaptureValues and StoreParamValues go back through the getter. They walk the parameter list,
 * which CreateParamControllers or AddParam has to fill first. Two bits in m_nFlags let BeginUpdate
 * and EndUpdate fold the change messages of parts into one, and a process-wide flag tells IsStatic
 * that a capture is running.
 */
#include "engine/scene/Animatable.h"

#include <utility>

#include "engine/reflection/Holders.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/scene/Controller.h"

namespace Engine::Scene {

CAnimatable::CAnimatable(const CCreationParams& params)
    : IReflectionAnimObject(params), m_params(ArenaAllocator<CParam>(params.pArena))
{
}

CAnimatable::~CAnimatable()
{
    // Owners hear of the detaching while the parameters and the target are still in place.
    NotifyDependents(kRefMessageDetaching, false);
    ReleaseParams();
    m_target.Reset();
}

void CAnimatable::ReleaseParams()
{
    // Moved out first: a controller that the release destroys may reach back into this object.
    CParamList params(std::move(m_params));
    // The local list drops its references when the function returns, and by then GetNumParams
    // already answers 0.
    m_params.clear();
}

int CAnimatable::NotifyRefChanged(CReferenceTarget*, int nMessage)
{
    if (nMessage != kRefMessageChanged)
        return kRefResultContinue;
    const bool bUpdating = (m_nFlags & kFlagUpdating) != 0;
    // Marked outside an update too; BeginUpdate wipes such a leftover, so EndUpdate counts just
    // what came after it.
    m_nFlags |= kFlagChangedWhileUpdating;
    return bUpdating ? kRefResultStop : kRefResultContinue;
}

void CAnimatable::DeleteMe()
{
    // Holds the object to the end of the function: detaching may drop the last other reference,
    // and ReleaseParams still touches members afterwards.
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

// The index is not checked; it must lie in 0..GetNumParams() - 1, as a negative one becomes a huge
// std::size_t.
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
    // The local reference keeps the sub-anim alive through its own DeleteMe and until the
    // parameter has let go of it.
    subAnim->DeleteMe();
    SetParamController(nullptr, nIndex);
}

// Here sub-anims and parameters are one list, index for index. Evaluate and CaptureValues still
// allow for a derived class with more sub-anims than parameters.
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
    // One allocation of the final size spares the arena the blocks that a growing list would
    // outgrow.
    m_params.reserve(properties.size());
    for (Reflection::CProperty* pProperty : properties)
        AddParam(nullptr, pProperty);
    // The controllers are all null at this point, so the base capture stores nothing for the
    // parameters and mainly sends the change message.
    CaptureValues(0.0, true);
}

void CAnimatable::AddParam(CAnimatable* pController, Reflection::CProperty* pProperty)
{
    if (pController != nullptr && pController->IsAlive())
        AddReference(pController, 0);
    // A null or dead controller is stored all the same, so the entries stay in step with the
    // properties; just the link is left out.
    m_params.push_back(CParam{pProperty, CRefPtr<CAnimatable>(pController)});
}

void CAnimatable::AttachParamController(int nIndex, CAnimatable* pController)
{
    // Has to come before the new controller is stored, or the new one would be the one detached.
    DeleteParamController(nIndex);
    SetParamController(pController, nIndex);
    if (pController != nullptr && pController->IsAlive())
        AddReference(pController, nIndex);
}

// A linear search in which the lowest index wins when two properties share a name.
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

// Compares descriptor addresses, not names, so a property of the same name from another class does
// not match.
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
    // The -1 of an unknown name must not reach the unchecked index overload.
    return nIndex >= 0 ? GetParamController(nIndex) : CRefPtr<CAnimatable>();
}

// The visited set travels with the call: a controller reached through two parameters is scaled by
// 2 once, not by 4 in all.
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
    // Pairs must not nest: an inner BeginUpdate forgets changes already marked, and the first
    // EndUpdate closes the outer update as well.
    m_nFlags = (m_nFlags | kFlagUpdating) & ~kFlagChangedWhileUpdating;
}

void CAnimatable::EndUpdate()
{
    m_nFlags &= ~kFlagUpdating;
    if ((m_nFlags & kFlagChangedWhileUpdating) == 0)
        return;
    // Both bits go before the message is sent, so an owner that reacts by changing a part or
    // opening a new update meets a closed one. Traced: BeginUpdate gives 0x4, a part's change 0x5,
    // the line above 0x1, this one 0.
    m_nFlags &= ~(kFlagChangedWhileUpdating | kFlagUpdating);
    NotifyDependents(kRefMessageChanged, true);
}

}  // namespace Engine::Scene

namespace Engine::Scene {

namespace {

bool s_bCapturing = false;

// Null also when the parameter holds a live animatable that is no controller, so callers need one
// test for both cases.
CController* LiveController(const CRefPtr<CAnimatable>& controller)
{
    return controller.IsLive() ? DynamicCast<CController>(controller.Get()) : nullptr;
}

void MoveKeysRecursive(CAnimatable* pObject, CVisitedSet& visited, double dOffset)
{
    // Besides sparing shared controllers a second shift, this ends the recursion when the tree
    // leads back to an object.
    if (!visited.Insert(pObject))
        return;
    if (CController* pController = DynamicCast<CController>(pObject)) {
        const int nKeys = pController->GetNumKeys();
        for (int k = 0; k < nKeys; ++k) {
            // All keys of a controller shift by the same amount, so their order holds and no sort
            // is needed.
            if (double* pTime = pController->GetKeyTimeRef(k))
                *pTime += dOffset;
        }
    }
    const int nCount = pObject->GetNumSubAnims();
    for (int i = 0; i < nCount; ++i) {
        CRefPtr<CAnimatable> subAnim = pObject->GetSubAnim(i);
        if (subAnim.IsLive())
            MoveKeysRecursive(subAnim.Get(), visited, dOffset);
    }
}

}  // namespace

bool IsCapturing()
{
    return s_bCapturing;
}

CCaptureScope::CCaptureScope()
{
    s_bCapturing = true;
}

CCaptureScope::~CCaptureScope()
{
    s_bCapturing = false;
}

void CAnimatable::Evaluate(double dTime)
{
    for (int i = 0; i < GetNumSubAnims(); ++i) {
        // Driven parameters are left to the second loop. The bound is tested first because a
        // sub-anim index may lie past the end of m_params.
        if (i < GetNumParams() && m_params[static_cast<std::size_t>(i)].controller.IsLive())
            continue;
        CRefPtr<CAnimatable> subAnim = GetSubAnim(i);
        if (subAnim.IsLive())
            subAnim->Evaluate(dTime);
    }
    Reflection::CValue value;
    for (int i = 0; i < GetNumParams(); ++i) {
        const CParam& param = m_params[static_cast<std::size_t>(i)];
        CController* pController = LiveController(param.controller);
        // A static controller leaves its property alone, so a value set by hand survives. While
        // the capture flag is up, the IsStatic below answers false and even a single key's value
        // is written.
        if (pController == nullptr || pController->IsStatic())
            continue;
        pController->GetValue(dTime, value);
        if (param.pProperty->GetSetter() != nullptr && !value.IsEmpty())
            param.pProperty->SetValue(m_target, value);
    }
}

bool CAnimatable::IsStatic() const
{
    for (const CParam& param : m_params) {
        if (param.controller.IsLive() && !param.controller->IsStatic())
            return false;
    }
    if (IsCapturing())
        return false;
    const CController* pController = DynamicCast<const CController>(this);
    // One key gives the same value at all times; from two keys on the controller counts as
    // changing, even if their values are equal.
    return pController == nullptr || pController->GetNumKeys() < 2;
}

void CAnimatable::CaptureValues(double dTime, bool bCreateKeys)
{
    {
        // The enclosing block ends before the change message, so owners reacting to it find the
        // flag down again.
        CCaptureScope capture;
        Reflection::CValue current;
        Reflection::CValue value;
        for (int i = 0; i < GetNumSubAnims(); ++i) {
            const Reflection::CProperty* pProperty = GetParamProperty(i);
            if (pProperty == nullptr) {
                CRefPtr<CAnimatable> subAnim = GetSubAnim(i);
                if (subAnim.IsLive())
                    subAnim->CaptureValues(dTime, bCreateKeys);
                continue;
            }
            // An override of GetParamProperty may answer non-null just for parameter indices,
            // since the same index is used on m_params here.
            CController* pController = LiveController(m_params[static_cast<std::size_t>(i)].controller);
            if (pController == nullptr || pProperty->GetGetter() == nullptr)
                continue;
            pProperty->GetValue(current, m_target);
            pController->GetValue(dTime, value);
            if (bCreateKeys) {
                // A controller without keys may by default answer the very value the property has;
                // comparing alone would then never give it a first key.
                const bool bKeyless =
                    DynamicCast<CStdController>(pController) != nullptr && pController->GetNumKeys() == 0;
                if (bKeyless || !Reflection::CValue::Equals(current, value))
                    pController->SetValue(dTime, current, true);
            } else {
                // With 5 in the property and 3 from the animation, the animation is shifted by 2.
                // The null context asks for a shift of the whole animation, not of a selection.
                Reflection::CValue delta;
                Reflection::CValue::Calculate(delta, current, value);
                pController->ApplyValueDelta(delta, nullptr, 0);
            }
        }
    }
    NotifyDependents(kRefMessageChanged, true);
}

void CAnimatable::MoveKeys(double dOffset)
{
    CVisitedSet visited;
    MoveKeysRecursive(this, visited, dOffset);
}

// The second loop of Evaluate with a target of the caller's choice; sub-anims are not evaluated
// here.
void CAnimatable::ApplyParamValues(double dTime, const Reflection::CValue& target)
{
    Reflection::CValue value;
    for (const CParam& param : m_params) {
        CController* pController = LiveController(param.controller);
        if (pController == nullptr || pController->IsStatic() || param.pProperty->GetSetter() == nullptr)
            continue;
        pController->GetValue(dTime, value);
        if (!value.IsEmpty())
            param.pProperty->SetValue(target, value);
    }
}

// Unlike CaptureValues it neither compares first nor skips static controllers, so each live
// controller with a readable property receives a value.
void CAnimatable::StoreParamValues(double dTime, const Reflection::CValue& source)
{
    Reflection::CValue value;
    for (const CParam& param : m_params) {
        CController* pController = LiveController(param.controller);
        if (pController == nullptr || param.pProperty->GetGetter() == nullptr)
            continue;
        param.pProperty->GetValue(value, source);
        pController->SetValue(dTime, value, true);
    }
}

void CAnimatable::OffsetParamValues(const Reflection::CValue& delta, CAnimatable* pContext)
{
    Reflection::CValue component;
    for (const CParam& param : m_params) {
        CController* pController = LiveController(param.controller);
        if (pController == nullptr || param.pProperty->GetGetter() == nullptr)
            continue;
        // The delta is read like any other object of the class: a delta of (1, 0, 2) hands 1, 0
        // and 2 to the controllers of its three components.
        param.pProperty->GetValue(component, delta);
        pController->ApplyValueDelta(component, pContext, 0);
    }
}

}  // namespace Engine::Scene
