/*
 * Shows one page of a strategy guide inside the clip rectangle of its place file and keeps the
 * last tap on that page for the game to poll. The guide has to be set before CreateScroller, which
 * sizes the view from the clip, and Open then gives that view the measured page as its content.
 * Update forgets the old tap before the view or the finger fallback can report a new one. Draw
 * splits the view's position: across it shifts the drawing, up and down it scrolls the page. Clip
 * tests run in dialog coordinates, while taps are stored in screen coordinates.
 */
#include "game/dialogs/GuideDlg.h"

#include "engine/app/GameApplication.h"
#include "engine/app/Input.h"
#include "engine/app/PanZoomView.h"
#include "engine/controls/PaintContext.h"
#include "engine/core/CheckedFormat.h"
#include "engine/core/LocaleManager.h"
#include "engine/core/Point.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/TextRenderer.h"
#include "game/dialogs/StrategyGuide.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceQueries.h"

#include <utility>

using Engine::CRefPtr;
using Engine::Controls::CBaseControl;
using Engine::Geometry::CRect;
using Engine::Geometry::CVector2;

namespace {

constexpr int32_t kPageNumber = 1015;
constexpr int32_t kTitle = 1101;
constexpr int32_t kSecondLabel = 1102;

// All four edges count as inside: with left 10 and right 20, both x = 10 and x = 20 pass.
bool GuideDlgContains(const CRect& rect, const CVector2& point)
{
    return point.x >= rect.left && point.x <= rect.right && point.y >= rect.top && point.y <= rect.bottom;
}

// Hands the view's taps inside the visible page to the dialog.
class CGuideScrollListener : public Engine::CPanZoomListener {
public:
    explicit CGuideScrollListener(CQuestGuideDlg& dialog) : m_dialog(dialog) {}

    // The view reports points of the screen; the visible page is the clip where the dialog stands.
    void OnClick(const CVector2& point) override
    {
        if (!GuideDlgContains(m_dialog.GetClipRect(), m_dialog.ScreenToDialog(point)))
            return;
        // The tap is passed on in screen coordinates although the test ran in dialog ones; the
        // cast drops the fraction, so 99.7 becomes 99.
        m_dialog.Tap(static_cast<int32_t>(point.x), static_cast<int32_t>(point.y));
    }
    bool CanStartDrag(const CVector2& point) override
    {
        // The same test as for a tap, so a press on the frame or the buttons around the page is
        // refused as the start of a drag.
        return GuideDlgContains(m_dialog.GetClipRect(), m_dialog.ScreenToDialog(point));
    }
    void OnDragStart(const CVector2& /*pressPoint*/, const CVector2& /*currentPoint*/) override {}

private:
    // A plain reference is enough, because the dialog owns this listener through
    // m_pScrollListener.
    CQuestGuideDlg& m_dialog;
};

bool IsSmallDeviceOf(const CBaseControl& control)
{
    const Engine::CGameApplication* pApp = GameApplicationOf(control);
    // A control without an application counts as not small.
    return pApp != nullptr && pApp->IsDeviceSmall();
}

}  // namespace

// Constructor and destructor are defined here because the header only forward declares the
// listener and the view, and unique_ptr needs the complete types to delete them.
CQuestGuideDlg::CQuestGuideDlg() = default;
CQuestGuideDlg::~CQuestGuideDlg()
{
    // The view points at the listener.
    m_pScroller.reset();
}

bool CQuestGuideDlg::OnCommand(int32_t nID, int32_t /*nCode*/) { return AcceptCommand(nID, m_nGuideResult); }

CRect CQuestGuideDlg::GetClipRect() const
{
    // The place kept by the last Open wins over the guide's own, which serves only until a place
    // has been kept. A missing place, layer or clip gives the empty rectangle.
    PlaceSDK::CPlaceFile* pPlace = m_pPagePlace ? m_pPagePlace.Get() : (m_pGuide ? m_pGuide->GetPlace() : nullptr);
    PlaceSDK::CPlaceLayerInstance* pLayer = pPlace != nullptr ? pPlace->FindLayer("dlg") : nullptr;
    PlaceSDK::CPlaceObjectInstance* pClip = pLayer != nullptr ? pLayer->FindObject("clip") : nullptr;
    return pClip != nullptr ? PlaceSDK::ObjectScreenRect(pClip->GetObject().GetTransform()) : CRect();
}

