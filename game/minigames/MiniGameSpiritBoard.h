#pragma once
// The spirit board: a pointer piece (the object "cursor") follows the mouse over a board of symbols; releasing the
// left button while the piece's window (the object "cursor_rect") lies over a symbol selects it and lights it up.
// The symbols must be selected in the order of the game's settings "symbol_num" and "symbol%i"; a wrong symbol
// puts every light out and the entry starts over. The whole sequence wins.

#include "engine/core/Rect.h"
#include "engine/core/Vector.h"
#include "game/minigames/MiniGame.h"

#include <cstdint>
#include <vector>

namespace PlaceSDK {
class CPlaceObject;
}

class CMiniGameSpiritBoard : public CMiniGame {
    QV_CLASS_TYPE_NODE(CMiniGameSpiritBoard, CMiniGame)

public:
    // What a symbol and the pointer piece share: the owner, the object of the layer "bg" and its rectangle.
    class CPiece : public Engine::CReferenced {
        QV_CLASS_TYPE_NODE(CPiece, Engine::CReferenced)

    public:
        CPiece(CMiniGameSpiritBoard* pGame, PlaceSDK::CPlaceObject* pObject);

        PlaceSDK::CPlaceObject* GetObject() const { return m_pObject; }
        // The object's rectangle as loaded; the pointer piece's where it was last moved.
        const Engine::Geometry::CRect& GetRect() const { return m_rect; }

    protected:
        CMiniGameSpiritBoard* m_pGame;
        PlaceSDK::CPlaceObject* m_pObject;
        Engine::Geometry::CRect m_rect;
    };

    class CSymbol : public CPiece {
        QV_CLASS_TYPE_NODE(CSymbol, CPiece)

    public:
        using CPiece::CPiece;
        // From the current light to 1 at once, or to 0 after half a second, over a tenth of a second.
        void SetLit(bool bLit);
        // The light follows its tween; a tween that has run out is dropped.
        void UpdateTween();
        // The light's tween; null once the light has settled.
        const Engine::CRefPtr<Engine::CTweenFloatAccelDecel>& GetTween() const { return m_pTween; }
        // 0 dark to 1 lit.
        float GetLight() const { return m_fLight; }

    private:
        Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pTween;
        float m_fLight = 0.0f;
    };

    class CCursor : public CPiece {
        QV_CLASS_TYPE_NODE(CCursor, CPiece)

    public:
        // The piece from the object "cursor", its window from the object "cursor_rect".
        CCursor(CMiniGameSpiritBoard* pGame, PlaceSDK::CPlaceObject* pObject, PlaceSDK::CPlaceObject* pWindow);
        // The piece centred on the point, the window kept at its offset.
        void MoveTo(float x, float y);
        // The piece's centre.
        const Engine::Geometry::CVector2& GetPosition() const { return m_position; }
        // The window over the board the symbols are selected through.
        const Engine::Geometry::CRect& GetWindow() const { return m_window; }

    private:
        Engine::Geometry::CVector2 m_position{0.0f, 0.0f};
        // Top-left of the piece minus top-left of the window, as loaded.
        Engine::Geometry::CVector2 m_windowOffset{0.0f, 0.0f};
        Engine::Geometry::CRect m_window;
    };

    explicit CMiniGameSpiritBoard(Engine::CGameApplication* pApp);
    ~CMiniGameSpiritBoard() override;

    void Load() override;
    void StepUpdate(double fTime, double fStep) override;
    void Render() override;

    // The entry so far matches the start of the sequence (an empty entry does).
    bool IsPrefix() const;
    // Once every light has settled: a wrong entry is reset with every light put out, a full one wins.
    void CheckEntry();

    // The symbols in layer order.
    const std::vector<Engine::CRefPtr<CSymbol>>& GetSymbols() const { return m_symbols; }
    // The symbols to select in turn, and those selected towards them so far.
    const std::vector<int32_t>& GetSequence() const { return m_sequence; }
    const std::vector<int32_t>& GetEntered() const { return m_entered; }
    // The pointer piece.
    const Engine::CRefPtr<CCursor>& GetCursor() const { return m_pCursor; }

private:
    std::vector<Engine::CRefPtr<CSymbol>> m_symbols;
    Engine::CRefPtr<CCursor> m_pCursor;
    Engine::Geometry::CRect m_clip;
    std::vector<int32_t> m_sequence;
    std::vector<int32_t> m_entered;
    // The pointer where the game found it as it opened (where the click that opened it left it), and whether it
    // has moved (or pressed) since: only then does the piece leave the place the board lays it out at.
    Engine::Geometry::CVector2 m_openingPointer;
    bool m_bFollowing = false;
};
