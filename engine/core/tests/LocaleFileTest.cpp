/*
 * Tests the binary locale format of CLocaleManager from both sides: reading files built by hand
 * and writing files from content loaded as XML. SFile::Build lays out a file with the Str,
 * BeginChunk and EndChunk helpers, LoadBytes feeds the bytes to a manager through a memory file,
 * and Serialized gets a manager's bytes back. Chunk sizes are patched in after the body is
 * written, so a BeginChunk needs its EndChunk right where the body ends. The last test goes
 * through the shared CFileManager instead and resets it at both ends.
 */
#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "engine/core/LocaleManager.h"
#include "engine/core/MemFile.h"
#include "tests/support/ByteWriter.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Engine::CLocaleManager;
using Engine::CString;
using TestSupport::CByteWriter;
using TestSupport::CLogCapture;
using TestSupport::CTempDir;
using TestSupport::ErrorOf;

// Marks a count as not overridden. It can't be -1 or 0, because the damage tests write small
// negative counts such as -1 and -7 into the file as real values.
constexpr int32_t kActual = INT32_MIN;

// A hand-made binary locale file: locales "EN" and "DE", each with the strings B and A (stored unsorted) and the
// fonts ("f", "") and ("f", "ipad3"), each with one kerning pair and one glyph. Every field a test may break has a
// knob; kActual keeps the true count.
struct SFile {
    // Also decides the layout Build writes: amounts and advances are floats from 0x1100 on and
    // 16-bit integers before, and the external leading exists from 0x1200 on.
    uint32_t nVersion = 0x1200;
    int32_t nLocales = kActual;
    uint32_t nLocaleChunkId = 0x9183;
    // The count knobs change only the number written. The entries behind it stay the same, so the
    // file's length and the later offsets don't move.
    int32_t nStrings = kActual;
    uint32_t nFontListId = 0x12CD;
    int32_t nFonts = kActual;
    uint32_t nFontChunkId = 0x12CE;
    int32_t nPairs = kActual;
    int32_t nGlyphs = kActual;
    // Added to the body size of the first locale chunk / of every font chunk.
    int64_t nFirstLocaleSizeDelta = 0;
    // 64 bits wide, like the delta above, so that a large unsigned offset such as 0xFFFFFF00 stays
    // positive until EndChunk narrows the sum.
    int64_t nFontSizeDelta = 0;
    // Writes a third font with an empty device name, so the same id and device occur twice in a
    // locale.
    bool bDuplicateFont = false;
    // Applied to the finished bytes, after the sizes are patched, so the chunk headers still state
    // the full length of what was cut off.
    size_t nCutTo = SIZE_MAX;

    std::string Build() const;
};

// Writes a one-byte length and then the text, without a terminator, so a text must stay below 256
// bytes. Returning the writer lets calls nest: the inner call writes the id and the outer one the
// text after it.
CByteWriter& Str(CByteWriter& w, std::string_view text)
{
    return w.U8(static_cast<uint8_t>(text.size())).Bytes(text);
}

// Writes a 12-byte chunk header whose last field, the size, is zero for now. The returned offset
// is where the body starts, and EndChunk needs it both to measure the body and to find the size
// field.
size_t BeginChunk(CByteWriter& w, uint32_t nId)
{
    w.U32(nId).U32(0x100).U32(0);
    return w.Size();
}

void EndChunk(CByteWriter& w, size_t nBodyStart, int64_t nDelta = 0)
{
    // The size field is the four bytes just before the body. The sum is made in 64 bits and then
    // wraps to 32: a body of 242 bytes with a delta of -4 gives 238, and with 0xFFFFFF00 it gives
    // 0xFFFFFFF2.
    w.PatchU32(nBodyStart - 4, static_cast<uint32_t>(int64_t(w.Size() - nBodyStart) + nDelta));
}

// Every other value goes into the file as it is, negative ones included.
int32_t CountOr(int32_t nOverride, int32_t nActual)
{
    return nOverride == kActual ? nActual : nOverride;
}

