#include "game/dialogs/StrategyGuide.h"

#include "engine/core/FileManager.h"
#include "engine/core/XMLFile.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SprFile.h"
#include "sdk/place/PlaceFile.h"

CStrategyGuide::CStrategyGuide(Engine::CApplication* pApp, Engine::Graphics::CSprFile* pCommonSprites,
                               Engine::Graphics::CSprFile* pGuideSprites, PlaceSDK::CPlaceFile* pPlace,
                               Engine::Graphics::CFont* pTextFont, Engine::Graphics::CFont* pTitleFont,
                               Engine::Graphics::CFont* pPageFont)
    : m_pApp(pApp),
      m_pCommonSprites(pCommonSprites),
      m_pGuideSprites(pGuideSprites),
      m_pPlace(pPlace),
      m_pTextFont(pTextFont),
      m_pTitleFont(pTitleFont),
      m_pPageFont(pPageFont)
{
    CXMLFile document;
    {
        CFileManager::CFile file;
        file.OpenSafe(kFile);
        document.Parse(file);
    }
    const CXMLElement* pList = document.GetRoot()->FindChildSafe("toc")->FindChildSafe("ul");
    for (int i = 0; i < pList->GetChildCount(); ++i)
        if (pList->GetChild(i)->GetName().Equals("li"))
            m_entries.push_back(pList->GetChild(i)->GetText());
}

void CStrategyGuide::ReleaseImages()
{
    for (Engine::Graphics::CSprFile* pFile : {m_pCommonSprites.Get(), m_pGuideSprites.Get()})
        if (pFile != nullptr)
            pFile->SetSpriteFlags(0);
}

const std::vector<CStrategyGuide::SElement>& CStrategyGuide::GetPageElements(int32_t nPage) const
{
    static const std::vector<SElement> s_none;
    if (nPage < 0 || static_cast<std::size_t>(nPage) >= m_pageElements.size())
        return s_none;
    return m_pageElements[static_cast<std::size_t>(nPage)];
}

void CStrategyGuide::SetPageElements(int32_t nPage, std::vector<SElement> elements)
{
    if (nPage < 0)
        return;
    if (static_cast<std::size_t>(nPage) >= m_pageElements.size())
        m_pageElements.resize(static_cast<std::size_t>(nPage) + 1);
    m_pageElements[static_cast<std::size_t>(nPage)] = std::move(elements);
}
