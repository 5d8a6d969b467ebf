#pragma once
// The scene timeline every state carries: named sub-scenes of place files that play forward on the state's clock,
// each for its own length, and are then dropped; and the two one-shot poses of a sub-scene at its first or last
// time. A sub-scene's length in seconds is its length over its scene's rate.

#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "engine/reflection/TypeNode.h"

#include <cstddef>

namespace Engine {
class CGameState;
}

namespace PlaceSDK {
class CPlaceFile;
}

// One sub-scene run of a timeline. An entry without a name is a plain timer.
class CSceneTimelineEntry : public Engine::CReferenced {
    QV_CLASS_TYPE_NODE(CSceneTimelineEntry, Engine::CReferenced)
public:
    // Playing, starting at the next update, from the sub-scene's time 0.
    CSceneTimelineEntry(const char* pName, double dDuration, PlaceSDK::CPlaceFile* pPlaceFile);
    ~CSceneTimelineEntry() override;

    const Engine::CString& GetName() const { return m_sName; }
    double GetDuration() const { return m_dDuration; }
    double GetStartTime() const { return m_dStartTime; }
    bool IsFinished() const { return m_bFinished; }
    double GetElapsed() const { return m_dElapsed; }
    bool IsRestartPending() const { return m_bRestartPending; }
    PlaceSDK::CPlaceFile* GetPlaceFile() const { return m_pPlaceFile.Get(); }

private:
    // The timeline advances and poses its entries.
    friend class CSceneTimeline;

    Engine::CString m_sName;
    // Seconds; the entry finishes once its elapsed time reaches it.
    double m_dDuration;
    // The clock value the entry started at.
    double m_dStartTime = 0.0;
    bool m_bFinished = false;
    // The clock value minus the start time, frozen once finished.
    double m_dElapsed = 0.0;
    // The next update takes its clock value as the start time.
    bool m_bRestartPending = true;
    Engine::CRefPtr<PlaceSDK::CPlaceFile> m_pPlaceFile;
};

// The operations on a state's timeline entries, kept in the order they were added.
class CSceneTimeline {
public:
    // Appends an entry for the place scene's sub-scene of that name, which must exist: otherwise throws "Scene '%s'
    // not found in Place file '%s'" and appends nothing.
    static void AddEntry(Engine::CGameState& state, const char* pName, PlaceSDK::CPlaceFile& place);
    // True when an entry has exactly that name, letter case included; a null name matches an unnamed entry.
    static bool HasEntry(const Engine::CGameState& state, const char* pName);
    // Advances every entry to the clock value and poses its sub-scene. The update that reaches an entry's duration
    // finishes it without posing, so the last pose stays the one of the update before.
    static void Update(Engine::CGameState& state, double dNow);
    // Erases the finished entries; the others keep their order.
    static void RemoveFinished(Engine::CGameState& state);
    // The entry at the index of the state's timeline.
    static CSceneTimelineEntry& GetEntry(const Engine::CGameState& state, std::size_t nIndex);
};

// True when the place's scene has a sub-scene of exactly that name (null for the unnamed one).
bool HasPlaceSubScene(PlaceSDK::CPlaceFile& place, const char* pName);
// The length in seconds of the place scene's sub-scene of that name; throws "Scene '%s' not found in Place file
// '%s'" when the scene lacks it.
double GetPlaceSubSceneDuration(PlaceSDK::CPlaceFile& place, const char* pName);
// Poses the named sub-scene at its last time (its length) or at time 0; both throw as GetPlaceSubSceneDuration.
void SetSubSceneToEnd(const char* pName, PlaceSDK::CPlaceFile& place);
void SetSubSceneToStart(const char* pName, PlaceSDK::CPlaceFile& place);
