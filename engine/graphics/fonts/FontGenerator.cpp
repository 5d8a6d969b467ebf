/*
 * Finds a font's bytes through fontconfig or takes them from the caller, opens them with FreeType
 * and sends metrics, kerning and glyph images to the sink. The constructor does the whole run, and
 * its steps share the open face, the glyph map and the pixel ascent. CollectGlyphs must come
 * before LoadKerning and RenderGlyphs, which both read the glyph map, and SetMetrics before
 * RenderGlyphs, which places glyphs against the ascent. FreeType reads the font bytes in place, so
 * they must stay valid until the constructor returns.
 */
#include "engine/graphics/fonts/FontGenerator.h"
#include "engine/core/ByteOrder.h"

#include "engine/core/Exception.h"
#include "engine/core/OpenFileUtf8.h"
#include "engine/graphics/fonts/FontLayout.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace Engine::Graphics {

namespace {

// The face that stands in for any face name the system cannot provide.
constexpr const char* kFallbackFamily = "DejaVu Sans";
// Read directly, without asking fontconfig, once both family lookups have failed.
constexpr const char* kFallbackFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Room for 31 units and the terminator, as in the system's font description.
constexpr int32_t kMaxFaceNameUnits = 31;

// FreeType's 26.6 fixed point from a size in pixels or points; nonsense sizes become 0, which FreeType refuses.
FT_F26Dot6 ToF26Dot6(float value)
{
    // 64 units make one pixel or point, so 12 becomes 768.
    const double scaled = static_cast<double>(value) * 64.0;
    // Written as a negated comparison so that NaN, which compares false with everything, ends up
    // at 0 along with zero and negative sizes.
    if (!(scaled > 0.0))
        return 0;
    // Capped because converting a double beyond the integer's range is undefined behaviour.
    return static_cast<FT_F26Dot6>(std::min(scaled, 2147483647.0));
}

bool ReadWholeFile(const char* pPath, std::vector<uint8_t>& bytes)
{
    FILE* pFile = OpenFileUtf8(pPath, "rb");
    if (!pFile)
        return false;
    // Each step runs only if the previous one succeeded. A failed ftell gives -1, which the size
    // test turns away together with an empty file.
    bool ok = std::fseek(pFile, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(pFile) : -1;
    ok = ok && size > 0 && std::fseek(pFile, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(static_cast<size_t>(size));
        ok = std::fread(bytes.data(), 1, bytes.size(), pFile) == bytes.size();
    }
    std::fclose(pFile);
    // A short read must not leave half a font in the buffer, since the caller passes the same
    // vector to its next attempt.
    if (!ok)
        bytes.clear();
    return ok;
}

struct CPatternDeleter {
    void operator()(FcPattern* pPattern) const { FcPatternDestroy(pPattern); }
};
using CPatternPtr = std::unique_ptr<FcPattern, CPatternDeleter>;

// The file and face index fontconfig picks for a family. Only TrueType and OpenType faces count: the engine reads
// a face's tables, which other kinds of font do not have.
bool MatchFamily(const char* pFamily, std::string& path, int32_t& faceIndex)
{
    CPatternPtr pattern(FcPatternCreate());
    if (!pattern)
        return false;
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(pFamily));
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    // fontconfig expects the configuration's substitutions first, then the defaults, and only then
    // the match. The null argument stands for the current configuration.
    if (!FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern))
        return false;
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    // fontconfig returns the closest font rather than an exact one, so an unknown family usually
    // still gives a match here.
    CPatternPtr match(FcFontMatch(nullptr, pattern.get(), &result));
    if (!match)
        return false;
    FcChar8* pFile = nullptr;
    if (FcPatternGetString(match.get(), FC_FILE, 0, &pFile) != FcResultMatch || !pFile)
        return false;
    FcChar8* pFormat = nullptr;
    // A match that carries no format property is let through; only a format known to be something
    // else is refused.
    if (FcPatternGetString(match.get(), FC_FONTFORMAT, 0, &pFormat) == FcResultMatch && pFormat) {
        const char* pText = reinterpret_cast<const char*>(pFormat);
        if (std::strcmp(pText, "TrueType") != 0 && std::strcmp(pText, "CFF") != 0)
            return false;
    }
    int index = 0;
    if (FcPatternGetInteger(match.get(), FC_INDEX, 0, &index) != FcResultMatch)
        index = 0;
    // pFile points into the match pattern, which is destroyed on return, so the path is copied
    // out. Both outputs are written only after every check has passed.
    path = reinterpret_cast<const char*>(pFile);
    faceIndex = index;
    return true;
}

