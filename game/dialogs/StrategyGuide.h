#pragma once
// The strategy guide of a chapter: an in-game book of hints read from "xml/guide.xml". Page 0 is the table of
// contents, every other page shows its chapter's title, bulleted paragraphs and a grid of screenshot thumbnails. The
// pages lay themselves out in the text area of the guide's place, measure their height, draw themselves and say which
// entry or thumbnail lies under a point; the guide dialog turns and scrolls them.

#include "engine/core/Rect.h"
#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "engine/core/Vector.h"

#include <cstdint>
#include <vector>

class CXMLElement;

namespace Engine {
class CGameApplication;
class CLocaleManager;
namespace Graphics {
class CDrawContext;
class CFont;
class CSprFile;
class CSpriteInstance;
class CTextRenderer;
}  // namespace Graphics
}  // namespace Engine

namespace PlaceSDK {
class CPlaceFile;
}

class CStrategyGuide;

class CGuidePageElement : public Engine::CReferenced {
public:
    static Engine::ClassTypeNode* GetStaticType();
    Engine::ClassTypeNode* GetType() const override;

    explicit CGuidePageElement(CStrategyGuide* pGuide) : m_pGuide(pGuide) {}

    // Before the dialog shows the page; a page without thumbnails has nothing to get ready.
    virtual void Prepare() {}
    virtual Engine::Graphics::CFont* GetFont() const = 0;
    // Places what the page lays out itself (entries, thumbnails); a plain page has nothing to place.
    virtual void Layout(Engine::Graphics::CTextRenderer& /*renderer*/) {}
    // What lies under the point: a table entry's first page or a thumbnail's screenshot index.
    virtual bool HitTest(const Engine::Geometry::CVector2& /*point*/, int32_t& /*nOut*/) const { return false; }
    virtual void Draw(float fAlpha, Engine::Graphics::CDrawContext& context,
                      Engine::Graphics::CTextRenderer& renderer) = 0;
    // The scrollable extent: (0, 0, width, height); empty for pages that do not scroll.
    virtual Engine::Geometry::CRect Measure(Engine::Graphics::CTextRenderer& /*renderer*/) { return {}; }

    CStrategyGuide* GetGuide() const { return m_pGuide; }
    const std::vector<Engine::CString>& GetTexts() const { return m_Texts; }
    const Engine::CString& GetTitle() const { return m_sTitle; }
    const Engine::CString& GetShortTitle() const { return m_sShortTitle; }
    float GetScroll() const { return m_fScroll; }
    // The page's content moves down by the offset (up when it is negative): the guide's window scrolls the page
    // with its view on the small devices.
    void ScrollTo(float fScroll) { m_fScroll = fScroll; }

protected:
    // The guide fills the titles and paragraphs when it reads its file.
    friend class CStrategyGuide;

    // Not owned.
    CStrategyGuide* m_pGuide;
    // The bulleted paragraphs.
    std::vector<Engine::CString> m_Texts;
    Engine::CString m_sTitle;
    // Shown on small devices.
    Engine::CString m_sShortTitle;
    // Content is drawn at y + m_fScroll.
    float m_fScroll = 0.0f;
};

class CGuideTocEntry {
public:
    explicit CGuideTocEntry(const Engine::CString& text) : m_sText(text) {}

    // The first page of the entry's chapter; -1 until a chapter links it.
    int32_t GetFirstPage() const { return m_nFirstPage; }
    const Engine::CString& GetText() const { return m_sText; }
    // Where the page's layout put the entry.
    const Engine::Geometry::CRect& GetRect() const { return m_Rect; }
    // The entry's chapter starts on the page.
    void LinkToPage(int32_t nPage) { m_nFirstPage = nPage; }

private:
    // The page lays its entries out.
    friend class CGuideTocPage;

    int32_t m_nFirstPage = -1;
    Engine::CString m_sText;
    Engine::Geometry::CRect m_Rect;
};

class CGuideTocPage : public CGuidePageElement {
public:
    static Engine::ClassTypeNode* GetStaticType();
    Engine::ClassTypeNode* GetType() const override;

    using CGuidePageElement::CGuidePageElement;

