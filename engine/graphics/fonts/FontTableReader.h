#pragma once
// Reads the big-endian fields of one loaded font table ('kern', 'GPOS') with every access checked against the
// table's end, so that offsets, counts and ranges taken from the font can never lead a parser past its bytes.

#include <cstddef>
#include <cstdint>

namespace Engine::Graphics {

class CFontTableReader {
public:
    // A reader at the start of the table; pMethod names the method reported when the table runs short.
    CFontTableReader(const uint8_t* pTable, size_t length, const char* pMethod);

    // A new reader over the same table at an absolute offset, reporting as pMethod.
    CFontTableReader At(size_t offset, const char* pMethod) const;
    // A new reader over the same table at an offset from this reader's position, reporting as pMethod.
    CFontTableReader Relative(size_t offset, const char* pMethod) const { return At(m_pos + offset, pMethod); }

    uint8_t U8();
    uint16_t U16();
    int16_t I16() { return static_cast<int16_t>(U16()); }
    uint32_t U32();
    // Passes over bytes that are not needed.
    void Skip(size_t count);

    // The position from the table's start.
    size_t Tell() const { return m_pos; }
    // Bytes between the position and the table's end.
    size_t Remaining() const { return m_length - m_pos; }
    // Throws unless count more bytes lie before the end.
    void Require(size_t count) const;

    // Throws "Engine::Graphics::CFontLayout::<method>(...) : FAIILD : Invalid table data".
    [[noreturn]] void Fail() const;

private:
    const uint8_t* m_pTable;
    size_t m_length;
    size_t m_pos = 0;
    const char* m_pMethod;
};

}  // namespace Engine::Graphics
