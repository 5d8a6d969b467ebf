#pragma once
// The fishing pond: fish swim sideways through a pond and wrap around at its edges; the player catches them in pairs
// by clicking two fish of the same kind one after the other. A matching pair fades away, a wrong pair is let go.
// When no fish is left the place's catch animation plays, and the game is won.
//
// The scene place holds the layers "objects" (the fish: mesh objects with the float property "Velocity" and the
// integer property "ID", both optional), "Stroke" (the glow sprite "stroke", shared by every fish) and "bg" (with
// the object "clip"), and a scene with the sub-scene "fish_action".

#include "engine/core/Rect.h"
#include "engine/core/Vector.h"
#include "game/minigames/MiniGame.h"

#include <cstdint>
#include <vector>

namespace Engine::Graphics {
class CDrawContext;
}

class CMiniGameFishing : public CMiniGame {
    QV_CLASS_TYPE_NODE(CMiniGameFishing, CMiniGame)

public:
    // The sounds of the game's parts.
    static constexpr const char* kClickSound = "chapter3/location_bridge/minigame_fishing_fish_click";
    static constexpr const char* kPairSound = "chapter3/location_bridge/minigame_fishing_fish_pair";
    static constexpr const char* kNoPairSound = "chapter3/location_bridge/minigame_fishing_fish_no_pair";
    static constexpr const char* kCatchSound = "chapter3/location_bridge/minigame_fishing_fish_catched";
    // The catch animation of the place's scene.
    static constexpr const char* kCatchScene = "fish_action";
    // Clicks land this far to the lower right of a fish.
    static constexpr float kClickOffset = 12.0f;

    // One fish.
    class CFish : public Engine::CReferenced {
        QV_CLASS_TYPE_NODE(CFish, Engine::CReferenced)

    public:
        CFish(CMiniGameFishing& game, PlaceSDK::CPlaceObjectInstance& object, float fVelocity, int32_t nKind,
              PlaceSDK::CPlaceObjectInstance& glow);

        // Swims and wraps around the pond; the fade and the glow follow their tweens.
        void Update(double fStep);
        // An active fish under the point (place coordinates), the point taken 12 units up and to the left.
        bool HitTest(float x, float y) const;
        // Fades the fish and its glow out over 1 s.
        void FadeOut();
        // Caught in a pair: it no longer counts nor takes clicks, and fades out.
        void Catch();
        // The glow fades in or out over 0.5 s from where it is.
        void SetHighlight(bool bOn);
        void Draw(Engine::Graphics::CDrawContext& context);

        // Units a second, to the right for positive values.
        float GetVelocity() const { return m_fVelocity; }
        // The rectangle at load; only its size counts after the load.
        const Engine::Geometry::CRect& GetRect() const { return m_rect; }
        int32_t GetPlaceWidth() const { return m_nPlaceWidth; }
        // Fish of the same kind pair.
        int32_t GetKind() const { return m_nKind; }
        // Not yet caught.
        bool IsActive() const { return m_bActive; }
        // How far it has swum from where it was placed, and its centre now.
        const Engine::Geometry::CVector2& GetOffset() const { return m_offset; }
        const Engine::Geometry::CVector2& GetCentre() const { return m_centre; }
        float GetAlpha() const { return m_fAlpha; }
        float GetHighlight() const { return m_fHighlight; }
        // The tweens of the fade out and of the glow; null while none runs.
        const Engine::CRefPtr<Engine::CTweenFloatAccelDecel>& GetFadeTween() const { return m_pFadeTween; }
        const Engine::CRefPtr<Engine::CTweenFloatAccelDecel>& GetHighlightTween() const { return m_pHighlightTween; }

    private:
        Engine::CWeakPtr<CMiniGameFishing> m_pGame;
        PlaceSDK::CPlaceObjectInstance* m_pObject;
        float m_fVelocity;
        Engine::Geometry::CRect m_rect;
        int32_t m_nPlaceWidth = 0;
        int32_t m_nKind;
        bool m_bActive = true;
        Engine::Geometry::CVector2 m_offset;
        Engine::Geometry::CVector2 m_base;
        float m_fAlpha = 1.0f;
        float m_fHighlight = 0.0f;
        Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pFadeTween;
        Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pHighlightTween;
        PlaceSDK::CPlaceObjectInstance* m_pGlowObject;
        Engine::Geometry::CVector2 m_centre;
    };

    explicit CMiniGameFishing(Engine::CGameApplication* pApp);
    ~CMiniGameFishing() override;

    // Builds the fish; throws the place's messages for a missing layer "objects", "Stroke" or "bg", or a missing
    // object "stroke" or "clip".
    void Load() override;
    // Motion, clicks, pairing and the catch.
    void StepUpdate(double fTime, double fStep) override;
    void Render() override;
    // The base's dialogs, then the fish and both selections go.
    void CloseDialogs() override;

    // Plays the catch animation once; throws "Can't find child '%s' in place group object" when the place's scene
    // has no "fish_action".
    void StartCatch();

    // The fish in layer order.
    const std::vector<Engine::CRefPtr<CFish>>& GetFish() const { return m_fish; }
    // The catch animation's tween; null before it and after its end.
    const Engine::CRefPtr<Engine::CTweenFloatAccelDecel>& GetCatchTween() const { return m_pCatchTween; }
    // The fish clicked first and second; null while not chosen.
    const Engine::CRefPtr<CFish>& GetFirstSelection() const { return m_pFirstSelection; }
    const Engine::CRefPtr<CFish>& GetSecondSelection() const { return m_pSecondSelection; }
    // The application's shared render texture, held for the game's life.
    const Engine::CRefPtr<Engine::CReferenced>& GetSharedTexture() const { return m_pSharedTexture; }
    // The "clip" object of "bg".
    const Engine::Geometry::CRect& GetClipRect() const { return m_clipRect; }

private:
    void HandleClick(const Engine::Geometry::CVector2& pointer);
    // Judges the pair once the second glow has fully appeared.
    void JudgePair();

    // The scene place's "bg" layer, drawn under the fish.
    PlaceSDK::CPlaceLayer* m_pBgLayer = nullptr;
    std::vector<Engine::CRefPtr<CFish>> m_fish;
    Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pCatchTween;
    Engine::CRefPtr<CFish> m_pFirstSelection;
    Engine::CRefPtr<CFish> m_pSecondSelection;
    Engine::CRefPtr<Engine::CReferenced> m_pSharedTexture;
    Engine::Geometry::CRect m_clipRect;
};

