#pragma once
// The building side of sprite files: sprites made of whole frame bitmaps, and the page builder that cuts the frames
// into parts, packs the parts onto texture pages and adds pages, sprites, frames and parts to a sprite file.

#include "engine/core/String.h"
#include "engine/graphics/image/ImageBuffer.h"
#include "engine/graphics/sprites/AnimSpriteData.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace SprSDK {

class CSprDocument;
class CSprDocumentSprite;
class CSprFile;
class CSprProfile;

// One rectangle of a frame on its way to a page.
struct CSprDocumentPart {
    int32_t Width() const { return m_Right - m_Left; }
    int32_t Height() const { return m_Bottom - m_Top; }

    // Source rectangle in the frame, right and bottom exclusive.
    int32_t m_Left = 0;
    int32_t m_Top = 0;
    int32_t m_Right = 0;
    int32_t m_Bottom = 0;
    // Room reserved on the page: the part, its border and the alignment.
    int32_t m_AllocWidth = 0;
    int32_t m_AllocHeight = 0;
    // The reserved room on the page, x1 and y1 exclusive (turned for a rotated part).
    int32_t m_X0 = 0;
    int32_t m_Y0 = 0;
    int32_t m_X1 = 0;
    int32_t m_Y1 = 0;
    // Index of the page in the target's image list.
    int32_t m_Page = -1;
    // The part itself on the page, in frame orientation (as a frame part's rectangle).
    int32_t m_PageLeft = 0;
    int32_t m_PageTop = 0;
    int32_t m_PageRight = 0;
    int32_t m_PageBottom = 0;
    bool m_bRotated = false;
    std::vector<CSprMeshVertex> m_MeshVertices;
    std::vector<uint32_t> m_MeshIndices;
};

class CSprDocumentFrame {
public:
    // The whole frame, R8G8B8A8.
    Engine::Graphics::CImageBuffer m_Bitmap;
    CSprDocument* m_pDocument = nullptr;
    CSprDocumentSprite* m_pSprite = nullptr;
    // Outlines are found by it.
    Engine::CString m_Name;
    std::vector<CSprDocumentPart> m_Parts;
};

// A closed polygon in frame coordinates that the mesh of the frame's parts follows.
struct CSprOutline {
    struct CPoint {
        float x = 0.0f;
        float y = 0.0f;
    };
    Engine::CString m_FrameName;
    std::vector<CPoint> m_Points;
};

class CSprDocumentSprite {
public:
    // How frames are split when parts are optimised.
    enum ESplitMode : int32_t {
        SPLIT_NOT_EMPTY_CELLS = 0,
        SPLIT_OPAQUE_THEN_MIXED_CELLS = 1,
        SPLIT_OPAQUE_CORE = 2,
        SPLIT_TRANSPARENT_HOLE = 3,
    };

    // Appends a frame holding a copy of the R8G8B8A8 pixels; null when they cannot be copied.
    CSprDocumentFrame* AddFrame(const Engine::Graphics::CImageBuffer& pixels, const Engine::CString& name);

    Engine::CString m_Name;
    std::vector<std::unique_ptr<CSprDocumentFrame>> m_Frames;
    CSprAnimation m_Animation;
    // Parts are blended onto the page by their alpha instead of copied.
    bool m_bBlendParts = false;
    bool m_bFreeAfterCreate = true;
    bool m_bSecondOption = false;
    uint16_t m_Scale = 256;
    CSprProfile* m_pProfile = nullptr;
    CSprDocument* m_pOwner = nullptr;
    std::vector<CSprOutline> m_Outlines;
    bool m_bAutoCrop = true;
    bool m_bOptimizeParts = false;
    int32_t m_GridColumns = 4;
    int32_t m_GridRows = 4;
    int32_t m_SplitMode = SPLIT_NOT_EMPTY_CELLS;
};

class CSprDocument {
public:
    // A profile with the defaults, the smallest unused id from 1001 and the name; sprites without a profile take the
    // first.
    CSprProfile* AddProfile(const Engine::CString& name);
    // A new sprite of that name on the first profile, or null when the name is taken.
    CSprDocumentSprite* AddSprite(const Engine::CString& name);

    // Builds pages, images, sprites, frames and parts into the target, after what it holds; estimatedBytes gets the
    // texture memory of the new pages.
    void BuildPages(int64_t& estimatedBytes, CSprFile& target);

    std::vector<std::unique_ptr<CSprProfile>> m_Profiles;
    std::vector<std::unique_ptr<CSprDocumentSprite>> m_Sprites;
    Engine::CString m_Language = "EN";
};

}  // namespace SprSDK
