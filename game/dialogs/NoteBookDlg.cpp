/*
 * Shows the open spread of a notebook: two facing pages, their numbers, the tab buttons and a
 * bookmark at the current tab. Refresh gathers the pictures and text blocks of both pages into
 * flat lists, and Draw walks those lists without asking the pages again. Refresh therefore has to
 * run after the notebook, its section or its spread changes. Draw does read the current section
 * itself for the font and the tab, and calls SelectTab if the buttons lag behind.
 */
#include "game/dialogs/NoteBookDlg.h"

#include "engine/controls/PaintContext.h"
#include "engine/core/Color.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/TextRenderer.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "game/dialogs/Notebook.h"
#include "game/dialogs/PuzzleButton.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceObject.h"
#include "sdk/place/PlaceObjectKinds.h"

#include <algorithm>
#include <cmath>
#include <utility>

using Engine::CRefPtr;
using Engine::Controls::CBaseControl;

CQuestNoteBookDlg::CQuestNoteBookDlg() = default;
CQuestNoteBookDlg::~CQuestNoteBookDlg() = default;

bool CQuestNoteBookDlg::OnCommand(int32_t nID, int32_t /*nCode*/) { return AcceptCommand(nID, m_nNotebookResult); }

void CQuestNoteBookDlg::Refresh()
{
    // Emptied before anything is looked up, so without a notebook or section the spread is drawn
    // blank instead of keeping the old content.
    m_Pictures.clear();
    m_Texts.clear();
    m_TextRects.clear();
    m_TextSteps.clear();
    const CRefPtr<CNotebookSection> pSection = m_pNotebook ? m_pNotebook->GetCurrentSection() : nullptr;
    const int32_t nSpread = pSection ? pSection->GetSpread() : 0;
    if (pSection) {
        for (int32_t nPage : {nSpread, nSpread + 1}) {
            const CRefPtr<CNotebookPage> pPage = pSection->GetPageAt(nPage);
            // A spread may lack one of its pages, for instance the right one after an odd last
            // page; the other is still gathered.
            if (!pPage)
                continue;
            m_Pictures.insert(m_Pictures.end(), pPage->GetGraphics().begin(), pPage->GetGraphics().end());
            // Texts, rectangles and steps are appended page by page in the same order, because
            // Draw pairs them by index; each page has to supply as many of one as of the others.
            m_Texts.insert(m_Texts.end(), pPage->GetBlockTexts().begin(), pPage->GetBlockTexts().end());
            m_TextRects.insert(m_TextRects.end(), pPage->GetBlockRects().begin(), pPage->GetBlockRects().end());
            m_TextSteps.insert(m_TextSteps.end(), pPage->GetBlockPaddings().begin(), pPage->GetBlockPaddings().end());
        }
    }
    // Pages are numbered from one: spread 4 shows 5 and 6. Without a section the labels read 1 and
    // 2.
    for (const auto& [nId, nNumber] : {std::pair{1013, nSpread + 1}, std::pair{1014, nSpread + 2}}) {
        if (const CRefPtr<CBaseControl> pLabel = FindChild(nId)) {
            pLabel->SetText(Engine::CString::Format("%d", nNumber));
            if (m_pNumberFont)
                pLabel->SetFontRecursive(m_pNumberFont.Get(), true);
        }
    }
    const int32_t nTab = m_pNotebook ? m_pNotebook->GetCurrentSectionIndex() : -1;
    // The index is -1 without a notebook and is used on a table of buttons, hence the test of both
    // ends.
    if (nTab >= 0 && nTab < 4)
        SelectTab(kTabButtons[nTab]);
}

void CQuestNoteBookDlg::SelectTab(int32_t nId)
{
    for (const int32_t nButton : kTabButtons) {
        const CRefPtr<CBaseControl> pButton = FindChild(nButton);
        if (!pButton)
            continue;
        // The chosen button stops taking input and the others take it again. The same bit tells
        // Draw which tab is marked. An id that matches none of them frees them all.
        SetStyleBits(pButton.Get(), Engine::Controls::STYLE_INPUT_BLOCKED, nButton == nId);
        if (nButton != nId)
            continue;
        if (auto* pAnimated = Engine::DynamicCast<CPuzzleAnimatedButton>(pButton.Get()))
            pAnimated->StartRelease();
    }
}

float CQuestNoteBookDlg::GetContentAlpha() const
{
    // The fourth power keeps the content faint for most of a fade: alpha 0.5 gives 0.0625, while 0
    // and 1 stay as they are.
    const float fSquare = m_fAlpha * m_fAlpha;
    return fSquare * fSquare;
}

int32_t CQuestNoteBookDlg::GetBookmarkAlpha() const
{
    // Follows the dialog's alpha linearly, unlike the content: 0.5 gives 127 and 1 gives 255. The
    // clamp holds an alpha outside 0 to 1 within a byte.
    return std::clamp(static_cast<int32_t>(std::floor(m_fAlpha * 255.5f)), 0, 255);
}

