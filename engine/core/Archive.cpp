/*
 * Moves typed values between memory and a CStream as a fixed little-endian byte sequence. Scalars,
 * groups and strings all end in WriteBytes or ReadBytes, which compare the transferred count with
 * the requested one and throw on a mismatch. A chunk is written by putting out a header, then the
 * body, then seeking back to fill in the size, so BeginChunk and EndChunk must pair up like a
 * stack and the stream must be able to seek. On the reading side, stored sizes are tested against
 * what the stream still holds before anything acts on them. The Serialize functions at the end
 * pick the direction from IsWriting.
 */
#include "engine/core/Archive.h"

#include "engine/core/ByteOrder.h"
#include "engine/core/Exception.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

void ThrowRead(int wanted, int got)
{
    CArchive::ThrowReadError(wanted, got);
}

void ThrowWrite(int wanted, int got)
{
    throw Engine::CException("Archive serialization error: Cannot write %d bytes, %d writed", wanted, got);
}

}  // namespace

CArchive::CArchive(CStream* stream, bool writing) : m_stream(stream), m_writing(writing) {}

void CArchive::WriteBytes(const void* data, int count)
{
    if (count <= 0)
        return;
    const int written = m_stream->Write(data, count);
    if (written != count)
        ThrowWrite(count, written);
}

void CArchive::ReadBytes(void* data, int count)
{
    if (count <= 0)
        return;
    const int read = m_stream->Read(data, count);
    // By now the stream may have advanced and data may be partly filled; the exception is the only
    // sign that the contents are incomplete.
    if (read != count)
        ThrowRead(count, read);
}

void CArchive::WriteUInt32(uint32_t value)
{
    uint8_t bytes[4];
    Engine::PutLE32(bytes, value);
    WriteBytes(bytes, 4);
}

uint32_t CArchive::ReadUInt32()
{
    uint8_t bytes[4];
    ReadBytes(bytes, 4);
    return Engine::GetLE32(bytes);
}

void CArchive::WriteInt32(int32_t value)
{
    WriteUInt32(static_cast<uint32_t>(value));
}

int32_t CArchive::ReadInt32()
{
    return static_cast<int32_t>(ReadUInt32());
}

void CArchive::WriteInt16(int16_t value)
{
    uint8_t bytes[2];
    Engine::PutLE16(bytes, static_cast<uint16_t>(value));
    WriteBytes(bytes, 2);
}

int16_t CArchive::ReadInt16()
{
    uint8_t bytes[2];
    ReadBytes(bytes, 2);
    return static_cast<int16_t>(Engine::GetLE16(bytes));
}

void CArchive::WriteInt8(int8_t value)
{
    WriteBytes(&value, 1);
}

int8_t CArchive::ReadInt8()
{
    int8_t value = 0;
    ReadBytes(&value, 1);
    return value;
}

void CArchive::WriteFloat(float value)
{
    uint32_t bits;
    // Copying the bits keeps negative zero and NaN payloads intact, and avoids the undefined
    // behaviour of reading a float through an integer pointer.
    std::memcpy(&bits, &value, 4);
    WriteUInt32(bits);
}

