/*
 * Builds a map from character pairs to kerning values out of raw font tables. The constructor
 * fixes the sorted glyph lists that filter everything parsed afterwards. Load then picks one table
 * and hands its bytes to ParseKern or ParseGPos. The 'GPOS' path gathers the lookups of the "kern"
 * features and sends their subtables through LoadSubtable to LoadPairPos, directly or by way of
 * LoadExtensionPos. Both paths end in StorePair, which turns glyph pairs into character pairs in
 * m_Pairs. Malformed data throws, and pairs stored before the throw stay in the map.
 */
#include "engine/graphics/fonts/FontLayout.h"

#include "engine/core/Exception.h"

#include <algorithm>

namespace Engine::Graphics {

namespace {

// The first character lands in the highest byte, so a tag compares equal to the four table bytes
// read by U32: 'kern' is 0x6B65726E. The inner cast to uint8_t keeps a negative char from
// spreading its sign bits over the other characters.
constexpr uint32_t MakeTag(char a, char b, char c, char d)
{
    return (static_cast<uint32_t>(static_cast<uint8_t>(a)) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 8) | static_cast<uint32_t>(static_cast<uint8_t>(d));
}

constexpr uint32_t kTagKern = MakeTag('k', 'e', 'r', 'n');
constexpr uint32_t kTagGPos = MakeTag('G', 'P', 'O', 'S');
// Shorter tables cannot hold a single pair and are treated as absent.
constexpr size_t kMinTableLength = 33;

constexpr uint16_t kLookupPairPos = 2;
constexpr uint16_t kLookupExtension = 9;

}  // namespace

// A glyph that serves two characters appears twice in m_WantedGlyphs and once in m_UniqueGlyphs.
// The sort has to come before std::unique, which removes only neighbouring duplicates, and the
// binary searches over both lists depend on it too.
CFontLayout::CFontLayout(const CFontGenerator::CGlyphMap& glyphMap) : m_GlyphChars(glyphMap.m_GlyphChars)
{
    m_WantedGlyphs.reserve(m_GlyphChars.size());
    for (const auto& [glyph, code] : m_GlyphChars) {
        // Both tables address glyphs with 16 bits: a glyph above that is never kerned.
        if (glyph <= 0xFFFF)
            m_WantedGlyphs.push_back(static_cast<uint16_t>(glyph));
    }
    std::sort(m_WantedGlyphs.begin(), m_WantedGlyphs.end());
    m_UniqueGlyphs = m_WantedGlyphs;
    m_UniqueGlyphs.erase(std::unique(m_UniqueGlyphs.begin(), m_UniqueGlyphs.end()), m_UniqueGlyphs.end());
}

// The range test comes before the cast, because a glyph such as 0x10041 would otherwise be cut to
// 0x0041 and could match a different glyph.
bool CFontLayout::HasGlyph(uint32_t glyph) const
{
    return glyph <= 0xFFFF &&
           std::binary_search(m_WantedGlyphs.begin(), m_WantedGlyphs.end(), static_cast<uint16_t>(glyph));
}

// A missing or too short table simply means no kerning, while a table that is found but cannot be
// read throws. m_Pairs is not cleared first, so a second call adds to the earlier result and
// overwrites equal pairs.
void CFontLayout::Load(const IFontTableSource& source)
{
    std::vector<uint8_t> table;
    size_t length = 0;
    if (source.FindTable(kTagKern, length)) {
        // A font with a 'kern' table takes its kerning from there alone, usable or not.
        if (length < kMinTableLength)
            return;
        // The empty reader exists only to throw the common "Invalid table data" error under the
        // name Load.
        if (!source.ReadTable(kTagKern, table))
            CFontTableReader(nullptr, 0, "Load").Fail();
        ParseKern(table.data(), table.size());
        return;
    }
    if (!source.FindTable(kTagGPos, length) || length < kMinTableLength)
        return;
    if (!source.ReadTable(kTagGPos, table))
        CFontTableReader(nullptr, 0, "Load").Fail();
    ParseGPos(table.data(), table.size());
}

void CFontLayout::ParseKern(const uint8_t* pTable, size_t length)
{
    CFontTableReader reader(pTable, length, "ParseKern");
    if (reader.U16() != 0)
        throw CException("Engine::Graphics::CFontLayout::ParseKern(...) : FAILD : Invalid version");
    const uint16_t subtableCount = reader.U16();
    for (uint16_t i = 0; i < subtableCount; ++i) {
        // Taken before the header is read, because the subtable length counts from the header's
        // first byte.
        const size_t start = reader.Tell();
        const uint16_t version = reader.U16();
        const uint16_t subtableLength = reader.U16();
        const uint16_t coverage = reader.U16();
        // The low byte of the coverage holds flags and the high byte the format. Exactly 0x0001
        // means horizontal kerning in format 0 with no minimum, cross-stream or override flag, so
        // a format 2 subtable with 0x0201 is passed over.
        if (version != 0 || coverage != 0x0001) {
            // The jump is absolute from the subtable's start, whatever was read of it. A length
            // that leads past the table throws, even after the last subtable. A length of 0 lands
            // on the same header again, but the loop still ends with the subtable count.
            reader = reader.At(start + subtableLength, "ParseKern");
            continue;
        }
        const uint16_t pairCount = reader.U16();
        if (pairCount == 0)
            return;
        // Search range, entry selector and range shift serve binary searches we do not make.
        reader.Skip(6);
        // The whole pair list is checked before the first pair is stored, so a truncated list adds
        // nothing. The check uses the pair count and not the subtable length, whose 16 bits cannot
        // express a long list: 11000 pairs already take 66000 bytes.
        reader.Require(size_t{pairCount} * 6);
        for (uint16_t k = 0; k < pairCount; ++k) {
            const uint16_t left = reader.U16();
            const uint16_t right = reader.U16();
            const int16_t value = reader.I16();
            // A zero value is not stored, so it does not cancel a value already held for the pair.
            // A repeated pair with a nonzero value replaces the earlier one.
            if (value != 0 && HasGlyph(left) && HasGlyph(right))
                StorePair(left, right, value);
        }
        // Only the first horizontal format 0 subtable counts.
        return;
    }
}

// Works in two passes: the first collects the lookup indices named by all "kern" features, the
// second walks those lookups and loads their subtables. The offsets form a chain in which each
// level counts from the start of its own parent structure, not from the table.
void CFontLayout::ParseGPos(const uint8_t* pTable, size_t length)
{
    CFontTableReader reader(pTable, length, "ParseGPos");
    const uint16_t majorVersion = reader.U16();
    const uint16_t minorVersion = reader.U16();
    // Version 1.1 only appends a field after the three lists read here.
    if (majorVersion != 1 || minorVersion > 1)
        throw CException("Engine::Graphics::CFontLayout::ParseGPos(...) : FAILD : Invalid version");
    reader.Skip(2);  // the script list: kerning is taken whatever script or language asks for it
    const uint16_t featureListOffset = reader.U16();
    const uint16_t lookupListOffset = reader.U16();

    CFontTableReader featureList = reader.At(featureListOffset, "ParseGPos");
    const uint16_t featureCount = featureList.U16();
    // Features of several scripts or languages often name the same lookup, so each index is kept
    // once, in order of first mention. That order matters, since a later lookup replaces the
    // values of an earlier one in StorePair.
    std::vector<uint16_t> lookups;
    for (uint16_t i = 0; i < featureCount; ++i) {
        const uint32_t tag = featureList.U32();
        const uint16_t featureOffset = featureList.U16();
        // Tag and offset are both read by now, so skipping leaves the reader on the next feature
        // record.
        if (tag != kTagKern)
            continue;
        // The feature's offset counts from the feature list: with the list at 30 and an offset of
        // 14 the feature begins at byte 44 of the table.
        CFontTableReader feature = reader.At(size_t{featureListOffset} + featureOffset, "ParseGPos");
        feature.Skip(2);  // feature parameters
        const uint16_t indexCount = feature.U16();
        for (uint16_t k = 0; k < indexCount; ++k) {
            const uint16_t lookupIndex = feature.U16();
            if (std::find(lookups.begin(), lookups.end(), lookupIndex) == lookups.end())
                lookups.push_back(lookupIndex);
        }
    }

    CFontTableReader lookupList = reader.At(lookupListOffset, "ParseGPos");
    const uint16_t lookupCount = lookupList.U16();
    for (uint16_t lookupIndex : lookups) {
        // An index outside the lookup list makes the whole table invalid; it is not skipped.
        if (lookupIndex >= lookupCount)
            lookupList.Fail();
        // At returns a new reader, so lookupList stays just behind its count, at the first offset,
        // for every turn of the loop. Index 3 therefore reads the two bytes that begin 6 bytes
        // further on. Reading from lookupList itself in this loop would shift all later lookups.
        const size_t lookupOffset = size_t{lookupListOffset} +
                                    lookupList.At(lookupList.Tell() + size_t{lookupIndex} * 2, "ParseGPos").U16();
        CFontTableReader lookup = reader.At(lookupOffset, "ParseGPos");
        const uint16_t lookupType = lookup.U16();
        lookup.Skip(2);  // lookup flag
        const uint16_t subtableCount = lookup.U16();
        for (uint16_t k = 0; k < subtableCount; ++k) {
            const uint16_t subtableOffset = lookup.U16();
            LoadSubtable(lookupType, reader.At(lookupOffset + subtableOffset, "LoadSubtable"));
        }
    }
}

// Defined positioning types that are not pair adjustments are ignored, while a type outside 1 to 9
// throws. The reader is passed by value, so whatever a loader reads leaves the caller's position
// alone.
void CFontLayout::LoadSubtable(uint16_t lookupType, CFontTableReader subtable)
{
    switch (lookupType) {
    case 1:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
        return;
    case kLookupPairPos:
        // A relative offset of 0 keeps the position and changes only the method name that errors
        // will report.
        LoadPairPos(subtable.Relative(0, "LoadPairPos"));
        return;
    case kLookupExtension:
        LoadExtensionPos(subtable.Relative(0, "LoadExtensionPos"));
        return;
    default:
        throw CException("Engine::Graphics::CFontLayout::LoadSubtable(...) : FAIILD : Invalid lookup type");
    }
}

// An extension wraps a subtable of another type behind a 32-bit offset, so that it can lie further
// away than 16-bit offsets reach. The offset counts from the start of the extension itself.
void CFontLayout::LoadExtensionPos(CFontTableReader subtable)
{
    const size_t start = subtable.Tell();
    if (subtable.U16() != 1)
        throw CException("Engine::Graphics::CFontLayout::LoadExtensionPos(...) : FAIILD : Invalid pos format");
    const uint16_t lookupType = subtable.U16();
    const uint32_t offset = subtable.U32();
    // An extension may not lead to another extension; one that did could point at itself forever.
    if (lookupType == kLookupExtension)
        throw CException("Engine::Graphics::CFontLayout::LoadSubtable(...) : FAIILD : Invalid lookup type");
    LoadSubtable(lookupType, subtable.At(start + offset, "LoadSubtable"));
}

// Format 1 lists explicit pairs for each first glyph; format 2 sorts glyphs into classes and keeps
// one record for every pair of classes. Every offset read here counts from start, the position of
// the format field.
void CFontLayout::LoadPairPos(CFontTableReader subtable)
{
    const size_t start = subtable.Tell();
    const uint16_t format = subtable.U16();
    if (format != 1 && format != 2)
        throw CException("Engine::Graphics::CFontLayout::LoadPairPos(...) : FAIILD : Invalid pos format");
    const uint16_t coverageOffset = subtable.U16();
    const uint16_t valueFormat1 = subtable.U16();
    const uint16_t valueFormat2 = subtable.U16();

    if (format == 1) {
        const uint16_t pairSetCount = subtable.U16();
        // Coverage is read through a reader of its own, which leaves subtable at the first pair
        // set offset. The list must keep its table order, because pair set i belongs to
        // coverage[i]; for the same reason the two counts have to agree.
        const std::vector<uint16_t> coverage = LoadCoverage(subtable.At(start + coverageOffset, "LoadCoverage"));
        if (coverage.size() != pairSetCount)
            throw CException("Engine::Graphics::CFontLayout::LoadPairPos(...) : FAIILD : Invalid number of pairs");
        for (uint16_t i = 0; i < pairSetCount; ++i) {
            const uint16_t pairSetOffset = subtable.U16();
            LoadPairSet(subtable.At(start + pairSetOffset, "LoadPairSet"), coverage[i], valueFormat1, valueFormat2);
        }
        return;
    }

    const uint16_t classDef1Offset = subtable.U16();
    const uint16_t classDef2Offset = subtable.U16();
    const uint16_t class1Count = subtable.U16();
    const uint16_t class2Count = subtable.U16();

    // In format 2 the coverage only answers whether a first glyph takes part at all, so its order
    // is free and it is sorted for the binary search below.
    std::vector<uint16_t> coverage = LoadCoverage(subtable.At(start + coverageOffset, "LoadCoverage"));
    std::sort(coverage.begin(), coverage.end());
    const auto classDef1 = LoadClassDef(subtable.At(start + classDef1Offset, "LoadClassDef"));
    const auto classDef2 = LoadClassDef(subtable.At(start + classDef2Offset, "LoadClassDef"));

    // The record table is checked against the bytes left, then only the records of wanted class pairs are read in
    // place: value formats without size bits make records of no bytes, so the counts alone could ask for billions.
    const size_t recordCount = size_t{class1Count} * class2Count;
    const size_t recordSize = GetValueSize(valueFormat1) + GetValueSize(valueFormat2);
    subtable.Require(recordCount * recordSize);
    const size_t recordsStart = subtable.Tell();
    // With no records there may be no bytes left to read, so the trial read is made only when a
    // first record exists.
    if (recordCount > 0) {
        // A bad value format is refused whether or not a wanted pair uses the records.
        CFontTableReader first = subtable;
        LoadValue(first, valueFormat1);
        LoadValue(first, valueFormat2);
    }

    // Both lists hold wanted glyphs only, so the work grows with the square of their number and
    // not with the table's class counts. Class 0 is a normal class here: a covered glyph that the
    // table does not class still uses row 0. Classes beyond the counts are skipped without an
    // error.
    for (const auto& [class1, glyph1] : classDef1) {
        if (class1 >= class1Count || !std::binary_search(coverage.begin(), coverage.end(), glyph1))
            continue;
        for (const auto& [class2, glyph2] : classDef2) {
            if (class2 >= class2Count)
                continue;
            // Records lie row by row, one row for each first class. With 4 second classes and
            // 2-byte records, class pair (2, 3) is found (2 * 4 + 3) * 2 = 22 bytes after
            // recordsStart.
            CFontTableReader record =
                subtable.At(recordsStart + (size_t{class1} * class2Count + class2) * recordSize, "LoadPairPos");
            const CValue first = LoadValue(record, valueFormat1);
            const CValue second = LoadValue(record, valueFormat2);
            AddPair(glyph1, first, glyph2, second);
        }
    }
}

// Both values are read before the glyphs are tested, because the reader must move past the record
// even when the pair is unwanted.
void CFontLayout::LoadPairSet(CFontTableReader pairSet, uint16_t firstGlyph, uint16_t valueFormat1,
                              uint16_t valueFormat2)
{
    const uint16_t pairCount = pairSet.U16();
    for (uint16_t i = 0; i < pairCount; ++i) {
        const uint16_t secondGlyph = pairSet.U16();
        const CValue first = LoadValue(pairSet, valueFormat1);
        const CValue second = LoadValue(pairSet, valueFormat2);
        if (HasGlyph(firstGlyph) && HasGlyph(secondGlyph))
            AddPair(firstGlyph, first, secondGlyph, second);
    }
}

// The position of a glyph in the result is its coverage index, which LoadPairPos uses to match
// pair sets. The list covers all glyphs of the table, wanted or not.
std::vector<uint16_t> CFontLayout::LoadCoverage(CFontTableReader reader) const
{
    std::vector<uint16_t> glyphs;
    const uint16_t format = reader.U16();
    if (format == 1) {
        const uint16_t count = reader.U16();
        reader.Require(size_t{count} * 2);
        glyphs.reserve(count);
        for (uint16_t i = 0; i < count; ++i)
            glyphs.push_back(reader.U16());
        return glyphs;
    }
    if (format != 2)
        throw CException("Engine::Graphics::CFontLayout::LoadCoverage(...) : FAIILD : Invalid coverage format");
    const uint16_t rangeCount = reader.U16();
    reader.Require(size_t{rangeCount} * 6);
    uint16_t previousEnd = 0;
    for (uint16_t i = 0; i < rangeCount; ++i) {
        const uint16_t first = reader.U16();
        const uint16_t last = reader.U16();
        const uint16_t startIndex = reader.U16();
        // Ranges must ascend without overlap, and each start index must equal the number of glyphs
        // listed so far: after 10 to 12 with index 0, the next range needs index 3. This also
        // limits the result to 65536 glyphs. The first range is exempt from the order test, since
        // it may begin at glyph 0.
        if (last < first || startIndex != glyphs.size() || (i > 0 && first <= previousEnd))
            throw CException("Engine::Graphics::CFontLayout::LoadCoverage(...) : FAIILD : Invalid range data");
        // The counter is wider than a glyph index, because a 16-bit one would wrap from 0xFFFF to
        // 0 and never pass a last glyph of 0xFFFF.
        for (uint32_t glyph = first; glyph <= last; ++glyph)
            glyphs.push_back(static_cast<uint16_t>(glyph));
        previousEnd = last;
    }
    return glyphs;
}

// classes runs parallel to m_UniqueGlyphs, so the result has one entry per wanted glyph in
// ascending glyph order, even when the table mentions none of them.
std::vector<std::pair<uint16_t, uint16_t>> CFontLayout::LoadClassDef(CFontTableReader reader) const
{
    // The class of every wanted glyph, 0 until the table says otherwise.
    std::vector<uint16_t> classes(m_UniqueGlyphs.size(), 0);
    // Gives the glyph's place in m_UniqueGlyphs, or -1. It takes 32 bits because startGlyph + k
    // can pass 0xFFFF; such a sum matches nothing instead of wrapping to a low glyph.
    const auto wantedIndex = [this](uint32_t glyph) -> ptrdiff_t {
        const auto it = std::lower_bound(m_UniqueGlyphs.begin(), m_UniqueGlyphs.end(), glyph);
        return it != m_UniqueGlyphs.end() && *it == glyph ? it - m_UniqueGlyphs.begin() : -1;
    };

    const uint16_t format = reader.U16();
    if (format == 1) {
        const uint16_t startGlyph = reader.U16();
        const uint16_t count = reader.U16();
        reader.Require(size_t{count} * 2);
        for (uint32_t k = 0; k < count; ++k) {
            const uint16_t value = reader.U16();
            const ptrdiff_t index = wantedIndex(startGlyph + k);
            if (value != 0 && index >= 0)
                classes[static_cast<size_t>(index)] = value;
        }
    } else if (format == 2) {
        const uint16_t rangeCount = reader.U16();
        reader.Require(size_t{rangeCount} * 6);
        uint16_t previousEnd = 0;
        for (uint16_t i = 0; i < rangeCount; ++i) {
            const uint16_t first = reader.U16();
            const uint16_t last = reader.U16();
            const uint16_t value = reader.U16();
            if (last < first || (i > 0 && first <= previousEnd))
                throw CException("Engine::Graphics::CFontLayout::LoadClassDef(...) : FAIILD : Invalid range data");
            // Only the wanted glyphs inside the range are visited, not the whole range.
            auto it = std::lower_bound(m_UniqueGlyphs.begin(), m_UniqueGlyphs.end(), first);
            // The iterator starts at the first wanted glyph not below the range. Its distance from
            // the beginning is also the index into classes.
            for (; it != m_UniqueGlyphs.end() && *it <= last; ++it)
                classes[static_cast<size_t>(it - m_UniqueGlyphs.begin())] = value;
            previousEnd = last;
        }
    } else {
        throw CException("Engine::Graphics::CFontLayout::LoadClassDef(...) : FAIILD : Invalid class format");
    }

    std::vector<std::pair<uint16_t, uint16_t>> result;
    result.reserve(classes.size());
    for (size_t i = 0; i < classes.size(); ++i)
        result.emplace_back(classes[i], m_UniqueGlyphs[i]);
    return result;
}

// Format 0x0005 gives 4 bytes and format 0 gives none. The high byte is not counted here;
// LoadValue rejects formats that use it.
size_t CFontLayout::GetValueSize(uint16_t valueFormat)
{
    size_t size = 0;
    for (int bit = 0; bit < 8; ++bit) {
        if (valueFormat & (1u << bit))
            size += 2;
    }
    return size;
}

// The reader is taken by reference and moves on by GetValueSize(valueFormat) bytes, which lets
// callers read records back to back. Fields are stored in the order of their bits, so the reads
// must keep this order. Format 0 reads nothing and returns zeros.
CFontLayout::CValue CFontLayout::LoadValue(CFontTableReader& reader, uint16_t valueFormat)
{
    if (valueFormat & 0xFF00)
        throw CException("Engine::Graphics::CFontLayout::LoadValue(...) : FAIILD : Invalid value format");
    CValue value;
    value.format = valueFormat;
    if (valueFormat & 0x0001)
        value.xPlacement = reader.I16();
    if (valueFormat & 0x0002)
        value.yPlacement = reader.I16();
    if (valueFormat & 0x0004)
        value.xAdvance = reader.I16();
    if (valueFormat & 0x0008)
        value.yAdvance = reader.I16();
    // Device table offsets: size-specific corrections that a generated font does not use.
    for (uint16_t bit = 0x0010; bit <= 0x0080; bit <<= 1) {
        // The offsets are unused but still take up space in the record; without the skip the next
        // value would be read from the wrong place.
        if (valueFormat & bit)
            reader.Skip(2);
    }
    return value;
}

// The format has to match exactly: 0x0005, which adds an x placement, is dropped even if that
// placement is 0. A dropped pair leaves a value from an earlier subtable in place.
void CFontLayout::AddPair(uint16_t firstGlyph, const CValue& firstValue, uint16_t secondGlyph,
                          const CValue& secondValue)
{
    // Only a plain advance change of the first glyph is kerning a bitmap font can draw.
    if (firstValue.format != 0x0004 || secondValue.format != 0 || firstValue.xAdvance == 0)
        return;
    StorePair(firstGlyph, secondGlyph, firstValue.xAdvance);
}

// The set is ordered by glyph and then character, so the bound with character 0 finds a glyph's
// first entry and the rest follow it. If the first glyph serves two characters and the second
// serves three, six pairs are written. A glyph without entries writes none.
void CFontLayout::StorePair(uint16_t firstGlyph, uint16_t secondGlyph, int32_t value)
{
    const auto firstBegin = m_GlyphChars.lower_bound({firstGlyph, 0});
    const auto secondBegin = m_GlyphChars.lower_bound({secondGlyph, 0});
    for (auto first = firstBegin; first != m_GlyphChars.end() && first->first == firstGlyph; ++first) {
        for (auto second = secondBegin; second != m_GlyphChars.end() && second->first == secondGlyph; ++second)
            m_Pairs[{first->second, second->second}] = value;
    }
}

}  // namespace Engine::Graphics
