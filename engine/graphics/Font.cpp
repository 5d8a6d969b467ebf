/*
 * Keeps two tables, glyphs by character code and kerning amounts by character pair, and answers
 * lookups and text measurements from them by binary search. Each table has a sorted flag: adding a
 * character clears the glyph flag, and the lookups and table getters sort first when the flag is
 * down, which is why they are not const. Advances and line metrics are stored unscaled and meet
 * the sprite scale only when a character or line is measured. Text width is the sum of those
 * advances plus tabs, kerning and spacing.
 */
#include "engine/graphics/Font.h"

#include "engine/app/Application.h"
#include "engine/core/Exception.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/sprites/SpriteInstance.h"

#include <algorithm>

namespace Engine::Graphics {

// The order matters: sprite and texture paddings have to be in place before the glyph loop,
// because ResolveAdvance reads both to turn a negative advance into a width. The frame check comes
// last and can throw out of the constructor.
CFont::CFont(CGraphics* pGraphics, const CRefPtr<CSprFile>& pSprFile, const CString& spriteName,
             const CLocaleManager::CFontInfo& info)
    : m_pGraphics(pGraphics), m_id(info.m_id), m_wideId(Utf8ToWide(info.m_id))
{
    m_pSprFile = pSprFile;
    // Without a file the sprite stays null. GetFrameCount then reports 1, so the check at the end
    // accepts only a record of exactly one glyph.
    if (m_pSprFile)
        m_pSprite = m_pSprFile->FindAnimSprite(spriteName)->GetSharedInstance();
    m_nAscent = info.m_nAscent;
    m_fLeading = static_cast<float>(info.m_nExternalLeading);
    m_nLetterPaddingLeft = info.m_nLetterPaddingLeft;
    m_nLetterPaddingTop = info.m_nLetterPaddingTop;
    m_nLetterPaddingRight = info.m_nLetterPaddingRight;
    m_nLetterPaddingBottom = info.m_nLetterPaddingBottom;
    m_nTexturePaddingLeft = info.m_nTexturePaddingLeft;
    m_nTexturePaddingTop = info.m_nTexturePaddingTop;
    m_nTexturePaddingRight = info.m_nTexturePaddingRight;
    m_nTexturePaddingBottom = info.m_nTexturePaddingBottom;

    m_characters.reserve(info.m_glyphs.size());
    for (size_t i = 0; i < info.m_glyphs.size(); ++i) {
        const CLocaleManager::CGlyph& glyph = info.m_glyphs[i];
        CharEntry entry;
        entry.m_nCode = glyph.m_nCode;
        // The frame is the glyph's position in the record, stored before sorting. A record listing
        // code 66 then 65 ends up sorted as 65 with frame 1 and 66 with frame 0.
        entry.m_nFrame = static_cast<int32_t>(i);
        entry.m_fAdvance = ResolveAdvance(entry.m_nFrame, glyph.m_fHorzAdvance);
        entry.m_nBitmapOffsetX = glyph.m_nBitmapOffsetX;
        entry.m_nBitmapOffsetY = glyph.m_nBitmapOffsetY;
        m_characters.push_back(entry);
    }
    // The flag starts out true for an empty table, so it must be lowered here or SortCharacters
    // would return at once and leave the record's order.
    m_bCharactersSorted = false;
    SortCharacters();

    for (const CLocaleManager::CKerningPair& pair : info.m_kerningPairs)
        m_kerning.push_back({pair.m_nFirst, pair.m_nSecond, pair.m_fAmount});
    m_bKerningSorted = false;
    SortKerning();

    m_nLineHeight = info.m_nHeight;
    // A negative record height asks for the line height to be taken from the frames. With a height
    // of -1 and frames all 20 high, the call replaces m_nLineHeight with 20; a height of 18 stays
    // and frame heights are not compared.
    CheckForValidSprite(static_cast<int32_t>(info.m_glyphs.size()), m_nLineHeight < 0);
}

CFont::CFont(CGraphics* pGraphics) : m_pGraphics(pGraphics) {}

CFont::~CFont() = default;

ClassTypeNode* CFont::GetStaticType()
{
    // Built once, on the first call, after the base class node it is given as argument.
    static ClassTypeNode s_node{CReferenced::GetStaticType()};
    return &s_node;
}

ClassTypeNode* CFont::GetType() const
{
    return GetStaticType();
}

int32_t CFont::GetFrameCount() const
{
    if (m_pSprite == nullptr || m_pSprite->m_pSprite == nullptr || m_pSprite->m_pSprite->m_Frames.empty())
        return 1;
    return static_cast<int32_t>(m_pSprite->m_pSprite->m_Frames.size());
}

int32_t CFont::GetFrameWidth(int32_t nFrame) const
{
    if (m_pSprite == nullptr)
        return 0;
    // With no frame records the whole image stands for the glyph, and nFrame is ignored.
    if (m_pSprite->m_pSprite == nullptr || m_pSprite->m_pSprite->m_Frames.empty())
        return SpriteImageWidth(*m_pSprite);
    int32_t width = 0;
    int32_t height = 0;
    SprFile::CAnimSprite::GetFrameSize(*m_pSprite->m_pSprite, nFrame, width, height);
    return width;
}

int32_t CFont::GetFrameHeight(int32_t nFrame) const
{
    if (m_pSprite == nullptr)
        return 0;
    if (m_pSprite->m_pSprite == nullptr || m_pSprite->m_pSprite->m_Frames.empty())
        return SpriteImageHeight(*m_pSprite);
    int32_t width = 0;
    int32_t height = 0;
    SprFile::CAnimSprite::GetFrameSize(*m_pSprite->m_pSprite, nFrame, width, height);
    return height;
}

// Zero and positive advances pass through unchanged, and so does a negative one when there is no
// sprite to measure. Otherwise a frame 20 wide with texture paddings of 2 on the left and 3 on top
// gives 20 - 2 - 3 = 15.
float CFont::ResolveAdvance(int32_t nFrame, float fAdvance) const
{
    if (fAdvance >= 0.0f || m_pSprite == nullptr)
        return fAdvance;
    if (nFrame < 0 || nFrame >= GetFrameCount())
        return 0.0f;
    // The top padding, not the right one, as the fonts were made.
    return static_cast<float>(GetFrameWidth(nFrame) - m_nTexturePaddingLeft - m_nTexturePaddingTop);
}

void CFont::AddChar(int32_t nFrame, uint32_t nCode, int32_t nBitmapOffsetX, int32_t nBitmapOffsetY, float fAdvance)
{
    CharEntry entry;
    entry.m_nCode = nCode;
    // Resolved now and not at lookup, so a sprite or texture padding set later does not change
    // characters already added.
    entry.m_fAdvance = ResolveAdvance(nFrame, fAdvance);
    entry.m_nFrame = nFrame;
    entry.m_nBitmapOffsetX = nBitmapOffsetX;
    entry.m_nBitmapOffsetY = nBitmapOffsetY;
    m_characters.push_back(entry);
    m_bCharactersSorted = false;
}

// Frame 0 is the reference for the others. GetFrameCount is at least 1, so a glyph count of 0
// throws before frame 0 is measured. Both members are written only after every check has passed,
// so a throw leaves them as they were.
void CFont::CheckForValidSprite(int32_t nGlyphCount, bool bRequireEqualHeights)
{
    const int32_t n = GetFrameCount();
    if (n != nGlyphCount) {
        const char* name = m_pSprite != nullptr && m_pSprite->m_pSprite != nullptr
                               ? m_pSprite->m_pSprite->m_Name.CStr()
                               : "";
        throw CException("CFont::CheckForValidSprite(...) : Invalid number of frames (%d - found, %d - should be, "
                         "sprite = %s)",
                         n, nGlyphCount, name);
    }
    const int32_t w0 = GetFrameWidth(0);
    const int32_t h0 = GetFrameHeight(0);
    bool bFixed = true;
    for (int32_t i = 1; i < nGlyphCount; ++i) {
        if (bRequireEqualHeights && GetFrameHeight(i) != h0)
            throw CException("CFont::CheckForValidSprite(...) : Font characters must have same height");
        if (GetFrameWidth(i) != w0)
            bFixed = false;
    }
    // Widths of 10, 10 and 10 give 10; widths of 10, 10 and 12 give -1, meaning the font is not
    // fixed width. These are frame widths, not advances.
    m_nFixedWidth = bFixed ? w0 : -1;
    if (bRequireEqualHeights)
        m_nLineHeight = h0;
}

void CFont::SortCharacters()
{
    if (m_bCharactersSorted)
        return;
    // The stable sort keeps characters of equal code in the order they were added. As the lookups
    // take the first match, the earliest entry for a code wins.
    std::stable_sort(m_characters.begin(), m_characters.end(),
                     [](const CharEntry& a, const CharEntry& b) { return a.m_nCode < b.m_nCode; });
    m_bCharactersSorted = true;
}

void CFont::SortKerning()
{
    if (m_bKerningSorted)
        return;
    // Orders by first character, then second: (65, 86), (65, 87), (66, 10). GetKerning searches
    // with the same order, so the two comparisons must be changed together.
    std::stable_sort(m_kerning.begin(), m_kerning.end(), [](const KerningPair& a, const KerningPair& b) {
        return a.m_nFirst != b.m_nFirst ? a.m_nFirst < b.m_nFirst : a.m_nSecond < b.m_nSecond;
    });
    m_bKerningSorted = true;
}

const std::vector<CFont::CharEntry>& CFont::GetCharacters()
{
    // The reference is to the live table: a later AddChar can reallocate it and leaves it unsorted
    // until the next lookup.
    SortCharacters();
    return m_characters;
}

const std::vector<CFont::KerningPair>& CFont::GetKerningPairs()
{
    // Code that appends to m_kerning directly has to clear m_bKerningSorted, or this sort is
    // skipped and the binary search can miss pairs.
    SortKerning();
    return m_kerning;
}

bool CFont::FindGlyph(uint32_t nCode, bool bReport, const CWString* pText, SGlyph& glyph)
{
    SortCharacters();
    const auto it = std::lower_bound(m_characters.begin(), m_characters.end(), nCode,
                                     [](const CharEntry& entry, uint32_t code) { return entry.m_nCode < code; });
    // The search stops at the first code not below the wanted one, so equality must still be
    // tested: looking for 66 among 65 and 67 lands on 67.
    if (it != m_characters.end() && it->m_nCode == nCode) {
        glyph.m_nFrame = it->m_nFrame;
        glyph.m_nBitmapOffsetX = it->m_nBitmapOffsetX;
        glyph.m_nBitmapOffsetY = it->m_nBitmapOffsetY;
        glyph.m_fAdvance = it->m_fAdvance;
        return true;
    }
    // Clears what the caller's structure held before, so a reused glyph does not carry over the
    // previous character's frame.
    glyph = SGlyph();
    if (bReport && !m_id.IsEmpty() && m_pGraphics != nullptr && m_pGraphics->GetApplication() != nullptr)
        m_pGraphics->GetApplication()->AddFontString(m_id, static_cast<char16_t>(nCode),
                                                     pText != nullptr ? *pText : CWString());
    return false;
}

bool CFont::HasGlyph(uint32_t nCode)
{
    SortCharacters();
    const auto it = std::lower_bound(m_characters.begin(), m_characters.end(), nCode,
                                     [](const CharEntry& entry, uint32_t code) { return entry.m_nCode < code; });
    return it != m_characters.end() && it->m_nCode == nCode;
}

// The order of the two characters counts: an amount for (65, 86) says nothing about (86, 65). A
// pair not in the table gives 0.
float CFont::GetKerning(uint32_t nFirst, uint32_t nSecond)
{
    if (m_kerning.empty())
        return 0.0f;
    SortKerning();
    const auto it = std::lower_bound(m_kerning.begin(), m_kerning.end(), std::make_pair(nFirst, nSecond),
                                     [](const KerningPair& pair, const std::pair<uint32_t, uint32_t>& key) {
                                         return pair.m_nFirst != key.first ? pair.m_nFirst < key.first
                                                                           : pair.m_nSecond < key.second;
                                     });
    if (it == m_kerning.end() || it->m_nFirst != nFirst || it->m_nSecond != nSecond)
        return 0.0f;
    return it->m_fAmount;
}

float CFont::GetSpriteScale() const
{
    if (m_pSprite == nullptr || m_pSprite->m_pSprite == nullptr || m_pSprite->m_pSprite->m_Frames.empty())
        return 1.0f;
    return SprFile::CAnimSprite::GetScaleFactor(*m_pSprite->m_pSprite);
}

float CFont::GetCharAdvance(uint32_t nCode)
{
    SGlyph glyph;
    // Looks up without reporting, so measuring a text does not log its missing characters. Such a
    // character gets no letter paddings either. For a present one, an advance of 10 with paddings
    // 1 and 2 at sprite scale 0.5 gives 6.5.
    if (!FindGlyph(nCode, false, nullptr, glyph))
        return 0.0f;
    return GetSpriteScale() *
           (glyph.m_fAdvance + static_cast<float>(m_nLetterPaddingLeft) + static_cast<float>(m_nLetterPaddingRight));
}

float CFont::GetLineHeightPixels() const
{
    return GetSpriteScale() * static_cast<float>(m_nLineHeight + m_nLetterPaddingTop + m_nLetterPaddingBottom);
}

// Walks UTF-16 units, so a surrogate pair counts as two characters. A negative limit means the
// whole text. A tab adds a fixed width and does not move to a tab stop.
float CFont::GetTextWidth(const char16_t* pText, float fTabWidth, int32_t nLimit, float fScale)
{
    if (pText == nullptr || nLimit == 0)
        return 0.0f;
    float width = 0.0f;
    uint32_t previous = 0;
    int32_t sinceTab = 0;
    for (int32_t i = 0; pText[i] != 0; ++i) {
        const uint32_t code = pText[i];
        if (code == 9) {
            width += fScale * fTabWidth;
            sinceTab = 0;
        } else {
            ++sinceTab;
            // Kerning and spacing belong between two neighbours, so they start with the second
            // character after the beginning or a tab. In "ab", tab, "c" they are added once,
            // before b.
            if (sinceTab >= 2) {
                width += fScale * GetKerning(previous, code);
                width += fScale * m_fCharacterSpacing;
            }
            width += fScale * GetCharAdvance(code);
        }
        previous = code;
        // Tested after the character was added, so a limit of 2 stops at index 1 with exactly two
        // characters counted.
        if (nLimit > 0 && i + 1 >= nLimit)
            break;
    }
    return width;
}

float CFont::MeasureText(const CString& text, float fTabWidth, float fScale)
{
    if (text.IsEmpty())
        return 0.0f;
    // Held in a local because GetTextWidth reads through its pointer for the whole call.
    const CWString wide = Utf8ToWide(text);
    return GetTextWidth(wide.CStr(), fTabWidth, -1, fScale);
}

}  // namespace Engine::Graphics
