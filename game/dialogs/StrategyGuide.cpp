/*
 * Builds the guide's pages from its XML, places their parts in a text rectangle taken from the
 * place, and draws, measures and hit-tests them. The constructor reads the rectangle and the
 * sprite frame sizes first, then builds the pages, then lays them out, because the layout depends
 * on both. The pages reach fonts, sprites and rectangles through a plain pointer to the guide, so
 * they must not be used after it is gone. Stored positions hold no scroll; drawing adds it.
 */
#include "game/dialogs/StrategyGuide.h"

#include "engine/app/GameApplication.h"
#include "engine/core/Color.h"
#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "engine/core/LocaleManager.h"
#include "engine/core/XMLFile.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/TextRenderer.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "engine/reflection/TypeNode.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceObject.h"
#include "sdk/place/PlaceQueries.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

using Engine::CRefPtr;
using Engine::CString;
using Engine::Geometry::CRect;
using Engine::Geometry::CVector2;
using Engine::Graphics::CTextRenderer;

namespace {

constexpr int32_t kNoWrapLayout = 4;
// Drawing takes these layouts as they stand. Measuring a paragraph adds kMeasure to the same
// wrapping layout, so that the measured height belongs to the lines that get drawn.
constexpr int32_t kWrapLayout = CTextRenderer::kWordWrap | 4;
constexpr int32_t kMeasure = CTextRenderer::kMeasureOnly;

// White at the alpha, as an alpha byte rounded the way the pages draw it.
uint32_t StrategyGuideWhiteAt(float fAlpha)
{
    // The cast drops the fraction: alpha 1 gives 255.5 and so 255, alpha 0.5 gives 127.75 and so
    // 127. The clamp keeps an alpha slightly outside 0..1 from spilling out of its byte.
    const int32_t nAlpha = std::clamp(static_cast<int32_t>(fAlpha * 255.5f), 0, 255);
    return 0x00FFFFFFu | (static_cast<uint32_t>(nAlpha) << 24);
}

// The screen rectangle of the object of the place's layer "dlg"; the place's messages when either is missing.
CRect DialogObjectRect(PlaceSDK::CPlaceFile& place, const char* pName)
{
    PlaceSDK::CPlaceLayerInstance* pLayer = place.GetLayer("dlg");
    return PlaceSDK::ObjectScreenRect(pLayer->GetObject(pName)->GetObject().GetTransform());
}

// The screenshot number: the digits right before the last "." of the file name (0 without any). A number too large
// for a frame index is no screenshot of the guide's sprite.
int32_t ScreenshotNumber(const CString& source)
{
    const char* pText = source.CStr();
    const char* pDot = std::strrchr(pText, '.');
    if (pDot == nullptr)
        throw Engine::CException("Unable to parse guide image file name '%s'", pText);
    // Walks back from the dot over the digits. For "shot_012.png" it stops at the first 0 and the
    // number is 12; for "shot_3a.png" it does not move, the loop below reads nothing and the
    // number is 0.
    const char* pDigits = pDot;
    while (pDigits > pText && pDigits[-1] >= '0' && pDigits[-1] <= '9')
        --pDigits;
    int32_t nNumber = 0;
    for (const char* p = pDigits; p < pDot; ++p) {
        // Tests for overflow before multiplying, since signed overflow is undefined. With
        // 214748364 read so far, a 7 still fits (the limit is 214748364) and an 8 throws (the
        // limit is 214748363).
        if (nNumber > (std::numeric_limits<int32_t>::max() - (*p - '0')) / 10)
            throw Engine::CException("Unable to parse guide image file name '%s'", pText);
        nNumber = nNumber * 10 + (*p - '0');
    }
    return nNumber;
}

// Adds the texts of the direct "li" children in document order. Nested lists are not entered, and
// what the vector already holds stays.
void AppendItems(const CXMLElement& list, std::vector<CString>& texts)
{
    for (int i = 0; i < list.GetChildCount(); ++i)
        if (list.GetChild(i)->GetName().Equals("li"))
            texts.push_back(list.GetChild(i)->GetText());
}

}  // namespace