void CQuestGuideDlg::CreateScroller()
{
    const CRect clip = GetClipRect();
    // The listener is made first because the view gets a raw pointer to it below.
    m_pScrollListener = std::make_unique<CGuideScrollListener>(*this);
    m_pScroller = std::make_unique<Engine::CPanZoomView>(clip, clip.right - clip.left, clip.bottom - clip.top,
                                                         GameApplicationOf(*this));
    m_pScroller->m_maxScale = 5.0f;
    m_pScroller->m_pListener = m_pScrollListener.get();
}

void CQuestGuideDlg::SetPageNumberText()
{
    if (!m_pGuide)
        return;
    const CRefPtr<CBaseControl> pLabel = FindChild(kPageNumber);
    // Without a locale the label keeps its old text, but the fonts below are still set.
    if (pLabel && m_pGuide->GetLocale() != nullptr) {
        const Engine::CString& format = m_pGuide->GetLocale()->FindString("STRATEGY_GUIDE_PAGE");
        // The page index counts from zero, so index 0 is shown as page 1.
        pLabel->SetText(Engine::FormatChecked(format.CStr(), {m_pGuide->GetCurrentPageIndex() + 1}));
    }
    for (const int32_t nId : {kPageNumber, kSecondLabel})
        if (const CRefPtr<CBaseControl> pChild = FindChild(nId); pChild && m_pPageFont)
            pChild->SetFontRecursive(m_pPageFont.Get(), true);
}

void CQuestGuideDlg::Open()
{
    if (!m_pGuide)
        return;
    const CRefPtr<CGuidePageElement> pPage = m_pGuide->GetCurrentPage();
    m_pGuide->SelectPage(-1, pPage.Get());
    // GetClipRect reads this place first, so it has to be that of the guide before the clip is
    // taken below.
    if (m_pPagePlace.Get() != m_pGuide->GetPlace())
        m_pPagePlace = CRefPtr<PlaceSDK::CPlaceFile>(m_pGuide->GetPlace());
    if (Engine::CGameApplication* pApp = GameApplicationOf(*this))
        pApp->RunLoadingJob(false, true, -1, 0.0);
    SetPageNumberText();
    if (m_pScroller && pPage) {
        const CRect clip = GetClipRect();
        Engine::Graphics::CFont* pFont = pPage->GetFont();
        Engine::Graphics::CTextRenderer renderer(pFont != nullptr ? pFont->m_pGraphics : nullptr);
        renderer.SetFont(CRefPtr<Engine::Graphics::CFont>(pFont));
        const CRect bounds = pPage->Measure(renderer);
        // The measured bounds count from the clip's top left and are moved onto the screen layout
        // here: with clip.left 100, bounds from 0 to 600 become content from 100 to 700.
        m_pScroller->m_content = {clip.left + bounds.left, clip.top + bounds.top, clip.left + bounds.right,
                                  clip.top + bounds.bottom};
        m_pScroller->m_viewportWidth = clip.right - clip.left;
        m_pScroller->m_viewportHeight = clip.bottom - clip.top;
        // Comes after both the content and the viewport are those of the new page; called earlier
        // it would work from the old ones.
        m_pScroller->Clamp();
    }
}

void CQuestGuideDlg::ResetPan()
{
    if (!m_pScroller)
        return;
    // Only the offsets go back. The scale stays, so GetPagePosition need not return (0, 0)
    // afterwards.
    m_pScroller->m_offsetX = 0.0f;
    m_pScroller->m_offsetY = 0.0f;
}

CVector2 CQuestGuideDlg::GetPagePosition() const
{
    return m_pScroller ? m_pScroller->GetEffectiveOffset() : CVector2();
}

CVector2 CQuestGuideDlg::ScreenToDialog(const CVector2& point) const
{
    const Engine::Geometry::CIntRect origin = GetScreenOffset();
    // For a dialog at (200, 50) the screen point (250, 80) becomes (50, 30).
    return {point.x - static_cast<float>(origin.left), point.y - static_cast<float>(origin.top)};
}

