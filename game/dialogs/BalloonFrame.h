#pragma once
// The speech-bubble frame of nine sprite pieces with an optional tail ("footnote") that points at something, and the
// quest dialog that shows a message in it (child 1001 carries the text's layout rectangle, the optional child 1002
// is its button). The frame is a plain record embedded in its owners; it draws into any rectangle, stands a balloon
// so that its tail touches an anchor, and sizes it for its text.

#include "engine/core/Rect.h"
#include "engine/core/String.h"
#include "game/dialogs/PuzzleDlg.h"

#include <cstdint>

namespace Engine::Graphics {
class CDrawContext;
class CFont;
class CGraphics;
class CSprFile;
class CSpriteInstance;
}  // namespace Engine::Graphics

class CBalloonFrame {
public:
    // Tail styles: 0 none; corner tails replace the corner piece, edge tails add m_pFootnote on their edge.
    enum ETipStyle : int32_t {
        TIP_NONE = 0,
        TIP_LEFT_BOTTOM = 1,
        TIP_LEFT = 2,
        TIP_RIGHT = 3,
        TIP_LEFT_TOP = 4,
        TIP_TOP = 5,
        TIP_RIGHT_TOP = 6,
        TIP_BOTTOM = 7,
        TIP_RIGHT_BOTTOM = 8,
    };
    // Draw flags of every piece.
    static constexpr uint32_t kDrawClamp = 4;
    static constexpr uint32_t kDrawFlipX = 1;
    static constexpr uint32_t kDrawFlipY = 2;

    CBalloonFrame();
    ~CBalloonFrame();
    CBalloonFrame(const CBalloonFrame&) = delete;
    CBalloonFrame& operator=(const CBalloonFrame&) = delete;

    // Keeps the graphics and the metrics, takes the sprite file and the font (releasing the old ones), applies the
    // tail style and takes the device's screen size. A missing piece throws the sprite file's lookup error.
    void Setup(int32_t nStyle, Engine::Graphics::CGraphics* pGraphics, const Engine::Geometry::CIntRect& metrics,
               Engine::Graphics::CSprFile* pSprites, Engine::Graphics::CFont* pFont);
    // Reloads the nine pieces and the tail of the style; nothing for the current style (a new sprite file given
    // with the same style keeps the old pieces).
    void SetTipStyle(int32_t nStyle);
    void SetText(const Engine::CString& text) { m_sText = text; }
    const Engine::CString& GetText() const { return m_sText; }
    // The frame with its top-left at the window's corner and the client rectangle's size; a frame whose pieces were
    // never loaded draws nothing.
    void Draw(Engine::Graphics::CDrawContext& context, const Engine::Geometry::CIntRect& window,
              const Engine::Geometry::CIntRect& client);
    // Decides the mirroring and moves the dialog, button and text rectangles so that the tail lands on (x, y).
    void PlaceAtAnchor(Engine::Geometry::CIntRect& dialog, Engine::Geometry::CIntRect& button,
                       Engine::Geometry::CIntRect& text, bool bHasButton, bool bAllowMirror, bool bMirrorY, int32_t x,
                       int32_t y);
    // Sizes the rectangles for m_sText measured in m_pFont with the text flags, wrapped to the text's width + 12.
    void FitToText(Engine::Geometry::CIntRect& dialog, Engine::Geometry::CIntRect& text,
                   Engine::Geometry::CIntRect& button, int32_t nTextFlags, bool bMinimumWidth, bool bButtonBelow) const;
    // The same for a text of the measured size.
    static void FitToMeasuredText(Engine::Geometry::CIntRect& dialog, Engine::Geometry::CIntRect& text,
                                  Engine::Geometry::CIntRect& button, float fWidth, float fHeight, bool bMinimumWidth,
                                  bool bButtonBelow);
    bool HasPieces() const { return m_pTipCenter != nullptr; }
    // The last anchor's mirroring: the tail at the right (x) and at the top (y).
    bool IsMirroredX() const { return m_bMirrorX; }
    bool IsMirroredY() const { return m_bMirrorY; }
    // -1 until a sprite file gave the pieces of a style.
    int32_t GetTipStyle() const { return m_nTipStyle; }
    const Engine::Geometry::CIntRect& GetMetrics() const { return m_rcMetrics; }
    const Engine::CRefPtr<Engine::Graphics::CSprFile>& GetSprites() const { return m_pSprites; }
    const Engine::CRefPtr<Engine::Graphics::CFont>& GetFont() const { return m_pFont; }
    int32_t GetScreenHeight() const { return m_nScreenHeight; }
    Engine::Graphics::CGraphics* GetGraphics() const { return m_pGraphics; }

private:
    Engine::Graphics::CSpriteInstance* m_pTipLeft = nullptr;
    Engine::Graphics::CSpriteInstance* m_pTipRight = nullptr;
    Engine::Graphics::CSpriteInstance* m_pTipLeftTop = nullptr;
    Engine::Graphics::CSpriteInstance* m_pTipTop = nullptr;
    Engine::Graphics::CSpriteInstance* m_pTipRightTop = nullptr;
    Engine::Graphics::CSpriteInstance* m_pTipLeftBottom = nullptr;
    Engine::Graphics::CSpriteInstance* m_pTipBottom = nullptr;
    Engine::Graphics::CSpriteInstance* m_pTipRightBottom = nullptr;
    Engine::Graphics::CSpriteInstance* m_pTipCenter = nullptr;
    // The tail of the edge styles; null otherwise.
    Engine::Graphics::CSpriteInstance* m_pFootnote = nullptr;
    Engine::CRefPtr<Engine::Graphics::CSprFile> m_pSprites;
    Engine::Geometry::CIntRect m_rcMetrics;
    bool m_bMirrorX = false;
    bool m_bMirrorY = false;
    Engine::CString m_sText;
    Engine::CRefPtr<Engine::Graphics::CFont> m_pFont;
    // The device whose screen size is taken; not owned.
    Engine::Graphics::CGraphics* m_pGraphics = nullptr;
    int32_t m_nScreenWidth = 1024;
    int32_t m_nScreenHeight = 768;
    int32_t m_nTipStyle = -1;
};

