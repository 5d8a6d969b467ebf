/*
 * Reads the mesh part of a particle file and turns its objects into vertex buffers. Bitmaps,
 * materials, objects and shapes come in that order, and each record that names an earlier one by
 * id gets a direct pointer to it at once, so the order cannot change. An id that matches nothing
 * leaves a null pointer instead of failing the read, while a bad index or object type refuses the
 * file. Device buffers are made in a separate later step, once a graphics exists.
 */
#include "sdk/particles/GlimMesh.h"

#include "engine/core/Archive.h"
#include "sdk/particles/GlimException.h"
#include "sdk/particles/GlimVertex.h"

namespace GlimParticles {

namespace {

// Least sizes of the records behind each count, so that a count the rest of the file cannot hold is refused before
// anything is sized by it.
constexpr int kBitmapLeastSize = 4 + 1 + 4;
// Id, twelve reserved words and two map flags, 60 bytes. The maps are left out because a material
// may have none; Read checks for their bytes when a flag is set.
constexpr int kMaterialLeastSize = 4 + 12 * 4 + 4 + 4;
constexpr int kMapSize = 5 * 4 + 4;
// Type, id, a name of at least one byte, the matrix, three counts and the material id: 73 bytes
// for an object with nothing in it.
constexpr int kObjectLeastSize = 4 + 4 + 1 + 12 * 4 + 4 + 4 + 4 + 4;
constexpr int kTripleSize = 3 * 4;
constexpr int kChannelLeastSize = 4 + 4;
constexpr int kTextureVertexSize = 2 * 4;
constexpr int kMeshShapeSize = 4 + 4 + 3 * 4;

constexpr uint32_t kMeshObjectType = 1;

// Searches in file order, so the first of several records with the same id wins; null when there
// is none.
template <class Record>
Record* FindById(const std::vector<std::unique_ptr<Record>>& records, uint32_t nId)
{
    for (const std::unique_ptr<Record>& pRecord : records)
        if (pRecord->m_nId == nId)
            return pRecord.get();
    return nullptr;
}

// Reads a count of index triples; every index must lie below nLimit.
void ReadIndexTriples(CArchive& archive, std::vector<std::array<uint32_t, 3>>& triples, size_t nLimit)
{
    triples.resize(static_cast<size_t>(archive.ReadCount(kTripleSize)));
    for (std::array<uint32_t, 3>& triple : triples)
        for (uint32_t& index : triple) {
            index = archive.ReadUInt32();
            // Checked once here so that BuildVertexBuffer can index without checks. With 3
            // vertices the indices 0 to 2 pass; with none, a single triple already refuses the
            // file.
            if (index >= nLimit)
                ThrowInvalidGlimFile();
        }
}

void ReadMap(CArchive& archive, CGlimMeshMap& map, const std::vector<std::unique_ptr<CGlimMeshBitmap>>& bitmaps)
{
    // Read only to move the archive past these 20 bytes to the bitmap id.
    uint32_t reserved[5];
    archive.ReadBytes(reserved, sizeof(reserved));
    map.m_nBitmapId = archive.ReadUInt32();
    map.m_pBitmap = FindById(bitmaps, map.m_nBitmapId);
}

void ReadObject(CArchive& archive, CGlimMeshObject& object,
                const std::vector<std::unique_ptr<CGlimMeshMaterial>>& materials)
{
    object.m_nId = archive.ReadUInt32();
    archive.ReadString(object.m_name);
    for (float& value : object.m_aMatrix)
        value = archive.ReadFloat();
    // Vertices have to be read before the faces, since their number is the limit for the face
    // indices.
    object.m_vertices.resize(static_cast<size_t>(archive.ReadCount(kTripleSize)));
    for (std::array<float, 3>& vertex : object.m_vertices)
        archive.ReadTriple32(vertex[0], vertex[1], vertex[2]);
    ReadIndexTriples(archive, object.m_faces, object.m_vertices.size());
    object.m_channels.resize(static_cast<size_t>(archive.ReadCount(kChannelLeastSize)));
    for (CGlimMeshObject::SMapChannel& channel : object.m_channels) {
        channel.m_textureVertices.resize(static_cast<size_t>(archive.ReadCount(kTextureVertexSize)));
        for (std::array<float, 2>& uv : channel.m_textureVertices)
            archive.ReadPair32(uv[0], uv[1]);
        // These triples index the channel's own texture vertices, not the object's. Their number
        // is not compared with the object's faces here, so a channel may cover fewer faces.
        ReadIndexTriples(archive, channel.m_textureFaces, channel.m_textureVertices.size());
    }
    object.m_nMaterialId = archive.ReadUInt32();
    object.m_pMaterial = FindById(materials, object.m_nMaterialId);
}

}  // namespace

// The graphics owns the texture's memory, and its interface hides the destructor, so Release is
// the way to give it back.
CGlimMeshBitmap::~CGlimMeshBitmap()
{
    if (m_pTexture)
        m_pTexture->Release();
}

CGlimMeshObject::~CGlimMeshObject()
{
    if (m_pVertexBuffer)
        m_pVertexBuffer->Release();
}

// Writes three vertices per face instead of sharing them, because positions and texture
// coordinates have separate indices and one position may need different coordinates on different
// faces. A square of 4 positions and 2 faces becomes 6 vertices, 144 bytes at 24 each. The object
// must not have a buffer yet, as the old pointer would be overwritten without a release.
void CGlimMeshObject::BuildVertexBuffer(GlimGraphics::IGlimGraphics* pGraphics)
{
    if (!pGraphics)
        throw GlimGraphics::CGlimGraphicsException(-1, "Unable to create mesh vertex buffer");
    GlimGraphics::IGlimVertexBuffer* pBuffer = nullptr;
    const int32_t nCreated = pGraphics->CreateVertexBuffer(&pBuffer, static_cast<int32_t>(m_faces.size() * 3),
                                                           sizeof(SGlimVertex3D), kGlimVertexFormat3D);
    // A success code without a buffer counts as a failure too and is reported as -1.
    if (nCreated < 0 || !pBuffer)
        throw GlimGraphics::CGlimGraphicsException(nCreated < 0 ? nCreated : -1, "Unable to create mesh vertex buffer");
    // Stored before the copy, so that the object's destructor releases the buffer even when the
    // copy throws.
    m_pVertexBuffer = pBuffer;

    // Objects without texture coordinates get u, v = 0 rather than reading a channel that is not there.
    const SMapChannel* pChannel = m_channels.empty() ? nullptr : &m_channels.front();
    std::vector<SGlimVertex3D> vertices;
    vertices.reserve(m_faces.size() * 3);
    for (size_t face = 0; face < m_faces.size(); ++face)
        for (int corner = 0; corner < 3; ++corner) {
            const std::array<float, 3>& position = m_vertices[m_faces[face][corner]];
            SGlimVertex3D vertex{position[0], position[1], position[2], 0xFFFFFFFFu, 0.0f, 0.0f};
            // Faces past the end of the channel's list keep u, v = 0.
            if (pChannel && face < pChannel->m_textureFaces.size()) {
                const std::array<float, 2>& uv = pChannel->m_textureVertices[pChannel->m_textureFaces[face][corner]];
                vertex.m_fU = uv[0];
                vertex.m_fV = uv[1];
            }
            vertices.push_back(vertex);
        }
    const int32_t nCopied = m_pVertexBuffer->CopyData(
        vertices.data(), 0, static_cast<int32_t>(vertices.size() * sizeof(SGlimVertex3D)), 1);
    if (nCopied < 0)
        throw GlimGraphics::CGlimGraphicsException(nCopied, "Can't copy buffer data to mesh vertex buffer");
}

void CGlimMeshLibrary::Read(CArchive& archive)
{
    // Records are held by pointer, so the links taken to them stay valid while these vectors grow.
    const int32_t nBitmaps = archive.ReadCount(kBitmapLeastSize);
    for (int32_t i = 0; i < nBitmaps; ++i) {
        auto pBitmap = std::make_unique<CGlimMeshBitmap>();
        pBitmap->m_nId = archive.ReadUInt32();
        archive.ReadString(pBitmap->m_name);
        pBitmap->m_bytes.resize(static_cast<size_t>(archive.ReadCount(1)));
        archive.ReadBytes(pBitmap->m_bytes.data(), static_cast<int>(pBitmap->m_bytes.size()));
        m_bitmaps.push_back(std::move(pBitmap));
    }

    const int32_t nMaterials = archive.ReadCount(kMaterialLeastSize);
    for (int32_t i = 0; i < nMaterials; ++i) {
        auto pMaterial = std::make_unique<CGlimMeshMaterial>();
        pMaterial->m_nId = archive.ReadUInt32();
        uint32_t reserved[12];
        archive.ReadBytes(reserved, sizeof(reserved));
        for (int map = 0; map < 2; ++map) {
            pMaterial->m_aHasMap[map] = archive.ReadBoolAsInt();
            if (pMaterial->m_aHasMap[map]) {
                // The count check above covered only the least size of a material, so the 24 bytes
                // of an optional map are asked for here.
                archive.RequireBytes(kMapSize);
                ReadMap(archive, pMaterial->m_aMaps[map], m_bitmaps);
            }
        }
        m_materials.push_back(std::move(pMaterial));
    }

    const int32_t nObjects = archive.ReadCount(kObjectLeastSize);
    for (int32_t i = 0; i < nObjects; ++i) {
        // The type word comes before each object's own fields, and one unknown type refuses the
        // whole file, since the length of such a record is not known.
        if (archive.ReadUInt32() != kMeshObjectType)
            ThrowInvalidGlimFile();
        auto pObject = std::make_unique<CGlimMeshObject>();
        ReadObject(archive, *pObject, m_materials);
        m_objects.push_back(std::move(pObject));
    }

    const int32_t nShapes = archive.ReadCount(kMeshShapeSize);
    for (int32_t i = 0; i < nShapes; ++i) {
        auto pShape = std::make_unique<CGlimMeshShape>();
        pShape->m_nId = archive.ReadUInt32();
        pShape->m_nObjectId = archive.ReadUInt32();
        // May be null; BuildVertexBuffers passes over such shapes.
        pShape->m_pObject = FindById(m_objects, pShape->m_nObjectId);
        archive.ReadTriple32(pShape->m_aScale[0], pShape->m_aScale[1], pShape->m_aScale[2]);
        m_shapes.push_back(std::move(pShape));
    }
}

void CGlimMeshLibrary::BuildVertexBuffers(GlimGraphics::IGlimGraphics* pGraphics)
{
    // Shapes may share an object, so two shapes of one object lead to a single buffer. Calling
    // again makes only the buffers still absent, and objects that no shape uses get none.
    for (const std::unique_ptr<CGlimMeshShape>& pShape : m_shapes)
        if (pShape->m_pObject && !pShape->m_pObject->m_pVertexBuffer)
            pShape->m_pObject->BuildVertexBuffer(pGraphics);
}

CGlimMeshShape* CGlimMeshLibrary::FindShape(uint32_t nId) const
{
    return FindById(m_shapes, nId);
}

}  // namespace GlimParticles