// The bytes of the face fontconfig matches for a family; false when nothing matches or the file cannot be read.
bool LoadFamily(const char* pFamily, std::vector<uint8_t>& bytes, int32_t& faceIndex)
{
    std::string path;
    // faceIndex may already be changed when the read fails, so it means something only when the
    // result is true.
    return MatchFamily(pFamily, path, faceIndex) && ReadWholeFile(path.c_str(), bytes);
}

// Raw tables through FreeType. A table claiming more bytes than the whole font is refused before anything is
// allocated for it.
class CFreeTypeTableSource : public IFontTableSource {
public:
    // The face is borrowed: the source must not be used after the face is released.
    CFreeTypeTableSource(FT_Face pFace, size_t fontSize) : m_pFace(pFace), m_nFontSize(fontSize) {}

    bool FindTable(uint32_t tag, size_t& length) const override
    {
        if (!FT_IS_SFNT(m_pFace))
            return false;
        FT_ULong tableLength = 0;
        // A null buffer with a length of 0 makes FreeType report the table's size without copying
        // anything. On failure the caller's length stays as it was.
        if (FT_Load_Sfnt_Table(m_pFace, tag, 0, nullptr, &tableLength) != 0)
            return false;
        length = tableLength;
        return true;
    }

    bool ReadTable(uint32_t tag, std::vector<uint8_t>& bytes) const override
    {
        size_t length = 0;
        // A damaged table directory can claim a huge length, and without this bound the assign
        // below would try to allocate it.
        if (!FindTable(tag, length) || length > m_nFontSize)
            return false;
        bytes.assign(length, 0);
        FT_ULong readLength = length;
        // An empty table counts as read. It must not reach FreeType, where a length of 0 is a
        // question about the size and not a read.
        return length == 0 || FT_Load_Sfnt_Table(m_pFace, tag, 0, bytes.data(), &readLength) == 0;
    }

private:
    FT_Face m_pFace;
    size_t m_nFontSize;
};

}  // namespace

// --- Face data ---

CFontGenerator::CFontData CFontGenerator::CFontData::FromMemory(const void* pData, size_t size, int32_t faceIndex)
{
    CFontData data;
    data.m_pData = static_cast<const uint8_t*>(pData);
    // Null data forces the size to 0, so OpenFace rejects the object whatever size was passed.
    data.m_nSize = pData ? size : 0;
    data.m_nFaceIndex = faceIndex;
    return data;
}

CFontGenerator::CFontData CFontGenerator::CFontData::FromOwnedBytes(std::vector<uint8_t> bytes, int32_t faceIndex)
{
    CFontData data;
    data.m_OwnedBytes = std::move(bytes);
    // The pointer is taken after the move, from the vector's final buffer. Moving the object moves
    // that buffer without relocating it, so the pointer stays right in the new object.
    data.m_pData = data.m_OwnedBytes.empty() ? nullptr : data.m_OwnedBytes.data();
    data.m_nSize = data.m_OwnedBytes.size();
    data.m_bOwned = true;
    data.m_nFaceIndex = faceIndex;
    return data;
}

CWString CFontGenerator::CFontData::CutFaceName(const CWString& faceName)
{
    // A name that fits is copied unchanged. With 40 units, 31 are kept, or 30 if the unit at index
    // 30 is the first half of a surrogate pair.
    int32_t units = std::min(faceName.GetLength(), kMaxFaceNameUnits);
    // Half a surrogate pair would reach fontconfig as a character that is in no family name.
    if (units < faceName.GetLength() && units > 0 && faceName[units - 1] >= 0xD800 && faceName[units - 1] <= 0xDBFF)
        --units;
    CWString cut;
    cut.AssignBuffer(faceName.CStr(), units);
    return cut;
}