void CStrategyGuide::ReadTitle(const CXMLElement& heading, CGuidePageElement& page)
{
    page.m_sTitle = heading.GetText();
    // An attribute that is present wins even when its value is empty; the full title stands in
    // only when the attribute is missing.
    const int nShort = heading.GetAttributes().FindIndex("short");
    page.m_sShortTitle = nShort >= 0 ? heading.GetAttributes()[nShort].GetValue() : page.m_sTitle;
}

// --- Pages ---

Engine::ClassTypeNode* CGuidePageElement::GetStaticType()
{
    return Engine::Reflection::MakeClassNode<CGuidePageElement, Engine::CReferenced>();
}
Engine::ClassTypeNode* CGuidePageElement::GetType() const { return GetStaticType(); }

Engine::ClassTypeNode* CGuideTocPage::GetStaticType()
{
    return Engine::Reflection::MakeClassNode<CGuideTocPage, CGuidePageElement>();
}
Engine::ClassTypeNode* CGuideTocPage::GetType() const { return GetStaticType(); }

Engine::ClassTypeNode* CGuideImage::GetStaticType()
{
    return Engine::Reflection::MakeClassNode<CGuideImage, Engine::CReferenced>();
}
Engine::ClassTypeNode* CGuideImage::GetType() const { return GetStaticType(); }

Engine::ClassTypeNode* CGuideBulletElement::GetStaticType()
{
    return Engine::Reflection::MakeClassNode<CGuideBulletElement, CGuidePageElement>();
}
Engine::ClassTypeNode* CGuideBulletElement::GetType() const { return GetStaticType(); }

Engine::Graphics::CFont* CGuideTocPage::GetFont() const { return m_pGuide->GetTocFont(); }

int32_t CGuideTocPage::GetSpacing(float fHeight, float fSum, int32_t nCount)
{
    // A single entry has no gap, and the division below would be by zero.
    if (nCount < 2)
        return 0;
    // Spreads what is left of nine tenths of the height over the gaps. Height 500, sum 400 and 6
    // entries give (450 - 400) / 5 = 10. With a sum of 300 and 4 entries the result 50 is cut to
    // 12. Entries too tall for the area give a negative value, cut to -2, so they overlap slightly
    // and may still run past the area.
    const auto nSpacing = static_cast<int32_t>((fHeight * 9.0f / 10.0f - fSum) / static_cast<float>(nCount - 1));
    return std::clamp(nSpacing, -2, 12);
}

// Works in three passes: the first measures the entries, because the spacing needs their summed
// height; the second stacks them from y = 0; the third moves the finished block into the text
// area. The renderer must already carry the contents font.
void CGuideTocPage::Layout(CTextRenderer& renderer)
{
    const CRect& area = m_pGuide->GetTextRect();
    std::vector<CVector2> sizes;
    float fSum = 0.0f;
    for (const CGuideTocEntry& entry : m_Entries) {
        sizes.push_back(Engine::Graphics::MeasureText(renderer, entry.m_sText, 0.0f, kMeasure));
        fSum += sizes.back().y;
    }
    const float fHeight = area.bottom - area.top;
    const float fWidth = area.right - area.left;
    const int32_t nSpacing = GetSpacing(fHeight, fSum, static_cast<int32_t>(m_Entries.size()));
    const Engine::Graphics::CFont* pFont = renderer.GetFont();
    // Taken off the bottom of an entry's rectangle, which makes the area that answers a click
    // shorter than the measured line. The next entry still starts after the full measured height.
    const float fMetrics = pFont != nullptr ? pFont->GetLeading() + renderer.m_fLineSpacing : 0.0f;
    float y = 0.0f;
    for (size_t i = 0; i < m_Entries.size(); ++i) {
        CRect& rect = m_Entries[i].m_Rect;
        rect.left = std::floor((fWidth - sizes[i].x) * 0.5f);
        rect.top = y;
        rect.right = rect.left + sizes[i].x;
        rect.bottom = y + sizes[i].y - fMetrics;
        // The last entry adds no spacing, so y ends as the exact height of the block, which the
        // centring below needs.
        y += sizes[i].y + (i + 1 < m_Entries.size() ? static_cast<float>(nSpacing) : 0.0f);
    }
    // A block 450 high in an area of 500 starts 25 below the area's top. One taller than the area
    // gives a negative offset and sticks out at both ends. The floor keeps the offset whole.
    const float dy = area.top + std::floor((fHeight - y) * 0.5f);
    for (CGuideTocEntry& entry : m_Entries) {
        entry.m_Rect.left += area.left;
        entry.m_Rect.right += area.left;
        entry.m_Rect.top += dy;
        entry.m_Rect.bottom += dy;
    }
}

