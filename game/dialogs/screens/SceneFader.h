#pragma once
// The heads-up scene fader: a value that eases towards a target and, by the value's kind, plays one of the scenes of
// a place (the growing, resting and induced pictures of the heads-up display).

#include "engine/core/Referenced.h"
#include "engine/core/String.h"

#include <cstdint>
#include <vector>

namespace PlaceSDK {
class CPlaceFile;
}

class CSceneFader : public Engine::CReferenced {
public:
    struct SScene {
        Engine::CString name;
        int32_t nKind = 0;
    };

    // Over the place (kept counted), with its scenes in order.
    CSceneFader(PlaceSDK::CPlaceFile* pPlace, std::vector<SScene> scenes);

    // Starts towards a new target at the time, unless it is the target already.
    void SetTarget(float fTarget, double fTime);
    // The value jumps to the target; nothing runs.
    void Reset();

    PlaceSDK::CPlaceFile* GetPlace() const { return m_pPlace.Get(); }
    const std::vector<SScene>& GetScenes() const { return m_scenes; }
    float GetTarget() const { return m_fTarget; }
    float GetValue() const { return m_fValue; }
    double GetStartTime() const { return m_fStartTime; }
    bool IsRunning() const { return m_bRunning; }

private:
    Engine::CRefPtr<PlaceSDK::CPlaceFile> m_pPlace;
    std::vector<SScene> m_scenes;
    float m_fValue = 0.0f;
    float m_fTarget = 0.0f;
    double m_fStartTime = 0.0;
    bool m_bRunning = false;
    bool m_bHasTarget = false;
};

// Starts the fader towards the target at the time unless that is its target already.
inline void SceneFaderSetTarget(CSceneFader& fader, float fTarget, double fTime) { fader.SetTarget(fTarget, fTime); }