// With no knob turned the result has 526 bytes: 18 for the tag, version, count and two names, then
// for each locale a 12-byte chunk header and a 242-byte body. The error texts in the damage test
// depend on these offsets, so a change to the layout or to the sample texts changes their numbers
// too.
std::string SFile::Build() const
{
    const bool bFloats = nVersion >= 0x1100;
    CByteWriter w;
    w.Tag("LOCL").U32(nVersion).I32(CountOr(nLocales, 2));
    // The names stand together ahead of the chunks, which carry no name of their own, so the
    // chunks must follow in this same order.
    Str(w, "EN");
    Str(w, "DE");
    for (const char* szLocale : {"EN", "DE"}) {
        const size_t nLocaleBody = BeginChunk(w, nLocaleChunkId);
        w.I32(CountOr(nStrings, 2));
        Str(Str(w, "B"), std::string("b-") + szLocale);
        Str(Str(w, "A"), std::string("a-") + szLocale);
        const size_t nListBody = BeginChunk(w, nFontListId);
        const std::vector<const char*> devices =
            bDuplicateFont ? std::vector<const char*>{"", "ipad3", ""} : std::vector<const char*>{"", "ipad3"};
        w.I32(CountOr(nFonts, static_cast<int32_t>(devices.size())));
        for (const char* szDevice : devices) {
            // The device name stands before the font's chunk, not in it, so a reader can decide to
            // skip the font without opening its body.
            Str(w, szDevice);
            const size_t nFontBody = BeginChunk(w, nFontChunkId);
            Str(w, "f");
            Str(w, std::string("sprite-") + szDevice);
            w.I32(7).I32(9);
            if (nVersion >= 0x1200)
                w.I32(5);
            // Eight different paddings, 10 to 80, so that a value read from the wrong place shows
            // up.
            for (int32_t i = 1; i <= 8; ++i)
                w.I32(i * 10);
            w.I32(CountOr(nPairs, 1)).U32('A').U32('V');
            // The integer form uses -3 rather than -2.5, and 6 rather than 6.5 below, so the test
            // can tell which width was read.
            bFloats ? w.F32(-2.5f) : w.I16(-3);
            w.I32(CountOr(nGlyphs, 1)).U32(0x0416).I16(2).I16(-1);
            bFloats ? w.F32(6.5f) : w.I16(6);
            EndChunk(w, nFontBody, nFontSizeDelta);
        }
        EndChunk(w, nListBody);
        // Only EN, the first locale, gets the delta; the chunk of DE keeps its true size.
        EndChunk(w, nLocaleBody, szLocale[0] == 'E' ? nFirstLocaleSizeDelta : 0);
    }
    std::string bytes = w.Str();
    return bytes.substr(0, std::min(nCutTo, bytes.size()));
}

// An empty szSelected loads every locale and a name loads just that one. With pNames given, the
// locale names are collected and no locale is loaded.
void LoadBytes(CLocaleManager& manager, const std::string& bytes, const char* szSelected = "",
               std::vector<CString>* pNames = nullptr)
{
    CMemFile file(bytes.data(), static_cast<int>(bytes.size()));
    manager.LoadFromStream(file, szSelected, pNames);
}

// Saves through a writing archive and copies the bytes out while the memory file still exists.
std::string Serialized(CLocaleManager& manager)
{
    CMemFile file;
    CArchive archive(&file, true);
    manager.Serialize(archive);
    return std::string(reinterpret_cast<const char*>(file.GetData()), static_cast<size_t>(file.GetSize()));
}

