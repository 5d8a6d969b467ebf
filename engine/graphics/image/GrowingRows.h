#pragma once
// Pixel rows of a decoded image that are allocated as decoding reaches them, not all at once from the size a header
// states: a damaged file of a few hundred bytes may claim a picture of a gigabyte and then end after a few rows.

#include "engine/graphics/PixelMemory.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace Engine::Graphics {

class CGrowingRows {
public:
    // The first block holds this many bytes of rows (at least one row), so that small images are allocated once.
    static constexpr uint64_t kFirstBlockBytes = uint64_t{4} << 20;

    CGrowingRows() = default;
    CGrowingRows(const CGrowingRows&) = delete;
    CGrowingRows& operator=(const CGrowingRows&) = delete;
    ~CGrowingRows() { FreePixels(m_pPixels); }

    // Frees what it holds and starts an image of totalRows rows of rowBytes each, none reserved yet.
    void Start(uint64_t rowBytes, uint64_t totalRows)
    {
        FreePixels(Take());
        m_RowBytes = rowBytes;
        m_TotalRows = totalRows;
    }

    // Makes rows [0, rows) addressable, keeping what was written; the block at least doubles each time it grows,
    // so the copies cost no more than one more write of the image. False when the memory cannot be had.
    bool Reserve(uint64_t rows)
    {
        if (rows <= m_Capacity)
            return true;
        if (rows > m_TotalRows || m_RowBytes == 0)
            return false;
        uint64_t capacity = std::max({rows, m_Capacity * 2, std::max<uint64_t>(kFirstBlockBytes / m_RowBytes, 1)});
        capacity = std::min(capacity, m_TotalRows);
        uint8_t* pGrown = AllocatePixels(capacity * m_RowBytes);
        if (pGrown == nullptr)
            return false;
        if (m_pPixels != nullptr)
            std::memcpy(pGrown, m_pPixels, static_cast<size_t>(m_Capacity * m_RowBytes));
        FreePixels(m_pPixels);
        m_pPixels = pGrown;
        m_Capacity = capacity;
        return true;
    }
    // The start of a reserved row.
    uint8_t* Row(uint64_t y) const { return m_pPixels + y * m_RowBytes; }
    // Hands over the block (null when nothing was reserved) for the caller to free with FreePixels.
    uint8_t* Take()
    {
        m_Capacity = 0;
        return std::exchange(m_pPixels, nullptr);
    }

private:
    uint64_t m_RowBytes = 0;
    uint64_t m_TotalRows = 0;
    uint64_t m_Capacity = 0;
    uint8_t* m_pPixels = nullptr;
};

}  // namespace Engine::Graphics
