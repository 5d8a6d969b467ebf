/*
 * Runs the font generator on real font files and checks what reaches its sink: glyph images,
 * advances, metrics and kerning pairs. A run happens entirely inside the CFontGenerator
 * constructor, which takes face data, a sink and parameters; CRecordingSink keeps what it is given
 * and adds the requested bitmap sizes and a failure on demand. Further tests cover the face data
 * itself: borrowed and owned bytes, faces within a collection, name cutting and the lookup through
 * fontconfig. The expected numbers depend on DejaVu Sans being installed at the path below.
 */
#include "engine/graphics/fonts/FontGenerator.h"
#include "engine/graphics/fonts/FontLayout.h"

#include "engine/core/Exception.h"
#include "tests/support/ByteWriter.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

using Engine::CException;
using Engine::CWString;
using Engine::Graphics::CFontGenerator;
using Engine::Graphics::CGeneratedFontSink;
using TestSupport::CByteWriter;

namespace {

using Bytes = std::vector<uint8_t>;

constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kLiberationSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

// A file that cannot be opened gives an empty vector instead of an error, so callers have to check
// for emptiness.
Bytes ReadFile(const char* pPath)
{
    std::ifstream in(pPath, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The file is read once and kept until the process ends, so face data that borrows these bytes
// cannot outlive them.
const Bytes& DejaVu()
{
    static const Bytes bytes = ReadFile(kDejaVuSans);
    return bytes;
}

CWString Wide(std::u16string_view text)
{
    CWString s;
    // The length is passed explicitly and counts UTF-16 units, so a surrogate pair counts as two
    // and the view needs no terminator.
    s.AssignBuffer(text.data(), static_cast<int32_t>(text.size()));
    return s;
}

// Returns the message of the CException that run throws, or an empty string if it throws nothing.
// Exceptions of other types pass through and fail the test.
std::string Message(const std::function<void()>& run)
{
    try {
        run();
    } catch (const CException& e) {
        return e.GetMessage().CStr();
    }
    return "";
}

// Remembers the FreeType bitmap sizes it was asked for and can fail on a chosen glyph.
class CRecordingSink : public CGeneratedFontSink {
public:
    // Sizes as FreeType asked for them, before the base class adds its border. The tests index
    // this by glyph number, which relies on one request per glyph in glyph order.
    std::vector<std::pair<int32_t, int32_t>> m_Requested;
    bool m_bMetricsSet = false;
    // Glyph numbers start at 0, so -1 lets each glyph through.
    int32_t m_nFailAtGlyph = -1;

    CGlyphBitmap AllocateGlyphBitmap(int32_t width, int32_t height) override
    {
        m_Requested.emplace_back(width, height);
        return CGeneratedFontSink::AllocateGlyphBitmap(width, height);
    }
    void AddGlyph(int32_t glyph, const CGlyphBitmap& bitmap, int32_t left, int32_t top, uint32_t code,
                  float advance) override
    {
        // Throwing before the base class is called keeps the refused glyph out of m_Chars.
        if (glyph == m_nFailAtGlyph)
            throw CException("sink refused glyph %d", glyph);
        CGeneratedFontSink::AddGlyph(glyph, bitmap, left, top, code, advance);
    }
    void SetMetrics(int32_t ascent, int32_t lineHeight, int32_t lineGap) override
    {
        m_bMetricsSet = true;
        CGeneratedFontSink::SetMetrics(ascent, lineHeight, lineGap);
    }

    const CCharEntry* Find(uint32_t code) const
    {
        for (const CCharEntry& entry : m_Chars) {
            if (entry.code == code)
                return &entry;
        }
        return nullptr;
    }
    // A pair that was not recorded gives 0, the same as no kerning.
    float Kerning(uint32_t first, uint32_t second) const
    {
        for (const CKerningPair& pair : m_KerningPairs) {
            if (pair.first == first && pair.second == second)
                return pair.amount;
        }
        return 0.0f;
    }
};

// The parameters the renderer's font generation uses: the font's own hinter.
CFontGenerator::CParams Params(std::u16string_view characters, float size = 12.0f)
{
    // The default of 12 points comes out as 16 pixels an em (12 * 96 / 72), the scale behind the
    // pixel values expected in the tests.
    CFontGenerator::CParams params;
    params.m_fSize = size;
    params.m_Characters = Wide(characters);
    params.m_nHintingMode = 2;
    return params;
}

void Generate(const Bytes& font, const CFontGenerator::CParams& params, CRecordingSink& sink)
{
    // The face data borrows the font bytes, so the font must stay alive for the run; the
    // constructor on the next line does all the work and leaves its results in the sink.
    const auto data = CFontGenerator::CFontData::FromMemory(font.data(), font.size());
    CFontGenerator generator(data, sink, params);
}

uint8_t Alpha(const Engine::Graphics::CBitmap& bitmap, int32_t x, int32_t y)
{
    // Rows are packed without padding at four bytes a pixel, with alpha as the last byte. For x =
    // 2, y = 1 in an image 5 wide that is (5 + 2) * 4 + 3 = 31.
    return bitmap.m_pPixels[(static_cast<size_t>(y) * bitmap.m_Width + x) * 4 + 3];
}

class FontGeneratorTest : public testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so a missing font is reported
    // once by name and not as a series of odd mismatches.
    void SetUp() override { ASSERT_FALSE(DejaVu().empty()) << kDejaVuSans << " (fonts-dejavu-core) is needed"; }
};

TEST_F(FontGeneratorTest, KeepsEachMappedCharacterOnceInCodeOrder)
{
    CRecordingSink sink;
    // U+FFFF is a non-character that no font maps.
    Generate(DejaVu(), Params(u"BA\uFFFFA"), sink);
    // Of the four characters asked for, the second A is a repeat and U+FFFF has no glyph. A and B
    // remain, numbered by code and not by their place in the request.
    ASSERT_EQ(sink.m_Chars.size(), 2u);
    EXPECT_EQ(sink.m_Chars[0].code, u'A');
    EXPECT_EQ(sink.m_Chars[0].frame, 0);
    EXPECT_EQ(sink.m_Chars[1].code, u'B');
    EXPECT_EQ(sink.m_Chars[1].frame, 1);
    EXPECT_EQ(sink.m_Bitmaps.size(), 2u);
}

TEST_F(FontGeneratorTest, KernsOnlyMappedCharactersFromTheFontsTable)
{
    CRecordingSink sink;
    Generate(DejaVu(), Params(u"AVT\uFFFFo"), sink);
    EXPECT_LT(sink.Kerning('A', 'V'), 0.0f);
    EXPECT_LT(sink.Kerning('T', 'o'), 0.0f);
    for (const auto& pair : sink.m_KerningPairs) {
        EXPECT_NE(pair.first, 0xFFFFu);
        EXPECT_NE(pair.second, 0xFFFFu);
        EXPECT_NE(pair.amount, 0.0f);
        // Hinting mode 2 rounds kerning to whole pixels. Pairs that round to 0 are expected to be
        // dropped, hence the check above.
        EXPECT_EQ(pair.amount, static_cast<float>(static_cast<int32_t>(pair.amount))) << "whole pixels";
    }
    // Pairs are ordered by first code, then by second, so AV comes before To.
    EXPECT_TRUE(std::is_sorted(sink.m_KerningPairs.begin(), sink.m_KerningPairs.end(), [](auto& a, auto& b) {
        return std::make_pair(a.first, a.second) < std::make_pair(b.first, b.second);
    }));
}

TEST_F(FontGeneratorTest, GlyphImagesAreWhiteCoverageInsideATransparentBorder)
{
    CRecordingSink sink;
    Generate(DejaVu(), Params(u" Ag"), sink);
    ASSERT_EQ(sink.m_Chars.size(), 3u);
    ASSERT_EQ(sink.m_Requested.size(), 3u);

    // The space: a 1 x 1 image of nothing inside the paddings, and still its advance.
    EXPECT_EQ(sink.m_Requested[0], std::make_pair(1, 1));
    const auto& space = *sink.m_Bitmaps[0];
    EXPECT_EQ(space.m_Width, 3);
    EXPECT_EQ(space.m_Height, 3);
    for (int32_t i = 0; i < 9 * 4; ++i)
        EXPECT_EQ(space.m_pPixels[i], 0);
    // 651 * 16 / 2048 is 5.09, which hinting rounds to 5.
    EXPECT_EQ(sink.m_Chars[0].advance, 5.0f);  // 651 units of 2048 at 16 pixels an em

    // Starts at 1 because the space at index 0 has no coverage and was checked above.
    for (size_t g = 1; g < 3; ++g) {
        SCOPED_TRACE(static_cast<char>(sink.m_Chars[g].code));
        const auto& bitmap = *sink.m_Bitmaps[g];
        const auto [width, height] = sink.m_Requested[g];
        // One pixel of border on each side adds 2 to both requested sides.
        ASSERT_EQ(bitmap.m_Width, width + 2);
        ASSERT_EQ(bitmap.m_Height, height + 2);
        EXPECT_EQ(bitmap.m_Format, Engine::Graphics::CPixelFormat::R8G8B8A8);
        bool anyCoverage = false;
        for (int32_t y = 0; y < bitmap.m_Height; ++y) {
            for (int32_t x = 0; x < bitmap.m_Width; ++x) {
                const uint8_t* p = bitmap.m_pPixels + (static_cast<size_t>(y) * bitmap.m_Width + x) * 4;
                const bool border = x == 0 || y == 0 || x == bitmap.m_Width - 1 || y == bitmap.m_Height - 1;
                if (border) {
                    // The OR is 0 only if all four bytes are 0, so the border has no colour
                    // either.
                    ASSERT_EQ(p[0] | p[1] | p[2] | p[3], 0) << x << "," << y;
                } else {
                    // The AND is 0xFF only if all three colour bytes are. Inside the border the
                    // colour stays white even where alpha is 0; coverage shows in alpha alone.
                    ASSERT_EQ(p[0] & p[1] & p[2], 0xFF) << x << "," << y;
                    anyCoverage = anyCoverage || p[3] != 0;
                }
            }
        }
        // Without this, an image that lost its glyph and stayed fully transparent would pass the
        // loop above.
        EXPECT_TRUE(anyCoverage);
    }
    // The descender of g hangs below the baseline, the top of A sits near the ascent.
    const auto& a = sink.m_Chars[1];
    const auto& g = sink.m_Chars[2];
    // offsetY plus the image height gives the glyph's bottom edge, measured down from the top of
    // the line, where the baseline lies at m_Ascent. The A may miss that by less than a pixel row,
    // the g has to reach past it.
    EXPECT_GT(g.offsetY + sink.m_Requested[2].second, sink.m_Ascent);
    EXPECT_LT(a.offsetY + sink.m_Requested[1].second, sink.m_Ascent + 1);
}

TEST_F(FontGeneratorTest, MetricsComeFromTheWindowsAscentAndDescent)
{
    // DejaVu Sans: usWinAscent 1901, usWinDescent 483, hhea 1901 / -483 without line gap, 2048 units an em. At 16
    // pixels an em: 950.5 -> 15 and 1191 -> 19, no gap.
    CRecordingSink sink;
    Generate(DejaVu(), Params(u"A"), sink);
    EXPECT_EQ(sink.m_Ascent, 15);
    EXPECT_EQ(sink.m_LineHeight, 19);
    EXPECT_EQ(sink.m_Leading, 0.0f);

    // 24 points are 32 pixels an em: 1901 * 32 / 2048 = 29.7 gives 30, and (1901 + 483) * 32 /
    // 2048 = 37.25 gives 37. The sum has to be rounded once; rounding 29.7 and 7.55 separately
    // would give 38.
    CRecordingSink big;
    Generate(DejaVu(), Params(u"A", 24.0f), big);
    EXPECT_EQ(big.m_Ascent, 30);
    EXPECT_EQ(big.m_LineHeight, 37);
}

TEST_F(FontGeneratorTest, RenderingOptionsShapeTheGlyphs)
{
    CRecordingSink plain;
    Generate(DejaVu(), Params(u"HIM"), plain);
    const float plainH = plain.Find('H')->advance;

    CRecordingSink unhinted;
    auto fractional = Params(u"HIM");
    fractional.m_nHintingMode = 3;
    Generate(DejaVu(), fractional, unhinted);
    // One fractional advance is enough, since a glyph may happen to land on a whole pixel without
    // hinting.
    bool anyFraction = false;
    for (const auto& entry : unhinted.m_Chars)
        anyFraction = anyFraction || entry.advance != static_cast<float>(static_cast<int32_t>(entry.advance));
    EXPECT_TRUE(anyFraction) << "hinting mode 3 keeps advances fractional";
    for (const auto& entry : plain.m_Chars)
        EXPECT_EQ(entry.advance, static_cast<float>(static_cast<int32_t>(entry.advance)));

    CRecordingSink mono;
    auto oneBit = Params(u"HIM");
    oneBit.m_bAntialias = false;
    Generate(DejaVu(), oneBit, mono);
    for (const auto& bitmap : mono.m_Bitmaps) {
        for (int32_t y = 0; y < bitmap->m_Height; ++y) {
            for (int32_t x = 0; x < bitmap->m_Width; ++x) {
                const uint8_t alpha = Alpha(*bitmap, x, y);
                // Without antialiasing a pixel is either fully covered or empty, with nothing in
                // between.
                ASSERT_TRUE(alpha == 0 || alpha == 0xFF);
            }
        }
    }

    CRecordingSink bold;
    auto heavy = Params(u"HIM");
    heavy.m_bBold = true;
    Generate(DejaVu(), heavy, bold);
    EXPECT_GT(bold.Find('H')->advance, plainH);
    EXPECT_GT(bold.m_Requested[0].first, plain.m_Requested[0].first);

    CRecordingSink slanted;
    auto italic = Params(u"HIM");
    italic.m_bItalic = true;
    Generate(DejaVu(), italic, slanted);
    // The upright I is a bar; slanted, its top row moves right of its bottom row.
    EXPECT_GT(slanted.m_Requested[1].first, plain.m_Requested[1].first + 1);

    CRecordingSink wide;
    auto stretched = Params(u"HIM");
    stretched.m_fWidthFactor = 2.0f;
    Generate(DejaVu(), stretched, wide);
    // Both advances are rounded after scaling, so doubling can be off by one: 13.4 gives 13,
    // doubled 26, while 26.8 gives 27. The height in the next check must not change at all.
    EXPECT_NEAR(wide.Find('M')->advance, 2.0f * plain.Find('M')->advance, 1.0f);
    EXPECT_EQ(wide.m_Requested[2].second, plain.m_Requested[2].second);
}

// A table of an installed font, found through its table directory.
Bytes SfntTable(const Bytes& font, const char* pTag)
{
    // Font files store numbers high byte first. Reading with at() makes an offset past the end
    // throw instead of reading beyond the vector.
    const auto u16 = [&](size_t at) { return static_cast<uint32_t>(font.at(at) << 8 | font.at(at + 1)); };
    const auto u32 = [&](size_t at) { return u16(at) << 16 | u16(at + 2); };
    for (uint32_t i = 0; i < u16(4); ++i) {
        // The directory is a 12-byte header, with the table count at byte 4, followed by 16-byte
        // records: tag, checksum, offset, length. The third record (i = 2) starts at 44, with its
        // offset at 52 and its length at 56.
        const size_t record = 12 + 16 * i;
        if (std::equal(pTag, pTag + 4, font.begin() + static_cast<ptrdiff_t>(record))) {
            const size_t offset = u32(record + 8);
            return Bytes(font.begin() + static_cast<ptrdiff_t>(offset),
                         font.begin() + static_cast<ptrdiff_t>(offset + u32(record + 12)));
        }
    }
    // An empty result means that the font has no such table, which the caller has to check.
    return {};
}

TEST_F(FontGeneratorTest, ReadsTheKerningOfARealFontFromBothTables)
{
    CRecordingSink sink;
    const auto data = CFontGenerator::CFontData::FromMemory(DejaVu().data(), DejaVu().size());
    // This run fills the sink and also supplies the glyph map, through which both layouts below
    // turn the font's glyph numbers into character codes.
    CFontGenerator run(data, sink, Params(u"AVTWoy.,"));

    // The generator reads 'kern'; the 'GPOS' pair adjustments of the same font agree with it on the classic pairs.
    Engine::Graphics::CFontLayout fromKern(run.GetGlyphMap());
    Engine::Graphics::CFontLayout fromGPos(run.GetGlyphMap());
    const Bytes kern = SfntTable(DejaVu(), "kern");
    const Bytes gpos = SfntTable(DejaVu(), "GPOS");
    ASSERT_FALSE(kern.empty());
    ASSERT_FALSE(gpos.empty());
    fromKern.ParseKern(kern.data(), kern.size());
    fromGPos.ParseGPos(gpos.data(), gpos.size());
    for (const auto& pair : {std::make_pair('A', 'V'), std::make_pair('T', 'o'), std::make_pair('V', 'A')}) {
        SCOPED_TRACE(testing::Message() << pair.first << pair.second);
        // Fatal, because at() on the next line would throw for a missing pair. For 'GPOS' the test
        // asks that the pair exists, not that its value is the same.
        ASSERT_EQ(fromKern.GetPairs().count(pair), 1u);
        EXPECT_LT(fromKern.GetPairs().at(pair), 0);
        EXPECT_EQ(fromGPos.GetPairs().count(pair), 1u);
        // 16 pixels an em over 2048 units, rounded.
        EXPECT_EQ(sink.Kerning(pair.first, pair.second), std::round(fromKern.GetPairs().at(pair) / 128.0f));
    }
}

// The scaled value is value * xPpem * widthFactor / unitsPerEm. Modes 0, 1 and 2 then round it to
// whole pixels and mode 3 keeps the fraction. The fractions used here, such as -40 * 16 / 2048 =
// -0.3125, are exact in binary, so comparing floats for equality holds.
TEST(FontGeneratorKerningTest, ScalesFontUnitsToPixels)
{
    struct Case {
        int32_t value;
        uint32_t xPpem;
        uint32_t unitsPerEm;
        float widthFactor;
        int32_t hinting;
        float expected;
    };
    const std::vector<Case> cases = {
        {-40, 16, 2048, 1.0f, 2, 0.0f},  // -0.3125 rounds to nothing
        {-80, 16, 2048, 1.0f, 2, -1.0f},  // -0.625
        {-40, 16, 2048, 1.0f, 3, -0.3125f},
        {-64, 16, 2048, 1.0f, 0, -1.0f},  // -0.5: half away from zero
        {64, 16, 2048, 1.0f, 1, 1.0f},
        {-40, 16, 2048, 2.0f, 3, -0.625f},
        {-80, 16, 0, 1.0f, 2, 0.0f},  // no units per em: no scale to apply
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " at " << c.xPpem << "/" << c.unitsPerEm << " mode " << c.hinting);
        EXPECT_EQ(CFontGenerator::ScaleKerning(c.value, c.xPpem, c.unitsPerEm, c.widthFactor, c.hinting), c.expected);
    }
}

TEST_F(FontGeneratorTest, BadFaceDataFailsBeforeTheSinkHearsAnything)
{
    const Bytes garbage(4096, 0x5A);
    // 64 bytes hold the 12-byte header and just over three table records, so the directory itself
    // is incomplete.
    const Bytes truncated(DejaVu().begin(), DejaVu().begin() + 64);
    struct Case {
        const char* name;
        CFontGenerator::CFontData data;
    };
    // The first two cases borrow the vectors above, which therefore have to outlive this array.
    // The file holds a single face, so index 1 is already past the end. FreeType takes a negative
    // index as a query for the number of faces, so that case needs a refusal of its own.
    Case cases[] = {
        {"garbage", CFontGenerator::CFontData::FromMemory(garbage.data(), garbage.size())},
        {"truncated", CFontGenerator::CFontData::FromMemory(truncated.data(), truncated.size())},
        {"no data", CFontGenerator::CFontData::FromMemory(nullptr, 100)},
        {"empty owned", CFontGenerator::CFontData::FromOwnedBytes({}, 0)},
        {"face index past the end", CFontGenerator::CFontData::FromMemory(DejaVu().data(), DejaVu().size(), 1)},
        {"negative face index", CFontGenerator::CFontData::FromMemory(DejaVu().data(), DejaVu().size(), -1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRecordingSink sink;
        EXPECT_EQ(Message([&] { CFontGenerator run(c.data, sink, Params(u"AB")); }),
                  "Graphics::CGraphics::GenerateFont(...) : FAILED : FT_New_Memory_Face");
        // Metrics and glyphs must both be absent: a sink that had heard of either would hold half
        // a font.
        EXPECT_FALSE(sink.m_bMetricsSet);
        EXPECT_TRUE(sink.m_Chars.empty());
    }
}

TEST_F(FontGeneratorTest, AFailureInTheMiddleOfTheRunReachesTheCaller)
{
    // Owned face data, the FreeType library and the face must all be released on this path; the sanitizer build
    // reports anything left behind.
    auto data = CFontGenerator::CFontData::FromOwnedBytes(DejaVu(), 0);
    CRecordingSink sink;
    sink.m_nFailAtGlyph = 1;
    // Glyph 0 (A) is stored before glyph 1 (B) throws, which leaves one character in the sink. The
    // sink's own message has to arrive unchanged.
    EXPECT_EQ(Message([&] { CFontGenerator run(data, sink, Params(u"ABC")); }), "sink refused glyph 1");
    EXPECT_EQ(sink.m_Chars.size(), 1u);

    // The same data still serves a second run.
    CRecordingSink again;
    CFontGenerator secondRun(data, again, Params(u"ABC"));
    EXPECT_EQ(again.m_Chars.size(), 3u);
}

// --- Face data ---

TEST(FontDataTest, OwnedAndBorrowedBytes)
{
    Bytes bytes = {1, 2, 3};
    const uint8_t* pBorrowed = bytes.data();
    auto borrowed = CFontGenerator::CFontData::FromMemory(pBorrowed, bytes.size(), 2);
    // The same address shows that borrowed bytes are not copied; the caller has to keep them
    // alive.
    EXPECT_EQ(borrowed.GetData(), pBorrowed);
    EXPECT_FALSE(borrowed.IsOwned());
    EXPECT_EQ(borrowed.GetFaceIndex(), 2);

    auto owned = CFontGenerator::CFontData::FromOwnedBytes(Bytes{4, 5, 6, 7}, 1);
    // Ownership, bytes and face index all move along; the source is not looked at again.
    auto moved = std::move(owned);
    ASSERT_EQ(moved.GetSize(), 4u);
    EXPECT_TRUE(moved.IsOwned());
    EXPECT_EQ(moved.GetData()[3], 7);
    EXPECT_EQ(moved.GetFaceIndex(), 1);
}

// A collection header: "ttcf", version 1.0, the font count and the table directory offsets.
Bytes Collection(uint32_t fontCount, const std::vector<uint32_t>& offsets)
{
    CByteWriter w;
    w.Tag("ttcf").U32BE(0x00010000).U32BE(fontCount);
    for (uint32_t offset : offsets)
        w.U32BE(offset);
    return w.Data();
}

TEST(FontDataTest, FindsAFaceOfACollectionByItsTableDirectoryOffset)
{
    // The bytes end at 12 + 3 * 4 = 24, before any of the three offsets. The lookup compares
    // offsets without following them and returns the position of the match.
    const Bytes collection = Collection(3, {0x20, 0x1000, 0x2000});
    EXPECT_EQ(CFontGenerator::CFontData::FindCollectionFaceIndex(collection.data(), collection.size(), 0x20), 0);
    EXPECT_EQ(CFontGenerator::CFontData::FindCollectionFaceIndex(collection.data(), collection.size(), 0x1000), 1);
    EXPECT_EQ(CFontGenerator::CFontData::FindCollectionFaceIndex(collection.data(), collection.size(), 0x2000), 2);

    const std::string notFound = "Graphics::CGraphics::GenerateFont(...) : FAILED : Can't find TTC font face index";
    struct Case {
        const char* name;
        Bytes bytes;
        uint32_t offset;
    };
    // In the second and third cases the wanted offset is present in the bytes, so the count alone
    // must cause the refusal; 0x80000002 would be negative as a signed number. The fourth claims
    // three fonts but ends after two offsets, so a third read would leave the buffer. The last is
    // one byte short of the 12-byte header.
    const std::vector<Case> cases = {
        {"missing offset", collection, 0x1800},
        {"no fonts", Collection(0, {0x20}), 0x20},
        {"count with the top bit set", Collection(0x80000002u, {0x20, 0x1000}), 0x1000},
        {"offset beyond the bytes", Collection(3, {0x20, 0x1000}), 0x2000},
        {"short header", Bytes(collection.begin(), collection.begin() + 11), 0x20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Message([&] {
                      CFontGenerator::CFontData::FindCollectionFaceIndex(c.bytes.data(), c.bytes.size(), c.offset);
                  }),
                  notFound);
    }
}

TEST(FontDataTest, CutsFaceNamesTo31Units)
{
    const std::u16string forty(40, u'x');
    EXPECT_EQ(CFontGenerator::CFontData::CutFaceName(Wide(forty)).GetLength(), 31);
    EXPECT_EQ(CFontGenerator::CFontData::CutFaceName(Wide(u"Arial")).GetLength(), 5);
    // A surrogate pair across the cut goes whole.
    const std::u16string straddling = std::u16string(30, u'x') + u"\U0001F600" + u"yy";
    // The pair takes units 31 and 32. A cut after 31 would leave half a character, so the length
    // falls to 30.
    EXPECT_EQ(CFontGenerator::CFontData::CutFaceName(Wide(straddling)).GetLength(), 30);
    const std::u16string fitting = std::u16string(29, u'x') + u"\U0001F600";
    // 29 + 2 is exactly 31, so the pair fits and stays.
    EXPECT_EQ(CFontGenerator::CFontData::CutFaceName(Wide(fitting)).GetLength(), 31);
}

TEST(FontDataTest, FindsInstalledFacesThroughFontconfig)
{
    const auto dejaVu = CFontGenerator::CFontData::CreateFromSystemFont(Wide(u"DejaVu Sans"), 12.0f);
    ASSERT_EQ(dejaVu.GetSize(), DejaVu().size());
    EXPECT_TRUE(std::equal(DejaVu().begin(), DejaVu().end(), dejaVu.GetData()));
    EXPECT_TRUE(dejaVu.IsOwned());
    EXPECT_EQ(dejaVu.GetFaceIndex(), 0);

    // "Arial" is not installed here: its metric twin, or the stand-in, serves.
    const auto arial = CFontGenerator::CFontData::CreateFromSystemFont(Wide(u"Arial"), 12.0f);
    const Bytes liberation = ReadFile(kLiberationSans);
    // The sizes are compared first because std::equal reads as many bytes from the face data as
    // the file has.
    const bool isLiberation = arial.GetSize() == liberation.size() &&
                              std::equal(liberation.begin(), liberation.end(), arial.GetData());
    const bool isDejaVu = arial.GetSize() == DejaVu().size() &&
                          std::equal(DejaVu().begin(), DejaVu().end(), arial.GetData());
    EXPECT_TRUE(isLiberation || isDejaVu);

    // The overlay font of demo playback: the printable ASCII characters of "Arial" at 12 points.
    std::u16string ascii;
    for (char16_t c = 32; c <= 127; ++c)
        ascii += c;
    CRecordingSink sink;
    CFontGenerator overlay(arial, sink, Params(ascii));
    EXPECT_EQ(sink.m_Chars.size(), 95u);  // 127 is a control character no text face maps
    EXPECT_LT(sink.Kerning('A', 'V'), 0.0f);

    // A long name that matches nothing still yields a usable face.
    const auto longName = CFontGenerator::CFontData::CreateFromSystemFont(
        Wide(u"No Such Face Name Anywhere At All Here 40"), 12.0f);
    // The 41-unit name is also longer than the 31 units a face name keeps. Running the generator
    // shows that the substitute can be opened and maps both letters.
    CRecordingSink fallback;
    CFontGenerator stand(longName, fallback, Params(u"AB"));
    EXPECT_EQ(fallback.m_Chars.size(), 2u);
}

TEST(FontDataDeathTest, DejaVuSansStandsInWhenFontconfigKnowsNoFonts)
{
    // In this style the child process starts the test program anew, so fontconfig has not been
    // initialised by an earlier test and reads the variables set below.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TestSupport::CTempDir dir;
    const std::string config = dir.Write("fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n");
    const std::string cache = dir.File("cache");
    // Failed expectations in the child would not reach the parent, so the result travels as the
    // exit code: 0 if the face data equals DejaVu Sans byte for byte, 1 otherwise.
    EXPECT_EXIT(
        {
            // A fresh process: fontconfig reads only this configuration, which lists no fonts at all.
            setenv("FONTCONFIG_FILE", config.c_str(), 1);
            setenv("XDG_CACHE_HOME", cache.c_str(), 1);
            const auto data = CFontGenerator::CFontData::CreateFromSystemFont(Wide(u"Arial"), 12.0f);
            const bool same = data.GetSize() == DejaVu().size() &&
                              std::equal(DejaVu().begin(), DejaVu().end(), data.GetData());
            std::exit(same ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