// Takes the last version before each format change, 0x10FF and 0x11FF, and then 0x1200. A field
// read with the wrong width or presence would shift all that follows it, so the checks run on to
// the last glyph field.
TEST(LocaleFileTest, OlderVersionsReadTheirOwnFieldWidths)
{
    // The leading is expected to be 0 where the file has none, and the amounts are whole numbers
    // only in the oldest layout.
    const struct {
        uint32_t nVersion;
        int32_t nExternalLeading;
        float fAmount;
        float fAdvance;
    } cases[] = {{0x10FF, 0, -3.0f, 6.0f}, {0x11FF, 0, -2.5f, 6.5f}, {0x1200, 5, -2.5f, 6.5f}};
    for (const auto& c : cases) {
        SFile spec;
        spec.nVersion = c.nVersion;
        CLocaleManager manager;
        LoadBytes(manager, spec.Build(), "EN");
        ASSERT_EQ(manager.GetLocaleCount(), 1);
        manager.SetActiveLocale("EN");
        const CLocaleManager::CFontInfo& font = manager.FindFont("f");
        EXPECT_STREQ(font.m_sprite.CStr(), "sprite-") << std::hex << c.nVersion;
        EXPECT_EQ(font.m_nAscent, 7);
        EXPECT_EQ(font.m_nHeight, 9);
        EXPECT_EQ(font.m_nExternalLeading, c.nExternalLeading) << std::hex << c.nVersion;
        // The first and the last of the eight paddings; if both are right, the run between them
        // was read in step.
        EXPECT_EQ(font.m_nTexturePaddingLeft, 10);
        EXPECT_EQ(font.m_nLetterPaddingBottom, 80);
        ASSERT_EQ(font.m_kerningPairs.size(), 1u);
        EXPECT_EQ(font.m_kerningPairs[0].m_nFirst, uint32_t{'A'});
        EXPECT_EQ(font.m_kerningPairs[0].m_nSecond, uint32_t{'V'});
        EXPECT_EQ(font.m_kerningPairs[0].m_fAmount, c.fAmount) << std::hex << c.nVersion;
        ASSERT_EQ(font.m_glyphs.size(), 1u);
        EXPECT_EQ(font.m_glyphs[0].m_nCode, 0x0416u);
        EXPECT_EQ(font.m_glyphs[0].m_nBitmapOffsetX, 2);
        EXPECT_EQ(font.m_glyphs[0].m_nBitmapOffsetY, -1);
        EXPECT_EQ(font.m_glyphs[0].m_fHorzAdvance, c.fAdvance) << std::hex << c.nVersion;
        // Stored unsorted, found all the same.
        EXPECT_STREQ(manager.FindString("A").CStr(), "a-EN");
        EXPECT_STREQ(manager.FindString("B").CStr(), "b-EN");
    }
}

// DE comes second in the file, so reaching it means passing over the chunk of EN by its stated
// size. Fonts for other devices are passed over in the same way.
TEST(LocaleFileTest, SelectionSkipsOtherLocalesAndDevicesByChunkSize)
{
    CLocaleManager manager;
    LoadBytes(manager, SFile().Build(), "DE");
    ASSERT_EQ(manager.GetLocaleCount(), 1);
    manager.SetActiveLocale("DE");
    EXPECT_STREQ(manager.FindString("A").CStr(), "a-DE");
    EXPECT_EQ(manager.GetActiveLocale()->m_fonts.size(), 1u);

    // The device name must be set before loading, since the choice of fonts is made while reading:
    // one of the two is kept.
    CLocaleManager retina;
    retina.SetDeviceName("ipad3");
    LoadBytes(retina, SFile().Build(), "DE");
    retina.SetActiveLocale("DE");
    EXPECT_STREQ(retina.FindFont("f").m_sprite.CStr(), "sprite-ipad3");
    EXPECT_EQ(retina.GetActiveLocale()->m_fonts.size(), 1u);

    CLocaleManager all;
    LoadBytes(all, SFile().Build());
    EXPECT_EQ(all.GetLocaleCount(), 2);

    // Listing returns the names in file order and leaves the manager empty.
    std::vector<CString> names;
    CLocaleManager lister;
    LoadBytes(lister, SFile().Build(), "", &names);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_STREQ(names[0].CStr(), "EN");
    EXPECT_STREQ(names[1].CStr(), "DE");
    EXPECT_EQ(lister.GetLocaleCount(), 0);
}

