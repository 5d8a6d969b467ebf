/*
 * Keeps the child lists of scenes, sub-scenes and curve lists and drives evaluation down them. A
 * time set on a scene is scaled, mapped and handed to its sub-scenes, which evaluate their
 * objects; a change message travels the other way and is answered by evaluating again at the
 * mapped time. A child is normally held twice, by an entry in m_children and by a reference link,
 * so removal has to undo both. SetTime and the change handlers open a capture scope and do nothing
 * while one is open, which keeps evaluation from starting itself again.
 */
#include "engine/scene/Scene.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

#include "engine/core/Exception.h"
#include "engine/reflection/Holders.h"
#include "engine/scene/Controller.h"

namespace Engine::Scene {

namespace {

// The play time of an unlooped backward scene runs down from here.
constexpr double kBackwardNoLoopStart = 2147483392.0;

}  // namespace

// With the range 0 to 50 in ping-pong mode, a scaled time of 70 is one whole range (odd) and a
// rest of 20, so it plays backward and gives 50 - 20 = 30; 120 is two ranges (even) and gives 20.
double CSceneTime::MapTime(double dScaledTime) const
{
    double c = dScaledTime;
    bool bOdd = false;
    const double dLength = std::fabs(dEnd - dStart);
    // Whole ranges are counted in floating point: an integer count would overflow on long times.
    if (!bNoLoop && dLength != 0.0) {
        bOdd = std::fmod(std::trunc(dScaledTime / dLength), 2.0) != 0.0;
        c = std::fmod(dScaledTime, dLength);
    }
    switch (nMode) {
    case kForward:
        return dStart + c;
    case kBackward:
        return bNoLoop ? kBackwardNoLoopStart - c : dEnd - c;
    case kPingPong:
        // bOdd is set only where the time is wrapped, so an unlooped time, or a range of length 0,
        // runs forward here.
        if (!bOdd)
            return dStart + c;
        return bNoLoop ? kBackwardNoLoopStart - c : dEnd - c;
    default:
        return c;
    }
}

CAnimatableGroup::~CAnimatableGroup() = default;

CRefPtr<CAnimatable> CAnimatableGroup::GetSubAnim(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetNumSubAnims())
        return {};
    return m_children[static_cast<std::size_t>(nIndex)];
}

void CAnimatableGroup::SetParamController(CAnimatable* pChild, int nIndex)
{
    if (nIndex < 0 || nIndex >= GetNumSubAnims())
        return;
    m_children[static_cast<std::size_t>(nIndex)] = pChild;
}

const char* CAnimatableGroup::GetSceneName() const
{
    return m_name.IsEmpty() ? nullptr : m_name.CStr();
}

void CAnimatableGroup::SetSceneName(const char* pName)
{
    m_name = CString(pName);
}

void CAnimatableGroup::AddChild(CAnimatable* pChild)
{
    if (FindChild(pChild) != -1)
        return;
    // Index 0 also makes this group the child's first dependent, which is where
    // CSubScene::GetScene looks: of several scenes holding one sub-scene, the one that added it
    // last counts as its scene.
    AddReference(pChild, 0);
    m_children.emplace_back(pChild);
    if (pChild != nullptr && pChild->IsAlive())
        pChild->NotifyDependents(kRefMessageAddedToScene, true);
}

// Entries that are not live count as equal: a null or dead pChild finds the first of them, so
// AddChild adds no second one while one is listed.
int CAnimatableGroup::FindChild(const CAnimatable* pChild) const
{
    const bool bLive = pChild != nullptr && pChild->IsAlive();
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        const bool bEntryLive = m_children[i].IsLive();
        if (bLive ? (bEntryLive && m_children[i].Get() == pChild) : !bEntryLive)
            return static_cast<int>(i);
    }
    return -1;
}

void CAnimatableGroup::RemoveAllChildren()
{
    while (!m_children.empty()) {
        const std::size_t nBefore = m_children.size();
        DeleteParamController(0);
        // A class whose removal leaves the list alone would loop for ever.
        if (m_children.size() == nBefore)
            m_children.erase(m_children.begin());
    }
}

