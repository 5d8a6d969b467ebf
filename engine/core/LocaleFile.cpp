// The chunked binary form of the locale file. Every language sits in a chunk of its own, so a reader that wants one
// language passes over the others by their body sizes without parsing them.

#include "engine/core/LocaleManager.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"

#include <algorithm>
#include <cstring>

namespace Engine {

namespace {

// WriteBinary stamps this version and ReadBinary refuses a higher one, so a change to the record
// layout needs a new value here and a version test in ReadFontRecord.
constexpr uint32_t kLatestVersion = 0x1200;
// Kerning amounts and advances became floats here; before, they were 16-bit integers.
constexpr uint32_t kFloatMetricsVersion = 0x1100;
// The external leading entered the font record here.
constexpr uint32_t kExternalLeadingVersion = 0x1200;

// The chunks nest: a locale chunk holds its strings and then one font list chunk, which holds a
// font chunk for each font entry.
constexpr uint32_t kLocaleChunkId = 0x9183;
constexpr uint32_t kFontListChunkId = 0x12CD;
constexpr uint32_t kFontChunkId = 0x12CE;
constexpr uint32_t kChunkVersion = 0x100;

// Consumes four bytes from 0x1100 on and two before that, so the version must be the one in the
// file's header or every later field is read from the wrong place.
float ReadMetric(CArchive& archive, uint32_t nVersion)
{
    return nVersion >= kFloatMetricsVersion ? archive.ReadFloat() : static_cast<float>(archive.ReadInt16());
}

// Reads the fields in exactly the order WriteFontRecord stores them. The font id and device are
// not part of the record; ReadBinary has consumed both before the call.
void ReadFontRecord(CArchive& archive, CLocaleManager::CFontInfo& font, uint32_t nVersion)
{
    archive.ReadString(font.m_sprite);
    font.m_nAscent = archive.ReadInt32();
    font.m_nHeight = archive.ReadInt32();
    // Older files hold no bytes for this field. Reading it anyway would shift all the fields after
    // it by four bytes.
    font.m_nExternalLeading = nVersion >= kExternalLeadingVersion ? archive.ReadInt32() : 0;
    font.m_nTexturePaddingLeft = archive.ReadInt32();
    font.m_nTexturePaddingTop = archive.ReadInt32();
    font.m_nTexturePaddingRight = archive.ReadInt32();
    font.m_nTexturePaddingBottom = archive.ReadInt32();
    font.m_nLetterPaddingLeft = archive.ReadInt32();
    font.m_nLetterPaddingTop = archive.ReadInt32();
    font.m_nLetterPaddingRight = archive.ReadInt32();
    font.m_nLetterPaddingBottom = archive.ReadInt32();

    // A kerning pair is two 4-byte codes and a metric, a glyph one 4-byte code, two 2-byte offsets
    // and a metric. Both therefore take 8 + 4 = 12 bytes, or 8 + 2 = 10 in files before 0x1100.
    const int nMetricSize = nVersion >= kFloatMetricsVersion ? 4 : 2;
    const int32_t nPairs = archive.ReadCount(8 + nMetricSize);
    font.m_kerningPairs.resize(static_cast<size_t>(nPairs));
    for (CLocaleManager::CKerningPair& pair : font.m_kerningPairs) {
        pair.m_nFirst = archive.ReadUInt32();
        pair.m_nSecond = archive.ReadUInt32();
        pair.m_fAmount = ReadMetric(archive, nVersion);
    }
    const int32_t nGlyphs = archive.ReadCount(8 + nMetricSize);
    font.m_glyphs.resize(static_cast<size_t>(nGlyphs));
    for (CLocaleManager::CGlyph& glyph : font.m_glyphs) {
        glyph.m_nCode = archive.ReadUInt32();
        glyph.m_nBitmapOffsetX = archive.ReadInt16();
        glyph.m_nBitmapOffsetY = archive.ReadInt16();
        glyph.m_fHorzAdvance = ReadMetric(archive, nVersion);
    }
}

// Takes no version because it writes the latest layout: float metrics and the external leading are
// stored even when the font was read from an older file.
void WriteFontRecord(CArchive& archive, const CLocaleManager::CFontInfo& font)
{
    archive.WriteString(font.m_sprite);
    archive.WriteInt32(font.m_nAscent);
    archive.WriteInt32(font.m_nHeight);
    archive.WriteInt32(font.m_nExternalLeading);
    archive.WriteInt32(font.m_nTexturePaddingLeft);
    archive.WriteInt32(font.m_nTexturePaddingTop);
    archive.WriteInt32(font.m_nTexturePaddingRight);
    archive.WriteInt32(font.m_nTexturePaddingBottom);
    archive.WriteInt32(font.m_nLetterPaddingLeft);
    archive.WriteInt32(font.m_nLetterPaddingTop);
    archive.WriteInt32(font.m_nLetterPaddingRight);
    archive.WriteInt32(font.m_nLetterPaddingBottom);
    archive.WriteInt32(static_cast<int32_t>(font.m_kerningPairs.size()));
    for (const CLocaleManager::CKerningPair& pair : font.m_kerningPairs) {
        archive.WriteUInt32(pair.m_nFirst);
        archive.WriteUInt32(pair.m_nSecond);
        archive.WriteFloat(pair.m_fAmount);
    }
    archive.WriteInt32(static_cast<int32_t>(font.m_glyphs.size()));
    for (const CLocaleManager::CGlyph& glyph : font.m_glyphs) {
        archive.WriteUInt32(glyph.m_nCode);
        archive.WriteInt16(static_cast<int16_t>(glyph.m_nBitmapOffsetX));
        archive.WriteInt16(static_cast<int16_t>(glyph.m_nBitmapOffsetY));
        archive.WriteFloat(glyph.m_fHorzAdvance);
    }
}

}  // namespace

// Checks the signature and version, reads the table of names, then walks one locale chunk per
// name. With pNames given it stops after the table, which is why listing never touches a chunk.
void CLocaleManager::ReadBinary(CArchive& archive, const CString& selected, std::vector<CString>* pNames)
{
    char magic[4];
    archive.ReadBytes(magic, 4);
    if (std::memcmp(magic, "LOCL", 4) != 0)
        throw CException("Wrong locale file ID");
    const uint32_t nVersion = archive.ReadUInt32();
    if (nVersion > kLatestVersion)
        throw CException("Locale file version is newer than application you are trying to run.");

    // The argument is the least a name can take, its one-byte length.
    const int32_t nLocales = archive.ReadCount(1);
    std::vector<CString> names(static_cast<size_t>(nLocales));
    for (CString& name : names)
        archive.ReadString(name);
    if (pNames) {
        pNames->insert(pNames->end(), names.begin(), names.end());
        return;
    }

    // Locales join the manager only when the whole file was read.
    std::vector<std::unique_ptr<CLocale>> built;
    // A locale chunk does not carry its own name: the first chunk belongs to the first name, and
    // so on. A locale that is not wanted must still have its chunk skipped to keep the two in
    // step.
    for (const CString& name : names) {
        const CArchive::SChunkHeader localeHeader = archive.ReadChunkHeader();
        if (localeHeader.id != kLocaleChunkId)
            throw CException("Wrong locale chunk ID");
        if (!selected.IsEmpty() && !selected.Equals(name)) {
            archive.SkipChunk(localeHeader);
            continue;
        }

        auto locale = std::make_unique<CLocale>();
        locale->m_name = name;
        // A string record is an id and a text, each at least one length byte, hence 2.
        const int32_t nStrings = archive.ReadCount(2);
        locale->m_strings.resize(static_cast<size_t>(nStrings));
        for (CStringRecord& record : locale->m_strings) {
            archive.ReadString(record.m_id);
            archive.ReadString(record.m_text);
            // The wide text is not stored in the file; it is derived from the UTF-8 text here.
            record.m_wideText = Utf8ToWide(record.m_text);
        }
        // FindRecord searches by halving, so the strings must be in order whatever order the file
        // had.
        locale->SortStrings();

        if (archive.ReadChunkHeader().id != kFontListChunkId)
            throw CException("Wrong locale font chunk ID");
        // A font entry is at least its device's one-byte length and a chunk header.
        const int32_t nFonts = archive.ReadCount(13);
        for (int32_t i = 0; i < nFonts; ++i) {
            CString device;
            archive.ReadString(device);
            const CArchive::SChunkHeader fontHeader = archive.ReadChunkHeader();
            if (fontHeader.id != kFontChunkId)
                throw CException("Wrong locale font chunk ID");
            // The device name stands in front of the font chunk, so a font for another device is
            // passed over without reading its id or record.
            if (!device.Equals(m_deviceName)) {
                archive.SkipChunk(fontHeader);
                continue;
            }
            CString fontId;
            archive.ReadString(fontId);
            const FontKey key(fontId, device);
            // This test must come before operator[], which would hand back the existing font and
            // let the new record overwrite it.
            if (locale->m_fonts.count(key))
                throw CException("Engine::CLocaleManager::Load(...) : FAILED : Duplicate font has been found for '%s' "
                                 "locale, id = '%s'",
                                 locale->m_name.CStr(), fontId.CStr());
            CFontInfo& font = locale->m_fonts[key];
            font.m_id = fontId;
            font.m_device = device;
            ReadFontRecord(archive, font, nVersion);
        }
        built.push_back(std::move(locale));
    }
    for (auto& locale : built)
        m_locales.push_back(std::move(locale));
}

// Writes the signature, version, count and the table of all names first, then the locale chunks in
// the same order, since ReadBinary pairs them by position. Fonts that loading passed over for
// their device are not in m_fonts, so they are not written.
void CLocaleManager::WriteBinary(CArchive& archive) const
{
    archive.WriteBytes("LOCL", 4);
    archive.WriteUInt32(kLatestVersion);
    archive.WriteInt32(static_cast<int32_t>(m_locales.size()));
    for (const auto& locale : m_locales)
        archive.WriteString(locale->m_name);
    for (const auto& locale : m_locales) {
        archive.BeginChunk(kLocaleChunkId, kChunkVersion);
        archive.WriteInt32(static_cast<int32_t>(locale->m_strings.size()));
        for (const CStringRecord& record : locale->m_strings) {
            archive.WriteString(record.m_id);
            archive.WriteString(record.m_text);
        }
        archive.BeginChunk(kFontListChunkId, kChunkVersion);
        archive.WriteInt32(static_cast<int32_t>(locale->m_fonts.size()));
        for (const auto& [key, font] : locale->m_fonts) {
            // The key is (font id, device). The device goes outside the chunk and the id inside
            // it, as ReadBinary expects.
            archive.WriteString(key.second);
            archive.BeginChunk(kFontChunkId, kChunkVersion);
            archive.WriteString(key.first);
            WriteFontRecord(archive, font);
            archive.EndChunk();
        }
        // Closes the font list first and then the locale, the reverse of the order in which they
        // were opened.
        archive.EndChunk();
        archive.EndChunk();
    }
}

}  // namespace Engine