// Each case breaks one thing and expects the exact error text. In the read errors the second
// number is the bytes left at that point: the locale count ends at offset 12, which leaves 526 -
// 12 = 514, and the first string count ends at 34, which leaves 492.
TEST(LocaleFileTest, DamagedFilesFailWithTheirOwnMessages)
{
    // Starts from an intact file and applies one change, so a case can fail only for the reason it
    // names.
    const auto with = [](const std::function<void(SFile&)>& change) {
        SFile spec;
        change(spec);
        return spec.Build();
    };
    const struct {
        const char* szCase;
        std::string bytes;
        // The cases about a skipped locale select DE, so that the damaged size of EN is used to
        // jump. Four bytes short, the jump lands on the last glyph's advance; eight bytes long, it
        // lands on the size field of the next header. Neither matches the chunk id.
        const char* szSelected;
        // The first number is the size asked for. A count of 0x10000000 strings needs at least two
        // length bytes each, hence 536870912, and larger results stop at 2147483647. Negative
        // counts appear unchanged. The skipped font asks for 91 + 0x10000 = 65627 bytes. Cutting
        // at 200 leaves 19 bytes of a font body that starts at 181.
        const char* szError;
    } cases[] = {
        {"newer version", with([](SFile& s) { s.nVersion = 0x1201; }), "",
         "Locale file version is newer than application you are trying to run."},
        {"locale chunk id", with([](SFile& s) { s.nLocaleChunkId = 0x9184; }), "", "Wrong locale chunk ID"},
        {"font list chunk id", with([](SFile& s) { s.nFontListId = 0x12CE; }), "", "Wrong locale font chunk ID"},
        {"font chunk id", with([](SFile& s) { s.nFontChunkId = 0x12CD; }), "", "Wrong locale font chunk ID"},
        {"skipped locale too short", with([](SFile& s) { s.nFirstLocaleSizeDelta = -4; }), "DE",
         "Wrong locale chunk ID"},
        {"skipped locale too long", with([](SFile& s) { s.nFirstLocaleSizeDelta = 8; }), "DE",
         "Wrong locale chunk ID"},
        {"skipped locale past the end", with([](SFile& s) { s.nFirstLocaleSizeDelta = 0x7FFFFFF0; }), "DE",
         "Archive serialization error: Cannot read 2147483647 bytes, 496 readed"},
        {"skipped locale size wraps", with([](SFile& s) { s.nFirstLocaleSizeDelta = 0xFFFFFF00; }), "DE",
         "Archive serialization error: Cannot read 2147483647 bytes, 496 readed"},
        {"skipped font past the end", with([](SFile& s) { s.nFontSizeDelta = 0x10000; }), "EN",
         "Archive serialization error: Cannot read 65627 bytes, 345 readed"},
        {"locale count -1", with([](SFile& s) { s.nLocales = -1; }), "",
         "Archive serialization error: Cannot read -1 bytes, 514 readed"},
        {"locale count huge", with([](SFile& s) { s.nLocales = 0x7FFFFFFF; }), "",
         "Archive serialization error: Cannot read 2147483647 bytes, 514 readed"},
        {"string count -1", with([](SFile& s) { s.nStrings = -1; }), "",
         "Archive serialization error: Cannot read -1 bytes, 492 readed"},
        {"string count huge", with([](SFile& s) { s.nStrings = 0x10000000; }), "",
         "Archive serialization error: Cannot read 536870912 bytes, 492 readed"},
        {"font count huge", with([](SFile& s) { s.nFonts = 0x7FFFFFFF; }), "",
         "Archive serialization error: Cannot read 2147483647 bytes, 462 readed"},
        {"font count -7", with([](SFile& s) { s.nFonts = -7; }), "",
         "Archive serialization error: Cannot read -7 bytes, 462 readed"},
        {"kerning count huge", with([](SFile& s) { s.nPairs = 0x20000000; }), "",
         "Archive serialization error: Cannot read 2147483647 bytes, 391 readed"},
        {"glyph count -1", with([](SFile& s) { s.nGlyphs = -1; }), "",
         "Archive serialization error: Cannot read -1 bytes, 375 readed"},
        {"glyph count huge", with([](SFile& s) { s.nGlyphs = 0x7FFFFFFF; }), "",
         "Archive serialization error: Cannot read 2147483647 bytes, 375 readed"},
        {"cut in the last locale", with([](SFile& s) { s.nCutTo = 200; }), "",
         "Archive serialization error: Cannot read 91 bytes, 19 readed"},
        {"duplicate font", with([](SFile& s) { s.bDuplicateFont = true; }), "",
         "Engine::CLocaleManager::Load(...) : FAILED : Duplicate font has been found for 'EN' locale, id = 'f'"},
    };
    // A new manager for each case, so the count of zero shows that a failed load leaves no
    // half-read locale behind.
    for (const auto& c : cases) {
        CLocaleManager manager;
        const std::string error = ErrorOf([&] { LoadBytes(manager, c.bytes, c.szSelected); });
        EXPECT_EQ(error, c.szError) << c.szCase;
        EXPECT_EQ(manager.GetLocaleCount(), 0) << c.szCase;
    }

    CLocaleManager manager;
    // The length is given because the text holds zero bytes. The version after the tag is a valid
    // 0x1200 in little-endian order, so only the tag can be refused.
    CMemFile file("LOCX\0\x12\0\0", 8);
    CArchive archive(&file, false);
    EXPECT_EQ(ErrorOf([&] { manager.Serialize(archive); }), "Wrong locale file ID");
}

