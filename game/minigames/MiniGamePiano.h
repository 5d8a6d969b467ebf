#pragma once
// The piano: the keys are the objects of the scene place's layer "bg" whose bool property "Tap" is true, numbered
// in layer order. A click plays the first key under the pointer: its note and its press animation (the sub-scene
// named like the key's object). Playing the tune of the settings "sequence_note_num" and "sequence_note%i" wins; a
// wrong key throws the notes played so far away.

#include "engine/core/Polyline.h"
#include "engine/core/Spline.h"
#include "game/minigames/MiniGame.h"

#include <cstdint>
#include <vector>

namespace PlaceSDK {
class CPlaceObject;
}

class CMiniGamePiano : public CMiniGame {
    QV_CLASS_TYPE_NODE(CMiniGamePiano, CMiniGame)

public:
    class CKey : public Engine::CReferenced {
        QV_CLASS_TYPE_NODE(CKey, Engine::CReferenced)

    public:
        // The outline from the object's region (flattened with tolerance 2.0), or the corners of its world bounds.
        CKey(CMiniGamePiano* pGame, PlaceSDK::CPlaceObject* pObject);
        ~CKey() override;

        // The point lies on the key: inside the outline rebuilt from the object's current region (tolerance 5.0),
        // or, without a region, inside the object's rectangle, edges included.
        bool Contains(float x, float y);
        // Starts the press animation unless it runs.
        void Press();
        // The press sub-scene follows its tween; a tween that has run out is dropped.
        void Step();
        bool IsPressing() const { return m_pPressTween != nullptr; }
        PlaceSDK::CPlaceObject* GetObject() const { return m_pObject; }
        // The press animation's tween; null at rest.
        const Engine::CRefPtr<Engine::CTweenFloatAccelDecel>& GetPressTween() const { return m_pPressTween; }

    private:
        CMiniGamePiano* m_pGame;
        PlaceSDK::CPlaceObject* m_pObject;
        Engine::Geometry::CPolyline m_outline;
        Engine::Geometry::CSpline m_region;
        Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pPressTween;
    };

    explicit CMiniGamePiano(Engine::CGameApplication* pApp);
    ~CMiniGamePiano() override;

    void Load() override;
    void StepUpdate(double fTime, double fStep) override;
    void Render() override;
    // The base's, then the music is no longer kept.
    void CloseDialogs() override;

    // The keys in layer order.
    const std::vector<Engine::CRefPtr<CKey>>& GetKeys() const { return m_keys; }
    // The keys of the tune, and those played towards it so far.
    const std::vector<int32_t>& GetTune() const { return m_tune; }
    const std::vector<int32_t>& GetPlayed() const { return m_played; }

private:
    void PlayKey(size_t nKey);

    std::vector<Engine::CRefPtr<CKey>> m_keys;
    std::vector<int32_t> m_tune;
    std::vector<int32_t> m_played;
};
