/*
 * Gives key-less controllers neutral answers to the key interface and drives evaluation for the
 * keyed ones. A lookup in CStdController first eases the time through the ease list, then either
 * hands it to the class's own out-of-range evaluation or maps it into the key range with
 * MapTimeByORT and asks for the typed value. The two curve lists are created on demand, linked as
 * references of the controller and appended to its sub-anims, so an index past the parameters is
 * translated by RouteSubAnim before a list sees it. Deletion unlinks both lists after the base
 * class has finished.
 */
#include "engine/scene/Controller.h"

#include <cmath>
#include <new>
#include <utility>

#include "engine/core/Exception.h"
#include "engine/reflection/Holders.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneAttributes.h"
#include "engine/scene/SceneSerialize.h"

namespace Engine::Scene {

CController::CController(const CCreationParams& params) : CAnimatable(params) {}

CString CController::GetName() const
{
    return CString("Controller");
}

void CController::AddKey(double, std::uint32_t) {}

void CController::AddKeyRecord(const CFloatKey&) {}

// Counts through the virtual GetNumKeys and IsKeySelected, so a class that overrides those two
// gets a correct count without overriding this.
int CController::GetNumSelectedKeys() const
{
    int nSelected = 0;
    const int nKeys = GetNumKeys();
    for (int k = 0; k < nKeys; ++k) {
        if (IsKeySelected(k))
            ++nSelected;
    }
    return nSelected;
}

// Leaves out untouched, so a caller sees whatever it held before.
void CController::GetDerivative(double, Reflection::CValue&) const {}

int CController::GetNumKeys() const
{
    return 0;
}

void CController::GetKeyTime(double& dOut, int) const
{
    dOut = 0.0;
}

double* CController::GetKeyTimeRef(int)
{
    return nullptr;
}

// Pass -1 to start at key 0, then pass each answer back in to walk the selection until -1 comes
// back.
int CController::GetNextSelectedKey(int nKey) const
{
    const int nKeys = GetNumKeys();
    for (int k = nKey + 1; k < nKeys; ++k) {
        // The k >= 0 test matters only for an nKey below -1, where the loop starts at negative
        // indexes that name no key.
        if (k >= 0 && IsKeySelected(k))
            return k;
    }
    return -1;
}

int CController::FindKey(double) const
{
    return -1;
}

bool CController::GetNeighbourKeyTime(double, int, double&) const
{
    return false;
}

// Removes nothing, so the keys left are all of them.
int CController::RemoveKeysAtTime(double)
{
    return GetNumKeys();
}

bool CController::HasKeyAtTime(double) const
{
    return false;
}

void CController::SetKeyValue(int, float) {}

void CController::SetKeyTime(int, double) {}

void CController::RemoveKeys(int) {}

void CController::RemoveKey(int) {}

bool CController::IsKeySelected(int) const
{
    return false;
}

void CController::SelectKey(int, bool) {}

// Clears the list even though nothing is tested, so a reused list can't carry hits over from an
// earlier call.
int CController::HitTestKeys(CKeyPartList& out, double, double, float, float, int)
{
    out.clear();
    return 2;
}

void CController::SelectKeyParts(int, const CKeyPartList&) {}

void CController::TransformKeyTimes(const CKeyTimeMap&, int, int) {}

void CController::SnapKeyValues(bool) {}

float CController::GetMultiplier(double) const
{
    return 1.0f;
}

CSubAnimValueType CController::GetValueType() const
{
    // The lookup starts from the object's runtime type, so a derived controller can be found by
    // its own attribute. A missing attribute, an attribute without a type and an unregistered type
    // all end in the same exception.
    const CValueTypeAttribute* pAttribute = FindValueTypeAttribute(Reflection::DescriptorOf(GetType()));
    if (pAttribute == nullptr || pAttribute->GetValueType() == nullptr || !pAttribute->GetValueType()->IsRegistered())
        throw CException("Controller \"%s\" Value Type Attribute not Defined", GetClassName().CStr());
    return {pAttribute->GetValueType(), true};
}

CTimeRange CController::GetTimeRange(int) const
{
    return {};
}

void CController::SetORT(std::uint32_t nOrt, int nWhich)
{
    if (nWhich == kOrtBefore)
        m_nOrtBefore = nOrt;
    else if (nWhich == kOrtAfter)
        m_nOrtAfter = nOrt;
}

int CController::GetORT(int nWhich) const
{
    if (nWhich == kOrtBefore)
        return static_cast<int>(m_nOrtBefore);
    if (nWhich == kOrtAfter)
        return static_cast<int>(m_nOrtAfter);
    return -1;
}

void CController::GetDerivativeAt(double, Reflection::CValue&) {}

CStdController::CStdController(const CCreationParams& params) : CController(params) {}

// Out of line: the curve lists are complete types here only.
CStdController::~CStdController() = default;

void CStdController::ReleaseCurveLists()
{
    // Taken out first: a list that the release destroys may reach back into this controller.
    CRefPtr<CEaseCurveList> ease(std::move(m_pEaseCurves));
    CRefPtr<CMultCurveList> mult(std::move(m_pMultCurves));
    if (ease.Get() != nullptr)
        RemoveReference(ease.Get());
    if (mult.Get() != nullptr)
        RemoveReference(mult.Get());
}

template <class TList>
void CStdController::SetCurveList(CRefPtr<TList>& slot, TList* pList)
{
    // Linked as a part, so that an edit of a curve reaches this controller's owners.
    slot = CRefPtr<TList>(pList);
    if (pList != nullptr)
        AddReference(pList, GetNumReferences());
}

// The template's body is visible only in this source file; these instantiations let other source
// files link calls for the two list types.
template void CStdController::SetCurveList(CRefPtr<CEaseCurveList>&, CEaseCurveList*);
template void CStdController::SetCurveList(CRefPtr<CMultCurveList>&, CMultCurveList*);

void CStdController::DeleteMe()
{
    // Holds a reference across the call: the base DeleteMe may drop the last outside one, and
    // ReleaseCurveLists still needs the members afterwards.
    CRefPtr<CReferenceTarget> self = KeepAlive();
    CController::DeleteMe();
    ReleaseCurveLists();
}

// The cached yes skips the walk over the base classes; a class without a descriptor counts as a
// no.
bool CStdController::EvaluatesOutOfRange() const
{
    if (m_OutOfRange.Known())
        return true;
    const Reflection::CType* pType = Reflection::DescriptorOf(GetType());
    const bool bYes =
        pType != nullptr && pType->IsDerivedFrom(Reflection::DescriptorOf<ISupportGetORTControllerValue>());
    if (bYes)
        m_OutOfRange.SetYes();
    return bYes;
}

// Easing comes before the range test, so the eased time decides whether a lookup is out of range.
// With keys from 0 to 10 and repeat after the end, a time of 5 eased to 12 is read at 2.
void CStdController::GetValue(double dTime, Reflection::CValue& out)
{
    const double dEased = GetEasedTime(dTime);
    if (EvaluatesOutOfRange())
        GetValueWithORT(dEased, out);
    else
        GetTypedValue(MapTimeByORT(dEased, *this), out);
}

void CStdController::GetDerivativeAt(double dTime, Reflection::CValue& out)
{
    const double dEased = GetEasedTime(dTime);
    if (EvaluatesOutOfRange())
        GetDerivativeWithORT(dEased, out);
    else
        GetDerivative(MapTimeByORT(dEased, *this), out);
}

// The time goes on as given, neither eased nor mapped, and bCommit is ignored.
void CStdController::SetValue(double dTime, const Reflection::CValue& value, bool)
{
    SetTypedValue(dTime, value, true);
}

double CStdController::GetEasedTime(double dTime)
{
    if (!m_pEaseCurves.IsLive())
        return dTime;
    // Starts as the plain time, so a list that writes no result leaves the time uneased.
    double dEased = dTime;
    m_pEaseCurves->GetCurveTime(dEased, dTime);
    return dEased;
}

void CStdController::AddEaseCurve(CController* pCurve)
{
    // Tested before MakeEaseCurves, so a null curve doesn't create an empty list.
    if (pCurve == nullptr)
        return;
    if (pCurve->GetNumKeys() == 0 && DynamicCast<CStdController>(pCurve) != nullptr) {
        CFloatKey record;
        pCurve->AddKeyRecord(record);
        record.fValue = 100.0f;
        pCurve->AddKeyRecord(record);
    }
    MakeEaseCurves().AddCurve(pCurve);
}

// Tests IsLive rather than null, so a reference to a list that is no longer live is replaced by a
// new one too.
template <class TList>
TList& CStdController::MakeCurveList(CRefPtr<TList>& list)
{
    if (!list.IsLive())
        SetCurveList(list,
                     static_cast<TList*>(CreateObjectOfType(Reflection::DescriptorOf<TList>(), {GetArena(), nullptr})));
    return *list;
}

CEaseCurveList& CStdController::MakeEaseCurves()
{
    return MakeCurveList(m_pEaseCurves);
}

CMultCurveList& CStdController::MakeMultCurves()
{
    return MakeCurveList(m_pMultCurves);
}

CEaseCurveList* CStdController::GetEaseCurves() const
{
    return m_pEaseCurves.Get();
}

CMultCurveList* CStdController::GetMultCurves() const
{
    return m_pMultCurves.Get();
}

// Rewrites nIndex in place as it goes. With 2 parameters and 3 ease sub-anims, index 3 becomes 1
// in the ease list, while index 6 becomes 4, then 1 in the multiplier list.
CAnimatable* CStdController::RouteSubAnim(int& nIndex) const
{
    if (nIndex < GetNumParams())
        return nullptr;
    nIndex -= GetNumParams();
    if (m_pEaseCurves.IsLive()) {
        if (nIndex < m_pEaseCurves->GetNumSubAnims())
            return m_pEaseCurves.Get();
        nIndex -= m_pEaseCurves->GetNumSubAnims();
    }
    return m_pMultCurves.IsLive() ? m_pMultCurves.Get() : nullptr;
}

// Must count in step with RouteSubAnim: a list that isn't live takes up no indexes in either.
int CStdController::GetNumSubAnims() const
{
    int nCount = GetNumParams();
    if (m_pEaseCurves.IsLive())
        nCount += m_pEaseCurves->GetNumSubAnims();
    if (m_pMultCurves.IsLive())
        nCount += m_pMultCurves->GetNumSubAnims();
    return nCount;
}

CRefPtr<CAnimatable> CStdController::GetSubAnim(int nIndex) const
{
    if (nIndex < GetNumParams())
        return CController::GetSubAnim(nIndex);
    // Kept as a separate statement, because nIndex must already be relative to the list when it is
    // used below.
    CAnimatable* pList = RouteSubAnim(nIndex);
    return pList != nullptr ? pList->GetSubAnim(nIndex) : CRefPtr<CAnimatable>();
}

CString CStdController::GetSubAnimName(int nIndex) const
{
    if (nIndex < GetNumParams())
        return CController::GetSubAnimName(nIndex);
    CAnimatable* pList = RouteSubAnim(nIndex);
    return pList != nullptr ? pList->GetSubAnimName(nIndex) : CString();
}

// Curves in the lists have no property on this controller, hence null past the parameters.
Reflection::CProperty* CStdController::GetParamProperty(int nIndex) const
{
    return nIndex < GetNumParams() ? CController::GetParamProperty(nIndex) : nullptr;
}

void CStdController::SetParamController(CAnimatable* pController, int nIndex)
{
    if (nIndex < GetNumParams()) {
        CController::SetParamController(pController, nIndex);
        return;
    }
    if (CAnimatable* pList = RouteSubAnim(nIndex))
        pList->SetParamController(pController, nIndex);
}

void CStdController::DeleteParamController(int nIndex)
{
    if (nIndex < GetNumParams()) {
        CController::DeleteParamController(nIndex);
        return;
    }
    if (CAnimatable* pList = RouteSubAnim(nIndex))
        pList->DeleteParamController(nIndex);
}

CSubAnimValueType CStdController::GetSubAnimValueType(int nIndex) const
{
    if (nIndex < GetNumParams())
        return CController::GetSubAnimValueType(nIndex);
    return {Reflection::DescriptorOf<float>(), true};
}

// Both ends count as inside. For a range of 0 to 10, time 13 gives 10 when constant, 3 for repeat
// or loop and 7 for ping-pong; the linear, relative repeat and identity types leave it at 13.
double MapTimeByORT(double dTime, const CController& controller)
{
    const CTimeRange range = controller.GetTimeRange(1);
    // A time that is not a number lies on no side and stays as it is.
    if (range.IsEmpty() || range.start == range.end || (range.start <= dTime && dTime <= range.end) ||
        std::isnan(dTime))
        return dTime;
    const int nWhich = range.start >= dTime ? kOrtBefore : kOrtAfter;
    switch (controller.GetORT(nWhich)) {
    case kOrtConstant:
        return range.start > dTime ? range.start : range.end;
    case kOrtRepeat:
    case kOrtLoop:
    case kOrtPingPong:
        return WrapTime(dTime, range, static_cast<std::uint32_t>(controller.GetORT(nWhich)));
    default:
        return dTime;
    }
}

double WrapTime(double dTime, const CTimeRange& range, std::uint32_t nMode, double* pCycles)
{
    const double d = dTime - range.start;
    const double dLength = range.end - range.start;
    if (pCycles != nullptr)
        *pCycles = 0.0;
    // Without a length there is nothing to wrap into.
    if (dLength == 0.0)
        return dTime;
    // A ping-pong period is one forward and one backward pass, so the count given to pCycles is of
    // such pairs in that mode.
    const double dPeriod = nMode == kOrtPingPong ? 2.0 * dLength : dLength;
    // Floor rather than truncation keeps r from going negative before the start. For a range of 10
    // to 20 and time 7, d is -3, k is -1 and r is 7, giving 17; the count is then -1.
    const double k = std::floor(d / dPeriod);
    double r = d - k * dPeriod;
    // Mirrors the second half of the period: in the same range, time 23 has r 13, which becomes 7
    // and gives 17. At exactly one length past the start, ping-pong yields the range's end, where
    // repeating yields its start.
    if (nMode == kOrtPingPong && r >= dLength)
        r = dPeriod - r;
    if (pCycles != nullptr)
        *pCycles = k;
    return range.start + r;
}

}  // namespace Engine::Scene
