#pragma once
// The geometry that a mesh object's modifiers write and its drawing reads: vertices, 16-bit triangle indices and the
// draw parts that each take a run of triangles with one texture.

#include <cstdint>
#include <vector>

namespace AnimSDK {
class CAnimBitmap;
}

namespace PlaceSDK {

struct CPlaceMeshVertex {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    // Packed with red in the low byte; 0xFFFFFFFF is opaque white.
    uint32_t nColor = 0xFFFFFFFFu;
    float u = 0.0f;
    float v = 0.0f;
};
static_assert(sizeof(CPlaceMeshVertex) == 24, "mesh vertices are 24 bytes");

// Three consecutive indices form one triangle. The arrays are resized in place, so a modifier that writes the same
// counts every update does not allocate, and give their memory back when their count becomes 0.
struct CPlaceMeshGeometry {
    std::vector<uint16_t> indices;
    std::vector<CPlaceMeshVertex> vertices;

    void ResizeIndices(size_t nCount) { Resize(indices, nCount); }
    void ResizeVertices(size_t nCount) { Resize(vertices, nCount); }

private:
    template <class T>
    static void Resize(std::vector<T>& array, size_t nCount)
    {
        if (nCount == 0) {
            std::vector<T>().swap(array);
            return;
        }
        array.resize(nCount);
    }
};

// Draws its count of triangles from the index array with its texture (none: untextured).
struct CPlaceMeshPart {
    int32_t nTriangles = 0;
    AnimSDK::CAnimBitmap* pTexture = nullptr;
};

}  // namespace PlaceSDK
