#pragma once
// The ruins stone pairs game: a memory game of stones behind a lattice. Every stone hides a symbol and every symbol
// lies under two stones, arranged at random at load. A press on a stone reveals its symbol; two equal symbols are a
// pair (their stones fade away), two different ones fade back once both are fully shown. A stone under the pointer
// lights its outline. When every pair is found the "lattice" sub-scene plays and the game is complete.
//
// Scene place: layers "Stones" (2 n stones, each with a control point where its symbol shows), "parts" (the n
// symbols), "Stroke" (an outline per stone, in the order of "Stones"), "Hover" and "bg" (with "clip" and "lattice");
// the scene's sub-scene "lattice".

#include "engine/core/Polyline.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector.h"
#include "game/minigames/MiniGame.h"

#include <vector>

namespace PlaceSDK {
class CPlaceObject;
}

class CMiniGameRad : public CMiniGame {
    QV_CLASS_TYPE_NODE(CMiniGameRad, CMiniGame)

public:
    enum EKind : int32_t { KIND_STONE = 0, KIND_SYMBOL = 1 };

    // A stone, or the symbol shown on one.
    class CStone : public Engine::CReferenced {
        QV_CLASS_TYPE_NODE(CStone, Engine::CReferenced)

    public:
        CStone(CMiniGameRad& game, PlaceSDK::CPlaceObjectInstance* pObject,
               PlaceSDK::CPlaceObjectInstance* pOutlineObject, int32_t nKind);
        // Starts the tweens the requests ask for and follows them.
        void Update();
        void Draw() const;

        PlaceSDK::CPlaceObjectInstance* m_pObject = nullptr;
        PlaceSDK::CPlaceObjectInstance* m_pOutlineObject = nullptr;
        Engine::Geometry::CPolyline m_outline;
        CMiniGameRad* m_pGame = nullptr;
        Engine::Geometry::CVector2 m_position;
        float m_fShown = 0.0f;
        int32_t m_nPairId = 0;
        bool m_bOpen = true;
        Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pShowTween;
        Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pHighlightTween;
        bool m_bShowRequest = false;
        bool m_bHideRequest = false;
        float m_fShowDuration = 0.1f;
        float m_fShowDelay = 0.0f;
        float m_fHighlight = 0.0f;
        bool m_bHighlightIn = false;
        bool m_bHighlightOut = false;
        int32_t m_nKind = KIND_STONE;
    };

    explicit CMiniGameRad(Engine::CGameApplication* pApp);
    ~CMiniGameRad() override;

    void Load() override;
    void StepUpdate(double fTime, double fStep) override;
    void Render() override;

    // The symbol index of each of 2 n positions: two shuffles (positions, symbols) over the C runtime's generator
    // put every symbol at two random positions.
    static std::vector<int32_t> Arrange(int32_t nPositions, int32_t nSymbols);
    // The stone press of this step.
    void OnPress();
    // The decision on two picks.
    void CheckPicks();

    // The symbols and the stones over them, in the same order.
    const std::vector<Engine::CRefPtr<CStone>>& GetSymbols() const { return m_symbols; }
    const std::vector<Engine::CRefPtr<CStone>>& GetStones() const { return m_stones; }
    // The lattice's closing once every pair is found; empty before and once it has played.
    const Engine::CRefPtr<Engine::CTweenFloatAccelDecel>& GetLatticeTween() const { return m_pLatticeTween; }
    uint32_t GetPairsFound() const { return m_nPairsFound; }
    // The stones picked so far of the pair being tried; empty when none.
    const Engine::CRefPtr<CStone>& GetFirstPick() const { return m_pFirstPick; }
    const Engine::CRefPtr<CStone>& GetSecondPick() const { return m_pSecondPick; }

private:
    std::vector<Engine::CRefPtr<CStone>> m_symbols;
    std::vector<Engine::CRefPtr<CStone>> m_stones;
    Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pLatticeTween;
    Engine::CRefPtr<CStone> m_pFirstPick;
    Engine::CRefPtr<CStone> m_pSecondPick;
    int32_t m_nFirstPairId = -1;
    int32_t m_nSecondPairId = -1;
    uint32_t m_nPairsFound = 0;
    // The pointer of this step in game coordinates, rounded.
    Engine::Geometry::CVector2 m_pointer;
    PlaceSDK::CPlaceLayer* m_pBgLayer = nullptr;
    PlaceSDK::CPlaceLayer* m_pHoverLayer = nullptr;
    PlaceSDK::CPlaceObject* m_pLattice = nullptr;
    Engine::Geometry::CIntRect m_clipRect;
};
