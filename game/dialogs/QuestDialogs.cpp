#include "game/dialogs/QuestDialogs.h"

#include "engine/graphics/Font.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "game/dialogs/Notebook.h"
#include "game/dialogs/StrategyGuide.h"
#include "game/quest/QuestObject.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceObjectKinds.h"

#include <algorithm>

CPuzzleStatic::CPuzzleStatic()
{
    m_bNoClip = true;
    m_Color = Engine::CColor(1.0f, 1.0f, 1.0f, 1.0f);
}

void CQuestCombineStatic::Update(double fNow, double fElapsed)
{
    CPuzzleStatic::Update(fNow, fElapsed);
    m_fHighlight = std::clamp(m_fHighlight - static_cast<float>(fElapsed), 0.0f, 1.0f);
}

void CQuestHiddenResultDlg::SetPicture(Engine::Graphics::CSpriteInstance* pInstance, int32_t nFrame)
{
    Engine::CRefPtr<Engine::Controls::CBaseControl> pPicture = GetChildByID(1002);
    if (auto* pSprite = Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(pPicture->m_pPlaceObject)) {
        pSprite->SetSpriteInstance(pInstance);
        pSprite->SetFrame(nFrame);
    }
    if (auto* pStatic = Engine::DynamicCast<CPuzzleHOResultStatic>(pPicture.Get())) {
        pStatic->m_pImage = pInstance;
        pStatic->m_bShowsPicture = true;
    }
}

CQuestCombineStatic* CQuestCombineDlg::GetSlot(int32_t nSlot) const
{
    return Engine::DynamicCast<CQuestCombineStatic>(GetChildByID(kSlotIds[nSlot]).Get());
}

bool CQuestCombineDlg::SetSlotItem(int32_t nSlot, CQuestObject* pItem, float fScale, float fDelta)
{
    if (m_bWrongShown || pItem == nullptr || m_apItems[0] == pItem || m_apItems[1] == pItem)
        return false;
    if (m_apItems[nSlot] != nullptr)
        m_apItems[nSlot]->m_bInCombineSlot = false;
    m_apItems[nSlot] = pItem;
    if (CQuestCombineStatic* pSlot = GetSlot(nSlot)) {
        pSlot->m_pImage = pItem->GetPictureInstance();
        pSlot->m_fBaseScale = fScale;
        pSlot->m_fScaleAmplitude = fDelta;
    }
    m_bReady = m_apItems[0] != nullptr && m_apItems[1] != nullptr;
    return true;
}

void CQuestCombineDlg::ClearSlot(int32_t nSlot)
{
    m_apItems[nSlot] = nullptr;
    if (CQuestCombineStatic* pSlot = GetSlot(nSlot))
        pSlot->m_pImage = nullptr;
}

Engine::Geometry::CIntRect CQuestCombineDlg::GetSlotRect(int32_t nSlot) const
{
    const Engine::CRefPtr<Engine::Controls::CBaseControl> pSlot = GetChildByID(kSlotIds[nSlot]);
    const Engine::Geometry::CIntRect offset = pSlot->GetScreenOffset();
    return {offset.left, offset.top, offset.left + (pSlot->m_rcWindow.right - pSlot->m_rcWindow.left),
            offset.top + (pSlot->m_rcWindow.bottom - pSlot->m_rcWindow.top)};
}

void CQuestCombineDlg::ShowWrong()
{
    for (int32_t nSlot = 0; nSlot < 2; ++nSlot)
        if (CQuestCombineStatic* pSlot = GetSlot(nSlot))
            pSlot->m_fHighlight = 1.0f;
    m_bWrongShown = true;
}

void CQuestCombineDlg::Update(double fNow, double fElapsed)
{
    CPuzzleDlg::Update(fNow, fElapsed);
    if (!m_bWrongShown)
        return;
    for (int32_t nSlot = 0; nSlot < 2; ++nSlot) {
        const CQuestCombineStatic* pSlot = GetSlot(nSlot);
        if (pSlot == nullptr || pSlot->m_fHighlight <= 0.0f) {
            m_bWrongShown = false;
            m_bReturnItems = true;
            return;
        }
    }
}

CQuestNoteBookDlg::CQuestNoteBookDlg() = default;
CQuestNoteBookDlg::~CQuestNoteBookDlg() = default;

void CQuestNoteBookDlg::Refresh()
{
    m_nShownTab = m_pNotebook ? m_pNotebook->m_nCurrentTab : -1;
    const CNotebook::SSection* pSection = m_pNotebook ? m_pNotebook->GetSection(m_nShownTab) : nullptr;
    m_nShownPage = pSection != nullptr ? pSection->nPageIndex : -1;
}

CQuestGuideDlg::CQuestGuideDlg() = default;
CQuestGuideDlg::~CQuestGuideDlg() = default;

void CQuestGuideDlg::Open() { Refresh(); }

void CQuestGuideDlg::Refresh() { m_nShownPage = m_pGuide ? m_pGuide->m_nPage : -1; }

void CQuestGuideDlg::UpdatePageLabel()
{
    if (!m_pGuide)
        return;
    if (Engine::CRefPtr<Engine::Controls::CBaseControl> pLabel = FindChild(1005))
        pLabel->SetText(Engine::CString::Format("%d / %d", m_pGuide->m_nPage + 1, m_pGuide->GetPageCount()));
}

CQuestGuideDlg::SHit CQuestGuideDlg::HitTest(float x, float y) const
{
    SHit hit;
    if (!m_pGuide)
        return hit;
    for (const CStrategyGuide::SElement& element : m_pGuide->GetPageElements(m_pGuide->m_nPage)) {
        if (x >= element.rect.left && x < element.rect.right && y >= element.rect.top && y < element.rect.bottom) {
            hit.nKind = element.nKind;
            hit.nTargetPage = element.nTargetPage;
            hit.pElement = &element;
            return hit;
        }
    }
    return hit;
}

CBalloonFrame::CBalloonFrame() = default;
CBalloonFrame::~CBalloonFrame() = default;

void CBalloonFrame::Setup(const Engine::Geometry::CIntRect& rect, Engine::Graphics::CSpriteInstance* pFrame,
                          Engine::Graphics::CFont* pFont, uint32_t nTextFlags)
{
    m_rcBalloon = rect;
    m_pFrame = pFrame;
    m_pFont = Engine::CRefPtr<Engine::Graphics::CFont>(pFont);
    m_nTextFlags = nTextFlags;
}

void LayoutMessageBox(CPuzzleDlg& box, int32_t nInventoryHeight, int32_t nAvatarHeight, const int32_t anMargins[3],
                      int32_t nScreenWidth, int32_t nScreenHeight)
{
    const int32_t nWidth = std::min(box.GetWidth(), nScreenWidth - 2 * anMargins[2]);
    const int32_t nHeight = std::max(box.GetHeight(), nAvatarHeight);
    const int32_t nBottom = nScreenHeight - nInventoryHeight - anMargins[0] + anMargins[1];
    const int32_t nLeft = nScreenWidth / 2 - nWidth / 2;
    box.MoveWindow(nLeft, nBottom - nHeight, nLeft + nWidth, nBottom);
}
