#pragma once
// The lantern assembly game: loose pieces are dragged with the left button inside the clip rectangle and snap into
// their slots when dropped close enough while their assembly group is open. Groups nest: the pieces of an inner
// group fit only once the group around it is complete. The game is won when every piece sits in its slot.
//
// Scene place: layers "bg" (with "clip"), "objects" (the pieces), "parts" (the slots, hidden until filled, paired
// with the pieces by their order) and "logic" (group objects naming their pieces by "PlaceObjectName1", 2, ...).

#include "engine/core/Polyline.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector.h"
#include "game/minigames/MiniGame.h"

#include <memory>
#include <vector>

namespace Engine::Graphics {
class CDrawContext;
}

namespace PlaceSDK {
class CPlaceObject;
}

class CMiniGameLantern : public CMiniGame {
    QV_CLASS_TYPE_NODE(CMiniGameLantern, CMiniGame)

public:
    // An assembly group of the "logic" layer with its nested groups.
    class CPartGroup {
    public:
        // No pieces left to place and marked complete.
        bool IsComplete() const { return m_nRemaining <= 0 && m_bComplete; }
        // The group's own name or one of its part names.
        bool HasName(const Engine::CString& name) const;
        // One more piece placed into it; complete at zero.
        void CountPlacement();

        bool m_bComplete = false;
        Engine::CString m_name;
        std::vector<std::unique_ptr<CPartGroup>> m_children;
        std::vector<Engine::CString> m_partNames;
        int32_t m_nRemaining = 0;
    };

    // A piece with its slot.
    class CPart : public Engine::CReferenced {
        QV_CLASS_TYPE_NODE(CPart, Engine::CReferenced)

    public:
        CPart(CMiniGameLantern& game, PlaceSDK::CPlaceObjectInstance* pPiece, PlaceSDK::CPlaceObjectInstance* pSlot);

        // Inside the rectangle at the position (edges included) and inside the outline moved along with it.
        bool HitTest(const Engine::Geometry::CVector2& point) const;
        void Draw(Engine::Graphics::CDrawContext& context) const;
        // Up over 0.25 s and down over 0.25 s.
        void StartGlow();
        void UpdateGlow();
        // Dragged: the piece's top-left corner moves to the point.
        void MoveTo(const Engine::Geometry::CVector2& position) { m_position = position; }
        // Into its slot: the piece stands on the target, the slot shows and the glow starts.
        void SettleInSlot();

        PlaceSDK::CPlaceObjectInstance* GetPiece() const { return m_pPiece; }
        PlaceSDK::CPlaceObjectInstance* GetSlot() const { return m_pSlot; }
        // The piece's top-left corner now, and where it stands once in its slot.
        const Engine::Geometry::CVector2& GetPosition() const { return m_position; }
        const Engine::Geometry::CVector2& GetTarget() const { return m_target; }
        const Engine::Geometry::CRect& GetPieceRect() const { return m_pieceRect; }
        bool IsPlaced() const { return m_bPlaced; }
        // The glow after the placing: its tween, whether it shows and its strength.
        const Engine::CRefPtr<Engine::CTweenFloatAccelDecel>& GetGlowTween() const { return m_pGlowTween; }
        bool IsGlowing() const { return m_bGlowing; }
        float GetGlow() const { return m_fGlow; }

    private:
        // The owner (not counted: the game holds its parts).
        CMiniGameLantern* m_pGame = nullptr;
        PlaceSDK::CPlaceObjectInstance* m_pPiece = nullptr;
        PlaceSDK::CPlaceObjectInstance* m_pSlot = nullptr;
        Engine::Geometry::CVector2 m_position;
        Engine::Geometry::CVector2 m_target;
        Engine::Geometry::CRect m_pieceRect;
        bool m_bPlaced = false;
        Engine::Geometry::CPolyline m_hitRegion;
        Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pGlowTween;
        bool m_bGlowing = false;
        float m_fGlow = 0.0f;
        float m_fGlowDuration = 0.0f;
    };

    explicit CMiniGameLantern(Engine::CGameApplication* pApp);
    ~CMiniGameLantern() override;

    void Load() override;
    void StepUpdate(double fTime, double fStep) override;
    void Render() override;
    // The base's, then Clear.
    void CloseDialogs() override;
    void Clear();

    // The group under R that the part belongs to: R by its own name only, a nested group by its name or part names.
    static CPartGroup* FindGroup(CPartGroup& group, const CPart& part);
    // The target is a nested group of G whose direct parent is complete.
    static bool CanPlaceIn(const CPartGroup& group, const CPartGroup* pTarget);
    void BringToFront(const Engine::CRefPtr<CPart>& pPart);
    // OnComplete once every part is placed.
    void CheckComplete();

    // The top-level groups of "logic", and the parts in drawing order (the last dragged last).
    const std::vector<std::unique_ptr<CPartGroup>>& GetGroups() const { return m_groups; }
    const std::vector<Engine::CRefPtr<CPart>>& GetParts() const { return m_parts; }
    const Engine::Geometry::CRect& GetClipRect() const { return m_clipRect; }
    // A press took a piece, and the piece follows the pointer while the button is held.
    bool IsGrabbed() const { return m_bGrabbed; }
    bool IsDragging() const { return m_bDragging; }
    const Engine::CRefPtr<CPart>& GetDragged() const { return m_pDragged; }

private:
    void HandleInput();
    void Drop();
    void Place(CPart& part, CPartGroup& group);
    // A group object of "logic" and its nested groups.
    static std::unique_ptr<CPartGroup> ReadGroup(PlaceSDK::CPlaceObject& object);

    std::vector<std::unique_ptr<CPartGroup>> m_groups;
    std::vector<Engine::CRefPtr<CPart>> m_parts;
    Engine::Geometry::CRect m_clipRect;
    bool m_bDragging = false;
    bool m_bGrabbed = false;
    Engine::CRefPtr<CPart> m_pDragged;
    Engine::CRefPtr<CPart> m_pGrabbed;
    Engine::Geometry::CVector2 m_dragOffset;
};
