/*
 * Evaluates and edits compound values whose components are driven by sub-controllers. The shared
 * base works on one component array that is also the target of its own parameters: reading lets
 * the sub-controllers write the array and then boxes the typed value, while writing unboxes into
 * the array and then passes the components on to the sub-controllers. The concrete classes supply
 * the conversion between array and typed value. The Euler class converts in one direction only,
 * and the spline class takes its value from a path or a fallback position instead of the array.
 */
#include "engine/scene/ValueControllers.h"

#include "engine/core/Archive.h"
#include "engine/core/Quaternion.h"
#include "engine/reflection/Holders.h"
#include "engine/values/GeometryReflection.h"

namespace Engine::Scene {

namespace {

// Degrees to radians, in single precision as the stored angles are.
constexpr float kDegreesToRadians = 0.01745329f;

// Indexed in step with m_afComponents and the factor array in ChangeKeyValues, so ScaledAxes must
// not exceed 3.
const char* const kAxisNames[3] = {"X", "Y", "Z"};

}  // namespace

CValueController::CValueController(const CCreationParams& params) : CController(params) {}

// Called from the constructors of derived classes, not from this class's own, so that the members
// the parameters reach, such as the spline's amount, are already built.
void CValueController::InitParams()
{
    Reflection::CValue self;
    Reflection::Box<CValueController*>(self, this);
    SetTarget(self);
    CreateParamControllers();
}

void CValueController::GetValue(double dTime, Reflection::CValue& out)
{
    // The bracket must be closed on the throwing path too, hence the catch that ends the update
    // and rethrows.
    BeginUpdate();
    try {
        ApplyParamValues(dTime, GetTarget());
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    // Boxed only after the parameters are applied, since the typed value is computed from what
    // they have just written.
    BoxTypedValue(out);
}

void CValueController::SetValue(double dTime, const Reflection::CValue& value, bool)
{
    BeginUpdate();
    try {
        // Unboxing comes first: a value of the wrong type throws before any component or
        // sub-controller has changed.
        UnboxTypedValue(value);
        StoreParamValues(dTime, GetTarget());
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void CValueController::ApplyValueDelta(const Reflection::CValue& delta, CAnimatable* pContext, int)
{
    // The component array serves briefly as the carrier of the delta, because OffsetParamValues
    // takes its amounts from the target. With (5, 7) stored and a delta of (1, 2), the array holds
    // (1, 2) during the call and (5, 7) again afterwards, also when something throws.
    float afKept[4];
    std::copy(std::begin(m_afComponents), std::end(m_afComponents), afKept);
    try {
        UnboxTypedValue(delta);
        OffsetParamValues(GetTarget(), pContext);
    } catch (...) {
        std::copy(std::begin(afKept), std::end(afKept), m_afComponents);
        throw;
    }
    std::copy(std::begin(afKept), std::end(afKept), m_afComponents);
}

bool CValueController::IsStatic() const
{
    // Parameters without a live controller do not count, so a controller with no live ones is
    // static.
    for (const CParam& param : GetParams()) {
        if (param.controller.IsLive() && !param.controller->IsStatic())
            return false;
    }
    return true;
}

template <class TChange>
void CValueController::ChangeKeyValues(CVisitedSet& visited, const Geometry::CVector3& factors, TChange change,
                                       void (CAnimatable::*pRecurse)(CVisitedSet&, const Geometry::CVector3&))
{
    // A controller reachable by several routes is changed once per pass; without this check a
    // factor of 2 could be applied twice and give 4.
    if (!visited.Insert(this))
        return;
    const float afFactors[3] = {factors.x, factors.y, factors.z};
    const int nAxes = ScaledAxes();
    for (int i = 0; i < nAxes; ++i)
        m_afComponents[i] = change(m_afComponents[i], afFactors[i]);
    for (int i = 0; i < nAxes; ++i) {
        // Found by sub-anim name: a class that names its sub-anims itself has no "X" to "Z" to pass on to.
        const int nIndex = FindSubAnimIndex(kAxisNames[i]);
        if (nIndex < 0)
            continue;
        CRefPtr<CAnimatable> subAnim = GetSubAnim(nIndex);
        // The axis factor is repeated in all three places, so the sub-anim gets the same number
        // whichever one it reads. With factors (2, 3, 1), the one named "Y" receives (3, 3, 3).
        if (subAnim.IsLive())
            (subAnim.Get()->*pRecurse)(visited, {afFactors[i], afFactors[i], afFactors[i]});
    }
}

void CValueController::ScaleKeyValues(CVisitedSet& visited, const Geometry::CVector3& factors)
{
    ChangeKeyValues(visited, factors, [](float v, float f) { return v * f; }, &CAnimatable::ScaleKeyValues);
}

void CValueController::OffsetKeyValues(CVisitedSet& visited, const Geometry::CVector3& offsets)
{
    ChangeKeyValues(visited, offsets, [](float v, float f) { return v + f; }, &CAnimatable::OffsetKeyValues);
}

CVector2Controller::CVector2Controller(const CCreationParams& params) : CValueController(params)
{
    InitParams();
}

void CVector2Controller::SetTypedValue(const Geometry::CVector2& value)
{
    m_afComponents[0] = value.x;
    m_afComponents[1] = value.y;
}

void CVector2Controller::BoxTypedValue(Reflection::CValue& out) const
{
    Reflection::Box(out, GetTypedValue());
}

void CVector2Controller::UnboxTypedValue(const Reflection::CValue& value)
{
    SetTypedValue(Reflection::UnboxVector2(value));
}

CVector3Controller::CVector3Controller(const CCreationParams& params) : CValueController(params)
{
    InitParams();
}

void CVector3Controller::SetTypedValue(const Geometry::CVector3& value)
{
    m_afComponents[0] = value.x;
    m_afComponents[1] = value.y;
    m_afComponents[2] = value.z;
}

void CVector3Controller::BoxTypedValue(Reflection::CValue& out) const
{
    Reflection::Box(out, GetTypedValue());
}

void CVector3Controller::UnboxTypedValue(const Reflection::CValue& value)
{
    SetTypedValue(Reflection::UnboxVector3(value));
}

CVector4Controller::CVector4Controller(const CCreationParams& params) : CValueController(params)
{
    InitParams();
}

void CVector4Controller::SetTypedValue(const Geometry::CVector4& value)
{
    m_afComponents[0] = value.x;
    m_afComponents[1] = value.y;
    m_afComponents[2] = value.z;
    m_afComponents[3] = value.w;
}

void CVector4Controller::BoxTypedValue(Reflection::CValue& out) const
{
    Reflection::Box(out, GetTypedValue());
}

void CVector4Controller::UnboxTypedValue(const Reflection::CValue& value)
{
    SetTypedValue(Reflection::UnboxVector4(value));
}

// The CVector4Controller constructor has already run InitParams, so it is not repeated here.
// During that call the GetSubAnimName override below is not yet in effect.
CRGBAController::CRGBAController(const CCreationParams& params) : CVector4Controller(params) {}

CString CRGBAController::GetSubAnimName(int nIndex) const
{
    static const char* const kNames[4] = {"r", "g", "b", "a"};
    return nIndex >= 0 && nIndex < 4 ? CString(kNames[nIndex]) : CString();
}

CEuler3Controller::CEuler3Controller(const CCreationParams& params) : CValueController(params)
{
    InitParams();
}

Geometry::CAXYZ CEuler3Controller::GetTypedValue() const
{
    // The components are degrees and the conversion wants radians: 90 becomes about 1.5708. The
    // angles pass through a quaternion to reach the angle and axis form.
    return Geometry::AXYZFromQuat(Geometry::QuatFromEuler(m_afComponents[0] * kDegreesToRadians,
                                                          m_afComponents[1] * kDegreesToRadians,
                                                          m_afComponents[2] * kDegreesToRadians));
}

void CEuler3Controller::ApplyValueDelta(const Reflection::CValue&, CAnimatable*, int) {}

void CEuler3Controller::BoxTypedValue(Reflection::CValue& out) const
{
    Reflection::Box(out, GetTypedValue());
}

void CEuler3Controller::UnboxTypedValue(const Reflection::CValue& value)
{
    // SetTypedValue drops the rotation, but unboxing still checks its type. An inherited SetValue
    // therefore hands the sub-controllers the angles already held in the components.
    SetTypedValue(Reflection::UnboxAXYZ(value));
}

CSplineMotionController::CSplineMotionController(const CCreationParams& params) : CValueController(params)
{
    InitParams();
}

Geometry::CVector2 CSplineMotionController::GetTypedValue() const
{
    const Geometry::CSpline& spline = m_spline.GetSpline();
    if (spline.GetKeyCount() == 0)
        return m_fallback;
    // m_fAmount is a fraction, so an "Amount" of 25 looks up the point at 0.25. The path's z is
    // dropped.
    const Geometry::CVector3 point = spline.GetPointAt(m_fAmount);
    return {point.x, point.y};
}

void CSplineMotionController::SetValue(double dTime, const Reflection::CValue& value, bool bCommit)
{
    const Geometry::CSpline& spline = m_spline.GetSpline();
    if (spline.GetKeyCount() == 0) {
        // Without a path the base stores the value as the fallback through UnboxTypedValue, then
        // updates the sub-controllers.
        CValueController::SetValue(dTime, value, bCommit);
        return;
    }
    const Geometry::CVector2 target = Reflection::UnboxVector2(value);
    const Geometry::CVector3 point = spline.GetPointAt(m_fAmount);
    int nSegment = -1;
    float t = 0.0f;
    // MoveCurveTo needs a segment and a parameter within it, while the amount runs over the whole
    // path, so the current point is located on the curve first. The amount itself stays as it is,
    // and dTime plays no part here.
    spline.FindNearestPoint(point, nSegment, t);
    m_spline.MoveCurveTo(nSegment, t, {target.x, target.y, 0.0f});
}

void CSplineMotionController::ApplyValueDelta(const Reflection::CValue& delta, CAnimatable*, int)
{
    const Geometry::CVector2 d = Reflection::UnboxVector2(delta);
    m_fallback.x += d.x;
    m_fallback.y += d.y;
    for (Geometry::CSpline::CKeyPoint& key : m_spline.GetSpline().GetKeys()) {
        // The key and both handles get the same shift, so they keep their places relative to each
        // other.
        for (Geometry::CVector3* pPoint : {&key.position, &key.inHandle, &key.outHandle}) {
            pPoint->x += d.x;
            pPoint->y += d.y;
        }
    }
    // Handles are updated before the message goes out, so that a dependent reading the path in
    // response finds it complete.
    m_spline.UpdateHandles();
    NotifyDependents(kRefMessageChanged, true);
}

bool CSplineMotionController::Serialize(CArchive& ar, std::uint32_t nVersion)
{
    if (!CValueController::Serialize(ar, nVersion))
        return false;
    // The amount is stored as a fraction, not in percent. Reading has to follow the writing order
    // exactly, as these fields have no chunk of their own to mark them.
    if (ar.IsWriting())
        ar.WriteFloat(m_fAmount);
    else
        m_fAmount = ar.ReadFloat();
    m_spline.Serialize(ar);
    return true;
}

void CSplineMotionController::BoxTypedValue(Reflection::CValue& out) const
{
    Reflection::Box(out, GetTypedValue());
}

void CSplineMotionController::UnboxTypedValue(const Reflection::CValue& value)
{
    SetTypedValue(Reflection::UnboxVector2(value));
}

}  // namespace Engine::Scene