void CQuestNoteBookDlg::Draw(Engine::Controls::CPaintContext& context)
{
    Engine::Graphics::CDrawContext& dc = context.GetDrawContext();
    Engine::Geometry::CMatrix23 saved;
    const bool bTransformed = BeginShowTransform(context, saved);
    const float fContent = GetContentAlpha();
    if (PlaceSDK::CPlaceSpriteObject* pSprite = GetPlaceSprite()) {
        // The fade replaces the sprite's own colour for this one draw, so the colour is kept and
        // put back.
        const Engine::CColor previous = pSprite->GetColor();
        pSprite->SetColor(Engine::CColor(1.0f, 1.0f, 1.0f, fContent));
        DrawPlaceSprite(dc, static_cast<float>(m_ptPlaceOffset.x - context.m_state.m_ptOrigin.x),
                        static_cast<float>(m_ptPlaceOffset.y - context.m_state.m_ptOrigin.y));
        pSprite->SetColor(previous);
    }
    // Later steps cover earlier ones: sprite, child controls, pictures, texts, and the bookmark on
    // top.
    CBaseControl::Draw(context);
    for (PlaceSDK::CPlaceObject* pPicture : m_Pictures)
        if (PlaceSDK::CPlaceObjectInstance* pInstance = pPicture->GetInstance())
            pInstance->Draw(dc, 0.0f, 0.0f, false, fContent);

    const CRefPtr<CNotebookSection> pSection = m_pNotebook ? m_pNotebook->GetCurrentSection() : nullptr;
    // The section's font comes first, the dialog's own stands in, and with neither the texts are
    // left out.
    const CRefPtr<Engine::Graphics::CFont> pFont = pSection && pSection->GetFont() ? pSection->GetFont() : GetFont();
    if (pFont && !m_Texts.empty()) {
        Engine::Graphics::CTextRenderer& renderer = context.GetTextRenderer();
        renderer.SetFont(pFont);
        renderer.m_nColor = Engine::CColor::Pack(Engine::CColor(1.0f, 1.0f, 1.0f, fContent));
        // The renderer belongs to the context and each block sets its own line step, so the
        // spacing found here is restored after the loop.
        const float fLineSpacing = renderer.m_fLineSpacing;
        for (size_t i = 0; i < m_Texts.size(); ++i) {
            const Engine::Geometry::CIntRect& rect = m_TextRects[i];
            renderer.m_fLineSpacing = static_cast<float>(m_TextSteps[i]);
            Engine::Graphics::DrawTextSpan(renderer, static_cast<float>(rect.left), static_cast<float>(rect.top),
                                           static_cast<float>(rect.right), static_cast<float>(rect.bottom),
                                           m_Texts[i], 0x60, 4);
        }
        renderer.m_fLineSpacing = fLineSpacing;
    }

    const int32_t nTab = m_pNotebook ? m_pNotebook->GetCurrentSectionIndex() : -1;
    if (m_pBookmark != nullptr && nTab >= 0 && nTab < 4) {
        if (const CRefPtr<CBaseControl> pButton = FindChild(kTabButtons[nTab])) {
            // Catches a section changed since the last Refresh. Without the test SelectTab would
            // start the button's release anew on every frame.
            if ((pButton->m_nStyle & Engine::Controls::STYLE_INPUT_BLOCKED) == 0)
                SelectTab(kTabButtons[nTab]);
            m_pBookmark->SetFrameWrapped(kBookmarkFrames[nTab]);
            const Engine::Geometry::CIntRect rect = pButton->GetScreenOffset();
            // The alpha goes into the top byte over white: 127 gives 0x7FFFFFFF.
            const uint32_t nColor = 0x00FFFFFFu | (static_cast<uint32_t>(GetBookmarkAlpha()) << 24);
            // The bookmark's centre sits on the button's left edge at half its height: top 100 and
            // bottom 140 give y = 120.
            Engine::Graphics::DrawSpriteCentered(dc, *m_pBookmark, static_cast<float>(rect.left),
                                                 static_cast<float>(rect.top + rect.bottom) * 0.5f, nColor);
        }
    }
    // Sent out before the show transform is ended.
    if (dc.m_pGraphics != nullptr)
        dc.Flush();
    if (bTransformed)
        EndShowTransform(context, saved);
}

// Only the reference changes here; the gathered lists stay those of the old notebook until Refresh
// runs.
void CQuestNoteBookDlg::SetNotebook(Engine::CRefPtr<CNotebook> pNotebook) { m_pNotebook = std::move(pNotebook); }

void CQuestNoteBookDlg::SetNumberFont(Engine::CRefPtr<Engine::Graphics::CFont> pFont)
{
    // The labels take this font at the next Refresh, not at once.
    m_pNumberFont = std::move(pFont);
}