bool CGuideTocPage::HitTest(const CVector2& point, int32_t& nOut) const
{
    // The edges count as hits, and where rectangles touch or overlap the earlier entry wins. An
    // entry that no chapter linked still counts as hit and hands out -1.
    for (const CGuideTocEntry& entry : m_Entries) {
        const CRect& r = entry.m_Rect;
        if (point.x >= r.left && point.x <= r.right && point.y >= r.top && point.y <= r.bottom) {
            nOut = entry.m_nFirstPage;
            return true;
        }
    }
    return false;
}

void CGuideTocPage::Draw(float fAlpha, Engine::Graphics::CDrawContext& /*context*/, CTextRenderer& renderer)
{
    renderer.m_nColor = StrategyGuideWhiteAt(fAlpha);
    for (const CGuideTocEntry& entry : m_Entries)
        Engine::Graphics::DrawTextUtf8(renderer, entry.m_Rect.left, entry.m_Rect.top + m_fScroll, entry.m_sText,
                                       0.0f, 0.0f, kNoWrapLayout, 0);
}

Engine::Graphics::CFont* CGuideBulletElement::GetFont() const { return m_pGuide->GetTextFont(); }

// Turns the "position" attributes into rows and columns. A position counts through a grid of two
// columns, row by row; small devices fold that grid into one column. Coordinates are not set here
// but by Layout, which must run afterwards.
void CGuideBulletElement::ReadImages(const CXMLElement& page, bool bSmallDevice)
{
    std::vector<const CXMLElement*> images;
    for (int i = 0; i < page.GetChildCount(); ++i)
        if (page.GetChild(i)->GetName().Equals("img"))
            images.push_back(page.GetChild(i));
    const auto position = [](const CXMLElement& image) {
        const CXMLAttrList& attributes = image.GetAttributes();
        return attributes[attributes.FindSafe("position")].GetIntValue();
    };
    // The step is the distance between neighbouring positions if it is the same all along the
    // page, otherwise 1. Positions 0, 2, 4 give 2 and 0, 2, 3 give 1; a page with a single image
    // keeps 1.
    int32_t nStep = 1;
    if (images.size() >= 2) {
        nStep = position(*images[1]) - position(*images[0]);
        for (size_t i = 2; i < images.size(); ++i)
            if (position(*images[i]) - position(*images[i - 1]) != nStep)
                nStep = 1;
    }
    // An even or falling run would divide by zero or flip the rows.
    nStep = std::max(nStep, 1);
    const auto nCount = static_cast<int32_t>(images.size());
    // With an odd count the last row has no partner to swap with.
    const int32_t nLastRow = nCount % 2 == 1 ? position(*images.back()) / nStep : -1;
    m_Images.clear();
    m_nColumns = 0;
    for (const CXMLElement* pImage : images) {
        const int32_t nPosition = position(*pImage);
        const CXMLAttrList& attributes = pImage->GetAttributes();
        CRefPtr<CGuideImage> pEntry(new CGuideImage);
        // File numbers start at 1 and sprite frames at 0, so 12 becomes frame 11. A name without
        // digits becomes -1, the mark by which Draw and HitTest skip the image.
        pEntry->m_nScreenshot = ScreenshotNumber(attributes[attributes.FindSafe("src")].GetValue()) - 1;
        if (bSmallDevice) {
            // One column: the two-column reading order (right, then left) runs top to bottom.
            pEntry->m_nColumn = 0;
            pEntry->m_nRow = nPosition / nStep;
            // Flipping the lowest bit swaps the two rows of a pair. Positions 0, 1, 2 have step 1
            // and get rows 1, 0, 2: the first two trade places and the last, without a partner,
            // stays. Positions 0, 2, 4 have step 2, fill rows 0, 1, 2 and need no swap.
            if (nStep == 1 && pEntry->m_nRow != nLastRow)
                pEntry->m_nRow ^= 1;
        } else {
            // Positions 0, 1, 2, 3 become row 0 column 0, row 0 column 1, row 1 column 0 and row 1
            // column 1.
            pEntry->m_nRow = nPosition / 2;
            pEntry->m_nColumn = nPosition % 2;
        }
        // One more than the highest column in use, not the number of images. GetColumnWidth takes
        // the room for the thumbnails from it, so a page with just even positions gives up one
        // column.
        m_nColumns = std::max(m_nColumns, pEntry->m_nColumn + 1);
        m_Images.push_back(pEntry);
    }
}

