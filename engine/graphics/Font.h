#pragma once
// A bitmap font whose glyphs are the frames of one animated sprite: frame i pictures the i-th character of the font's
// table. Metrics, the character table and kerning pairs come from a font record of the active locale. The renderer
// makes fonts; the text renderer and the controls measure and draw with them.

#include "engine/core/LocaleManager.h"
#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"

#include <cstdint>
#include <vector>

namespace Engine::Graphics {

class CGraphics;
class CSpriteInstance;

class CFont : public CReferenced {
public:
    struct CharEntry {
        // One UTF-16 code unit.
        uint32_t m_nCode = 0;
        // In the font's own pixels.
        float m_fAdvance = 0.0f;
        // The glyph's frame in the sprite.
        int32_t m_nFrame = 0;
        int32_t m_nBitmapOffsetX = 0;
        int32_t m_nBitmapOffsetY = 0;
    };
    // Applies when first is immediately followed by second.
    struct KerningPair {
        uint32_t m_nFirst = 0;
        uint32_t m_nSecond = 0;
        float m_fAmount = 0.0f;
    };
    // What FindGlyph found; all zero for a missing character.
    struct SGlyph {
        int32_t m_nFrame = 0;
        int32_t m_nBitmapOffsetX = 0;
        int32_t m_nBitmapOffsetY = 0;
        float m_fAdvance = 0.0f;
    };

    // A font over the named sprite of the file, with the record's metrics and tables. Throws when the sprite is
    // missing or its frames do not fit the record.
    CFont(CGraphics* pGraphics, const CRefPtr<CSprFile>& pSprFile, const CString& spriteName,
          const CLocaleManager::CFontInfo& info);
    // An empty font without sprite, filled with AddChar.
    explicit CFont(CGraphics* pGraphics);
    ~CFont() override;
    static ClassTypeNode* GetStaticType();
    ClassTypeNode* GetType() const override;

    // Appends a character (the table is sorted again on the next lookup). A negative advance takes the frame's
    // width less the left and top texture paddings when the font has a sprite.
    void AddChar(int32_t nFrame, uint32_t nCode, int32_t nBitmapOffsetX, int32_t nBitmapOffsetY, float fAdvance);
    // Checks that the sprite has one frame per glyph, all of one height when asked, and sets the fixed width (and
    // the line height when heights were checked).
    void CheckForValidSprite(int32_t nGlyphCount, bool bRequireEqualHeights);

    // Looks a character up; a missing one is reported to the application with the text being drawn when bReport is
    // set and the font has an id.
    bool FindGlyph(uint32_t nCode, bool bReport, const CWString* pText, SGlyph& glyph);
    bool HasGlyph(uint32_t nCode);
    float GetKerning(uint32_t nFirst, uint32_t nSecond);
    // Advance of a character in pixels: sprite scale x (advance + left and right letter paddings); 0 when absent.
    float GetCharAdvance(uint32_t nCode);
    // Width of the text up to its terminator, or of its first nLimit characters (tabs included) when nLimit > 0.
    float GetTextWidth(const char16_t* pText, float fTabWidth, int32_t nLimit, float fScale);
    // Width of a UTF-8 text.
    float MeasureText(const CString& text, float fTabWidth, float fScale);

    // 1.0 for scale 256, 0.5 for 512, else reciprocal / 256; 1.0 without a sprite or frames.
    float GetSpriteScale() const;
    // Display size of a glyph frame.
    int32_t GetFrameWidth(int32_t nFrame) const;
    int32_t GetFrameHeight(int32_t nFrame) const;
    // Sprite scale x (line height + top and bottom letter paddings).
    float GetLineHeightPixels() const;

    const CString& GetId() const { return m_id; }
    const CWString& GetWideId() const { return m_wideId; }
    int32_t GetFixedWidth() const { return m_nFixedWidth; }
    int32_t GetLineHeight() const { return m_nLineHeight; }
    int32_t GetAscent() const { return m_nAscent; }
    float GetLeading() const { return m_fLeading; }
    CSpriteInstance* GetSprite() const { return m_pSprite; }
    const std::vector<CharEntry>& GetCharacters();
    const std::vector<KerningPair>& GetKerningPairs();

    CGraphics* m_pGraphics;
    int32_t m_nFixedWidth = 0;
    int32_t m_nLineHeight = 0;
    CString m_id;
    CWString m_wideId;
    std::vector<CharEntry> m_characters;
    bool m_bCharactersSorted = true;
    int32_t m_nAscent = 0;
    int32_t m_nLetterPaddingLeft = 0;
    int32_t m_nLetterPaddingTop = 0;
    int32_t m_nLetterPaddingRight = 0;
    int32_t m_nLetterPaddingBottom = 0;
    int32_t m_nTexturePaddingLeft = 0;
    int32_t m_nTexturePaddingTop = 0;
    int32_t m_nTexturePaddingRight = 0;
    int32_t m_nTexturePaddingBottom = 0;
    std::vector<KerningPair> m_kerning;
    bool m_bKerningSorted = true;
    // Extra advance between two characters; the text renderer adds its own for the span of a measurement.
    float m_fCharacterSpacing = 0.0f;
    float m_fLeading = 0.0f;
    CSpriteInstance* m_pSprite = nullptr;
    CRefPtr<CSprFile> m_pSprFile;

private:
    void SortCharacters();
    void SortKerning();
    // The advance to store for a glyph record: a negative one becomes the frame's width less the paddings (0 for a
    // frame the sprite does not have).
    float ResolveAdvance(int32_t nFrame, float fAdvance) const;
    // Frames of the sprite; a sprite without frame records counts as one.
    int32_t GetFrameCount() const;
};

}  // namespace Engine::Graphics
