#pragma once
// Builds little-endian binary files field by field: formats the system only reads (particle files, WAV, IVF) and
// the fixtures, broken and edge-case files among them, that the engine's own writers never would make.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Content {

class CByteWriter {
public:
    CByteWriter& U8(uint8_t v);
    CByteWriter& U16(uint16_t v);
    CByteWriter& U32(uint32_t v);
    CByteWriter& U64(uint64_t v);
    CByteWriter& I8(int8_t v) { return U8(static_cast<uint8_t>(v)); }
    CByteWriter& I16(int16_t v) { return U16(static_cast<uint16_t>(v)); }
    CByteWriter& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
    CByteWriter& I64(int64_t v) { return U64(static_cast<uint64_t>(v)); }
    // Big-endian fields, for formats that store them so.
    CByteWriter& U16BE(uint16_t v);
    CByteWriter& U32BE(uint32_t v);
    CByteWriter& F32(float v);
    CByteWriter& F64(double v);
    // The four characters of a file or chunk identifier, in the order written.
    CByteWriter& Tag(std::string_view fourCC);
    // Raw bytes, no length and no terminator.
    CByteWriter& Bytes(std::string_view bytes);
    CByteWriter& Bytes(const void* data, size_t size);
    CByteWriter& Fill(uint8_t value, size_t count);

    // Overwrites a 32-bit word already written, for sizes known only later.
    void PatchU32(size_t offset, uint32_t v);

    size_t Size() const { return m_bytes.size(); }
    const std::vector<uint8_t>& Data() const { return m_bytes; }
    std::string Str() const { return std::string(m_bytes.begin(), m_bytes.end()); }
    // Writes the bytes to a file; false when it cannot be written.
    bool WriteFile(const std::string& path) const;

private:
    std::vector<uint8_t> m_bytes;
};

}  // namespace Content