void CGuideBulletElement::Prepare()
{
    Engine::Graphics::CSpriteInstance* pThumbs = m_pGuide->GetThumbs();
    if (pThumbs == nullptr || pThumbs->m_pSprite == nullptr)
        return;
    for (const CRefPtr<CGuideImage>& pImage : m_Images)
        pThumbs->m_pSprite->MarkFrameImagesUsed(pImage->m_nScreenshot);
}

void CGuideBulletElement::Layout(CTextRenderer& /*renderer*/)
{
    const CRect& area = m_pGuide->GetTextRect();
    const float tw = m_pGuide->GetThumbSize().x;
    const float th = m_pGuide->GetThumbSize().y;
    for (const CRefPtr<CGuideImage>& pImage : m_Images) {
        // Columns grow to the left from the area's right edge, 30 apart. With the edge at 800 and
        // thumbnails 100 wide, column 0 starts at 700 and column 1 at 570.
        pImage->m_fX = area.right - tw - (tw + 30.0f) * static_cast<float>(pImage->m_nColumn);
        pImage->m_fY = area.top + (th + 30.0f) * static_cast<float>(pImage->m_nRow);
    }
}

float CGuideBulletElement::GetImagesBottom() const
{
    float fBottom = 0.0f;
    for (const CRefPtr<CGuideImage>& pImage : m_Images)
        fBottom = std::max(fBottom, pImage->m_fY + 10.0f + m_pGuide->GetThumbSize().y);
    return fBottom;
}

float CGuideBulletElement::GetLowestImageTop() const
{
    float fTop = 0.0f;
    for (const CRefPtr<CGuideImage>& pImage : m_Images)
        fTop = std::max(fTop, pImage->m_fY);
    return fTop;
}

float CGuideBulletElement::GetColumnWidth(float y) const
{
    const CRect& area = m_pGuide->GetTextRect();
    const float fFull = area.right - area.left;
    if (m_Images.empty() || y >= GetImagesBottom())
        return fFull;
    const auto fColumns = static_cast<float>(m_nColumns);
    // Leaves 20 free between the text and the leftmost thumbnail. In an area 800 wide with two
    // columns of 100, the text gets 800 - 240 - 10 = 550, and the second column starts at 570. A
    // change to the 30 in Layout has to be matched here.
    return fFull - (m_pGuide->GetThumbSize().x + 20.0f) * fColumns - (fColumns - 1.0f) * 10.0f;
}

