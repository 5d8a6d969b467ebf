#include "engine/scene/Controller.h"

#include <cmath>

#include "engine/core/Exception.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/scene/SceneAttributes.h"

namespace Engine::Scene {

CController::CController(const CCreationParams& params) : CAnimatable(params) {}

CString CController::GetName() const
{
    return CString("Controller");
}

void CController::AddKey(double, std::uint32_t) {}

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

int CController::GetNextSelectedKey(int nKey) const
{
    const int nKeys = GetNumKeys();
    for (int k = nKey + 1; k < nKeys; ++k) {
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

void CController::RemoveKeysAtTime(double) {}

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

float CController::GetMultiplier(double) const
{
    return 1.0f;
}

CSubAnimValueType CController::GetValueType() const
{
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

double MapTimeByORT(double dTime, const CController& controller)
{
    const CTimeRange range = controller.GetTimeRange(1);
    if (range.IsEmpty() || range.start == range.end || (range.start <= dTime && dTime <= range.end))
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
    const double dPeriod = nMode == kOrtPingPong ? 2.0 * dLength : dLength;
    const double k = std::floor(d / dPeriod);
    double r = d - k * dPeriod;
    if (nMode == kOrtPingPong && r >= dLength)
        r = dPeriod - r;
    if (pCycles != nullptr)
        *pCycles = k;
    return range.start + r;
}

}  // namespace Engine::Scene
