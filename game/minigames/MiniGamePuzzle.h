#pragma once
// The hunter's tower strip puzzle: a picture cut into upright strips ("line1", "line2", ...) that stand shuffled in
// a row, some upside down. A click picks a strip up, the next click drops it onto another strip and the two change
// places; the turn button under each place of the row ("button1", ...) turns the strip standing in its column by
// half a turn. The puzzle is solved when every strip stands in its own place of the solution row the right way up.
//
// Its scene place gives the layers "objects_start" (the strips as shuffled), "objects_win" (the strips as solved),
// "anim" (the turn buttons, the hover outline "stroke" and the carried strip's "shadow") and "bg" (with "clip").
// The carried strip is drawn enlarged by the setting "<place>_selected_part_scale".

#include "engine/core/Point.h"
#include "engine/core/Polyline.h"
#include "engine/scene/Tween.h"
#include "game/minigames/MiniGame.h"

#include <cstdint>
#include <vector>

namespace PlaceSDK {
class CPlaceObjectInstance;
}

class CMiniGamePuzzle : public CMiniGame {
    QV_CLASS_TYPE_NODE(CMiniGamePuzzle, CMiniGame)

public:
    // A start strip further than this (horizontally) from every solution place stops the load.
    static constexpr int32_t kSnapDistance = 15;

    struct CPiece {
        PlaceSDK::CPlaceObjectInstance* m_pObject = nullptr;
        // Upside down: drawn at half a turn.
        bool m_bTurned = false;
        Engine::Geometry::CPoint m_centre;
        int32_t m_nWidth = 0;
        int32_t m_nHeight = 0;

        // Left and top edges inside, right and bottom outside.
        bool Contains(const Engine::Geometry::CPoint& point) const;
    };

    struct CTurnButton {
        PlaceSDK::CPlaceObjectInstance* m_pObject = nullptr;
        Engine::Geometry::CPoint m_centre;
        int32_t m_nWidth = 0;
        int32_t m_nHeight = 0;
        Engine::Geometry::CPolyline m_outline;
        bool m_bHovered = false;
        bool m_bPressed = false;
    };

    explicit CMiniGamePuzzle(Engine::CGameApplication* pApp);

    // The strips, the contiguous solution row with the strips snapped into it, and the turn buttons.
    void Load() override;
    // Once a drawn frame: the turn's end, the buttons, and a release's turn, drop or pick.
    void StepUpdate(double fTime, double fStep) override;
    void Render() override;
    void CloseDialogs() override;

    // Every strip within a third of its width of its solution place, turned as it is there; true when empty.
    bool IsSolved() const { return IsSolvedLayout(m_pieces, m_solution); }
    // The same test for any row of strips against a solution row, strip by strip.
    static bool IsSolvedLayout(const std::vector<CPiece>& pieces, const std::vector<CPiece>& solution);
    // Swaps the carried strip with the first strip whose centre its rectangle at the pointer covers.
    void DropSelected(int32_t x, int32_t y);
    // The button's outline holds the point.
    bool IsOverTurnButton(int32_t nIndex, int32_t x, int32_t y) const;

    // The strip carried, or turning; -1 for none.
    int32_t GetSelected() const { return m_nSelected; }
    // The carried strip's centre less the pointer at the pick.
    const Engine::Geometry::CPoint& GetGrabOffset() const { return m_grabOffset; }
    // The half turn running; null while none does.
    const Engine::CRefPtr<Engine::CTweenFloatAccelDecel>& GetTurnTween() const { return m_pTurnTween; }
    // The strips as they stand, the solution row and the turn buttons, each in layer order.
    const std::vector<CPiece>& GetPieces() const { return m_pieces; }
    const std::vector<CPiece>& GetSolution() const { return m_solution; }
    const std::vector<CTurnButton>& GetTurnButtons() const { return m_turnButtons; }
    float GetCarriedScale() const { return m_fCarriedScale; }

private:
    // The pointer in game coordinates, rounded to whole units.
    Engine::Geometry::CPoint Pointer() const;
    // Starts the half turn of the strip in the column of a button under the pointer; false when there is none.
    bool TurnUnderPointer(const Engine::Geometry::CPoint& pointer);

    int32_t m_nSelected = -1;
    Engine::Geometry::CPoint m_grabOffset;
    Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pTurnTween;
    std::vector<CPiece> m_pieces;
    std::vector<CPiece> m_solution;
    std::vector<CTurnButton> m_turnButtons;
    float m_fCarriedScale = 1.0f;
};