// Measure and Draw share this walk, so the rules for stacking paragraphs stand in one place. The
// renderer must carry the text font, because the bullet and the paragraphs are measured with it.
float CGuideBulletElement::RunParagraphs(CTextRenderer& renderer, bool bDraw, float fScroll)
{
    const CRect& area = m_pGuide->GetTextRect();
    const CString& bullet = m_pGuide->GetBullet();
    const float fBullet = Engine::Graphics::MeasureText(renderer, bullet, 0.0f, kMeasure).x;
    float y = area.top + fScroll;
    for (const CString& text : m_Texts) {
        // The width is chosen once, from the y at which the paragraph starts. One that starts
        // beside the thumbnails stays narrow to its last line, even where it runs on below them.
        // The bullet's width comes off because the text is indented by it.
        const float fWidth = GetColumnWidth(y) - fBullet;
        const float fHeight = Engine::Graphics::MeasureText(renderer, text, fWidth, kWrapLayout | kMeasure).y;
        if (bDraw) {
            Engine::Graphics::DrawTextUtf8(renderer, area.left, y, bullet, 0.0f, 0.0f, kNoWrapLayout, 0);
            Engine::Graphics::DrawTextUtf8(renderer, area.left + fBullet, y, text, fWidth, 0.0f, kWrapLayout, 0);
        }
        y += fHeight;
    }
    // The scroll is taken out again, so the result is a position on the unscrolled page. If the
    // thumbnails reach further down than the text, their lower edge is the result.
    return std::max(y - fScroll, m_Images.empty() ? 0.0f : GetLowestImageTop() + m_pGuide->GetThumbSize().y);
}

CRect CGuideBulletElement::Measure(CTextRenderer& renderer)
{
    const float y = RunParagraphs(renderer, false, 0.0f);
    const CRect clip = m_pGuide->GetClipRect();
    const float fClipHeight = clip.bottom - clip.top;
    // The extent counts from the top of the visible area and is at least as high as that area.
    // With a clip from 100 to 500, content ending at 700 gives 600, and content ending at 300
    // gives 400.
    return {0.0f, 0.0f, clip.right - clip.left, std::max(fClipHeight, y - clip.top)};
}

void CGuideBulletElement::Draw(float fAlpha, Engine::Graphics::CDrawContext& context, CTextRenderer& renderer)
{
    const uint32_t nColor = StrategyGuideWhiteAt(fAlpha);
    renderer.m_nColor = nColor;
    const bool bClip = m_pGuide->IsSmallDevice();
    // The copy serves to bring the old clip back once a small device has drawn the page.
    const Engine::Graphics::CDrawContext saved = context;
    if (bClip) {
        // Phones scroll the page under the visible area. The clip holds for what is queued while it is set: what
        // the window queued before goes first, and the page's own go before it is lifted.
        if (context.m_pGraphics != nullptr)
            context.Flush();
        const CRect clip = m_pGuide->GetClipRect();
        context.m_bClip = true;
        context.m_fClipX = clip.left;
        context.m_fClipY = clip.top;
        context.m_fClipWidth = clip.right - clip.left;
        context.m_fClipHeight = clip.bottom - clip.top;
    }
    RunParagraphs(renderer, true, m_fScroll);
    if (Engine::Graphics::CSpriteInstance* pThumbs = m_pGuide->GetThumbs()) {
        for (const CRefPtr<CGuideImage>& pImage : m_Images) {
            // A name without a number has no picture.
            if (pImage->m_nScreenshot < 0)
                continue;
            // One shared instance draws all the thumbnails, so its frame has to be set before each
            // draw.
            pThumbs->SetFrameWrapped(pImage->m_nScreenshot);
            Engine::Graphics::DrawSprite(context, *pThumbs, pImage->m_fX, pImage->m_fY + m_fScroll, nColor,
                                         pThumbs->m_Item.m_nFlags);
        }
    }
    if (bClip) {
        if (context.m_pGraphics != nullptr)
            context.Flush();
        // Only the clip fields go back, not the whole copy, so whatever else drawing changed in
        // the context is kept.
        context.m_bClip = saved.m_bClip;
        context.m_fClipX = saved.m_fClipX;
        context.m_fClipY = saved.m_fClipY;
        context.m_fClipWidth = saved.m_fClipWidth;
        context.m_fClipHeight = saved.m_fClipHeight;
    }
}

bool CGuideBulletElement::HitTest(const CVector2& point, int32_t& nOut) const
{
    const float tw = m_pGuide->GetThumbSize().x;
    const float th = m_pGuide->GetThumbSize().y;
    for (const CRefPtr<CGuideImage>& pImage : m_Images) {
        if (pImage->m_nScreenshot < 0)
            continue;
        // Adds the scroll just as Draw does, so the point is tested against the thumbnail where it
        // is seen. Images without a number are passed over as in Draw, which shows nothing for
        // them.
        const float y = pImage->m_fY + m_fScroll;
        if (point.x >= pImage->m_fX && point.x <= pImage->m_fX + tw && point.y >= y && point.y <= y + th) {
            nOut = pImage->m_nScreenshot;
            return true;
        }
    }
    return false;
}

