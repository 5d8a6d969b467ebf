/*
 * Measures a stream by visiting its end, then restores the position.
 */
#include "engine/core/Stream.h"

CStream::~CStream() = default;

int CStream::GetSize()
{
    const int position = Tell();
    Seek(0, SeekEnd);
    const int size = Tell();
    Seek(position, SeekBegin);
    return size;
}