CFontGenerator::CFontData CFontGenerator::CFontData::CreateFromSystemFont(const CWString& faceName,
                                                                          [[maybe_unused]] float pointSize)
{
    // Scalable faces serve every size, so the size takes no part in the match.
    const CString family = WideToUtf8(CutFaceName(faceName));
    std::vector<uint8_t> bytes;
    int32_t faceIndex = 0;
    // The second lookup runs only if the first fails, and it overwrites both the bytes and the
    // index the first may have left.
    if (LoadFamily(family.CStr(), bytes, faceIndex) || LoadFamily(kFallbackFamily, bytes, faceIndex))
        return FromOwnedBytes(std::move(bytes), faceIndex);
    // The index is given as 0 here because faceIndex may still hold the one from a match whose
    // file could not be read.
    if (ReadWholeFile(kFallbackFile, bytes))
        return FromOwnedBytes(std::move(bytes), 0);
    throw CException("Engine::Graphics::CFontGenerator::CFontData::CreateFromHDC(...) : FAILED : GetFontData");
}

int32_t CFontGenerator::CFontData::FindCollectionFaceIndex(const uint8_t* pCollection, size_t size,
                                                           uint32_t faceOffset)
{
    if (pCollection && size >= 12) {
        // The collection header takes 12 bytes, with the face count at byte 8. Big-endian offsets
        // of 4 bytes each follow, so face 1 has its offset at byte 16.
        const uint32_t fontCount = GetBE32(pCollection + 8);
        // A count with the top bit set would be negative as a signed number; it skips the search
        // and ends in the exception.
        if ((fontCount & 0x80000000u) == 0) {
            // Offsets beyond the bytes given cannot be the face's.
            const size_t available = (size - 12) / 4;
            // The stated count is limited to the offsets that fit in the bytes: a size of 20
            // leaves room for (20 - 12) / 4 = 2, even if the header claims more. This keeps the
            // loop inside the buffer.
            const size_t count = std::min<size_t>(fontCount, available);
            for (size_t i = 0; i < count; ++i) {
                if (GetBE32(pCollection + 12 + i * 4) == faceOffset)
                    return static_cast<int32_t>(i);
            }
        }
    }
    throw CException("Graphics::CGraphics::GenerateFont(...) : FAILED : Can't find TTC font face index");
}

// --- The run ---

void CFontGenerator::CLibraryDeleter::operator()(FT_LibraryRec_* pLibrary) const { FT_Done_FreeType(pLibrary); }

void CFontGenerator::CFaceDeleter::operator()(FT_FaceRec_* pFace) const { FT_Done_Face(pFace); }

CFontGenerator::CFontGenerator(const CFontData& data, CFontGlyphSink& sink, const CParams& params)
    : m_Data(data), m_Sink(sink), m_Params(params)
{
    FT_Library pLibrary = nullptr;
    if (FT_Init_FreeType(&pLibrary) != 0 || !pLibrary)
        throw CException("Engine::Graphics::CFontGenerator(...) : FAILED : FT_Init_FreeType");
    m_pLibrary.reset(pLibrary);

    OpenFace();
    SetMetrics();
    CollectGlyphs();
    LoadKerning();
    RenderGlyphs();

    // The face goes first because closing the library would also close its faces. Only the glyph
    // map remains of use to callers afterwards.
    m_pFace.reset();
    m_pLibrary.reset();
}

CFontGenerator::~CFontGenerator() = default;

void CFontGenerator::OpenFace()
{
    FT_Face pFace = nullptr;
    // A negative index only asks FreeType how many faces there are and gives no usable face.
    if (!m_Data.GetData() || m_Data.GetSize() == 0 || m_Data.GetFaceIndex() < 0 ||
        FT_New_Memory_Face(m_pLibrary.get(), m_Data.GetData(), static_cast<FT_Long>(m_Data.GetSize()),
                           m_Data.GetFaceIndex(), &pFace) != 0 ||
        !pFace)
        throw CException("Graphics::CGraphics::GenerateFont(...) : FAILED : FT_New_Memory_Face");
    // Ownership is taken before anything else can fail, so a later exception still closes the
    // face.
    m_pFace.reset(pFace);

    // Sized first at a nominal 16 pixels so that a face refusing the real size still has one.
    FT_Size_RequestRec request = {};
    request.type = FT_SIZE_REQUEST_TYPE_NOMINAL;
    request.width = 1024;
    request.height = 1024;
    FT_Request_Size(pFace, &request);
    // At 96 dots per inch, 12 points become 12 * 96 / 72 = 16 pixels. The width factor is applied
    // to the horizontal size only, which stretches the outlines themselves.
    FT_Set_Char_Size(pFace, ToF26Dot6(m_Params.m_fSize * m_Params.m_fWidthFactor), ToF26Dot6(m_Params.m_fSize), 96,
                     96);
    // A face without a Unicode charmap does not stop the run here; CollectGlyphs checks whether
    // any charmap is selected.
    FT_Select_Charmap(pFace, FT_ENCODING_UNICODE);
}

