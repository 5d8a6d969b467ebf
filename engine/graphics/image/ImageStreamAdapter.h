#pragma once
// An image stream over an engine stream, so that images load from content files, archive entries and memory files.

#include "engine/core/Stream.h"
#include "engine/graphics/image/ImageStream.h"

namespace Engine::Graphics {

class CImageStreamAdapter : public CImageStream {
public:
    // The engine stream stays the caller's and must outlive the adapter.
    explicit CImageStreamAdapter(CStream& stream) : m_Stream(stream) {}

    size_t Read(void* buffer, size_t count) override;
    size_t Write(const void* buffer, size_t count) override;
    int64_t GetSize() override;
    int64_t Seek(int64_t offset, int origin) override;
    int64_t Tell() override;

private:
    CStream& m_Stream;
};

}  // namespace Engine::Graphics
