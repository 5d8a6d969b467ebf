#pragma once
// The chunked binary archive: fixed-width little-endian values, length-prefixed strings and nested chunks whose
// 12-byte header {id, version, body size} is patched when the chunk ends. One Serialize function per class serves
// both directions; IsWriting() tells it which. Every transfer is checked: a short one throws Engine::CException.

#include "engine/core/Stream.h"
#include "engine/core/String.h"

#include <cstdint>
#include <vector>

class CArchive {
public:
    struct SChunkHeader {
        uint32_t id = 0;
        uint32_t version = 0;
        // Bytes after the header up to the chunk's end, nested chunks included.
        uint32_t size = 0;
    };

    // The stream is not owned and must outlive the archive.
    CArchive(CStream* stream, bool writing);

    bool IsWriting() const { return m_writing; }
    CStream* GetStream() const { return m_stream; }

    // Raw bytes, no prefix.
    void WriteBytes(const void* data, int count);
    void ReadBytes(void* data, int count);

    void WriteInt32(int32_t value);
    int32_t ReadInt32();
    void WriteUInt32(uint32_t value);
    uint32_t ReadUInt32();
    void WriteInt16(int16_t value);
    int16_t ReadInt16();
    void WriteInt8(int8_t value);
    int8_t ReadInt8();
    // IEEE-754 single precision bit pattern.
    void WriteFloat(float value);
    float ReadFloat();
    // Eight bytes, little-endian, of the IEEE-754 double.
    void WriteDouble(double value);
    double ReadDouble();
    // One byte, 0 or 1; any non-zero byte reads as true.
    void WriteBool(bool value);
    bool ReadBool();
    // Four bytes, 0 or 1; any non-zero value reads as true.
    void WriteBoolAsInt(bool value);
    bool ReadBoolAsInt();
    // Two 32-bit values, first then second.
    void WritePair32(int32_t first, int32_t second);
    void ReadPair32(int32_t& first, int32_t& second);
    void WriteVector2(float x, float y);
    void ReadPair32(float& x, float& y);
    // Three 32-bit values in order (a CVector3).
    void WriteVector3(float x, float y, float z);
    void ReadTriple32(float& x, float& y, float& z);
    // Four 32-bit values in order (a CIntRect; as floats a CRect, CVector4 or CAXYZ).
    void WriteQuad32(int32_t a, int32_t b, int32_t c, int32_t d);
    void ReadQuad32(int32_t& a, int32_t& b, int32_t& c, int32_t& d);
    void WriteQuad32(float a, float b, float c, float d);
    void ReadQuad32(float& a, float& b, float& c, float& d);

    // Length prefix (1, 3 or 7 bytes), then the bytes without terminator.
    void WriteString(const Engine::CString& text);
    // Reads a string; a length of 0 gives the shared empty string.
    void ReadString(Engine::CString& text);

    // Writes a chunk header with a size placeholder and opens the chunk (writing only).
    void BeginChunk(uint32_t id, uint32_t version, uint32_t sizePlaceholder = 0);
    // Closes the innermost open chunk, writing its body size into its header (writing only).
    void EndChunk();
    // Writes the three header words without opening a chunk.
    void WriteChunkHeader(uint32_t id, uint32_t version, uint32_t size);
    SChunkHeader ReadChunkHeader();
    // Passes over the body of a chunk whose header was just read; a body running past the stream's end throws the
    // read error instead of seeking outside the file.
    void SkipChunk(const SChunkHeader& header);

    // Bytes between the stream's position and its end (0 when the stream cannot tell).
    int64_t GetBytesLeft() const;
    // Reads a 32-bit record count and refuses, with the read error, a negative one or one the rest of the stream
    // cannot hold at minRecordSize bytes a record, before the caller sizes anything by it.
    int32_t ReadCount(int minRecordSize);
    // Throws the read error unless the rest of the stream holds at least the given number of bytes.
    void RequireBytes(int64_t wanted) const;
    // The archive's short-read error: "Archive serialization error: Cannot read %d bytes, %d readed".
    [[noreturn]] static void ThrowReadError(int64_t wanted, int64_t got);

    // Chunks begun and not yet ended.
    int GetOpenChunkCount() const { return static_cast<int>(m_chunks.size()); }

private:
    struct SChunkRecord {
        uint32_t id;
        uint32_t version;
        uint32_t size;
        int32_t bodyStart;
    };

    std::vector<SChunkRecord> m_chunks;
    CStream* m_stream;
    bool m_writing;
};

// One field by the archive's direction, so that a single routine both saves and loads it: the same bytes as the
// matching Write/Read pair of CArchive.
void SerializeBool(CArchive& ar, bool& bValue);
void SerializeInt32(CArchive& ar, int32_t& nValue);
void SerializeUInt32(CArchive& ar, uint32_t& nValue);
void SerializeFloat(CArchive& ar, float& fValue);
void SerializeDouble(CArchive& ar, double& fValue);
void SerializeString(CArchive& ar, Engine::CString& text);
