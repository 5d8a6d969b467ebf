#pragma once
// The animated sprite of a sprite file as held in memory: its playback settings, its frames, and the parts each
// frame is drawn from (rectangles of the file's texture pages).

#include "engine/core/String.h"
#include "engine/graphics/sprites/InlineList.h"

#include <cstdint>
#include <vector>

class CArchive;

namespace AnimSDK {
class CAnimBitmap;
}

namespace SprSDK {

class CSprFile;
class CAnimSpriteData;

// How a sprite's frames are played.
struct CSprAnimation {
    // Reads or writes frame rate, repeat count, reverse and ping-pong.
    void Serialize(CArchive& archive);

    // Frames per second.
    float m_FrameRate = 15.0f;
    // Passes to play; 0 plays without end.
    uint32_t m_RepeatCount = 0;
    bool m_bReverse = false;
    bool m_bPingPong = false;
};

// One vertex of a part's mesh: position in the frame and texture coordinates in the page.
struct CSprMeshVertex {
    float m_X = 0.0f;
    float m_Y = 0.0f;
    float m_U = 0.0f;
    float m_V = 0.0f;
};

// One rectangle of a page, placed at an offset in its frame.
class CSprFramePart {
public:
    // Reads or writes the part's optional mesh.
    void SerializeMesh(CArchive& archive);

    // The page the part is cut from; stored in the file as its index in the image list.
    AnimSDK::CAnimBitmap* m_pImage = nullptr;
    int32_t m_OffsetX = 0;
    int32_t m_OffsetY = 0;
    // Source rectangle in page pixels, right and bottom exclusive, in frame orientation: a rotated part takes
    // bottom - top columns and right - left rows of its page from (left, top).
    int32_t m_Left = 0;
    int32_t m_Top = 0;
    int32_t m_Right = 0;
    int32_t m_Bottom = 0;
    // The part has pixels with alpha below 255 (true when unknown).
    bool m_bTransparent = true;
    // The part is stored in its page turned by a quarter turn.
    bool m_bRotated = false;
    std::vector<CSprMeshVertex> m_MeshVertices;
    std::vector<uint32_t> m_MeshIndices;
};

class CSprFrame {
public:
    explicit CSprFrame(CAnimSpriteData* pOwner = nullptr) : m_pOwner(pOwner) {}

    // Reads or writes the frame record of a body of format version `version`; image indices are resolved through
    // the owning sprite's file.
    void Serialize(CArchive& archive, uint32_t version);

    CInlineList<CSprFramePart> m_Parts;
    CAnimSpriteData* m_pOwner = nullptr;
    // Size in stored pixels.
    int32_t m_Width = 0;
    int32_t m_Height = 0;

private:
    void ReadGridParts(CArchive& archive);
    void ReadListParts(CArchive& archive, uint32_t frameVersion);
    // The image at a stored index; an index outside the list fails the load.
    AnimSDK::CAnimBitmap* ResolveImage(uint32_t index) const;
};

class CAnimSpriteData {
public:
    // Flag bits.
    static constexpr uint8_t kFlagFreeAfterCreate = 1u << 0;
    static constexpr uint8_t kFlagSecondOption = 1u << 1;
    // Every frame is one whole, unrotated part at offset (0, 0).
    static constexpr uint8_t kFlagSimple = 1u << 2;
    static constexpr uint8_t kStoredFlags = kFlagFreeAfterCreate | kFlagSecondOption | kFlagSimple;

    explicit CAnimSpriteData(CSprFile* pOwner) : m_pOwner(pOwner) {}
    CAnimSpriteData(const CAnimSpriteData&) = delete;
    CAnimSpriteData& operator=(const CAnimSpriteData&) = delete;
    virtual ~CAnimSpriteData();

    // Reads or writes the sprite record of a body of format version `version`.
    void Serialize(CArchive& archive, uint32_t version);

    // Sets the scale (8.8 fixed point; 0 counts as 1.0) and its reciprocal.
    void SetScale(uint16_t scale);

    CInlineList<CSprFrame> m_Frames;
    CSprFile* m_pOwner = nullptr;
    CSprAnimation m_Animation;
    Engine::CString m_Name;
    // 8.8 fixed point: stored frames are scale / 256 times their display size.
    uint16_t m_Scale = 256;
    // 0x10000 / scale.
    uint16_t m_ScaleReciprocal = 256;
    uint8_t m_Flags = kFlagFreeAfterCreate | kFlagSimple;

private:
    // True when every frame is one whole, unrotated part at offset (0, 0).
    bool AllFramesSimple() const;
};

}  // namespace SprSDK
