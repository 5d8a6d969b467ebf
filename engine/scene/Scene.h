#pragma once
// Scenes: a scene holds sub-scenes and one time state; a sub-scene holds the animated objects and named intervals.
// Setting a time maps it through the scene's loop mode and evaluates the objects at the mapped time. Also the two
// curve lists of the keyed controllers.

#include <cstdint>
#include <vector>

#include "engine/scene/Animatable.h"

namespace Engine::Scene {

class CController;

// A time as a registered value type.
struct CTimeValue {
    QV_SCENE_REGISTRATION
    double dTime = 0.0;
};

// The time state of a scene.
struct CSceneTime {
    enum EMode : std::uint32_t {
        kForward = 0,
        kBackward = 1,
        kPingPong = 2,
    };

    // Last time set, in seconds.
    double dTime = 0.0;
    // Time units per second.
    float fScale = 5.0f;
    double dStart = 0.0;
    double dEnd = 50.0;
    std::uint32_t nMode = kForward;
    // The time objects were last evaluated at.
    double dMappedTime = 0.0;
    // The time is not wrapped into the range.
    bool bNoLoop = false;

    // A scaled time wrapped into [start, end] and played by the mode; an unknown mode gives the bare remainder.
    // A range of length 0 leaves the time unwrapped.
    double MapTime(double dScaledTime) const;
};

// A named span of a sub-scene, in its time units.
struct CSceneInterval {
    CString name;
    double dStart = 0.0;
    double dEnd = 0.0;
    // Copied with the interval, never stored.
    bool bFlag = false;
};

class CScene;

// The shared list handling of scenes and sub-scenes: their children are their sub-anims.
class CAnimatableGroup : public CAnimatable {
    QV_CLASS_TYPE_NODE(CAnimatableGroup, CAnimatable)
public:
    using CAnimatable::CAnimatable;
    ~CAnimatableGroup() override;

    int GetNumSubAnims() const override { return static_cast<int>(m_children.size()); }
    CRefPtr<CAnimatable> GetSubAnim(int nIndex) const override;
    // Children are no parameters.
    Reflection::CProperty* GetParamProperty(int) const override { return nullptr; }
    CSubAnimValueType GetSubAnimValueType(int) const override { return {}; }
    // Replaces child nIndex without linking; an index outside the list changes nothing.
    void SetParamController(CAnimatable* pChild, int nIndex) override;

    // The name as a C string, null when empty.
    virtual const char* GetSceneName() const;
    virtual void SetSceneName(const char* pName);
    CString GetName() const override { return m_name; }

    // Appends a child not listed yet (linked, and told it was added); a child already listed is left alone.
    void AddChild(CAnimatable* pChild);
    // Index of the first live child equal to pChild, -1 when none.
    int FindChild(const CAnimatable* pChild) const;
    // Removes every child (DeleteParamController(0) until none is left).
    void RemoveAllChildren();

protected:
    // Takes child nIndex out of the list; null for an index outside it.
    CRefPtr<CAnimatable> TakeChild(int nIndex);

    std::vector<CRefPtr<CAnimatable>> m_children;
    CString m_name;
};

class CSubScene : public CAnimatableGroup {
    QV_CLASS_TYPE_NODE(CSubScene, CAnimatableGroup)
    QV_SCENE_REGISTRATION
public:
    explicit CSubScene(const CCreationParams& params);
    // Removes every object first.
    ~CSubScene() override;

    // RemoveObject: takes object nIndex out, tells the owners, then detaches the object.
    void DeleteParamController(int nIndex) override;
    CString GetSubAnimName(int nIndex) const override;
    // A changed object is shown at once at the scene's mapped time.
    int NotifyRefChanged(CReferenceTarget* pFrom, int nMessage) override;
    virtual CRefPtr<CAnimatable> GetObject(int nIndex) const { return GetSubAnim(nIndex); }

    void AddObject(CAnimatable* pObject) { AddChild(pObject); }
    int FindObject(const CAnimatable* pObject) const { return FindChild(pObject); }
    void RemoveAllObjects() { RemoveAllChildren(); }
    // Evaluate on every object at dTime, active or not.
    void EvaluateAt(double dTime);
    // The scene that holds this sub-scene (its first owner), or null.
    CScene* GetScene() const;
    bool Serialize(CArchive& ar, std::uint32_t nVersion) override;

