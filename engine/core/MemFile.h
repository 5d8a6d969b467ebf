#pragma once
// A growable in-memory stream. It can also wrap a caller's buffer for reading; the first write then copies the
// bytes into a buffer of its own, so the caller's memory is never written, grown or freed.

#include "engine/core/Stream.h"

#include <cstdint>

class CMemFile : public CStream {
public:
    CMemFile();
    // Starts with room for at least initialCapacity bytes (16 doubled until it fits).
    explicit CMemFile(int initialCapacity);
    // Reads the caller's size bytes in place; the caller keeps them alive while the stream uses them.
    CMemFile(const void* data, int size);
    ~CMemFile() override;
    CMemFile(const CMemFile&) = delete;
    CMemFile& operator=(const CMemFile&) = delete;

    int Read(void* buffer, int count) override;
    int Write(const void* buffer, int count) override;
    int Seek(int offset, int origin) override;
    int Tell() override { return m_position; }
    int GetSize() override { return m_size; }

    // Frees an owned buffer and returns to the empty state.
    void Reset();
    // The valid bytes (GetSize() of them); null while nothing was written.
    const uint8_t* GetData() const { return m_data; }
    int GetCapacity() const { return m_capacity; }

private:
    // Makes room for end bytes (end > m_capacity); false when it cannot.
    bool Grow(int64_t end);

    int m_size = 0;
    int m_capacity = 0;
    int m_position = 0;
    uint8_t* m_data = nullptr;
    bool m_ownsData = true;
};
