#pragma once
// The strategy guide window ("dlg" of "place/strategy_guide.place"): the guide's current page with its title and
// page number, dragged and zoomed on small devices through a pan-and-zoom view; and the window that shows one of the
// guide's screenshots full size.

#include "engine/core/Rect.h"
#include "engine/core/String.h"
#include "game/dialogs/PuzzleDlg.h"

#include <cstdint>
#include <memory>

namespace Engine {
class CPanZoomListener;
class CPanZoomView;
namespace Graphics {
class CFont;
class CSpriteInstance;
}  // namespace Graphics
}  // namespace Engine

namespace PlaceSDK {
class CPlaceFile;
}

class CStrategyGuide;

class CQuestGuideDlg : public CPuzzleDlg {
    QV_CLASS_TYPE_NODE(CQuestGuideDlg, CPuzzleDlg)
public:
    CQuestGuideDlg();
    ~CQuestGuideDlg() override;

    // The standard answer, kept until the game takes it.
    bool OnCommand(int32_t nID, int32_t nCode) override;
    // Shows the guide's current page: the page is chosen through the application's loading runner, numbered, and
    // given to the pan-and-zoom view as its content.
    virtual void Open();
    // Label 1015 takes "STRATEGY_GUIDE_PAGE" of the page index + 1; 1015 and 1102 take their font again.
    void SetPageNumberText();
    // Gives the dialog its pan-and-zoom view over the page size; the dialog keeps its listener.
    void CreateScroller();
    // The screen rectangle of "clip" in the layer "dlg" of the page's place: the visible page; empty without one.
    Engine::Geometry::CRect GetClipRect() const;
    // A page shown anew starts at its top left: the view's pan offset goes back to (0, 0) (nothing without a view).
    void ResetPan();
    // Where the page stands: the view's offset moved by its zoom about its centre; (0, 0) without a view.
    Engine::Geometry::CVector2 GetPagePosition() const;
    // A point of the screen in the dialog's own coordinates (those of its place's layer, where the clip and the
    // page's elements stand), and further in the page's: moved back across as far as the view moved the page (up
    // and down the view scrolls the page, whose elements test their scroll themselves).
    Engine::Geometry::CVector2 ScreenToDialog(const Engine::Geometry::CVector2& point) const;
    Engine::Geometry::CVector2 ScreenToPage(const Engine::Geometry::CVector2& point) const;
    // The view advances on small devices; the tap of the last frame is forgotten. Without a view (the tablets) the
    // dialog takes a finger's tap on its visible page itself.
    void Update(double fNow, double fElapsed) override;
    // The page title, the dialog and the page at the dialog's alpha.
    void Draw(Engine::Controls::CPaintContext& context) override;

    // The guide shown; Open shows its current page.
    void SetGuide(Engine::CRefPtr<CStrategyGuide> pGuide);
    const Engine::CRefPtr<CStrategyGuide>& GetGuide() const { return m_pGuide; }
    // The font of the page number.
    void SetPageFont(Engine::CRefPtr<Engine::Graphics::CFont> pFont);
    // The button id the dialog answered with, 0 while none.
    int32_t GetAnswer() const { return m_nGuideResult; }
    // A tap inside the page's visible area at the screen point: reported by the view, or taken by the dialog.
    void Tap(int32_t x, int32_t y)
    {
        m_nTapX = x;
        m_nTapY = y;
        m_bTapped = true;
    }
    // A tap arrived this frame.
    bool IsTapped() const { return m_bTapped; }
    // Where the last tap arrived.
    Engine::Geometry::CPoint GetTapPoint() const;
    // The answer was handled: it and the tap are forgotten.
    void ForgetAnswer()
    {
        m_nGuideResult = 0;
        m_bTapped = false;
    }

private:
    // Under touch input: the left button let go over the visible page in this input's last step is a tap there.
    void TakeFingerTap();

    Engine::CRefPtr<PlaceSDK::CPlaceFile> m_pPagePlace;
    std::unique_ptr<Engine::CPanZoomListener> m_pScrollListener;
    std::unique_ptr<Engine::CPanZoomView> m_pScroller;
    Engine::CRefPtr<CStrategyGuide> m_pGuide;
    // A tap inside the page's visible area arrived this frame, and where.
    bool m_bTapped = false;
    int32_t m_nTapX = 0;
    int32_t m_nTapY = 0;
    int32_t m_nGuideResult = 0;
    Engine::CRefPtr<Engine::Graphics::CFont> m_pPageFont;
};

// One screenshot of the guide at full size; the guide updates it.
class CQuestGuidePictureDlg : public CPuzzleDlg {
    QV_CLASS_TYPE_NODE(CQuestGuidePictureDlg, CPuzzleDlg)
public:
    // Child 1002's place sprite shows that frame.
    void SetPicture(int32_t nFrame);
};
