#pragma once
// The failure of reading or building a place: format errors (a wrong chunk id, a damaged record), often with an empty
// message, and the checks of place records that throw it. Header only, so that code below the place library that
// reads place records can throw it too.

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/String.h"

#include <cstdarg>
#include <cstdint>

namespace PlaceSDK {

class CPlaceException : public Engine::CException {
public:
    // The empty message.
    CPlaceException() = default;
    // The message is formatted printf-style.
    explicit CPlaceException(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        va_list args;
        va_start(args, format);
        SetMessage(Engine::CString::FormatV(format, args));
        va_end(args);
    }
};

// Reads a chunk header; another chunk's id throws the empty CPlaceException.
inline CArchive::SChunkHeader ReadPlaceChunkHeader(CArchive& ar, uint32_t nId)
{
    const CArchive::SChunkHeader header = ar.ReadChunkHeader();
    if (header.id != nId)
        throw CPlaceException();
    return header;
}

// Reads a uint32 record count; one that the rest of the stream cannot hold at nMinRecordBytes a record throws the empty
// CPlaceException before anything is sized by it.
inline uint32_t ReadPlaceRecordCount(CArchive& ar, int64_t nMinRecordBytes)
{
    const uint32_t nCount = ar.ReadUInt32();
    if (int64_t{nCount} * nMinRecordBytes > ar.GetBytesLeft())
        throw CPlaceException();
    return nCount;
}

}  // namespace PlaceSDK