CRefPtr<CAnimatable> CAnimatableGroup::TakeChild(int nIndex)
{
    if (nIndex < 0 || nIndex >= GetNumSubAnims())
        return {};
    // Moved out before the erase, so the child outlives its entry. The reference link is left for
    // the caller to undo.
    CRefPtr<CAnimatable> child = std::move(m_children[static_cast<std::size_t>(nIndex)]);
    m_children.erase(m_children.begin() + nIndex);
    return child;
}

CSubScene::CSubScene(const CCreationParams& params) : CAnimatableGroup(params)
{
    m_name = CString("SubScene1");
}

CSubScene::~CSubScene()
{
    // Has to be done here: once the base destructor runs, the virtual DeleteParamController no
    // longer reaches this class's version.
    RemoveAllObjects();
}

void CSubScene::DeleteParamController(int nIndex)
{
    if (nIndex < 0 || nIndex >= GetNumSubAnims())
        return;
    CRefPtr<CReferenceTarget> self = KeepAlive();
    // The object leaves the list before the owners are told, so they find it gone; self keeps this
    // sub-scene alive should an owner let go of it in answer. DeleteMe comes last and by default
    // cuts every link of the object, not just the one to this sub-scene.
    CRefPtr<CAnimatable> object = TakeChild(nIndex);
    NotifyDependents(kRefMessageDetaching, true);
    if (object.IsLive())
        object->DeleteMe();
}

CString CSubScene::GetSubAnimName(int nIndex) const
{
    CRefPtr<CAnimatable> object = GetSubAnim(nIndex);
    return object.IsLive() ? object->GetName() : CString();
}

CScene* CSubScene::GetScene() const
{
    CRefPtr<CReferenceTarget> first = GetFirstDependent();
    return first.IsLive() ? DynamicCast<CScene>(first.Get()) : nullptr;
}

int CSubScene::NotifyRefChanged(CReferenceTarget* pFrom, int nMessage)
{
    CAnimatable::NotifyRefChanged(pFrom, nMessage);
    if (nMessage != kRefMessageChanged || IsCapturing())
        return kRefResultContinue;
    const CScene* pScene = GetScene();
    if (pScene == nullptr)
        return kRefResultContinue;
    const double dTime = pScene->GetTime().dMappedTime;
    CCaptureScope capture;
    CAnimatable* pObject = pFrom != nullptr && pFrom->IsAlive() ? DynamicCast<CAnimatable>(pFrom) : nullptr;
    if (pObject != nullptr)
        pObject->Evaluate(dTime);
    else
        EvaluateAt(dTime);
    return kRefResultContinue;
}

void CSubScene::EvaluateAt(double dTime)
{
    for (int i = 0; i < GetNumSubAnims(); ++i) {
        CRefPtr<CAnimatable> object = GetSubAnim(i);
        if (object.IsLive())
            object->Evaluate(dTime);
    }
}

CSceneInterval CSubScene::GetInterval(const char* pName) const
{
    for (const CSceneInterval& interval : m_intervals) {
        // An empty pName matches nothing, not even an unnamed interval, which only null finds; the
        // search then throws.
        const bool bMatch = interval.name.IsEmpty() ? pName == nullptr
                                                    : pName != nullptr && strcasecmp(interval.name.CStr(), pName) == 0;
        if (bMatch)
            return interval;
    }
    const char* pSceneName = GetSceneName();
    throw CException("Can't find interval by name '%s' in subscene '%s'", pName != nullptr ? pName : "",
                     pSceneName != nullptr ? pSceneName : "");
}

CScene::CScene(const CCreationParams& params) : CAnimatableGroup(params)
{
    m_name = CString("Default Scene");
}

CScene::~CScene()
{
    RemoveAllChildren();
}

void CScene::DeleteParamController(int nIndex)
{
    if (nIndex < 0 || nIndex >= GetNumSubAnims())
        return;
    CRefPtr<CReferenceTarget> self = KeepAlive();
    CRefPtr<CAnimatable> subScene = GetSubAnim(nIndex);
    // Here the child is detached while still listed, the reverse of CSubScene; the local reference
    // keeps it alive until both steps are done.
    if (subScene.IsLive())
        subScene->DeleteMe();
    TakeChild(nIndex);
    NotifyDependents(kRefMessageDetaching, true);
}

CString CScene::GetSubAnimName(int nIndex) const
{
    const CSubScene* pSubScene = GetSubScene(nIndex);
    const char* pName = pSubScene != nullptr ? pSubScene->GetSceneName() : nullptr;
    return pName != nullptr ? CString(pName) : CString();
}

