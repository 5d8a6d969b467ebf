#pragma once
// The strategy guide of a chapter: its entries read from "xml/guide.xml" (the items of the table of contents), the
// sprite files, place and fonts its dialog draws with, and the page the player had open.

#include "engine/core/Rect.h"
#include "engine/core/Referenced.h"
#include "engine/core/String.h"

#include <cstdint>
#include <vector>

namespace Engine {
class CApplication;
namespace Graphics {
class CFont;
class CSprFile;
}  // namespace Graphics
}  // namespace Engine

namespace PlaceSDK {
class CPlaceFile;
}

class CStrategyGuide : public Engine::CReferenced {
public:
    static constexpr const char* kFile = "xml/guide.xml";

    // Reads the entries: every "li" of the root's "toc" > "ul"; a missing file throws the file manager's error, a
    // file without "toc" or "ul" the element lookup's.
    CStrategyGuide(Engine::CApplication* pApp, Engine::Graphics::CSprFile* pCommonSprites,
                   Engine::Graphics::CSprFile* pGuideSprites, PlaceSDK::CPlaceFile* pPlace,
                   Engine::Graphics::CFont* pTextFont, Engine::Graphics::CFont* pTitleFont,
                   Engine::Graphics::CFont* pPageFont);

    int32_t GetEntryCount() const { return static_cast<int32_t>(m_entries.size()); }
    const std::vector<Engine::CString>& GetEntries() const { return m_entries; }

    // An element of a page the player can click: a link to another page or a picture to enlarge.
    struct SElement {
        enum EKind : int32_t { LINK = 1, PICTURE = 2 };
        int32_t nKind = LINK;
        // Page coordinates.
        Engine::Geometry::CRect rect;
        int32_t nTargetPage = 0;
        Engine::CString image;
    };
    // The clickable elements of a page (none outside the pages).
    const std::vector<SElement>& GetPageElements(int32_t nPage) const;
    void SetPageElements(int32_t nPage, std::vector<SElement> elements);

    // One page per entry.
    int32_t GetPageCount() const { return GetEntryCount(); }
    // The guide's sprite files let their images go.
    void ReleaseImages();

    // The page the player had open, kept by the profile between chapters.
    int32_t m_nPage = 0;
    // The open request: the guide opens once the game part is free.
    bool m_bOpenRequest = false;

private:
    Engine::CApplication* m_pApp;
    Engine::CRefPtr<Engine::Graphics::CSprFile> m_pCommonSprites;
    Engine::CRefPtr<Engine::Graphics::CSprFile> m_pGuideSprites;
    Engine::CRefPtr<PlaceSDK::CPlaceFile> m_pPlace;
    Engine::CRefPtr<Engine::Graphics::CFont> m_pTextFont;
    Engine::CRefPtr<Engine::Graphics::CFont> m_pTitleFont;
    Engine::CRefPtr<Engine::Graphics::CFont> m_pPageFont;
    std::vector<Engine::CString> m_entries;
    std::vector<std::vector<SElement>> m_pageElements;
};