CFontGenerator::CFaceMetrics CFontGenerator::GetFaceMetrics() const
{
    FT_Face pFace = m_pFace.get();
    const FT_Size_Metrics& sizeMetrics = pFace->size->metrics;
    // Both tables belong to the face and must not be freed; a face that lacks one gives null.
    const auto* pOs2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(pFace, FT_SFNT_OS2));
    const auto* pHhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(pFace, FT_SFNT_HHEA));

    CFaceMetrics metrics;
    int64_t ascentUnits = 0;
    int64_t descentUnits = 0;
    // The OS/2 Windows values win over hhea unless both are zero. They count descent as positive
    // downwards, whereas hhea stores it as negative, hence the sign change in the other branch.
    if (pOs2 && (pOs2->usWinAscent != 0 || pOs2->usWinDescent != 0)) {
        ascentUnits = pOs2->usWinAscent;
        descentUnits = pOs2->usWinDescent;
    } else if (pHhea) {
        ascentUnits = pHhea->Ascender;
        descentUnits = -int64_t{pHhea->Descender};
    } else {
        // Neither table: FreeType's own size metrics, already in pixels.
        metrics.ascent = sizeMetrics.ascender;
        metrics.descent = -int64_t{sizeMetrics.descender};
        metrics.gap = std::max<int64_t>(0, sizeMetrics.height - metrics.ascent - metrics.descent);
    }
    if (pOs2 || pHhea) {
        // y_scale is a 16.16 factor from font units to 26.6 pixels. For 2048 units per em at 16
        // pixels it is 32768, so 1900 units become 950, or about 14.8 pixels.
        metrics.ascent = FT_MulFix(static_cast<FT_Long>(ascentUnits), sizeMetrics.y_scale);
        metrics.descent = FT_MulFix(static_cast<FT_Long>(descentUnits), sizeMetrics.y_scale);
        if (pHhea) {
            // The gap is what the hhea line spacing has beyond the chosen ascent and descent. With
            // 1900, -500 and a line gap of 100 against Windows values of 1850 and 450, it is 2500
            // - 2300 = 200 units. A negative result becomes 0.
            const int64_t gapUnits = int64_t{pHhea->Ascender} - pHhea->Descender + pHhea->Line_Gap - ascentUnits -
                                     descentUnits;
            metrics.gap = std::max<int64_t>(0, FT_MulFix(static_cast<FT_Long>(gapUnits), sizeMetrics.y_scale));
        }
    }
    FT_ULong cffLength = 0;
    // Only the table's presence matters: a face with CFF outlines reports no gap, whatever was
    // worked out above.
    if (FT_IS_SFNT(pFace) && FT_Load_Sfnt_Table(pFace, TTAG_CFF, 0, nullptr, &cffLength) == 0)
        metrics.gap = 0;
    return metrics;
}

void CFontGenerator::SetMetrics()
{
    const CFaceMetrics metrics = GetFaceMetrics();
    // Adding 32 before dividing by 64 rounds to the nearest pixel: 950 gives 982 / 64 = 15. The
    // line height is rounded from the sum, not from rounded parts: 950 and 230 give 1212 / 64 =
    // 18, where separate rounding would give 15 + 4 = 19.
    m_nPixelAscent = static_cast<int32_t>((metrics.ascent + 32) / 64);
    m_Sink.SetMetrics(m_nPixelAscent, static_cast<int32_t>((metrics.ascent + metrics.descent + 32) / 64),
                      static_cast<int32_t>((metrics.gap + 32) / 64));
}

