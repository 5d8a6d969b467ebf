#pragma once
// The one allocator of pixel memory, shared by bitmaps, image buffers and converter contexts, so that pixels can move
// between them and be freed by whichever holds them last.

#include <cstdint>

namespace Engine::Graphics {

// A block of the given byte count, or null when it cannot be had (never throws). Zero bytes gives null.
uint8_t* AllocatePixels(uint64_t bytes);
// Frees a block of AllocatePixels; null is allowed.
void FreePixels(uint8_t* pPixels);
// Whether pixel memory this thread asked for could not be had since the last call, which forgets it. Decoders answer
// such a failure as they answer damaged data; a caller that must tell the two apart asks here. Decoders that get
// their memory elsewhere record their failures with NotePixelAllocationFailure.
bool TakePixelAllocationFailure();
void NotePixelAllocationFailure();

}  // namespace Engine::Graphics