// --- The guide ---

Engine::ClassTypeNode* CStrategyGuide::GetStaticType()
{
    return Engine::Reflection::MakeClassNode<CStrategyGuide, Engine::CReferenced>();
}
Engine::ClassTypeNode* CStrategyGuide::GetType() const { return GetStaticType(); }

CStrategyGuide::CStrategyGuide(Engine::CGameApplication* pApp, Engine::Graphics::CFont* pTocFont,
                               Engine::Graphics::CFont* pTitleFont, Engine::Graphics::CFont* pTextFont,
                               PlaceSDK::CPlaceFile* pPlace, Engine::Graphics::CSprFile* pCommonSprites,
                               Engine::Graphics::CSprFile* pSprites, Engine::CLocaleManager* pLocale)
    : m_pPlace(pPlace),
      m_pSprites(pSprites),
      m_pCommonSprites(pCommonSprites),
      m_pLocale(pLocale),
      m_pTocFont(pTocFont),
      m_pTitleFont(pTitleFont),
      m_pTextFont(pTextFont),
      m_pApp(pApp)
{
    // Without a place the text rectangle keeps its default value. It must be set before the layout
    // at the end, which reads it.
    if (pPlace != nullptr)
        m_TextRect = DialogObjectRect(*pPlace, "text_rect");
    if (pSprites != nullptr) {
        // Stores the sprite's shared instance in the given member and returns the size of frame 0,
        // which stands for the size of every frame. Layout and hit tests use the thumbnail size
        // found here.
        const auto frameSize = [&](const char* pName, Engine::Graphics::CSpriteInstance*& pInstance) {
            pInstance = pSprites->FindAnimSprite(pName)->GetSharedInstance();
            int32_t nWidth = 0, nHeight = 0;
            Engine::Graphics::SpriteFrameSize(0, *pInstance, nWidth, nHeight);
            return CVector2{static_cast<float>(nWidth), static_cast<float>(nHeight)};
        };
        m_ScreenSize = frameSize("screens", m_pScreens);
        m_ThumbSize = frameSize("tmb", m_pThumbs);
    }
    Engine::ReadNamingFile(kFile, [&] {
        CXMLFile document;
        {
            // The file object lives just for the parse; the pages are then built from the parsed
            // document.
            CFileManager::CFile file;
            file.OpenSafe(kFile);
            document.Parse(file);
        }
        LoadXml(*document.GetRoot());
    });
    // One renderer with the contents font serves all pages, because the table of contents is the
    // one page type whose layout measures text; bullet pages ignore the renderer.
    CTextRenderer renderer(m_pTocFont ? m_pTocFont->m_pGraphics : nullptr);
    renderer.SetFont(m_pTocFont);
    for (const CRefPtr<CGuidePageElement>& pPage : m_Pages)
        pPage->Layout(renderer);
}

CStrategyGuide::~CStrategyGuide() = default;

