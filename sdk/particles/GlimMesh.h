#pragma once
// The meshes a file's particles may carry: encoded bitmaps, materials, mesh objects with their vertex buffers, and
// the mesh shapes that layers choose from. Records link to earlier records by id; an id that matches nothing links
// to none, and of repeated ids the first wins.

#include "engine/core/String.h"
#include "sdk/particles/GlimHost.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CArchive;

namespace GlimParticles {

class CGlimMeshBitmap {
public:
    ~CGlimMeshBitmap();

    uint32_t m_nId = 0;
    Engine::CString m_name;
    // An encoded image file.
    std::vector<uint8_t> m_bytes;
    GlimGraphics::IGlimTexture* m_pTexture = nullptr;
};

class CGlimMeshMap {
public:
    uint32_t m_nBitmapId = 0;
    CGlimMeshBitmap* m_pBitmap = nullptr;
};

class CGlimMeshMaterial {
public:
    uint32_t m_nId = 0;
    bool m_aHasMap[2] = {};
    CGlimMeshMap m_aMaps[2];
};

class CGlimMeshObject {
public:
    struct SMapChannel {
        std::vector<std::array<float, 2>> m_textureVertices;
        std::vector<std::array<uint32_t, 3>> m_textureFaces;
    };

    ~CGlimMeshObject();

    // Builds the buffer of face count × 3 vertices (position, white, the first channel's u, v). Throws
    // CGlimGraphicsException when the graphics cannot make or fill it, or when there is no graphics yet.
    void BuildVertexBuffer(GlimGraphics::IGlimGraphics* pGraphics);

    uint32_t m_nId = 0;
    Engine::CString m_name;
    // Three rows of four, kept with the object.
    float m_aMatrix[12] = {};
    std::vector<std::array<float, 3>> m_vertices;
    // Indices into m_vertices, each checked on reading.
    std::vector<std::array<uint32_t, 3>> m_faces;
    // Texture faces index their channel's texture vertices, checked on reading.
    std::vector<SMapChannel> m_channels;
    uint32_t m_nMaterialId = 0;
    CGlimMeshMaterial* m_pMaterial = nullptr;
    GlimGraphics::IGlimVertexBuffer* m_pVertexBuffer = nullptr;
};

class CGlimMeshShape {
public:
    uint32_t m_nId = 0;
    uint32_t m_nObjectId = 0;
    CGlimMeshObject* m_pObject = nullptr;
    float m_aScale[3] = {1.0f, 1.0f, 1.0f};
};

class CGlimMeshLibrary {
public:
    void Read(CArchive& archive);
    // Builds the vertex buffer of every object a mesh shape links to.
    void BuildVertexBuffers(GlimGraphics::IGlimGraphics* pGraphics);

    CGlimMeshShape* FindShape(uint32_t nId) const;

    std::vector<std::unique_ptr<CGlimMeshBitmap>> m_bitmaps;
    std::vector<std::unique_ptr<CGlimMeshMaterial>> m_materials;
    std::vector<std::unique_ptr<CGlimMeshObject>> m_objects;
    std::vector<std::unique_ptr<CGlimMeshShape>> m_shapes;
};

}  // namespace GlimParticles
