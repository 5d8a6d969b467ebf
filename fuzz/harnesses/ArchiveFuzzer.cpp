// Walks the input as a chunked archive: nested lists, string, value and counted-record chunks, skipping unknown
// chunks.
// Every string read is written again and read back, so the two directions must agree on every length prefix.

#include "fuzz/harnesses/ArchiveLayout.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/MemFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

void CheckRoundTrip(const Engine::CString& text)
{
    CMemFile file;
    CArchive writer(&file, true);
    writer.WriteString(text);
    file.Seek(0, CStream::SeekBegin);
    CArchive reader(&file, false);
    Engine::CString back;
    reader.ReadString(back);
    if (back.GetLength() != text.GetLength() || std::memcmp(back.CStr(), text.CStr(), text.GetLength()) != 0 ||
        file.Tell() != file.GetSize())
        __builtin_trap();
}

void ReadValues(CArchive& archive)
{
    archive.ReadInt32();
    archive.ReadUInt32();
    archive.ReadInt16();
    archive.ReadInt8();
    archive.ReadFloat();
    archive.ReadBool();
    archive.ReadBoolAsInt();
    int32_t a = 0;
    int32_t b = 0;
    archive.ReadPair32(a, b);
    float x = 0;
    float y = 0;
    archive.ReadPair32(x, y);
    uint8_t bytes[64];
    archive.ReadBytes(bytes, static_cast<int>(archive.ReadUInt32() % sizeof(bytes)));
}

void ReadChunks(CArchive& archive, CStream& stream, int64_t end, int depth)
{
    while (stream.Tell() < end) {
        const CArchive::SChunkHeader header = archive.ReadChunkHeader();
        const int64_t bodyEnd = int64_t{stream.Tell()} + header.size;
        if (header.id == Fuzz::kListChunk && depth < Fuzz::kMaxDepth) {
            ReadChunks(archive, stream, bodyEnd, depth + 1);
        } else if (header.id == Fuzz::kTextChunk) {
            while (stream.Tell() < bodyEnd) {
                Engine::CString text;
                archive.ReadString(text);
                CheckRoundTrip(text);
            }
        } else if (header.id == Fuzz::kValueChunk) {
            ReadValues(archive);
        } else if (header.id == Fuzz::kCountChunk) {
            const int32_t count = archive.ReadCount(4);
            // A count the archive let through must be readable to its end.
            try {
                for (int32_t i = 0; i < count; ++i)
                    archive.ReadInt32();
            } catch (const Engine::CException&) {
                __builtin_trap();
            }
        } else {
            archive.SkipChunk(header);
            continue;
        }
        stream.Seek(static_cast<int>(std::min<int64_t>(bodyEnd, std::numeric_limits<int32_t>::max())),
                    CStream::SeekBegin);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 24))
        return 0;
    CMemFile stream(data, static_cast<int>(size));
    CArchive archive(&stream, false);
    try {
        ReadChunks(archive, stream, stream.GetSize(), 0);
    } catch (const Engine::CException&) {
        // Short reads and refused lengths are the archive's own error.
    }
    return 0;
}
