#include "game/mainmenu/TrophyRoom.h"

#include "engine/app/GameApplication.h"
#include "engine/app/QuestProfile.h"
#include "engine/core/FileManager.h"
#include "engine/core/XMLFile.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/TextRenderer.h"
#include "engine/graphics/sprites/SprFile.h"
#include "game/dialogs/screens/ScreenServices.h"
#include "sdk/place/PlaceFile.h"

#include <algorithm>

CTrophyRoom::CTrophyRoom(Engine::CApplication* pApp, const Engine::CString& file, Engine::Graphics::CSprFile* pSprites,
                         PlaceSDK::CPlaceFile* pPlace)
    : m_pApp(pApp), m_pSprites(pSprites), m_pPlace(pPlace)
{
    CXMLFile document;
    {
        CFileManager::CFile input;
        input.OpenSafe(file.CStr());
        document.Parse(input);
    }
    const CXMLElement* pRoot = document.GetRoot();
    for (int i = 0; i < pRoot->GetChildCount(); ++i)
        if (pRoot->GetChild(i)->GetName().Equals("trophy"))
            m_trophies.push_back(pRoot->GetChild(i)->GetAttributes().GetValue("name"));
}

void CTrophyRoom::SetDialogFont(Engine::Graphics::CFont* pFont) { m_pDialogFont = Engine::CRefPtr<Engine::Graphics::CFont>(pFont); }
void CTrophyRoom::SetTextFont(Engine::Graphics::CFont* pFont) { m_pTextFont = Engine::CRefPtr<Engine::Graphics::CFont>(pFont); }
void CTrophyRoom::SetGameSprites(Engine::Graphics::CSprFile* pSprites)
{
    m_pGameSprites = Engine::CRefPtr<Engine::Graphics::CSprFile>(pSprites);
}

void CTrophyRoom::ShowTrophyCost(bool /*bBlocked*/, bool /*bInTransition*/, double fTime) { m_fTime = fTime; }

Engine::CString CTrophyRoom::BuyTrophy()
{
    if (m_nSelected < 0 || m_nSelected >= GetTrophyCount())
        return Engine::CString();
    m_bought.push_back(m_nSelected);
    return m_trophies[static_cast<size_t>(m_nSelected)];
}

Engine::CString CTrophyRoom::GetBuyText() const
{
    if (m_nSelected < 0 || m_nSelected >= GetTrophyCount())
        return Engine::CString();
    return m_trophies[static_cast<size_t>(m_nSelected)];
}

void CTrophyRoom::Update(Engine::CGameState& /*owner*/, const Engine::Geometry::CMatrix23& /*inverseView*/, bool bBusy,
                         bool bInTransition, double fElapsed)
{
    ShowTrophyCost(bBusy, bInTransition, m_fTime + fElapsed);
}

void CTrophyRoom::Render(float fAlpha)
{
    if (m_pPlace)
        m_pPlace->Render(0.0f, 0.0f, fAlpha);
}

void CTrophyRoom::DrawCoins(float fOpacity, int32_t nLeft, int32_t nTop, int32_t nRight, int32_t nBottom)
{
    Engine::Graphics::CGraphics* pGraphics = ScreenGraphics(m_pApp);
    auto* pGameApp = dynamic_cast<Engine::CGameApplication*>(m_pApp);
    if (pGraphics == nullptr || pGameApp == nullptr || !m_pTextFont)
        return;
    const CQuestProfile* pProfile = pGameApp->GetProfileObject();
    const Engine::Geometry::CMatrix23 view = pGraphics->GetTransform();
    pGraphics->SetTransform(Engine::Geometry::CMatrix23::Identity());
    Engine::Graphics::CTextRenderer renderer(pGraphics);
    renderer.SetFont(m_pTextFont);
    const auto nAlpha = static_cast<uint32_t>(std::clamp(fOpacity, 0.0f, 1.0f) * 255.0f);
    renderer.m_nColor = (nAlpha << 24) | 0x00FFFFFFu;
    const int32_t nHalf = (nRight - nLeft) / 2;
    Engine::Graphics::DrawTextSpan(renderer, static_cast<float>(nLeft + nHalf), static_cast<float>(nTop - 5),
                                   static_cast<float>(nRight + nHalf), static_cast<float>(nBottom - 5),
                                   Engine::CString::Format("x %i", pProfile != nullptr ? pProfile->m_nSharedCounter : 0),
                                   0x60, 0);
    pGraphics->SetTransform(view);
}
