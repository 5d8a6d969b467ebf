/*
 * Builds small 'kern' and 'GPOS' tables byte by byte and checks which kerning pairs CFontLayout
 * extracts from them, or which exception it throws. The builders nest from the inside out: value
 * records and coverages go into subtables, subtables into lookups, and lookups into a whole table,
 * with offsets computed from the sizes of the parts already built. Parsing goes either directly
 * through ParseKern and ParseGPos or through Load with an in-memory table source. Expected pairs
 * are keyed by character codes, not glyphs, because the layout translates them through the shared
 * glyph map. The last tests cut tables short, with an unreadable page behind the data.
 */
#include "engine/graphics/fonts/FontLayout.h"

#include "engine/core/Exception.h"
#include "tests/support/ByteWriter.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using Engine::CException;
using Engine::Graphics::CFontGenerator;
using Engine::Graphics::CFontLayout;
using Engine::Graphics::IFontTableSource;
using TestSupport::CByteWriter;

namespace {

using Bytes = std::vector<uint8_t>;
using Pairs = std::map<std::pair<uint32_t, uint32_t>, int32_t>;

// Glyphs of the fixtures. Glyphs 20 and 21 each serve two characters.
constexpr uint16_t kA = 10, kV = 11, kT = 12, kW = 13, kXx = 20, kYy = 21, kUnwanted = 99;

// Maps the eight characters to six glyphs. kUnwanted is left out, so a pair that names it has no
// character to be stored under and must vanish from the results.
CFontGenerator::CGlyphMap GlyphMap()
{
    CFontGenerator::CGlyphMap map;
    const std::vector<std::pair<uint32_t, uint32_t>> glyphChars = {
        {kA, 'A'}, {kV, 'V'}, {kT, 'T'}, {kW, 'W'}, {kXx, 'x'}, {kXx, 'X'}, {kYy, 'y'}, {kYy, 'Y'}};
    // One list fills both directions, which keeps them consistent. Glyph 20 is entered under 'x'
    // and under 'X', and the tests that spread a pair over characters depend on both entries.
    for (const auto& [glyph, code] : glyphChars) {
        map.m_CharToGlyph[code] = glyph;
        map.m_GlyphChars.emplace(glyph, code);
        map.m_Characters.push_back(code);
    }
    return map;
}

// Joins the parts in order with no padding between them. The builders compute offsets by summing
// part sizes, so the order passed here has to match the order in which those sums were made.
Bytes Cat(const std::vector<Bytes>& parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Big-endian 16-bit fields, signed or not.
Bytes Be16(std::initializer_list<int32_t> values)
{
    CByteWriter w;
    // The cast keeps the low 16 bits, so a negative value is written in two's complement: -50
    // becomes 0xFFCE.
    for (int32_t v : values)
        w.U16BE(static_cast<uint16_t>(v));
    return w.Data();
}

// Turns a refusal into a string that can be compared. An empty result means nothing was thrown, so
// comparing with a real message also fails when the parser accepts a bad table. Exceptions of
// other types pass through and fail the test.
std::string Message(const std::function<void()>& run)
{
    try {
        run();
    } catch (const CException& e) {
        return e.GetMessage().CStr();
    }
    return "";
}

// --- 'kern' ---

struct KernSubtable {
    // Versions other than 0 serve to check that the reader passes over such a subtable.
    uint16_t version = 0;
    // The default describes the kind the reader accepts: horizontal kerning values in format 0.
    uint16_t coverage = 0x0001;
    std::vector<std::tuple<uint16_t, uint16_t, int16_t>> pairs;
};

// Writes a 4-byte table header and then the subtables back to back. Pairs keep the order given and
// are not sorted, so a test can repeat a pair.
Bytes Kern(const std::vector<KernSubtable>& subtables, uint16_t version = 0)
{
    CByteWriter w;
    w.U16BE(version).U16BE(static_cast<uint16_t>(subtables.size()));
    for (const KernSubtable& s : subtables) {
        // The length covers the subtable's own 14 header bytes plus 6 bytes a pair. One pair gives
        // 20, and a table holding just that subtable is 24 bytes long.
        w.U16BE(s.version).U16BE(static_cast<uint16_t>(14 + 6 * s.pairs.size())).U16BE(s.coverage);
        // The three fields after the pair count are binary search hints in the format. They stay
        // zero here, so the expected results require a reader that does not depend on them.
        w.U16BE(static_cast<uint16_t>(s.pairs.size())).U16BE(0).U16BE(0).U16BE(0);
        for (const auto& [left, right, value] : s.pairs)
            w.U16BE(left).U16BE(right).U16BE(static_cast<uint16_t>(value));
    }
    return w.Data();
}

// --- 'GPOS' ---

struct Feature {
    // Must be four characters, since each feature record is counted as 6 bytes: the tag and a
    // 16-bit offset.
    std::string tag;
    // Indexes into the lookups handed to GPos. They are written unchecked, which lets a test name
    // a lookup that does not exist.
    std::vector<uint16_t> lookups;
};

struct Lookup {
    uint16_t type;
    // Raw bytes, so a malformed subtable, or one that does not fit the lookup type, can be
    // inserted as it is.
    std::vector<Bytes> subtables;
};

// Lays out the header, an empty script list, the feature list with its tables, then the lookup
// list with its tables. Features refer to lookups by index, and every offset counts from the start
// of the structure that holds it.
Bytes GPos(const std::vector<Feature>& features, const std::vector<Lookup>& lookups, uint32_t version = 0x00010000)
{
    CByteWriter featureList;
    featureList.U16BE(static_cast<uint16_t>(features.size()));
    // The first feature table follows the count and all the records. With one feature that is 2 +
    // 6 = 8, counted from the start of the feature list.
    size_t offset = 2 + 6 * features.size();
    Bytes featureTables;
    for (const Feature& f : features) {
        featureList.Tag(f.tag).U16BE(static_cast<uint16_t>(offset));
        // Each feature table starts with a zero parameter offset and the number of lookup indexes.
        // With one index it takes 6 bytes.
        Bytes table = Be16({0, static_cast<int32_t>(f.lookups.size())});
        for (uint16_t index : f.lookups)
            table = Cat({table, Be16({index})});
        featureTables = Cat({featureTables, table});
        offset += table.size();
    }
    CByteWriter lookupList;
    lookupList.U16BE(static_cast<uint16_t>(lookups.size()));
    // Lookup offsets count from the start of the lookup list, so the first is the size of the
    // count and the offset array: 4 for a single lookup.
    offset = 2 + 2 * lookups.size();
    Bytes lookupTables;
    for (const Lookup& l : lookups) {
        CByteWriter table;
        table.U16BE(l.type).U16BE(0).U16BE(static_cast<uint16_t>(l.subtables.size()));
        // Subtable offsets count from the start of their own lookup table. The first subtable
        // comes after the three fixed fields and the offset array, at 8 when there is one.
        size_t subtableOffset = 6 + 2 * l.subtables.size();
        for (const Bytes& s : l.subtables) {
            table.U16BE(static_cast<uint16_t>(subtableOffset));
            subtableOffset += s.size();
        }
        // A second pass is needed because all the offsets must be written before the first
        // subtable's bytes.
        for (const Bytes& s : l.subtables)
            table.Bytes(s.data(), s.size());
        lookupList.U16BE(static_cast<uint16_t>(offset));
        lookupTables = Cat({lookupTables, table.Data()});
        offset += table.Size();
    }
    const Bytes features_ = Cat({featureList.Data(), featureTables});
    CByteWriter w;
    // The header is 10 bytes, so the script list sits at 10 and its 2-byte count puts the feature
    // list at 12. With kKernFeature the features take 14 bytes and the lookup list starts at 26.
    w.U32BE(version).U16BE(10).U16BE(12).U16BE(static_cast<uint16_t>(12 + features_.size()));
    w.U16BE(0);  // an empty script list
    return Cat({w.Data(), features_, lookupList.Data(), lookupTables});
}

Bytes Coverage1(std::initializer_list<int32_t> glyphs)
{
    return Cat({Be16({1, static_cast<int32_t>(glyphs.size())}), Be16(glyphs)});
}

// Ranges of (start, end, start coverage index).
Bytes Coverage2(const std::vector<std::tuple<int32_t, int32_t, int32_t>>& ranges)
{
    // The ranges are written exactly as given, without checks on order, bounds or index, so the
    // malformed cases can use this builder too.
    Bytes b = Be16({2, static_cast<int32_t>(ranges.size())});
    for (const auto& [first, last, index] : ranges)
        b = Cat({b, Be16({first, last, index})});
    return b;
}

Bytes ClassDef1(int32_t startGlyph, std::initializer_list<int32_t> classes)
{
    // Classes are assigned to consecutive glyphs from startGlyph. ClassDef1(kA, {1, 0, 2}) gives
    // glyph 10 class 1, glyph 11 class 0 and glyph 12 class 2.
    return Cat({Be16({1, startGlyph, static_cast<int32_t>(classes.size())}), Be16(classes)});
}

// Ranges of (start, end, class): laid out as a coverage of format 2.
Bytes ClassDef2(const std::vector<std::tuple<int32_t, int32_t, int32_t>>& ranges) { return Coverage2(ranges); }

// One record of a format 1 pair set. The byte lengths of the two values must agree with the value
// formats passed to PairPos1, which does not check them: format 4 takes 2 bytes, format 5 takes 4
// and format 0 none.
struct PairRecord {
    uint16_t second;
    Bytes firstValue;
    Bytes secondValue;
};

// Pair positioning of format 1. The pair set count is that of the sets unless given.
Bytes PairPos1(const Bytes& coverage, uint16_t valueFormat1, uint16_t valueFormat2,
               const std::vector<std::vector<PairRecord>>& sets, int32_t pairSetCount = -1)
{
    // The coverage directly follows the array of pair set offsets, so its offset equals the header
    // size: 12 with one set.
    const size_t header = 10 + 2 * sets.size();
    CByteWriter w;
    w.U16BE(1).U16BE(static_cast<uint16_t>(header)).U16BE(valueFormat1).U16BE(valueFormat2);
    w.U16BE(static_cast<uint16_t>(pairSetCount >= 0 ? pairSetCount : static_cast<int32_t>(sets.size())));
    // Set offsets count from the start of the subtable. In SimplePairPos the 12-byte header and
    // 6-byte coverage put the only set at 18, and the whole subtable is 24 bytes.
    size_t offset = header + coverage.size();
    Bytes setBytes;
    // Sets belong to covered glyphs by position: set 0 goes with coverage index 0, set 1 with
    // index 1, and so on.
    for (const auto& set : sets) {
        w.U16BE(static_cast<uint16_t>(offset));
        CByteWriter s;
        s.U16BE(static_cast<uint16_t>(set.size()));
        for (const PairRecord& r : set) {
            s.U16BE(r.second).Bytes(r.firstValue.data(), r.firstValue.size());
            s.Bytes(r.secondValue.data(), r.secondValue.size());
        }
        setBytes = Cat({setBytes, s.Data()});
        offset += s.Size();
    }
    return Cat({w.Data(), coverage, setBytes});
}

// Pair positioning of format 2; records are the raw value records in class 1 major order.
Bytes PairPos2(const Bytes& coverage, uint16_t valueFormat1, uint16_t valueFormat2, const Bytes& classDef1,
               const Bytes& classDef2, uint16_t class1Count, uint16_t class2Count, const Bytes& records,
               uint16_t format = 2)
{
    // The records must directly follow the eight header fields, because the format has no offset
    // for them. The coverage and both class definitions come after and are found by offset.
    const size_t header = 16;
    const size_t coverageOffset = header + records.size();
    const size_t classDef1Offset = coverageOffset + coverage.size();
    const size_t classDef2Offset = classDef1Offset + classDef1.size();
    CByteWriter w;
    w.U16BE(format).U16BE(static_cast<uint16_t>(coverageOffset)).U16BE(valueFormat1).U16BE(valueFormat2);
    w.U16BE(static_cast<uint16_t>(classDef1Offset)).U16BE(static_cast<uint16_t>(classDef2Offset));
    // The counts are written independently of the size of the records, so a test can announce far
    // more records than it supplies.
    w.U16BE(class1Count).U16BE(class2Count);
    return Cat({w.Data(), records, coverage, classDef1, classDef2});
}

Bytes Extension(uint16_t lookupType, const Bytes& subtable, uint16_t format = 1)
{
    CByteWriter w;
    // The 32-bit offset counts from the start of the extension itself, whose own fields take 2 + 2
    // + 4 = 8 bytes, so the wrapped subtable follows at once.
    w.U16BE(format).U16BE(lookupType).U32BE(8);
    return Cat({w.Data(), subtable});
}

// Points at lookup 0 alone, so tests using it put the subtables under test in the first lookup.
const std::vector<Feature> kKernFeature = {{"kern", {0}}};

// One format 1 subtable: A followed by V moves by the advance.
Bytes SimplePairPos(int16_t advance) { return PairPos1(Coverage1({kA}), 4, 0, {{{kV, Be16({advance}), {}}}}); }

Pairs ParseGPos(const Bytes& table)
{
    // A fresh layout for each call keeps pairs of one table from showing up in the result of
    // another.
    CFontLayout layout(GlyphMap());
    layout.ParseGPos(table.data(), table.size());
    return layout.GetPairs();
}

Pairs ParseKern(const Bytes& table)
{
    // Calling the parser directly skips Load and its minimum table size, so tables of one or two
    // pairs can be used here.
    CFontLayout layout(GlyphMap());
    layout.ParseKern(table.data(), table.size());
    return layout.GetPairs();
}

// Serves tables from memory and remembers which were asked for.
class CFakeTableSource : public IFontTableSource {
public:
    std::map<std::string, Bytes> m_Tables;
    // Filled by FindTable and not by ReadTable, so it records which tables were looked for, in
    // order. It is mutable because the interface's methods are const.
    mutable std::vector<std::string> m_Asked;

    bool FindTable(uint32_t tag, size_t& length) const override
    {
        // The lookup is logged before its outcome is known, so a missing table appears in m_Asked
        // too. In that case length is left unchanged.
        const std::string name = Name(tag);
        m_Asked.push_back(name);
        const auto it = m_Tables.find(name);
        if (it == m_Tables.end())
            return false;
        length = it->second.size();
        return true;
    }

    bool ReadTable(uint32_t tag, Bytes& bytes) const override
    {
        const auto it = m_Tables.find(Name(tag));
        if (it == m_Tables.end())
            return false;
        bytes = it->second;
        return true;
    }

private:
    static std::string Name(uint32_t tag)
    {
        // The tag holds its first character in the highest byte: 0x6B65726E becomes "kern". Each
        // cast drops the bits above the low eight.
        return {static_cast<char>(tag >> 24), static_cast<char>(tag >> 16), static_cast<char>(tag >> 8),
                static_cast<char>(tag)};
    }
};

// A copy of the bytes that ends exactly where an unreadable page begins, so that a read past the end faults.
class CGuardedBytes {
public:
    explicit CGuardedBytes(const Bytes& bytes)
    {
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        // Rounds the size up to whole pages and is itself a byte count. With 4096-byte pages, 62
        // bytes need 4096 and 0 bytes need 0; in the empty case the guard page is all there is.
        m_dataPages = (bytes.size() + page - 1) / page * page;
        m_size = m_dataPages + page;
        m_pBase = static_cast<uint8_t*>(mmap(nullptr, m_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                                             -1, 0));
        if (m_pBase == MAP_FAILED) {
            // The null base tells the destructor that there is nothing to unmap, and m_pData stays
            // null, which the test using this class checks before parsing.
            m_pBase = nullptr;
            return;
        }
        mprotect(m_pBase + m_dataPages, page, PROT_NONE);
        // Pushes the data against the guard page: 62 bytes start at offset 4034 of a 4096-byte
        // page, so reading byte 62 faults at once.
        m_pData = m_pBase + m_dataPages - bytes.size();
        if (!bytes.empty())
            std::memcpy(m_pData, bytes.data(), bytes.size());
    }
    ~CGuardedBytes()
    {
        if (m_pBase)
            munmap(m_pBase, m_size);
    }
    // The object owns the mapping. A copy would unmap the same region a second time.
    CGuardedBytes(const CGuardedBytes&) = delete;
    CGuardedBytes& operator=(const CGuardedBytes&) = delete;

    const uint8_t* Data() const { return m_pData; }

private:
    uint8_t* m_pBase = nullptr;
    uint8_t* m_pData = nullptr;
    size_t m_dataPages = 0;
    size_t m_size = 0;
};

// --- 'kern' ---

TEST(FontLayoutKernTest, RefusesEveryVersionButZero)
{
    // The middle table starts with the 32-bit version 1.0 used by another form of 'kern'. Read as
    // a 16-bit field its version is 1, so it is refused like the others. Messages are compared
    // character by character.
    for (const Bytes& table : {Kern({}, 1), Cat({Be16({1, 0}), Bytes{0, 0, 0, 1}}), Kern({}, 0xFFFF)}) {
        EXPECT_EQ(Message([&] { ParseKern(table); }),
                  "Engine::Graphics::CFontLayout::ParseKern(...) : FAILD : Invalid version");
    }
}

TEST(FontLayoutKernTest, TakesPairsFromTheFirstHorizontalFormatZeroSubtableOnly)
{
    // Reading stops at the first subtable that qualifies, so wrongly accepting one of the first
    // three would leave -11, -12 or -13 for A and V. Reading on past the fourth would add A and W
    // with -99.
    const Bytes table = Kern({
        {0, 0x0000, {{kA, kV, -11}}},  // vertical
        {1, 0x0001, {{kA, kV, -12}}},  // another subtable version
        {0, 0x0003, {{kA, kV, -13}}},  // minimum values
        {0, 0x0001, {{kA, kV, -40}, {kT, kA, 25}}},
        {0, 0x0001, {{kA, kW, -99}}},  // after the one used: never read
    });
    EXPECT_EQ(ParseKern(table), (Pairs{{{'A', 'V'}, -40}, {{'T', 'A'}, 25}}));
}

TEST(FontLayoutKernTest, SpreadsAPairOverEveryCharacterOfItsGlyphsAndSkipsZeroAndUnwantedPairs)
{
    // Glyphs 20 and 21 have two characters each, so their single pair becomes 2 x 2 = 4 entries.
    // The zero pair must be absent, not stored as 0.
    const Bytes table = Kern({{0, 0x0001, {{kXx, kYy, -7}, {kA, kV, 0}, {kA, kUnwanted, -5}, {kUnwanted, kV, -5}}}});
    EXPECT_EQ(ParseKern(table),
              (Pairs{{{'X', 'Y'}, -7}, {{'X', 'y'}, -7}, {{'x', 'Y'}, -7}, {{'x', 'y'}, -7}}));
}

TEST(FontLayoutKernTest, LaterPairsReplaceEarlierOnesForTheSameCharacters)
{
    // The later value replaces the earlier one and is not added to it: -9, not -12.
    const Bytes table = Kern({{0, 0x0001, {{kA, kV, -3}, {kA, kV, -9}}}});
    EXPECT_EQ(ParseKern(table), (Pairs{{{'A', 'V'}, -9}}));
}

// --- Loading through the table source ---

TEST(FontLayoutLoadTest, AKernTableShutsOutGPosEvenWhenTooShort)
{
    const Bytes gpos = GPos(kKernFeature, {{2, {SimplePairPos(-50)}}});
    // Three pairs: tables under 33 bytes, which one pair makes, count as absent.
    const Bytes kern = Kern({{0, 0x0001, {{kA, kV, -40}, {kT, kA, 25}, {kA, kW, -3}}}});
    // Three pairs make 4 + 14 + 18 = 36 bytes. Below 33 the table would count as absent and the
    // cases that expect its pairs would say nothing about parsing.
    ASSERT_GE(kern.size(), 33u);
    const Pairs kernPairs = {{{'A', 'V'}, -40}, {{'T', 'A'}, 25}, {{'A', 'W'}, -3}};

    struct Case {
        const char* name;
        std::map<std::string, Bytes> tables;
        Pairs expected;
        std::vector<std::string> asked;
    };
    // The list of tables asked for shows where the choice falls: finding 'kern' ends the search,
    // even if the table is then too short to use. Short tables give no pairs and no exception,
    // although the 32-byte 'kern' still announces three pairs.
    const std::vector<Case> cases = {
        {"kern and GPOS", {{"kern", kern}, {"GPOS", gpos}}, kernPairs, {"kern"}},
        {"32-byte kern", {{"kern", Bytes(kern.begin(), kern.begin() + 32)}, {"GPOS", gpos}}, {}, {"kern"}},
        {"20-byte kern", {{"kern", Bytes(20, 0)}, {"GPOS", gpos}}, {}, {"kern"}},
        {"GPOS alone", {{"GPOS", gpos}}, {{{'A', 'V'}, -50}}, {"kern", "GPOS"}},
        {"32-byte GPOS", {{"GPOS", Bytes(gpos.begin(), gpos.begin() + 32)}}, {}, {"kern", "GPOS"}},
        {"no tables", {}, {}, {"kern", "GPOS"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFakeTableSource source;
        source.m_Tables = c.tables;
        CFontLayout layout(GlyphMap());
        layout.Load(source);
        EXPECT_EQ(layout.GetPairs(), c.expected);
        EXPECT_EQ(source.m_Asked, c.asked);
    }
}

TEST(FontLayoutLoadTest, ATableThatCannotBeReadIsRefused)
{
    class CUnreadable : public CFakeTableSource {
    public:
        bool ReadTable(uint32_t, Bytes&) const override { return false; }
    } source;
    // FindTable is inherited and succeeds. The table needs three pairs to exceed the minimum size,
    // since Load would otherwise not get as far as the failing read.
    source.m_Tables["kern"] = Kern({{0, 0x0001, {{kA, kV, -40}, {kT, kA, 25}, {kA, kW, -3}}}});
    CFontLayout layout(GlyphMap());
    EXPECT_EQ(Message([&] { layout.Load(source); }),
              "Engine::Graphics::CFontLayout::Load(...) : FAIILD : Invalid table data");
}

// --- 'GPOS' ---

TEST(FontLayoutGPosTest, RefusesVersionsOtherThanOne)
{
    for (uint32_t version : {0x00000000u, 0x00020000u, 0x00000001u, 0x00010002u}) {
        SCOPED_TRACE(version);
        // The feature names lookup 0 while the lookup list is empty. Getting the version message
        // therefore shows that the version is checked before the lookups are resolved.
        EXPECT_EQ(Message([&] { ParseGPos(GPos(kKernFeature, {}, version)); }),
                  "Engine::Graphics::CFontLayout::ParseGPos(...) : FAILD : Invalid version");
    }
    // 1.1 only appends a field that kerning does not use.
    EXPECT_EQ(ParseGPos(GPos(kKernFeature, {{2, {SimplePairPos(-50)}}}, 0x00010001)), (Pairs{{{'A', 'V'}, -50}}));
}

TEST(FontLayoutGPosTest, ReadsOnlyKernFeaturesAndEachLookupOnceInFirstListedOrder)
{
    // Lookup 0 is listed again by a second "kern" feature after lookup 1. Reading it a second time would let its
    // -10 override lookup 1's -20; read once, in first-listed order, lookup 1 has the last word.
    const Bytes table = GPos({{"kern", {0, 1}}, {"liga", {2}}, {"kern", {0}}},
                             {{2, {SimplePairPos(-10)}}, {2, {SimplePairPos(-20)}},
                              {2, {PairPos1(Coverage1({kT}), 4, 0, {{{kA, Be16({-30}), {}}}})}}});
    // Lookup 2 is reachable only through "liga". If it were read, T followed by A would appear
    // with -30.
    EXPECT_EQ(ParseGPos(table), (Pairs{{{'A', 'V'}, -20}}));
}

TEST(FontLayoutGPosTest, KeepsOnlyAdvanceOfTheFirstGlyph)
{
    struct Case {
        uint16_t format1, format2;
        Bytes value1, value2;
        Pairs expected;
    };
    // A subtable contributes only when the first value format is exactly 4 and the second is 0.
    // Other combinations are passed over without an exception, even when they contain an advance
    // of -50.
    const std::vector<Case> cases = {
        {4, 0, Be16({-50}), {}, {{{'A', 'V'}, -50}}},
        {5, 0, Be16({3, -50}), {}, {}},          // placement and advance
        {4, 4, Be16({-50}), Be16({-5}), {}},     // the second glyph moves too
        {4, 0, Be16({0}), {}, {}},               // no change
        {1, 0, Be16({-50}), {}, {}},             // placement alone
        {0, 4, {}, Be16({-50}), {}},             // the second glyph's advance
        {0x14, 0, Be16({-50, 0}), {}, {}},       // advance with a device table
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format1 << "/" << c.format2);
        const Bytes subtable = PairPos1(Coverage1({kA}), c.format1, c.format2, {{{kV, c.value1, c.value2}}});
        EXPECT_EQ(ParseGPos(GPos(kKernFeature, {{2, {subtable}}})), c.expected);
    }
}

TEST(FontLayoutGPosTest, ReadsPairsOfWantedGlyphsFromEveryPairSetAndLetsLaterSubtablesOverride)
{
    // The coverage gives glyphs 10 and 11 indexes 0 and 1, and glyph 99 index 2, which matches the
    // three sets. The third set belongs to the unwanted glyph, so its -2 must not appear.
    const Bytes first = PairPos1(Coverage2({{kA, kV, 0}, {kUnwanted, kUnwanted, 2}}), 4, 0,
                                 {{{kV, Be16({-50}), {}}, {kUnwanted, Be16({-1}), {}}, {kXx, Be16({-8}), {}}},
                                  {{kA, Be16({-6}), {}}},
                                  {{kV, Be16({-2}), {}}}});
    // V followed by A is -6 in the first subtable and -16 here; the later subtable wins.
    const Bytes second = PairPos1(Coverage1({kV}), 4, 0, {{{kA, Be16({-16}), {}}}});
    EXPECT_EQ(ParseGPos(GPos(kKernFeature, {{2, {first, second}}})),
              (Pairs{{{'A', 'V'}, -50}, {{'A', 'X'}, -8}, {{'A', 'x'}, -8}, {{'V', 'A'}, -16}}));
}

TEST(FontLayoutGPosTest, FollowsAnExtensionToAPairSubtable)
{
    // The second extension wraps a lookup type other than pair positioning. Its eight zero bytes
    // must be passed over without an error.
    const Bytes table = GPos(kKernFeature, {{9, {Extension(2, SimplePairPos(-50)), Extension(1, Bytes(8, 0))}}});
    EXPECT_EQ(ParseGPos(table), (Pairs{{{'A', 'V'}, -50}}));
}

TEST(FontLayoutGPosTest, ClassPairsGiveGlyphsLeftOutOfClassDefinitionTwoTheClassZeroRecord)
{
    // Class 1: A (1), T (2), V unclassed and so class 0 but not covered. Class 2: V (1), W (2 -> beyond the class 2
    // count of 2, so never paired); every other wanted glyph, T among them, is class 0.
    const Bytes classDef1 = ClassDef1(kA, {1, 0, 2});
    const Bytes classDef2 = ClassDef2({{kV, kV, 1}, {kW, kW, 2}});
    // records[class1][class2]: first value only (format 4), second value format 0.
    const Bytes records = Be16({0, 0, /* class 1 */ -5, -40, /* class 2 */ 0, -70});
    const Bytes subtable = PairPos2(Coverage1({kA, kT}), 4, 0, classDef1, classDef2, 3, 2, records);
    Pairs expected = {{{'A', 'A'}, -5}, {{'A', 'T'}, -5}, {{'A', 'V'}, -40}, {{'T', 'V'}, -70}};
    for (uint32_t code : {'x', 'X', 'y', 'Y'})
        expected[{'A', code}] = -5;
    EXPECT_EQ(ParseGPos(GPos(kKernFeature, {{2, {subtable}}})), expected);
}

TEST(FontLayoutGPosTest, RefusesMalformedSubtables)
{
    const Bytes cov = Coverage1({kA});
    struct Case {
        const char* name;
        Bytes table;
        const char* message;
    };
    // Each message names the method expected to refuse, so a case fails if another check catches
    // the table first. To keep that true, a table should have just the one flaw: the out-of-order
    // ranges, for example, still carry correct start indexes 0 and 1. An extension that names type
    // 9 again is refused as a lookup type, which rules out endless recursion.
    const std::vector<Case> cases = {
        {"coverage format 3", GPos(kKernFeature, {{2, {PairPos1(Be16({3, 1, kA}), 4, 0, {{{kV, Be16({-5}), {}}}})}}}),
         "Engine::Graphics::CFontLayout::LoadCoverage(...) : FAIILD : Invalid coverage format"},
        {"coverage range below its start",
         GPos(kKernFeature, {{2, {PairPos1(Coverage2({{kV, kA, 0}}), 4, 0, {{{kV, Be16({-5}), {}}}})}}}),
         "Engine::Graphics::CFontLayout::LoadCoverage(...) : FAIILD : Invalid range data"},
        {"coverage ranges out of order",
         GPos(kKernFeature,
              {{2, {PairPos1(Coverage2({{kV, kV, 0}, {kA, kA, 1}}), 4, 0, {{{kV, Be16({-5}), {}}}, {}})}}}),
         "Engine::Graphics::CFontLayout::LoadCoverage(...) : FAIILD : Invalid range data"},
        {"coverage start index", GPos(kKernFeature, {{2, {PairPos1(Coverage2({{kA, kA, 1}}), 4, 0, {{}})}}}),
         "Engine::Graphics::CFontLayout::LoadCoverage(...) : FAIILD : Invalid range data"},
        {"class format 3",
         GPos(kKernFeature, {{2, {PairPos2(cov, 4, 0, Be16({3}), ClassDef1(kA, {1}), 1, 1, Be16({0}))}}}),
         "Engine::Graphics::CFontLayout::LoadClassDef(...) : FAIILD : Invalid class format"},
        {"class range below its start",
         GPos(kKernFeature, {{2, {PairPos2(cov, 4, 0, ClassDef2({{kV, kA, 1}}), ClassDef1(kA, {1}), 1, 1,
                                           Be16({0}))}}}),
         "Engine::Graphics::CFontLayout::LoadClassDef(...) : FAIILD : Invalid range data"},
        {"pair format 3",
         GPos(kKernFeature, {{2, {PairPos2(cov, 4, 0, ClassDef1(kA, {1}), ClassDef1(kA, {1}), 1, 1, Be16({0}), 3)}}}),
         "Engine::Graphics::CFontLayout::LoadPairPos(...) : FAIILD : Invalid pos format"},
        {"pair set count", GPos(kKernFeature, {{2, {PairPos1(Coverage1({kA, kV}), 4, 0, {{}})}}}),
         "Engine::Graphics::CFontLayout::LoadPairPos(...) : FAIILD : Invalid number of pairs"},
        {"lookup type 10", GPos(kKernFeature, {{10, {SimplePairPos(-5)}}}),
         "Engine::Graphics::CFontLayout::LoadSubtable(...) : FAIILD : Invalid lookup type"},
        {"extension format 2", GPos(kKernFeature, {{9, {Extension(2, SimplePairPos(-5), 2)}}}),
         "Engine::Graphics::CFontLayout::LoadExtensionPos(...) : FAIILD : Invalid pos format"},
        {"extension to lookup type 0", GPos(kKernFeature, {{9, {Extension(0, SimplePairPos(-5))}}}),
         "Engine::Graphics::CFontLayout::LoadSubtable(...) : FAIILD : Invalid lookup type"},
        {"extension to itself", GPos(kKernFeature, {{9, {Cat({Be16({1, 9}), Bytes{0, 0, 0, 0}})}}}),
         "Engine::Graphics::CFontLayout::LoadSubtable(...) : FAIILD : Invalid lookup type"},
        {"value format 0x100", GPos(kKernFeature, {{2, {PairPos1(cov, 0x104, 0, {{{kV, Be16({-5, 0}), {}}}})}}}),
         "Engine::Graphics::CFontLayout::LoadValue(...) : FAIILD : Invalid value format"},
        {"lookup index past the list", GPos({{"kern", {1}}}, {{2, {SimplePairPos(-5)}}}),
         "Engine::Graphics::CFontLayout::ParseGPos(...) : FAIILD : Invalid table data"},
        // 65535 x 65535 records of 2 bytes would be 8 GiB: refused before anything is allocated.
        {"class record table past the end",
         GPos(kKernFeature,
              {{2, {PairPos2(cov, 4, 0, ClassDef1(kA, {1}), ClassDef1(kV, {1}), 0xFFFF, 0xFFFF, Be16({0}))}}}),
         "Engine::Graphics::CFontLayout::LoadPairPos(...) : FAIILD : Invalid table data"},
        {"pair set past the end", GPos(kKernFeature, {{2, {Cat({Be16({1, 12, 4, 0, 1, 0x7000}), cov})}}}),
         "Engine::Graphics::CFontLayout::LoadPairSet(...) : FAIILD : Invalid table data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Message([&] { ParseGPos(c.table); }), c.message);
    }
}

// Value formats without size bits make records of no bytes: 65535 x 65535 of them fit in any table, and must not
// be laid out in memory (a fuzzer found the reader asking for gigabytes).
TEST(FontLayoutGPosTest, ClassRecordsOfNoBytesAreNotMaterialised)
{
    // Both value formats are 0, so a record takes 0 bytes and a check of the table's size alone
    // cannot reject these counts.
    const Bytes subtable =
        PairPos2(Coverage1({kA}), 0, 0, ClassDef1(kA, {1}), ClassDef1(kV, {1}), 0xFFFF, 0xFFFF, Bytes{});
    EXPECT_EQ(ParseGPos(GPos(kKernFeature, {{2, {subtable}}})), Pairs{});
    // The fuzzer's own input: the 'GPOS' table behind its one selector byte.
    const Bytes found = {0x00, 0x01, 0x00, 0x00, 0x00, 0x0a, 0x00, 0x0c, 0x00, 0x1a, 0x00, 0x00, 0x00, 0x01, 0x6b,
                         0x65, 0x72, 0x6e, 0x00, 0x08, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x04,
                         0x00, 0x02, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xf8, 0x00, 0x00,
                         0x6e, 0x00, 0x08, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x04, 0x00, 0x02,
                         0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xf8, 0x00, 0x00, 0x00, 0x00,
                         0x00, 0x00, 0x00};
    // Before the mend this threw std::bad_alloc, which Message does not catch.
    Message([&] { ParseGPos(found); });
}

TEST(FontLayoutGPosTest, ValueSizeCountsTheLowEightBits)
{
    // Each set bit stands for one 2-byte field: 5 has two bits and takes 4 bytes, 0xFF has eight
    // and takes 16. In 0x104 only the bit within the low byte counts, giving 2.
    const std::vector<std::pair<uint16_t, size_t>> cases = {{0, 0}, {4, 2}, {5, 4}, {0xFF, 16}, {0x0F, 8}, {0x104, 2}};
    for (const auto& [format, size] : cases)
        EXPECT_EQ(CFontLayout::GetValueSize(format), size) << format;
}

// Every prefix of every fixture either parses or throws the engine's exception; a read past the end faults on the
// guard page behind it.
TEST(FontLayoutTruncationTest, EveryPrefixParsesOrThrowsWithoutReadingPastTheEnd)
{
    const Bytes classRecords = Be16({0, 0, -5, -40, 0, -70});
    // The flag selects the parser. Each complete fixture has to yield at least one pair, because
    // the loop below treats an empty result at full length as a failure.
    const std::vector<std::pair<bool, Bytes>> fixtures = {
        {true, Kern({{0, 0x0000, {{kA, kV, -11}}}, {0, 0x0001, {{kA, kV, -40}, {kXx, kYy, -7}}}})},
        {false, GPos({{"kern", {0, 1}}, {"liga", {2}}},
                     {{2, {SimplePairPos(-10)}},
                      {9, {Extension(2, PairPos1(Coverage2({{kA, kV, 0}}), 4, 0,
                                                 {{{kV, Be16({-50}), {}}}, {{kA, Be16({-6}), {}}}}))}},
                      {2, {SimplePairPos(-30)}}})},
        {false, GPos(kKernFeature, {{2, {PairPos2(Coverage1({kA, kT}), 4, 0, ClassDef1(kA, {1, 0, 2}),
                                                  ClassDef2({{kV, kV, 1}}), 3, 2, classRecords)}}})},
    };
    for (size_t f = 0; f < fixtures.size(); ++f) {
        const auto& [isKern, table] = fixtures[f];
        // The loop includes both the empty table and the full one, so the fixtures themselves are
        // shown to be valid.
        for (size_t length = 0; length <= table.size(); ++length) {
            SCOPED_TRACE(testing::Message() << "fixture " << f << ", " << length << " of " << table.size());
            // Every prefix gets its own mapping. Passing a smaller length over one full copy would
            // let a read past the end land on the remaining bytes unnoticed.
            const CGuardedBytes guarded(Bytes(table.begin(), table.begin() + static_cast<ptrdiff_t>(length)));
            ASSERT_NE(guarded.Data(), nullptr);
            CFontLayout layout(GlyphMap());
            try {
                if (isKern)
                    layout.ParseKern(guarded.Data(), length);
                else
                    layout.ParseGPos(guarded.Data(), length);
                // A shorter prefix may parse with or without pairs, as the cut can fall in bytes
                // that kerning does not need. Only the full table must produce some.
                EXPECT_FALSE(layout.GetPairs().empty() && length == table.size());
            } catch (const CException& e) {
                // An exception is acceptable for a proper prefix but not for the whole table.
                // Other exception types are not caught here and fail the test.
                EXPECT_LT(length, table.size()) << e.GetMessage().CStr();
            }
        }
    }
}

TEST(FontLayoutTruncationTest, AShortTableNamesTheMethodThatRanOut)
{
    Bytes kern = Kern({{0, 0x0001, {{kA, kV, -40}, {kT, kA, 25}}}});
    // Drops the low byte of the last pair's value, leaving 29 of 30 bytes. The headers still
    // announce two pairs, so the reader runs out inside the second.
    kern.resize(kern.size() - 1);
    EXPECT_EQ(Message([&] { ParseKern(kern); }),
              "Engine::Graphics::CFontLayout::ParseKern(...) : FAIILD : Invalid table data");

    // The second class definition is the subtable's last part.
    Bytes gpos = GPos(kKernFeature, {{2, {PairPos2(Coverage1({kA}), 4, 0, ClassDef1(kA, {1}), ClassDef1(kV, {1}), 2,
                                                   2, Be16({0, 0, 0, -5}))}}});
    // That subtable also ends the whole table, so the missing byte belongs to the class of V. The
    // 2 x 2 records and the first class definition remain complete, leaving LoadClassDef as the
    // method that runs out.
    gpos.resize(gpos.size() - 1);
    EXPECT_EQ(Message([&] { ParseGPos(gpos); }),
              "Engine::Graphics::CFontLayout::LoadClassDef(...) : FAIILD : Invalid table data");
}

}  // namespace