    Engine::Graphics::CFont* GetFont() const override;
    // The entries stand centred in the text area, one under the other with an even spacing.
    void Layout(Engine::Graphics::CTextRenderer& renderer) override;
    bool HitTest(const Engine::Geometry::CVector2& point, int32_t& nOut) const override;
    void Draw(float fAlpha, Engine::Graphics::CDrawContext& context,
              Engine::Graphics::CTextRenderer& renderer) override;
    // The spacing of n entries of summed height fSum in an area fHeight high: a tenth of the area stays free,
    // clamped to -2..12.
    static int32_t GetSpacing(float fHeight, float fSum, int32_t nCount);
    const std::vector<CGuideTocEntry>& GetEntries() const { return m_Entries; }

private:
    // The guide lists the entries and links them to their chapters' pages.
    friend class CStrategyGuide;

    std::vector<CGuideTocEntry> m_Entries;
};

class CGuideImage : public Engine::CReferenced {
public:
    static Engine::ClassTypeNode* GetStaticType();
    Engine::ClassTypeNode* GetType() const override;

    int32_t GetScreenshot() const { return m_nScreenshot; }
    int32_t GetColumn() const { return m_nColumn; }
    int32_t GetRow() const { return m_nRow; }
    float GetX() const { return m_fX; }
    float GetY() const { return m_fY; }

private:
    // The page reads and places its thumbnails.
    friend class CGuideBulletElement;

    // The screenshot's file number minus 1.
    int32_t m_nScreenshot = 0;
    // Column 0 is the rightmost.
    int32_t m_nColumn = 0;
    int32_t m_nRow = 0;
    float m_fX = 0.0f;
    float m_fY = 0.0f;
};

class CGuideBulletElement : public CGuidePageElement {
public:
    static Engine::ClassTypeNode* GetStaticType();
    Engine::ClassTypeNode* GetType() const override;

    using CGuidePageElement::CGuidePageElement;

    // Marks the thumbnails' frames in use.
    void Prepare() override;
    Engine::Graphics::CFont* GetFont() const override;
    // Places the thumbnails in their grid from the text area's top right corner.
    void Layout(Engine::Graphics::CTextRenderer& renderer) override;
    bool HitTest(const Engine::Geometry::CVector2& point, int32_t& nOut) const override;
    void Draw(float fAlpha, Engine::Graphics::CDrawContext& context,
              Engine::Graphics::CTextRenderer& renderer) override;
    Engine::Geometry::CRect Measure(Engine::Graphics::CTextRenderer& renderer) override;

    // Reads the page's "img" elements into the grid; small devices get one column.
    void ReadImages(const CXMLElement& page, bool bSmallDevice);
    // The text width of a paragraph starting at y (scroll included): narrowed beside the thumbnails, the full
    // width once y reaches their bottom.
    float GetColumnWidth(float y) const;
    // The bottom of the thumbnails (largest top + 10 + height; 0 without any) and the top of the lowest one.
    float GetImagesBottom() const;
    float GetLowestImageTop() const;
    const std::vector<Engine::CRefPtr<CGuideImage>>& GetImages() const { return m_Images; }
    int32_t GetColumnCount() const { return m_nColumns; }

private:
    std::vector<Engine::CRefPtr<CGuideImage>> m_Images;
    int32_t m_nColumns = 0;

    // Walks the paragraphs from the text area's top (drawing them when asked); the y after the last.
    float RunParagraphs(Engine::Graphics::CTextRenderer& renderer, bool bDraw, float fScroll);
};

class CStrategyGuide : public Engine::CReferenced {
public:
    static Engine::ClassTypeNode* GetStaticType();
    Engine::ClassTypeNode* GetType() const override;

    static constexpr const char* kFile = "xml/guide.xml";

    // Reads the text area, the sprites "screens" and "tmb", and "xml/guide.xml", then lays every page out. Null
    // files are allowed (nothing then comes from them).
    CStrategyGuide(Engine::CGameApplication* pApp, Engine::Graphics::CFont* pTocFont,
                   Engine::Graphics::CFont* pTitleFont, Engine::Graphics::CFont* pTextFont,
                   PlaceSDK::CPlaceFile* pPlace, Engine::Graphics::CSprFile* pCommonSprites,
                   Engine::Graphics::CSprFile* pSprites, Engine::CLocaleManager* pLocale);
    ~CStrategyGuide() override;

