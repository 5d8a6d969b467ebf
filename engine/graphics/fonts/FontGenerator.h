#pragma once
// Turns a TrueType or OpenType face into the parts of a bitmap font: one 32-bit glyph image per wanted character
// that the face maps, pixel metrics, advances and kerning pairs, all handed to a CFontGlyphSink. FreeType does the
// outline work; the kerning tables are read by CFontLayout.

#include "engine/core/String.h"
#include "engine/graphics/fonts/FontGlyphSink.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace Engine::Graphics {

class CFontGenerator {
public:
    struct CParams {
        // In points at 96 dots per inch.
        float m_fSize = 12.0f;
        // Horizontal stretch of the characters.
        float m_fWidthFactor = 1.0f;
        // The characters wanted; duplicates are allowed.
        CWString m_Characters;
        // Grey-level glyphs; false gives one-bit glyphs.
        bool m_bAntialias = true;
        // 1 forced auto-hinter, 2 the font's own hinter, 0 and 3 no hinting; 3 also keeps advances and kerning
        // fractional.
        int32_t m_nHintingMode = 0;
        bool m_bBold = false;
        // Emboldening per point of size.
        float m_fBoldStrength = 0.0675f;
        bool m_bItalic = false;
    };

    // The bytes of one face, or of a collection with the index of the face in it. Owned bytes are freed with the
    // object; bytes that are not owned must outlive it.
    class CFontData {
    public:
        CFontData() = default;
        CFontData(CFontData&&) noexcept = default;
        CFontData& operator=(CFontData&&) noexcept = default;
        CFontData(const CFontData&) = delete;
        CFontData& operator=(const CFontData&) = delete;

        // Bytes kept by the caller.
        static CFontData FromMemory(const void* pData, size_t size, int32_t faceIndex = 0);
        // Bytes the object takes over.
        static CFontData FromOwnedBytes(std::vector<uint8_t> bytes, int32_t faceIndex);

        // The installed font of the face name (cut to 31 UTF-16 units) as fontconfig matches it as a family; DejaVu
        // Sans stands in when nothing matches or the file cannot be read. Throws
        // "Engine::Graphics::CFontGenerator::CFontData::CreateFromHDC(...) : FAILED : GetFontData" when even that
        // is missing.
        static CFontData CreateFromSystemFont(const CWString& faceName, float pointSize);

        // The face name as the system takes it: at most 31 UTF-16 units, never ending inside a surrogate pair.
        static CWString CutFaceName(const CWString& faceName);
        // The index of the face whose table directory starts at faceOffset inside the collection's bytes. Throws
        // "Graphics::CGraphics::GenerateFont(...) : FAILED : Can't find TTC font face index" when no offset of the
        // collection's table equals it.
        static int32_t FindCollectionFaceIndex(const uint8_t* pCollection, size_t size, uint32_t faceOffset);

        const uint8_t* GetData() const { return m_pData; }
        size_t GetSize() const { return m_nSize; }
        bool IsOwned() const { return m_bOwned; }
        int32_t GetFaceIndex() const { return m_nFaceIndex; }

    private:
        const uint8_t* m_pData = nullptr;
        size_t m_nSize = 0;
        bool m_bOwned = false;
        int32_t m_nFaceIndex = 0;
        std::vector<uint8_t> m_OwnedBytes;
    };

    // The characters of a run that the face maps.
    struct CGlyphMap {
        // character -> glyph index
        std::map<uint32_t, uint32_t> m_CharToGlyph;
        // (glyph index, character); a glyph may serve several characters.
        std::set<std::pair<uint32_t, uint32_t>> m_GlyphChars;
        // The wanted characters the face maps, ascending.
        std::vector<uint32_t> m_Characters;
    };

    // Runs one generation from start to end into the sink. Failures throw Engine::CException; whatever the run
    // opened is released on every path.
    CFontGenerator(const CFontData& data, CFontGlyphSink& sink, const CParams& params);
    ~CFontGenerator();
    CFontGenerator(const CFontGenerator&) = delete;
    CFontGenerator& operator=(const CFontGenerator&) = delete;

    const CGlyphMap& GetGlyphMap() const { return m_GlyphMap; }

    // A kerning adjustment in font units as pixels: value * (xPpem / unitsPerEm) * widthFactor, rounded half away
    // from zero unless the hinting mode is 3.
    static float ScaleKerning(int32_t value, uint32_t xPpem, uint32_t unitsPerEm, float widthFactor,
                              int32_t hintingMode);

private:
    struct CLibraryDeleter {
        void operator()(FT_LibraryRec_* pLibrary) const;
    };
    struct CFaceDeleter {
        void operator()(FT_FaceRec_* pFace) const;
    };
    // Ascent, descent and extra line gap in 26.6 pixels.
    struct CFaceMetrics {
        int64_t ascent = 0;
        int64_t descent = 0;
        int64_t gap = 0;
    };

    void OpenFace();
    void SetMetrics();
    CFaceMetrics GetFaceMetrics() const;
    void CollectGlyphs();
    void LoadKerning();
    void RenderGlyphs();
    void RenderGlyph(int32_t glyphNumber, uint32_t code, int32_t loadFlags);

    const CFontData& m_Data;
    CFontGlyphSink& m_Sink;
    CParams m_Params;
    // Declared library first: the face is released before the library it belongs to.
    std::unique_ptr<FT_LibraryRec_, CLibraryDeleter> m_pLibrary;
    std::unique_ptr<FT_FaceRec_, CFaceDeleter> m_pFace;
    CGlyphMap m_GlyphMap;
    int32_t m_nPixelAscent = 0;
};

}  // namespace Engine::Graphics