CSubScene* CScene::GetSubScene(int nIndex) const
{
    CRefPtr<CAnimatable> child = GetSubAnim(nIndex);
    return child.IsLive() ? DynamicCast<CSubScene>(child.Get()) : nullptr;
}

int CScene::NotifyRefChanged(CReferenceTarget* pFrom, int nMessage)
{
    CAnimatable::NotifyRefChanged(pFrom, nMessage);
    if (nMessage != kRefMessageChanged || IsCapturing())
        return kRefResultContinue;
    CAnimatable* pChanged = pFrom != nullptr && pFrom->IsAlive() ? DynamicCast<CAnimatable>(pFrom) : nullptr;
    if (pChanged == nullptr)
        return kRefResultContinue;
    CCaptureScope capture;
    // A propagated change of an object arrives here with the sub-scene as sender, so all objects
    // of that sub-scene are evaluated, not just the changed one.
    for (int i = 0; i < pChanged->GetNumSubAnims(); ++i) {
        CRefPtr<CAnimatable> object = pChanged->GetSubAnim(i);
        if (object.IsLive())
            object->Evaluate(m_time.dMappedTime);
    }
    return kRefResultContinue;
}

void CScene::SetTime(double dSeconds)
{
    for (int i = 0; i < GetNumSubAnims(); ++i) {
        if (IsCapturing())
            continue;
        CSubScene* pSubScene = GetSubScene(i);
        if (pSubScene == nullptr)
            continue;
        CCaptureScope capture;
        CScene* pScene = pSubScene->GetScene();
        // A sub-scene whose first owner is another scene runs on that scene's clock, scale and
        // range. The state is written inside the loop, so a scene without sub-scenes keeps its old
        // time. With the defaults, 12 seconds become 60 units and map to 10.
        CSceneTime& time = (pScene != nullptr ? pScene : this)->m_time;
        time.dTime = dSeconds;
        time.dMappedTime = time.MapTime(dSeconds * time.fScale);
        pSubScene->EvaluateAt(time.dMappedTime);
    }
}

// dTime is used as it stands, without mapping, and the scene's time state is not touched. An index
// picks a sub-scene but does not override its being inactive.
void CScene::EvaluateSubScenes(double dTime, int nIndex)
{
    for (int i = 0; i < GetNumSubAnims(); ++i) {
        if (nIndex >= 0 && i != nIndex)
            continue;
        CSubScene* pSubScene = GetSubScene(i);
        if (pSubScene != nullptr && pSubScene->IsActive())
            pSubScene->EvaluateAt(dTime);
    }
}

CCurveList::~CCurveList()
{
    while (!m_children.empty())
        DeleteParamController(0);
}

void CCurveList::DeleteParamController(int nIndex)
{
    if (nIndex < 0 || nIndex >= GetNumSubAnims())
        return;
    CRefPtr<CAnimatable> curve = GetSubAnim(nIndex);
    // Only this list's link is cut, so a curve that another owner uses stays linked there; its
    // DeleteMe runs when this was its last owner.
    if (curve.IsLive())
        RemoveReference(curve.Get());
    TakeChild(nIndex);
    NotifyDependents(kRefMessageDetaching, true);
}

void CCurveList::AddCurve(CController* pCurve)
{
    // Held first: a curve nobody owned yet is live from here on and so is linked too, and is let go of with the
    // list like any part.
    m_children.emplace_back(pCurve);
    if (pCurve != nullptr && pCurve->IsAlive())
        AddReference(pCurve, GetNumReferences());
}

void CEaseCurveList::GetCurveTime(double& dOut, double dTime)
{
    dOut = dTime;
    Reflection::CValue value;
    for (int i = 0; i < GetNumSubAnims(); ++i) {
        CRefPtr<CAnimatable> curve = GetSubAnim(i);
        CController* pCurve = curve.IsLive() ? DynamicCast<CController>(curve.Get()) : nullptr;
        if (pCurve == nullptr)
            continue;
        pCurve->GetValue(dTime, value);
        // Each curve is given the original dTime and overwrites the result, so curves do not
        // chain: two curves giving 3 and 7 leave 7.
        dOut = Reflection::Unbox<float>(value);
    }
}

}  // namespace Engine::Scene
