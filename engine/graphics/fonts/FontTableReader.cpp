/*
 * Decodes big-endian numbers from a table in memory and moves a position forward as it goes. Each
 * read passes through Require, which throws through Fail before a byte is touched. The position
 * never exceeds the length, and the bytes are borrowed, so they must outlive the readers.
 */
#include "engine/graphics/fonts/FontTableReader.h"

#include "engine/core/Exception.h"

namespace Engine::Graphics {

// A null table counts as empty whatever length is given, so the first read throws instead of
// following the pointer.
CFontTableReader::CFontTableReader(const uint8_t* pTable, size_t length, const char* pMethod)
    : m_pTable(pTable), m_length(pTable ? length : 0), m_pMethod(pMethod)
{
}

CFontTableReader CFontTableReader::At(size_t offset, const char* pMethod) const
{
    CFontTableReader reader(m_pTable, m_length, pMethod);
    // An offset exactly at the end is allowed: the first read from it fails, a table read as empty does not.
    if (offset > m_length)
        reader.Fail();
    reader.m_pos = offset;
    return reader;
}

void CFontTableReader::Require(size_t count) const
{
    // Subtracting cannot wrap, because m_pos never passes m_length; adding a huge count to m_pos
    // could.
    if (count > m_length - m_pos)
        Fail();
}

uint8_t CFontTableReader::U8()
{
    Require(1);
    return m_pTable[m_pos++];
}

uint16_t CFontTableReader::U16()
{
    Require(2);
    const uint8_t* p = m_pTable + m_pos;
    m_pos += 2;
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

uint32_t CFontTableReader::U32()
{
    Require(4);
    const uint8_t* p = m_pTable + m_pos;
    m_pos += 4;
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

void CFontTableReader::Skip(size_t count)
{
    Require(count);
    m_pos += count;
}

void CFontTableReader::Fail() const
{
    throw CException("Engine::Graphics::CFontLayout::%s(...) : FAIILD : Invalid table data", m_pMethod);
}

}  // namespace Engine::Graphics
