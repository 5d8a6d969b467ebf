#pragma once
// The mirror pieces game: the pieces of a broken mirror lie scattered over the picture at anchor points of the
// "mirror" object; one click picks a piece up, it follows the cursor inside the play rectangle, the next click puts
// it down (or, when the piece was dragged with the button held, letting the button go puts it down). Put down near its place it snaps in, shows its second frame, glows, flashes its outline and starts the
// insert effect. The game is won when every piece is in.
//
// Scene place: layer "masks" with the object "mirror" (a control point per piece), layer "pieces" (the pieces),
// optional layer "stroke" (an outline per piece, in the same order), layer "background" with "rect" (the play
// rectangle), "clip", "bg" and the optional "appear_rect" (where the pieces start). Effects:
// "glim/chapter%i/minigame-mirror.glim" with the emitter "peace_insert".

#include "engine/core/Point.h"
#include "engine/core/Polyline.h"
#include "engine/core/Random.h"
#include "engine/core/Rect.h"
#include "game/minigames/MiniGame.h"

#include <optional>
#include <vector>

namespace PlaceSDK {
class CPlaceObject;
}

class CMiniGameMirror : public CMiniGame {
    QV_CLASS_TYPE_NODE(CMiniGameMirror, CMiniGame)

public:
    class CPiece : public Engine::CReferenced {
        QV_CLASS_TYPE_NODE(CPiece, Engine::CReferenced)

    public:
        CPiece(CMiniGameMirror& game, PlaceSDK::CPlaceObjectInstance* pStroke);

        // Rectangle, hit region, target (the position starts there) and size from the object.
        void SetObject(PlaceSDK::CPlaceObjectInstance* pObject);
        // Inside the piece's rectangle at its position, and inside its outline moved along with it.
        bool HitTest(const Engine::Geometry::CPoint& point) const;
        // Closer than 20 to the target: attached, with the effect, the attached frame, the glow and the flash.
        bool TryAttach(double fTime);
        // The stroke flash, the hover fade and the glow.
        void Update(double fStep);
        void Draw(CMiniGameMirror& game) const;
        void DrawStroke() const;

        PlaceSDK::CPlaceObjectInstance* m_pObject = nullptr;
        Engine::Geometry::CPolyline m_hitRegion;
        Engine::Geometry::CIntRect m_rect;
        PlaceSDK::CPlaceObjectInstance* m_pStroke = nullptr;
        Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pFlashTween;
        float m_fFlash = 0.0f;
        Engine::Geometry::CPoint m_target;
        Engine::Geometry::CPoint m_position;
        int32_t m_nWidth = 0;
        int32_t m_nHeight = 0;
        bool m_bHighlighting = false;
        float m_fHighlightTime = 0.0f;
        float m_fHighlightDuration = 1.0f;
        bool m_bAttached = false;
        bool m_bHovered = false;
        float m_fFade = 1.0f;
        Engine::CWeakPtr<CMiniGameMirror> m_pGame;
        bool m_bFlashPending = false;
    };

    explicit CMiniGameMirror(Engine::CGameApplication* pApp);
    ~CMiniGameMirror() override;

    void Load() override;
    void StepUpdate(double fTime, double fStep) override;
    void Render() override;
    // The base's, then the effect instances, the pieces and the hovered and carried ones go.
    void CloseDialogs() override;

    // Picks up, carries and puts down; false once every piece is attached.
    bool HandleInput(double fTime, double fStep);
    // The k-th control-point property of the object (from 0) through its world matrix, rounded; throws "Can't find
    // setting named '%s'" when the object has fewer.
    static Engine::Geometry::CPoint GetAnchorPoint(const PlaceSDK::CPlaceObject& object, int32_t k);
    void ClearHover();
    // The carried piece moves to the end of the pieces, drawn last and hit first.
    void BringToFront();
    void SpawnInsertEffect(const Engine::Geometry::CVector2& point, double fTime);

    // The scatter of the next load starts from this seed instead of the clock.
    void SetScatterSeed(uint32_t nSeed) { m_scatterSeed = nSeed; }

    // The pieces in draw order (the carried one last).
    const std::vector<Engine::CRefPtr<CPiece>>& GetPieces() const { return m_pieces; }
    // A piece is taken up and follows the pointer; null when none.
    bool IsCarrying() const { return m_bCarrying; }
    CPiece* GetCarried() const { return m_pCarried; }
    // The attach effect's particle file; null without effects.
    const Engine::CRefPtr<Engine::CGlimParticleFile>& GetEffectFile() const { return m_pEffectFile; }

private:
    // The end glide: every piece moves by the eased share of its remaining way.
    void Glide(double fStep);
    // The carried piece is put down where it is: it snaps in when near its place.
    void PutDown(double fTime);

    std::vector<Engine::CRefPtr<CPiece>> m_pieces;
    bool m_bEffectsEnabled = false;
    float m_fEndTimer = 0.0f;
    float m_fEndDuration = 1.0f;
    Engine::Geometry::CIntRect m_playRect;
    bool m_bGrabbed = false;
    CPiece* m_pHovered = nullptr;
    bool m_bCarrying = false;
    CPiece* m_pCarried = nullptr;
    Engine::Geometry::CPoint m_carryOffset;
    bool m_bHolding = false;
    // The button is still down from the press that took the carried piece, where that press was, and whether the
    // pointer has since gone far enough for a drag.
    bool m_bPressHeld = false;
    Engine::Geometry::CPoint m_pressPoint;
    bool m_bDragged = false;
    Engine::CRefPtr<Engine::CGlimParticleFile> m_pEffectFile;
    // "minigame_paper_attach_distance": read and kept; pieces attach below the fixed distance of 20.
    float m_fAttachDistance = 0.0f;

    Engine::CRandom m_random;
    std::optional<uint32_t> m_scatterSeed;
    // The background's "clip" (its layer is drawn inside it) and "bg" (the pieces are drawn inside it).
    Engine::Geometry::CIntRect m_clipRect;
    Engine::Geometry::CIntRect m_bgRect;
    float m_fHighlightAmp = 0.0f;
};