    // Builds the pages from the document's root: the table of contents, then every chapter's pages.
    void LoadXml(const CXMLElement& root);
    // Null outside 0..count-1.
    Engine::CRefPtr<CGuidePageElement> GetPageAt(int32_t nIndex) const;
    Engine::CRefPtr<CGuidePageElement> GetCurrentPage() const { return GetPageAt(m_nCurrentPage); }
    int32_t GetCurrentPageIndex() const { return m_nCurrentPage; }
    // A table entry leads to the page of the index.
    void OpenPage(int32_t nIndex) { m_nCurrentPage = nIndex; }
    // The page before, the page after (within the pages), the table of contents; true when the page changed.
    bool TurnBack();
    bool TurnForward();
    bool TurnToContents();
    // The open request: the guide opens once the game part is free.
    bool IsOpenRequested() const { return m_bOpenRequest; }
    void DropOpenRequest() { m_bOpenRequest = false; }
    // The entries of the table of contents.
    int32_t GetEntryCount() const;
    // Before the dialog shows the page: the common sprites stay, the guide's own go unless the page or the
    // screenshot (when 0 or more) needs them.
    void SelectPage(int32_t nScreenshot, CGuidePageElement* pPage);
    // Small devices (device class 1 or 2).
    bool IsSmallDevice() const;
    // The screen rectangle of the object "clip" of the layer "dlg": the visible page; the place's messages when
    // either is missing, empty without a place.
    Engine::Geometry::CRect GetClipRect() const;
    // The locale's "STRATEGY_GUIDE_BULLET".
    const Engine::CString& GetBullet() const;

    PlaceSDK::CPlaceFile* GetPlace() const { return m_pPlace.Get(); }
    Engine::Graphics::CSprFile* GetSprites() const { return m_pSprites.Get(); }
    Engine::Graphics::CSprFile* GetCommonSprites() const { return m_pCommonSprites.Get(); }
    Engine::CLocaleManager* GetLocale() const { return m_pLocale; }
    int32_t GetPageCount() const { return m_nPageCount; }
    const std::vector<Engine::CRefPtr<CGuidePageElement>>& GetPages() const { return m_Pages; }
    // The frame sizes of the sprites "screens" and "tmb"; zero without the guide's sprites.
    const Engine::Geometry::CVector2& GetScreenSize() const { return m_ScreenSize; }
    const Engine::Geometry::CVector2& GetThumbSize() const { return m_ThumbSize; }
    Engine::Graphics::CSpriteInstance* GetThumbs() const { return m_pThumbs; }
    Engine::Graphics::CFont* GetTocFont() const { return m_pTocFont.Get(); }
    Engine::Graphics::CFont* GetTextFont() const { return m_pTextFont.Get(); }
    // The object "text_rect" of the layer "dlg": where the pages lay themselves out.
    const Engine::Geometry::CRect& GetTextRect() const { return m_TextRect; }

private:
    // The title and the short title (the attribute "short", else the title) of a page's heading.
    static void ReadTitle(const CXMLElement& heading, CGuidePageElement& page);

    Engine::CRefPtr<PlaceSDK::CPlaceFile> m_pPlace;
    Engine::CRefPtr<Engine::Graphics::CSprFile> m_pSprites;
    Engine::CRefPtr<Engine::Graphics::CSprFile> m_pCommonSprites;
    Engine::CLocaleManager* m_pLocale = nullptr;
    int32_t m_nPageCount = 0;
    std::vector<Engine::CRefPtr<CGuidePageElement>> m_Pages;
    Engine::Geometry::CVector2 m_ScreenSize;
    Engine::Geometry::CVector2 m_ThumbSize;
    Engine::Graphics::CSpriteInstance* m_pScreens = nullptr;
    Engine::Graphics::CSpriteInstance* m_pThumbs = nullptr;
    Engine::CRefPtr<Engine::Graphics::CFont> m_pTocFont;
    Engine::CRefPtr<Engine::Graphics::CFont> m_pTitleFont;
    Engine::CRefPtr<Engine::Graphics::CFont> m_pTextFont;
    Engine::Geometry::CRect m_TextRect;
    Engine::CGameApplication* m_pApp = nullptr;
    int32_t m_nCurrentPage = 0;
    bool m_bOpenRequest = false;
};