void CFontGenerator::CollectGlyphs()
{
    FT_Face pFace = m_pFace.get();
    // The run still goes on with an empty map, so the sink receives metrics and kerning but no
    // glyphs.
    if (!pFace->charmap || pFace->num_glyphs <= 0)
        return;
    // Each wanted character is looked up in the selected charmap: the same mapping as a walk over the whole
    // charmap, without the walk's cost on large fonts or its endless climb through a huge range of codes.
    const CWString& characters = m_Params.m_Characters;
    for (int32_t i = 0; i < characters.GetLength(); ++i) {
        const uint32_t code = characters[i];
        // Skipping repeats keeps m_Characters free of duplicates, so a character gets one image.
        if (m_GlyphMap.m_CharToGlyph.count(code))
            continue;
        const FT_UInt glyph = FT_Get_Char_Index(pFace, code);
        // Glyph 0 is the font's missing-glyph shape; such characters are left out instead of being
        // drawn as a placeholder.
        if (glyph == 0)
            continue;
        m_GlyphMap.m_CharToGlyph[code] = glyph;
        m_GlyphMap.m_GlyphChars.emplace(glyph, code);
        m_GlyphMap.m_Characters.push_back(code);
    }
    // A character's position in this sorted list becomes its glyph number in RenderGlyphs, so the
    // numbering does not depend on the order of the request.
    std::sort(m_GlyphMap.m_Characters.begin(), m_GlyphMap.m_Characters.end());
}

float CFontGenerator::ScaleKerning(int32_t value, uint32_t xPpem, uint32_t unitsPerEm, float widthFactor,
                                   int32_t hintingMode)
{
    // Guards the division below for faces that have no design units.
    if (unitsPerEm == 0)
        return 0.0f;
    float pixels = static_cast<float>(value) * (static_cast<float>(xPpem) / static_cast<float>(unitsPerEm)) *
                   widthFactor;
    // For -100 units at 16 pixels and 2048 units per em the result is -0.78, rounded to -1; -50
    // units give -0.39 and vanish.
    if (hintingMode != 3)
        pixels = std::round(pixels);
    return pixels;
}

void CFontGenerator::LoadKerning()
{
    FT_Face pFace = m_pFace.get();
    CFontLayout layout(m_GlyphMap);
    layout.Load(CFreeTypeTableSource(pFace, m_Data.GetSize()));

    std::vector<CFontGlyphSink::CKerningPair> pairs;
    for (const auto& [codes, value] : layout.GetPairs()) {
        const float amount = ScaleKerning(value, pFace->size->metrics.x_ppem, pFace->units_per_EM,
                                          m_Params.m_fWidthFactor, m_Params.m_nHintingMode);
        // Pairs that scaling or rounding brought to zero would change nothing, so they are not
        // passed on.
        if (amount != 0.0f)
            pairs.push_back(CFontGlyphSink::CKerningPair{codes.first, codes.second, amount});
    }
    // Called even with no pairs, so that the sink replaces whatever kerning it held.
    m_Sink.SetKerningPairs(pairs);
}

void CFontGenerator::RenderGlyphs()
{
    // Antialiased runs ignore bitmaps embedded in the font and work from outlines. One-bit runs
    // may load such bitmaps, which is why RenderGlyph checks the slot's format before emboldening.
    int32_t loadFlags = (m_Params.m_bAntialias ? FT_LOAD_NO_BITMAP : FT_LOAD_MONOCHROME) |
                        FT_LOAD_IGNORE_GLOBAL_ADVANCE_WIDTH;
    switch (m_Params.m_nHintingMode) {
    case 1:
        loadFlags |= FT_LOAD_FORCE_AUTOHINT;
        break;
    case 2:
        loadFlags |= FT_LOAD_NO_AUTOHINT;
        break;
    default:
        loadFlags |= FT_LOAD_NO_AUTOHINT | FT_LOAD_NO_HINTING;
        break;
    }
    if (m_Params.m_bItalic) {
        // A slant of 10 degrees: xy = sin 10°, yy = cos 10° in 16.16.
        FT_Matrix slant = {65536, 11380, 0, 64540};
        // FreeType copies the matrix and applies it in each later FT_Load_Glyph, so it has to be
        // set before the loop.
        FT_Set_Transform(m_pFace.get(), &slant, nullptr);
    }

    const std::vector<uint32_t>& characters = m_GlyphMap.m_Characters;
    m_Sink.Reserve(static_cast<int32_t>(characters.size()));
    for (size_t i = 0; i < characters.size(); ++i)
        RenderGlyph(static_cast<int32_t>(i), characters[i], loadFlags);
}

