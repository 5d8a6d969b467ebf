#pragma once
// The marker a hint leaves on a location: a particle tail flies to the hinted object or point, the marker picture
// fades in there, stays for the display time and fades out.

#include "engine/core/Matrix23.h"
#include "engine/core/Referenced.h"
#include "engine/core/Vector.h"
#include "engine/reflection/TypeNode.h"
#include "engine/scene/Tween.h"
#include "sdk/particles/host/GlimEmitterInstance.h"

#include <cstdint>
#include <vector>

class CPartGame;
class CQuestObject;

namespace PlaceSDK {
class CPlaceSplineObject;
}

class CQuestHintMarker : public Engine::CReferenced {
    QV_CLASS_TYPE_NODE(CQuestHintMarker, Engine::CReferenced)
public:
    explicit CQuestHintMarker(float fDisplayTime) : m_fDisplayTime(fDisplayTime) {}
    ~CQuestHintMarker() override;

    // One step of dt seconds. bPositionRequest: the tail has arrived and the marker is to show at its target;
    // bInventoryRequest: the marker wants its "hint_inv" effect. The view maps the marker's scene position onto the
    // screen, where the tail flies.
    void Update(bool& bPositionRequest, bool& bInventoryRequest, double dt, const Engine::Geometry::CMatrix23& view);
    // A two-stage flight whose tweens run on the scene's clock.
    void FlyByScene(Engine::CTweenNode* pSceneTween);
    // The flight along the common place's "hint" spline from the flight start to the marker: long flights take less
    // time per pixel than short ones. Throws when the common place lacks the spline.
    void FlyBySpline(CPartGame& part, bool bSingleStage, bool bNoSource);
    // Drops both emitters, the flight's tweens and its holder.
    void ReleaseEmitters();
    // The flight's length in seconds for a path of length L.
    static double FlightTime(double fFlyTime, float L);

    // -1: the picture "hint"; otherwise "hint_%i".
    int32_t GetHintIndex() const { return m_nHintIndex; }
    bool IsShown() const { return m_bShown; }
    bool IsFinished() const { return m_bFinished; }
    bool IsFadingIn() const { return m_bFadingIn; }
    bool IsFadingOut() const { return m_bFadingOut; }
    float GetVisibility() const { return m_fVisibility; }
    // What is left of the display time.
    float GetDisplayTime() const { return m_fDisplayTime; }
    const Engine::Geometry::CVector2& GetPosition() const { return m_Position; }
    // The position is in the scene and the tail flies to it on the screen.
    bool IsEndTransformed() const { return m_bTransformEnd; }
    CQuestObject* GetTarget() const { return m_pTarget; }
    CQuestObject* GetSource() const { return m_pSource; }
    const Engine::CRefPtr<Engine::CGlimEmitterInstance>& GetTailEmitter() const { return m_pTailEmitter; }
    const Engine::CRefPtr<Engine::CGlimEmitterInstance>& GetInventoryEmitter() const { return m_pInventoryEmitter; }
    const std::vector<Engine::CRefPtr<Engine::CTweenFloatAccelDecel>>& GetFlightControllers() const
    {
        return m_flightControllers;
    }
    PlaceSDK::CPlaceSplineObject* GetSpline() const { return m_pSpline; }
    // The spline carried onto the flight's ends.
    const Engine::Geometry::CMatrix23& GetSplineFit() const { return m_SplineFit; }

private:
    // The location makes, aims, clears and draws its markers.
    friend class CQuestLocationController;

    // Where the tail ends: the marker's position, on the screen when the end is transformed.
    Engine::Geometry::CVector2 FlightEnd(const Engine::Geometry::CMatrix23& view) const;
    void UpdateFlight(bool& bPositionRequest, bool& bInventoryRequest, const Engine::Geometry::CMatrix23& view);

    Engine::CRefPtr<Engine::CTweenNode> m_pFlightHolder;
    std::vector<Engine::CRefPtr<Engine::CTweenFloatAccelDecel>> m_flightControllers;
    PlaceSDK::CPlaceSplineObject* m_pSpline = nullptr;
    Engine::Geometry::CMatrix23 m_SplineFit;
    int32_t m_nHintIndex = -1;
    bool m_bShown = false;
    bool m_bFinished = false;
    bool m_bTransformEnd = false;
    bool m_bNoSource = false;
    bool m_bFadingIn = false;
    bool m_bFadingOut = false;
    float m_fVisibility = 0.0f;
    Engine::Geometry::CVector2 m_Position;
    float m_fDisplayTime = 0.0f;
    Engine::CRefPtr<Engine::CGlimEmitterInstance> m_pTailEmitter;
    Engine::CRefPtr<Engine::CGlimEmitterInstance> m_pInventoryEmitter;
    CQuestObject* m_pTarget = nullptr;
    CQuestObject* m_pSource = nullptr;
    Engine::Geometry::CVector2 m_FlightStart;
    Engine::Geometry::CVector2 m_FlightMiddle;
    Engine::Geometry::CVector2 m_FlightExtra;
    bool m_bSceneFlightStarted = false;
    bool m_bSceneFlightEnded = false;
    bool m_bInventoryRequested = false;
};

// The emitter still shows: held and not finished.
bool IsLiveEmitter(const Engine::CRefPtr<Engine::CGlimEmitterInstance>& pEmitter);