// Loads XML and compares the saved bytes with a file assembled by hand, which pins the format
// itself; a round trip alone would not notice the reader and writer changing together.
TEST(LocaleFileTest, WriterProducesTheChunkLayout)
{
    CLocaleManager manager;
    // The strings are given as B, A but expected as A, B, so the saved order is by id and not by
    // source.
    const std::string xml = "<locales><locale lang=\"EN\"><strings><string id=\"B\">b</string>"
                            "<string id=\"A\">a</string></strings><fonts>"
                            "<font id=\"f\" ascent=\"7\" height=\"9\" external_leading=\"5\" sprite=\"s\" "
                            "texture_padding_left=\"1\" letter_padding_bottom=\"8\">"
                            "<kern_pair first=\"A\" second=\"V\" amount=\"-2.5\"/>"
                            "<char symbol=\"Ж\" bitmap_offset_x=\"2\" bitmap_offset_y=\"-1\" horz_advance=\"6\"/>"
                            "</font></fonts></locale></locales>";
    CMemFile source(xml.data(), static_cast<int>(xml.size()));
    manager.LoadFromStream(source, "", nullptr);

    CByteWriter w;
    w.Tag("LOCL").U32(0x1200).I32(1);
    Str(w, "EN");
    const size_t nLocale = BeginChunk(w, 0x9183);
    w.I32(2);
    Str(Str(w, "A"), "a");
    Str(Str(w, "B"), "b");
    const size_t nList = BeginChunk(w, 0x12CD);
    w.I32(1);
    // The XML names no device, so the font is saved under an empty one.
    Str(w, "");
    const size_t nFont = BeginChunk(w, 0x12CE);
    Str(Str(w, "f"), "s");
    // Ascent, height and external leading, then the eight paddings. Only the first and last are
    // set in the XML; the six between are expected as zero.
    w.I32(7).I32(9).I32(5).I32(1).I32(0).I32(0).I32(0).I32(0).I32(0).I32(0).I32(8);
    w.I32(1).U32('A').U32('V').F32(-2.5f);
    // The symbol Ж is stored as its code point 0x0416, not as UTF-8 bytes, and the advance as a
    // float although the XML gives a whole number.
    w.I32(1).U32(0x0416).I16(2).I16(-1).F32(6.0f);
    // All three chunks end at this same byte, so nothing may be written between these calls.
    EndChunk(w, nFont);
    EndChunk(w, nList);
    EndChunk(w, nLocale);
    EXPECT_EQ(Serialized(manager), w.Str());
}

