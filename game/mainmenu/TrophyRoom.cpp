#include "game/mainmenu/TrophyRoom.h"

#include "engine/core/FileManager.h"
#include "engine/core/XMLFile.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/sprites/SprFile.h"
#include "sdk/place/PlaceFile.h"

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