// Replaces the pages and reads them in document order. It does not lay them out: the constructor
// does that afterwards, and another caller would have to do the same before drawing.
void CStrategyGuide::LoadXml(const CXMLElement& root)
{
    m_Pages.clear();
    const CXMLElement& toc = *root.FindChildSafe("toc");
    const CXMLElement& entries = *toc.FindChildSafe("ul");
    CRefPtr<CGuideTocPage> pContents(new CGuideTocPage(this));
    ReadTitle(*toc.FindChildSafe("h2"), *pContents);
    std::vector<CString> texts;
    AppendItems(entries, texts);
    for (const CString& text : texts)
        pContents->m_Entries.emplace_back(text);
    // The contents go in first because page 0 is what TurnToContents opens and what GetEntryCount
    // looks at. The local pointer stays in use below to link the entries.
    m_Pages.emplace_back(pContents.Get());

    const CXMLElement& guide = *root.FindChildSafe("guide");
    const bool bSmall = IsSmallDevice();
    size_t nChapter = 0;
    for (int i = 0; i < guide.GetChildCount(); ++i) {
        const CXMLElement& chapter = *guide.GetChild(i);
        if (!chapter.GetName().Equals("chapter"))
            continue;
        // A chapter past the table's entries has no entry to link.
        if (nChapter < pContents->m_Entries.size())
            pContents->m_Entries[nChapter].LinkToPage(static_cast<int32_t>(m_Pages.size()));
        ++nChapter;
        const CXMLElement& heading = *chapter.FindChildSafe("h2");
        for (int j = 0; j < chapter.GetChildCount(); ++j) {
            const CXMLElement& page = *chapter.GetChild(j);
            if (!page.GetName().Equals("page"))
                continue;
            CRefPtr<CGuideBulletElement> pPage(new CGuideBulletElement(this));
            // The heading belongs to the chapter, so its pages all carry the same titles.
            ReadTitle(heading, *pPage);
            pPage->ReadImages(page, bSmall);
            AppendItems(*page.FindChildSafe("ul"), pPage->m_Texts);
            m_Pages.emplace_back(pPage.Get());
        }
    }
    // Counts the table of contents too. TurnForward takes its limit from this number, so it must
    // be set again whenever the pages change.
    m_nPageCount = static_cast<int32_t>(m_Pages.size());
}

CRefPtr<CGuidePageElement> CStrategyGuide::GetPageAt(int32_t nIndex) const
{
    // OpenPage stores an index unchecked, even the -1 of an unlinked entry, so the range is tested
    // here, and GetCurrentPage can return null.
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_Pages.size())
        return nullptr;
    return m_Pages[static_cast<size_t>(nIndex)];
}

int32_t CStrategyGuide::GetEntryCount() const
{
    const auto* pContents = m_Pages.empty() ? nullptr : Engine::DynamicCast<CGuideTocPage>(m_Pages.front().Get());
    return pContents != nullptr ? static_cast<int32_t>(pContents->m_Entries.size()) : 0;
}

// The order matters: the flags are set for the whole sprite files first, then the page and the
// screenshot mark the frames they need, so that the marks are not overwritten. A negative
// screenshot means that none is wanted.
void CStrategyGuide::SelectPage(int32_t nScreenshot, CGuidePageElement* pPage)
{
    if (m_pCommonSprites)
        m_pCommonSprites->SetSpriteFlags(1);
    if (m_pSprites)
        m_pSprites->SetSpriteFlags(0);
    if (pPage != nullptr)
        pPage->Prepare();
    if (nScreenshot >= 0 && m_pScreens != nullptr && m_pScreens->m_pSprite != nullptr)
        m_pScreens->m_pSprite->MarkFrameImagesUsed(nScreenshot);
}

bool CStrategyGuide::IsSmallDevice() const { return m_pApp != nullptr && m_pApp->IsDeviceSmall(); }

CRect CStrategyGuide::GetClipRect() const
{
    return m_pPlace ? DialogObjectRect(*m_pPlace, "clip") : CRect();
}

const CString& CStrategyGuide::GetBullet() const
{
    // Static because a reference is returned, which has to stay valid after the call.
    static const CString s_none;
    return m_pLocale != nullptr ? m_pLocale->FindString("STRATEGY_GUIDE_BULLET") : s_none;
}

bool CStrategyGuide::TurnBack()
{
    // Also refuses a negative index, which OpenPage may have stored.
    if (m_nCurrentPage <= 0)
        return false;
    --m_nCurrentPage;
    return true;
}

bool CStrategyGuide::TurnForward()
{
    // With 5 pages, index 3 moves on to 4, and at 4 the test 4 + 1 >= 5 refuses. Without pages it
    // refuses from index 0 on.
    if (m_nCurrentPage + 1 >= m_nPageCount)
        return false;
    ++m_nCurrentPage;
    return true;
}

bool CStrategyGuide::TurnToContents()
{
    // On the contents page nothing changes, so the caller is told false and can skip its reaction
    // to a page turn.
    if (m_nCurrentPage <= 0)
        return false;
    m_nCurrentPage = 0;
    return true;
}