void CFontGenerator::RenderGlyph(int32_t glyphNumber, uint32_t code, int32_t loadFlags)
{
    FT_Face pFace = m_pFace.get();
    // The lookup cannot miss, because CollectGlyphs fills the map and the character list together.
    // One glyph that fails to load ends the whole run.
    if (FT_Load_Glyph(pFace, m_GlyphMap.m_CharToGlyph.at(code), loadFlags) != 0)
        throw CException("Engine::Graphics::CFontGenerator(...) : FAILED : FT_Load_Glyph");
    // The face has a single slot that the next load overwrites, so everything needed from it is
    // used before returning.
    FT_GlyphSlot pSlot = pFace->glyph;

    FT_Pos boldGrowth = 0;
    // Emboldening has to happen between loading and rendering, while the slot still holds an
    // outline.
    if (m_Params.m_bBold && pSlot->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_BBox before;
        FT_BBox after;
        FT_Outline_Get_CBox(&pSlot->outline, &before);
        // The strength is in 26.6 pixels: 0.0675 * 12 * 64 = 51.84, cut to 51, about 0.8 of a
        // pixel.
        FT_Outline_Embolden(&pSlot->outline,
                            static_cast<FT_Pos>(m_Params.m_fBoldStrength * m_Params.m_fSize * 64.0f));
        FT_Outline_Get_CBox(&pSlot->outline, &after);
        // The measured widening is later added to the advance, so that bold glyphs do not crowd
        // the next one.
        boldGrowth = (after.xMax - after.xMin) - (before.xMax - before.xMin);
    }

    if (FT_Render_Glyph(pSlot, m_Params.m_bAntialias ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0)
        throw CException("Engine::Graphics::CFontGenerator(...) : FAILED : FT_Render_Glyph");

    const FT_Bitmap& source = pSlot->bitmap;
    CFontGlyphSink::CGlyphBitmap image;
    if (source.width > 0 && source.rows > 0) {
        // The copy loop understands one bit or one byte per pixel; another layout would be
        // misread.
        if (source.pixel_mode != FT_PIXEL_MODE_MONO && source.pixel_mode != FT_PIXEL_MODE_GRAY)
            throw CException("Engine::Graphics::CFontGenerator(...) : FAILED : FT_Render_Glyph");
        image = m_Sink.AllocateGlyphBitmap(static_cast<int32_t>(source.width), static_cast<int32_t>(source.rows));
        const size_t rowBytes = static_cast<size_t>(std::abs(source.pitch));
        for (unsigned int y = 0; y < source.rows; ++y) {
            // A negative pitch stores the rows bottom up.
            const size_t sourceRow = source.pitch >= 0 ? y : source.rows - 1 - y;
            const uint8_t* pIn = source.buffer + sourceRow * rowBytes;
            // The sink chooses the address and pitch, so rows are stepped by its pitch and not by
            // the glyph's width.
            uint8_t* pOut = image.pPixels + static_cast<size_t>(y) * static_cast<size_t>(image.pitch);
            for (unsigned int x = 0; x < source.width; ++x, pOut += 4) {
                uint8_t alpha;
                // One-bit rows hold the leftmost pixel in the highest bit: x = 10 reads byte 1
                // with the mask 0x80 >> 2 = 0x20.
                if (source.pixel_mode == FT_PIXEL_MODE_MONO)
                    alpha = (pIn[x >> 3] & (0x80 >> (x & 7))) ? 0xFF : 0x00;
                else
                    alpha = pIn[x];
                // White with the coverage as alpha, red in the lowest byte.
                pOut[0] = 0xFF;
                pOut[1] = 0xFF;
                pOut[2] = 0xFF;
                pOut[3] = alpha;
            }
        }
    } else {
        // A glyph without pixels (a space) still gets an image, fully transparent.
        image = m_Sink.AllocateGlyphBitmap(1, 1);
    }

    // horiAdvance is used because the slant's transform leaves it alone.
    float advance = static_cast<float>(pSlot->metrics.horiAdvance + boldGrowth) / 64.0f;
    if (m_Params.m_nHintingMode != 3)
        advance = std::floor(advance + 0.5f);
    // bitmap_top counts upwards from the baseline, while the sink gets an offset down from the top
    // of the line: an ascent of 15 and a top of 12 give 3. A glyph rising above the ascent gets a
    // negative offset.
    m_Sink.AddGlyph(glyphNumber, image, pSlot->bitmap_left, m_nPixelAscent - pSlot->bitmap_top, code, advance);
}

}  // namespace Engine::Graphics