// Covers what the hand-made file lacks: an empty string, non-ASCII text, fonts with few
// attributes, several glyphs and pairs in one font, and a locale without fonts.
TEST(LocaleFileTest, WriteThenReadGivesTheSameContent)
{
    const std::string xml =
        "<locales>"
        "<locale lang=\"EN\"><strings><string id=\"Z\">zed</string><string id=\"HELLO\">Hello, Ünï</string>"
        "<string id=\"EMPTY\"/></strings><fonts>"
        "<font id=\"main\" ascent=\"12\" height=\"16\" sprite=\"fonts/main\" external_leading=\"3\" "
        "texture_padding_left=\"1\" texture_padding_top=\"2\" texture_padding_right=\"3\" "
        "texture_padding_bottom=\"4\" letter_padding_left=\"5\" letter_padding_top=\"6\" "
        "letter_padding_right=\"7\" letter_padding_bottom=\"8\">"
        "<chars symbol=\"abc\" bitmap_offset_x=\"1 -2 3\" bitmap_offset_y=\"0 4 0\" horz_advance=\"5 5.5 -6\"/>"
        "<kern_pairs first=\"ab\" second=\"bc\" amount=\"-1 0.5\"/></font>"
        "<font id=\"aux\" ascent=\"1\" sprite=\"aux\"/></fonts></locale>"
        "<locale lang=\"DE\"><strings><string id=\"HELLO\">Hallo</string></strings></locale>"
        "</locales>";
    CLogCapture log;
    CLocaleManager original;
    CMemFile source(xml.data(), static_cast<int>(xml.size()));
    original.LoadFromStream(source, "", nullptr);
    const std::string bytes = Serialized(original);

    CLocaleManager copy;
    LoadBytes(copy, bytes);
    // The size checks here and below are ASSERTs because the loops after them index both sides by
    // the first one's size.
    ASSERT_EQ(copy.GetLocaleCount(), original.GetLocaleCount());
    for (int i = 0; i < original.GetLocaleCount(); ++i) {
        const CLocaleManager::CLocale& a = *original.GetLocale(i);
        const CLocaleManager::CLocale& b = *copy.GetLocale(i);
        EXPECT_TRUE(a.m_name.Equals(b.m_name));
        ASSERT_EQ(a.m_strings.size(), b.m_strings.size());
        // Compared by position, so the order of the strings must survive as well as their content.
        for (size_t n = 0; n < a.m_strings.size(); ++n) {
            EXPECT_TRUE(a.m_strings[n].m_id.Equals(b.m_strings[n].m_id)) << a.m_strings[n].m_id.CStr();
            EXPECT_TRUE(a.m_strings[n].m_text.Equals(b.m_strings[n].m_text)) << a.m_strings[n].m_id.CStr();
            EXPECT_TRUE(a.m_strings[n].m_wideText.Equals(b.m_strings[n].m_wideText)) << a.m_strings[n].m_id.CStr();
        }
        ASSERT_EQ(a.m_fonts.size(), b.m_fonts.size());
        for (const auto& [key, fa] : a.m_fonts) {
            // Fonts are looked up by key, whose first part is the font id, and the iterator must
            // be checked before it is used.
            const auto it = b.m_fonts.find(key);
            ASSERT_NE(it, b.m_fonts.end()) << key.first.CStr();
            const CLocaleManager::CFontInfo& fb = it->second;
            EXPECT_TRUE(fa.m_id.Equals(fb.m_id));
            EXPECT_TRUE(fa.m_device.Equals(fb.m_device));
            EXPECT_TRUE(fa.m_sprite.Equals(fb.m_sprite));
            // Gathered in lists so that a single check covers all eleven metrics and a failure
            // prints both sets in full.
            const std::vector<int32_t> metricsA = {fa.m_nAscent, fa.m_nHeight, fa.m_nExternalLeading,
                                                   fa.m_nTexturePaddingLeft, fa.m_nTexturePaddingTop,
                                                   fa.m_nTexturePaddingRight, fa.m_nTexturePaddingBottom,
                                                   fa.m_nLetterPaddingLeft, fa.m_nLetterPaddingTop,
                                                   fa.m_nLetterPaddingRight, fa.m_nLetterPaddingBottom};
            const std::vector<int32_t> metricsB = {fb.m_nAscent, fb.m_nHeight, fb.m_nExternalLeading,
                                                   fb.m_nTexturePaddingLeft, fb.m_nTexturePaddingTop,
                                                   fb.m_nTexturePaddingRight, fb.m_nTexturePaddingBottom,
                                                   fb.m_nLetterPaddingLeft, fb.m_nLetterPaddingTop,
                                                   fb.m_nLetterPaddingRight, fb.m_nLetterPaddingBottom};
            EXPECT_EQ(metricsA, metricsB) << key.first.CStr();
            ASSERT_EQ(fa.m_glyphs.size(), fb.m_glyphs.size());
            for (size_t g = 0; g < fa.m_glyphs.size(); ++g) {
                EXPECT_EQ(fa.m_glyphs[g].m_nCode, fb.m_glyphs[g].m_nCode);
                EXPECT_EQ(fa.m_glyphs[g].m_nBitmapOffsetX, fb.m_glyphs[g].m_nBitmapOffsetX);
                EXPECT_EQ(fa.m_glyphs[g].m_nBitmapOffsetY, fb.m_glyphs[g].m_nBitmapOffsetY);
                // Exact comparison is right here, as the 32-bit float is stored unchanged and no
                // arithmetic comes between.
                EXPECT_EQ(fa.m_glyphs[g].m_fHorzAdvance, fb.m_glyphs[g].m_fHorzAdvance);
            }
            ASSERT_EQ(fa.m_kerningPairs.size(), fb.m_kerningPairs.size());
            for (size_t k = 0; k < fa.m_kerningPairs.size(); ++k) {
                EXPECT_EQ(fa.m_kerningPairs[k].m_nFirst, fb.m_kerningPairs[k].m_nFirst);
                EXPECT_EQ(fa.m_kerningPairs[k].m_nSecond, fb.m_kerningPairs[k].m_nSecond);
                EXPECT_EQ(fa.m_kerningPairs[k].m_fAmount, fb.m_kerningPairs[k].m_fAmount);
            }
        }
    }
    // The copy writes the same bytes again.
    EXPECT_EQ(Serialized(copy), bytes);
}

// The path ends in .xml but the content is binary, so both LoadLocaleList and Load have to go by
// the bytes.
TEST(LocaleFileTest, BinaryContentIsRecognisedWhateverTheFileName)
{
    CTempDir dir;
    CFileManager& files = CFileManager::GetInstance();
    // The file manager is shared by the whole process, so it is reset before use and again at the
    // end, to keep this test's folder and loose-file setting from others. The checks between are
    // EXPECTs, which don't leave the test early.
    files.Reset();
    files.SetLooseFiles(true);
    files.GetFolders().push_back(dir.Path().c_str());
    dir.Write("xml/Locale.xml", SFile().Build());

    CLocaleManager manager;
    std::vector<CString> names;
    manager.LoadLocaleList("xml/Locale.xml", names);
    EXPECT_EQ(names.size(), 2u);
    manager.Load("xml/Locale.xml", "EN");
    manager.SetActiveLocale("EN");
    EXPECT_STREQ(manager.FindString("B").CStr(), "b-EN");
    files.Reset();
}

}  // namespace
