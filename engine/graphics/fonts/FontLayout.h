#pragma once
// The kerning of a font for the font generator: horizontal pairs from the 'kern' table or, when the font has none,
// from the pair adjustments of the 'GPOS' table's "kern" features. Only the glyphs the generator wants are looked at,
// and the result is keyed by character pairs in font design units.

#include "engine/graphics/fonts/FontGenerator.h"
#include "engine/graphics/fonts/FontTableReader.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace Engine::Graphics {

// Where the layout gets a font's raw tables: FreeType in the product, a fake in tests.
class IFontTableSource {
public:
    virtual ~IFontTableSource() = default;
    // True when the font is an SFNT font that has the table; its length in bytes goes to length.
    virtual bool FindTable(uint32_t tag, size_t& length) const = 0;
    // Replaces bytes with the whole table; false when it cannot be read.
    virtual bool ReadTable(uint32_t tag, std::vector<uint8_t>& bytes) const = 0;
};

class CFontLayout {
public:
    // A value record as read, with the format it was read with.
    struct CValue {
        int16_t xPlacement = 0;
        int16_t yPlacement = 0;
        int16_t xAdvance = 0;
        int16_t yAdvance = 0;
        uint16_t format = 0;
    };

    // (first character, second character) -> adjustment in font units.
    using CPairMap = std::map<std::pair<uint32_t, uint32_t>, int32_t>;

    // Takes the glyphs and the (glyph, character) relation of the generator's glyph map.
    explicit CFontLayout(const CFontGenerator::CGlyphMap& glyphMap);

    // Fills the result from the font's 'kern' table, or from 'GPOS' when the font has no 'kern' table.
    void Load(const IFontTableSource& source);
    void ParseKern(const uint8_t* pTable, size_t length);
    void ParseGPos(const uint8_t* pTable, size_t length);

    const CPairMap& GetPairs() const { return m_Pairs; }
    bool HasGlyph(uint32_t glyph) const;

    // Bytes of a value record of the format: two for each of the low eight bits that is set.
    static size_t GetValueSize(uint16_t valueFormat);
    // Reads a value record of the format at the reader's position.
    static CValue LoadValue(CFontTableReader& reader, uint16_t valueFormat);
    // Glyph indices of a coverage table, in table order.
    std::vector<uint16_t> LoadCoverage(CFontTableReader reader) const;
    // (class, glyph) for every wanted glyph; glyphs the table does not class are in class 0.
    std::vector<std::pair<uint16_t, uint16_t>> LoadClassDef(CFontTableReader reader) const;

private:
    void LoadSubtable(uint16_t lookupType, CFontTableReader subtable);
    void LoadPairPos(CFontTableReader subtable);
    void LoadExtensionPos(CFontTableReader subtable);
    void LoadPairSet(CFontTableReader pairSet, uint16_t firstGlyph, uint16_t valueFormat1, uint16_t valueFormat2);
    void AddPair(uint16_t firstGlyph, const CValue& firstValue, uint16_t secondGlyph, const CValue& secondValue);
    // Stores the value under every character pair of the two glyphs, replacing earlier values.
    void StorePair(uint16_t firstGlyph, uint16_t secondGlyph, int32_t value);

    // Sorted; a glyph serving several characters is listed once per character.
    std::vector<uint16_t> m_WantedGlyphs;
    // The same glyphs, each once.
    std::vector<uint16_t> m_UniqueGlyphs;
    // (glyph, character)
    std::set<std::pair<uint32_t, uint32_t>> m_GlyphChars;
    CPairMap m_Pairs;
};

}  // namespace Engine::Graphics