    // The first interval named so, ignoring case; a null name finds the first unnamed interval. Throws CException
    // "Can't find interval by name '%s' in subscene '%s'" when none matches.
    CSceneInterval GetInterval(const char* pName) const;
    std::vector<CSceneInterval>& GetIntervals() { return m_intervals; }

    bool IsActive() const { return m_bActive; }
    void SetActive(bool bActive) { m_bActive = bActive; }
    double GetLength() const { return m_dLength; }
    void SetLength(double dLength) { m_dLength = dLength; }

private:
    bool m_bActive = true;
    double m_dLength = 10.0;
    std::vector<CSceneInterval> m_intervals;
};

class CScene : public CAnimatableGroup {
    QV_CLASS_TYPE_NODE(CScene, CAnimatableGroup)
    QV_SCENE_REGISTRATION
public:
    explicit CScene(const CCreationParams& params);
    // Removes every sub-scene first.
    ~CScene() override;

    // RemoveSubScene: detaches sub-scene nIndex, takes it out and tells the owners.
    void DeleteParamController(int nIndex) override;
    CString GetSubAnimName(int nIndex) const override;
    // Objects of a changed sub-scene are shown at once at the mapped time.
    int NotifyRefChanged(CReferenceTarget* pFrom, int nMessage) override;

    void AddSubScene(CSubScene* pSubScene) { AddChild(pSubScene); }
    int GetNumSubScenes() const { return GetNumSubAnims(); }
    CSubScene* GetSubScene(int nIndex) const;

    // Maps the time in seconds and evaluates every sub-scene, active or not, at the mapped time. Skipped while values
    // are captured or the scene evaluates already.
    void SetTime(double dSeconds);
    // The objects of the active sub-scenes (all, or the one at nIndex when it is 0 or more) evaluated at dTime.
    void EvaluateSubScenes(double dTime, int nIndex);
    // The scene chunk; both directions empty the arena's object table first.
    bool Serialize(CArchive& ar, std::uint32_t nVersion) override;

    CSceneTime& GetTime() { return m_time; }
    const CSceneTime& GetTime() const { return m_time; }
    // The sub-scene's length in seconds: its length in time units over the scene's time units per second.
    double GetSubSceneDuration(const CSubScene& subScene) const { return subScene.GetLength() / m_time.fScale; }

private:
    CSceneTime m_time;
};

// The curves (keyed float controllers) of a keyed controller: its sub-anims.
class CCurveList : public CAnimatableGroup {
    QV_CLASS_TYPE_NODE(CCurveList, CAnimatableGroup)
public:
    using CAnimatableGroup::CAnimatableGroup;
    ~CCurveList() override;

    // Unlinks curve nIndex, takes it out and tells the owners; nothing for an index outside the list.
    void DeleteParamController(int nIndex) override;
    CString GetSubAnimName(int) const override { return CString(); }
    CString GetName() const override = 0;
    void AddCurve(CController* pCurve);
    bool Serialize(CArchive& ar, std::uint32_t nVersion) override;
};

class CEaseCurveList : public CCurveList {
    QV_CLASS_TYPE_NODE(CEaseCurveList, CCurveList)
    QV_SCENE_REGISTRATION
public:
    explicit CEaseCurveList(const CCreationParams& params) : CCurveList(params) {}
    CString GetName() const override { return CString("EaseCurveList"); }
    // The value of the last curve at dTime; dTime itself without curves.
    virtual void GetCurveTime(double& dOut, double dTime);
};

// Stored and enumerated with its controller; no evaluation applies it.
class CMultCurveList : public CCurveList {
    QV_CLASS_TYPE_NODE(CMultCurveList, CCurveList)
    QV_SCENE_REGISTRATION
public:
    explicit CMultCurveList(const CCreationParams& params) : CCurveList(params) {}
    CString GetName() const override { return CString("MultCurveList"); }
};

}  // namespace Engine::Scene
