// The kerning table parsers of the font generator. Byte 0 picks the table (bit 0 clear: 'kern', set: 'GPOS'); the
// rest is the table. It is parsed directly and through Load from a fake font holding only that table, each time
// from a copy of exactly the table's size, so a read past its end is caught.

#include "engine/core/Exception.h"
#include "engine/graphics/fonts/FontLayout.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>
#include <algorithm>

using Engine::Graphics::CFontGenerator;
using Engine::Graphics::CFontLayout;

namespace {

constexpr uint32_t Tag(char a, char b, char c, char d)
{
    return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(b) << 16 | static_cast<uint32_t>(c) << 8 |
           static_cast<uint32_t>(d);
}

// Glyphs 10 to 35 serve 'A' to 'Z'; glyph 20 also serves 'x', as a font may map two characters to one glyph.
CFontGenerator::CGlyphMap GlyphMap()
{
    CFontGenerator::CGlyphMap map;
    for (uint32_t i = 0; i < 26; ++i) {
        map.m_CharToGlyph['A' + i] = 10 + i;
        map.m_GlyphChars.emplace(10 + i, 'A' + i);
        map.m_Characters.push_back('A' + i);
    }
    map.m_CharToGlyph['x'] = 20;
    map.m_GlyphChars.emplace(20, 'x');
    map.m_Characters.push_back('x');
    return map;
}

class COneTableFont : public Engine::Graphics::IFontTableSource {
public:
    COneTableFont(uint32_t tag, std::vector<uint8_t> table) : m_tag(tag), m_table(std::move(table)) {}
    bool FindTable(uint32_t tag, size_t& length) const override
    {
        if (tag != m_tag)
            return false;
        length = m_table.size();
        return true;
    }
    bool ReadTable(uint32_t tag, std::vector<uint8_t>& bytes) const override
    {
        if (tag != m_tag)
            return false;
        bytes = m_table;
        return true;
    }

private:
    uint32_t m_tag;
    std::vector<uint8_t> m_table;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    static const CFontGenerator::CGlyphMap s_map = GlyphMap();
    const bool gpos = (data[0] & 1) != 0;
    const std::vector<uint8_t> table(data + 1, data + size);
    {
        CFontLayout layout(s_map);
        // A heap block of exactly the table's size; an empty table has no block at all.
        std::unique_ptr<uint8_t[]> copy(table.empty() ? nullptr : new uint8_t[table.size()]);
        if (copy)
            std::copy(table.begin(), table.end(), copy.get());
        try {
            if (gpos)
                layout.ParseGPos(copy.get(), table.size());
            else
                layout.ParseKern(copy.get(), table.size());
        } catch (const Engine::CException&) {
        }
        // Every pair found is one of the wanted characters'.
        for (const auto& [pair, value] : layout.GetPairs())
            if (!s_map.m_CharToGlyph.count(pair.first) || !s_map.m_CharToGlyph.count(pair.second))
                __builtin_trap();
    }
    CFontLayout layout(s_map);
    try {
        layout.Load(COneTableFont(gpos ? Tag('G', 'P', 'O', 'S') : Tag('k', 'e', 'r', 'n'), table));
    } catch (const Engine::CException&) {
    }
    return 0;
}