CVector2 CQuestGuideDlg::ScreenToPage(const CVector2& point) const
{
    // The page's own scroll carries its height (its elements test it themselves).
    const CVector2 local = ScreenToDialog(point);
    // A page moved 40 to the left has position x = -40, so local x = 300 is 340 on the page.
    return {local.x - GetPagePosition().x, local.y};
}

void CQuestGuideDlg::Update(double fNow, double fElapsed)
{
    CPuzzleDlg::Update(fNow, fElapsed);
    // Cleared before the branches below, since either may call Tap; clearing afterwards would drop
    // this frame's tap.
    m_bTapped = false;
    if (m_pScroller && IsSmallDeviceOf(*this))
        m_pScroller->Update(fNow);
    else if (!m_pScroller)
        TakeFingerTap();
}

void CQuestGuideDlg::TakeFingerTap()
{
    // Without a view of the page to report them, a finger's tap arrives as the left button let go where it was
    // lifted (once, on the input's last step).
    Engine::CGameApplication* pApp = GameApplicationOf(*this);
    if (pApp == nullptr || !pApp->IsTouchInputEnabled() || !pApp->IsLastStep() || pApp->GetInput() == nullptr)
        return;
    const Engine::CMouseState& mouse = pApp->GetInput()->GetMouse();
    // Passes only on the change from pressed to released: a button still held or idle in both
    // states returns here.
    if (mouse.m_buttons[0] != 0 || mouse.m_prevButtons[0] == 0)
        return;
    const CVector2 point{static_cast<float>(mouse.m_x), static_cast<float>(mouse.m_y)};
    if (GuideDlgContains(GetClipRect(), ScreenToDialog(point)))
        Tap(mouse.m_x, mouse.m_y);
}

void CQuestGuideDlg::Draw(Engine::Controls::CPaintContext& context)
{
    const CRefPtr<CGuidePageElement> pPage = m_pGuide ? m_pGuide->GetCurrentPage() : nullptr;
    // The title is set before the base class draws, so that the label is painted with the text of
    // the current page.
    if (pPage)
        if (const CRefPtr<CBaseControl> pTitle = FindChild(kTitle))
            pTitle->SetText(IsSmallDeviceOf(*this) ? pPage->GetShortTitle() : pPage->GetTitle());
    Engine::Geometry::CMatrix23 saved;
    const bool bTransformed = BeginShowTransform(context, saved);
    CPuzzleDlg::Draw(context);
    if (pPage) {
        Engine::Graphics::CDrawContext& dc = context.GetDrawContext();
        // The view moves the page across; up and down it scrolls in the window, whose visible area stays where the
        // window has it.
        const CVector2 position = GetPagePosition();
        pPage->ScrollTo(position.y);
        // The context is shared with whatever draws next, so its offsets are kept here and put
        // back after the page.
        const float fOffsetX = dc.m_fOffsetX;
        const float fOffsetY = dc.m_fOffsetY;
        dc.m_fOffsetX += position.x;
        Engine::Graphics::CTextRenderer& renderer = context.GetTextRenderer();
        renderer.SetFont(CRefPtr<Engine::Graphics::CFont>(pPage->GetFont()));
        pPage->Draw(m_fAlpha, dc, renderer);
        // Pending drawing goes out while the page's offset and the show transform are still in
        // force.
        if (dc.m_pGraphics != nullptr)
            dc.Flush();
        dc.m_fOffsetX = fOffsetX;
        dc.m_fOffsetY = fOffsetY;
    }
    if (bTransformed)
        EndShowTransform(context, saved);
}

void CQuestGuidePictureDlg::SetPicture(int32_t nFrame)
{
    const CRefPtr<CBaseControl> pPicture = FindChild(1002);
    if (!pPicture)
        return;
    // The frame is set on the place object behind the control; an object that is not a sprite is
    // left alone.
    if (auto* pSprite = Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(pPicture->m_pPlaceObject))
        pSprite->SetFrame(nFrame);
}

void CQuestGuideDlg::SetGuide(Engine::CRefPtr<CStrategyGuide> pGuide) { m_pGuide = std::move(pGuide); }

void CQuestGuideDlg::SetPageFont(Engine::CRefPtr<Engine::Graphics::CFont> pFont) { m_pPageFont = std::move(pFont); }

Engine::Geometry::CPoint CQuestGuideDlg::GetTapPoint() const { return {m_nTapX, m_nTapY}; }