// The message balloon of the game part and the mini-games.
class CQuestHintDlg : public CPuzzleDlg {
    QV_CLASS_TYPE_NODE(CQuestHintDlg, CPuzzleDlg)
public:
    CQuestHintDlg();
    ~CQuestHintDlg() override;
    // The balloon under the show transform, then the base drawing (background, children and button).
    void Draw(Engine::Controls::CPaintContext& context) override;
    // The pointer's moves stop here.
    bool OnMouseMove(int32_t x, int32_t y, int32_t nModifiers, int32_t nHitCode) override;
    // The colour of the balloon's text; the frame's pieces must stand apart from it.
    static constexpr uint32_t kTextColour = 0xFFFFFFFFu;
    // The frame stands on the metrics (the dialog's own rectangle) with the pieces and the font given.
    void SetupBalloon(int32_t nStyle, Engine::Graphics::CGraphics* pGraphics, const Engine::Geometry::CIntRect& metrics,
                      Engine::Graphics::CSprFile* pSprites, Engine::Graphics::CFont* pFont)
    {
        m_Balloon.Setup(nStyle, pGraphics, metrics, pSprites, pFont);
    }
    const CBalloonFrame& GetBalloon() const { return m_Balloon; }

private:
    friend void PlaceBalloonDialog(CQuestHintDlg& dialog, bool bAllowMirror, bool bTailUpOnTouch, bool bAnchorTopLeft,
                                   bool bKeepOnScreen, int32_t x, int32_t y);
    friend void FitBalloonDialogToText(CQuestHintDlg& dialog);
    friend void SetBalloonDialogText(CQuestHintDlg& dialog, const Engine::CString& text);

    bool m_bFlag = false;
    CBalloonFrame m_Balloon;
};

// Stands a hint balloon at the anchor (touch input never mirrors left-right and takes the tail side from the
// caller), optionally with its top-left corner there and kept above the screen's bottom.
void PlaceBalloonDialog(CQuestHintDlg& dialog, bool bAllowMirror, bool bTailUpOnTouch, bool bAnchorTopLeft,
                        bool bKeepOnScreen, int32_t x, int32_t y);
// Sizes a hint balloon for its text (the button below it when it has one).
void FitBalloonDialogToText(CQuestHintDlg& dialog);
// Child 1001 takes the text and is hidden; the balloon draws the text itself.
void SetBalloonDialogText(CQuestHintDlg& dialog, const Engine::CString& text);
