/*
 * Appends fields to one growing byte buffer. The wider integers are built from the narrower ones
 * down to U8, and floats go through the integer writers, so the byte order in the file does not
 * depend on the machine's. Each append returns the writer for chaining.
 */
#include "tools/content/ByteWriter.h"

#include <cstdio>
#include <cstring>

namespace Content {

CByteWriter& CByteWriter::U8(uint8_t v) {
    m_bytes.push_back(v);
    return *this;
}

CByteWriter& CByteWriter::U16(uint16_t v) {
    // Low byte first: 0x1234 is stored as 34 12, where U16BE stores 12 34.
    U8(static_cast<uint8_t>(v));
    return U8(static_cast<uint8_t>(v >> 8));
}

CByteWriter& CByteWriter::U32(uint32_t v) {
    U16(static_cast<uint16_t>(v));
    return U16(static_cast<uint16_t>(v >> 16));
}

CByteWriter& CByteWriter::U64(uint64_t v) {
    U32(static_cast<uint32_t>(v));
    return U32(static_cast<uint32_t>(v >> 32));
}

CByteWriter& CByteWriter::U16BE(uint16_t v) {
    U8(static_cast<uint8_t>(v >> 8));
    return U8(static_cast<uint8_t>(v));
}

CByteWriter& CByteWriter::U32BE(uint32_t v) {
    U16BE(static_cast<uint16_t>(v >> 16));
    return U16BE(static_cast<uint16_t>(v));
}

CByteWriter& CByteWriter::F32(float v) {
    uint32_t bits;
    // Copies the bit pattern rather than converting the value: 1.0f becomes 0x3F800000, stored as
    // 00 00 80 3F.
    std::memcpy(&bits, &v, sizeof bits);
    return U32(bits);
}

CByteWriter& CByteWriter::F64(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return U64(bits);
}

CByteWriter& CByteWriter::Tag(std::string_view fourCC) { return Bytes(fourCC); }

CByteWriter& CByteWriter::Bytes(std::string_view bytes) { return Bytes(bytes.data(), bytes.size()); }

CByteWriter& CByteWriter::Bytes(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    // The source must not lie in this writer's own buffer, which may move as it grows.
    m_bytes.insert(m_bytes.end(), p, p + size);
    return *this;
}

CByteWriter& CByteWriter::Fill(uint8_t value, size_t count) {
    m_bytes.insert(m_bytes.end(), count, value);
    return *this;
}

void CByteWriter::PatchU32(size_t offset, uint32_t v) {
    // Low byte first, as U32 writes. The word must already exist: at() throws past the end instead
    // of growing the buffer.
    for (int i = 0; i < 4; ++i) m_bytes.at(offset + i) = static_cast<uint8_t>(v >> (8 * i));
}

bool CByteWriter::WriteFile(const std::string& path) const {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = m_bytes.empty() || std::fwrite(m_bytes.data(), 1, m_bytes.size(), f) == m_bytes.size();
    // fclose comes first so that the file is closed even after a short write, and its result
    // counts because buffered bytes may fail only when flushed there.
    return std::fclose(f) == 0 && ok;
}

}  // namespace Content