float CArchive::ReadFloat()
{
    const uint32_t bits = ReadUInt32();
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

void CArchive::WriteDouble(double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    uint8_t bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
    WriteBytes(bytes, sizeof bytes);
}

// One transfer of all eight bytes, so that a cut inside the value reports the whole value as missing.
double CArchive::ReadDouble()
{
    uint8_t bytes[8];
    ReadBytes(bytes, sizeof bytes);
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void CArchive::WriteBool(bool value)
{
    WriteInt8(value ? 1 : 0);
}

bool CArchive::ReadBool()
{
    return ReadInt8() != 0;
}

void CArchive::WriteBoolAsInt(bool value)
{
    WriteInt32(value ? 1 : 0);
}

bool CArchive::ReadBoolAsInt()
{
    return ReadInt32() != 0;
}

void CArchive::WritePair32(int32_t first, int32_t second)
{
    WriteInt32(first);
    WriteInt32(second);
}

void CArchive::ReadPair32(int32_t& first, int32_t& second)
{
    // Separate statements fix the order of the reads, which function arguments would not. If the
    // second read throws, first has already been overwritten.
    first = ReadInt32();
    second = ReadInt32();
}

void CArchive::WriteVector2(float x, float y)
{
    WriteFloat(x);
    WriteFloat(y);
}

void CArchive::ReadPair32(float& x, float& y)
{
    x = ReadFloat();
    y = ReadFloat();
}

void CArchive::WriteVector3(float x, float y, float z)
{
    WriteFloat(x);
    WriteFloat(y);
    WriteFloat(z);
}

void CArchive::ReadTriple32(float& x, float& y, float& z)
{
    x = ReadFloat();
    y = ReadFloat();
    z = ReadFloat();
}

void CArchive::WriteQuad32(int32_t a, int32_t b, int32_t c, int32_t d)
{
    WriteInt32(a);
    WriteInt32(b);
    WriteInt32(c);
    WriteInt32(d);
}

void CArchive::ReadQuad32(int32_t& a, int32_t& b, int32_t& c, int32_t& d)
{
    a = ReadInt32();
    b = ReadInt32();
    c = ReadInt32();
    d = ReadInt32();
}

void CArchive::WriteQuad32(float a, float b, float c, float d)
{
    WriteFloat(a);
    WriteFloat(b);
    WriteFloat(c);
    WriteFloat(d);
}

void CArchive::ReadQuad32(float& a, float& b, float& c, float& d)
{
    a = ReadFloat();
    b = ReadFloat();
    c = ReadFloat();
    d = ReadFloat();
}

void CArchive::WriteString(const Engine::CString& text)
{
    const int32_t length = text.GetLength();
    // The prefix grows with the length: 200 is stored as C8, 300 as FF 2C 01, and 70000 as FF FF
    // FF followed by a 32-bit length. The limits stop at 254 and 65533 because ReadString takes
    // 0xFF in the byte, and 0xFFFE or 0xFFFF in the 16-bit word, as the sign that a wider length
    // follows.
    if (length <= 254) {
        WriteInt8(static_cast<int8_t>(length));
    } else if (length <= 65533) {
        WriteInt8(-1);
        WriteInt16(static_cast<int16_t>(length));
    } else {
        WriteInt8(-1);
        WriteInt16(-1);
        WriteInt32(length);
    }
    WriteBytes(text.CStr(), length);
}

void CArchive::ReadString(Engine::CString& text)
{
    // The cast removes the sign: a stored C8 comes back from ReadInt8 as -56 and has to count as
    // 200, not widen to a huge unsigned value.
    uint32_t length = static_cast<uint8_t>(ReadInt8());
    if (length == 0xFF) {
        length = static_cast<uint16_t>(ReadInt16());
        if (length >= 0xFFFE)
            length = ReadUInt32();
    }
    if (length == 0) {
        text.Clear();
        return;
    }
    // A corrupt length must not turn into a huge allocation: refuse it against what the stream still holds.
    const int64_t left = int64_t{m_stream->GetSize()} - m_stream->Tell();
    if (int64_t{length} > left)
        ThrowRead(static_cast<int>(length), static_cast<int>(left < 0 ? 0 : left));
    // The characters are read straight into the memory behind the header. Until AdoptHeader takes
    // the buffer it belongs to this function, hence the release on a throw; text keeps its old
    // value when the read fails.
    Engine::CStringHeader* header = Engine::CString::AllocBuffer(-1, static_cast<int32_t>(length));
    try {
        ReadBytes(header + 1, static_cast<int>(length));
    } catch (...) {
        Engine::CString::ReleaseHeader(header);
        throw;
    }
    text = Engine::CString::AdoptHeader(header);
}

void CArchive::BeginChunk(uint32_t id, uint32_t version, uint32_t sizePlaceholder)
{
    if (!m_writing)
        throw Engine::CException("CArchive::BeginChunk() : FAILED : File must be opened for writing");
    WriteChunkHeader(id, version, sizePlaceholder);
    // Taken after the header is out, Tell gives the offset of the body's first byte, from which
    // EndChunk finds the size word.
    m_chunks.push_back({id, version, sizePlaceholder, m_stream->Tell()});
}

void CArchive::EndChunk()
{
    if (!m_writing)
        throw Engine::CException("CArchive::EndChunk() : FAILED : File must be opened for writing");
    if (m_chunks.empty())
        throw Engine::CException("CArchive::EndChunk() : FAILED : No opened chunks were found");
    const int end = m_stream->Tell();
    const SChunkRecord chunk = m_chunks.back();
    m_chunks.pop_back();
    // The size is the last header word, four bytes before the body. A header at offset 100 gives
    // bodyStart 112; ending at 140 writes 28 at offset 108. The position must then return to 140,
    // or later writes would overwrite the body.
    m_stream->Seek(chunk.bodyStart - 4, CStream::SeekBegin);
    WriteInt32(end - chunk.bodyStart);
    m_stream->Seek(end, CStream::SeekBegin);
}

void CArchive::WriteChunkHeader(uint32_t id, uint32_t version, uint32_t size)
{
    WriteUInt32(id);
    WriteUInt32(version);
    WriteUInt32(size);
}

CArchive::SChunkHeader CArchive::ReadChunkHeader()
{
    SChunkHeader header;
    header.id = ReadUInt32();
    header.version = ReadUInt32();
    header.size = ReadUInt32();
    return header;
}

void CArchive::SkipChunk(const SChunkHeader& header)
{
    // This has to precede the seek, as it rejects a size that runs past the end. The sum below
    // uses 64 bits because a position plus an unsigned 32-bit size can exceed an int.
    RequireBytes(header.size);
    const int64_t target = int64_t{m_stream->Tell()} + header.size;
    m_stream->Seek(static_cast<int>(std::min<int64_t>(target, std::numeric_limits<int32_t>::max())), CStream::SeekBegin);
}

int64_t CArchive::GetBytesLeft() const
{
    return std::max<int64_t>(int64_t{m_stream->GetSize()} - m_stream->Tell(), 0);
}

int32_t CArchive::ReadCount(int minRecordSize)
{
    const int32_t count = ReadInt32();
    if (count < 0)
        ThrowReadError(count, GetBytesLeft());
    // Multiplying in 64 bits keeps the test honest: 500000000 records of 12 bytes need 6000000000,
    // which does not fit in 32 bits. A minRecordSize of 0 would leave the count unlimited.
    RequireBytes(int64_t{count} * minRecordSize);
    return count;
}

void CArchive::RequireBytes(int64_t wanted) const
{
    const int64_t left = GetBytesLeft();
    if (wanted > left)
        ThrowReadError(wanted, left);
}

void CArchive::ThrowReadError(int64_t wanted, int64_t got)
{
    // The message's %d words are 32 bits wide, as every stored size is; larger figures show clamped.
    const auto clamp32 = [](int64_t v) {
        return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
    };
    throw Engine::CException("Archive serialization error: Cannot read %d bytes, %d readed", clamp32(wanted),
                             clamp32(got));
}

namespace {

// Both directions of one CArchive transfer pair.
template <class T, void (CArchive::*Write)(T), T (CArchive::*Read)()>
void Transfer(CArchive& ar, T& value)
{
    // When reading, value is assigned only after the read has returned, so a throw leaves it as it
    // was.
    if (ar.IsWriting())
        (ar.*Write)(value);
    else
        value = (ar.*Read)();
}

}  // namespace

void SerializeBool(CArchive& ar, bool& bValue) { Transfer<bool, &CArchive::WriteBool, &CArchive::ReadBool>(ar, bValue); }

void SerializeInt32(CArchive& ar, int32_t& nValue)
{
    Transfer<int32_t, &CArchive::WriteInt32, &CArchive::ReadInt32>(ar, nValue);
}

void SerializeUInt32(CArchive& ar, uint32_t& nValue)
{
    Transfer<uint32_t, &CArchive::WriteUInt32, &CArchive::ReadUInt32>(ar, nValue);
}

void SerializeFloat(CArchive& ar, float& fValue)
{
    Transfer<float, &CArchive::WriteFloat, &CArchive::ReadFloat>(ar, fValue);
}

void SerializeDouble(CArchive& ar, double& fValue)
{
    Transfer<double, &CArchive::WriteDouble, &CArchive::ReadDouble>(ar, fValue);
}

void SerializeString(CArchive& ar, Engine::CString& text)
{
    // Transfer does not fit here: WriteString takes a const reference and ReadString fills its
    // parameter instead of returning a value.
    if (ar.IsWriting())
        ar.WriteString(text);
    else
        ar.ReadString(text);
}
