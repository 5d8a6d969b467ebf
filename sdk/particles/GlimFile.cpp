/*
 * Loads a particle file and then serves its contents by name or index. Read fills the meshes, the
 * shapes and the emitter templates in that order, drops the images that turn out to be unused, and
 * then builds the mesh buffers. The file owns these records, while layers refer to shapes by plain
 * pointer. Emitters made by CreateEmitter work from templates kept here, so the file has to
 * outlive them. The device and memory methods walk the textures of the shapes' frames.
 */
#include "sdk/particles/GlimFile.h"

#include "engine/core/Archive.h"
#include "sdk/particles/GlimEmitter.h"
#include "sdk/particles/GlimLibrary.h"

#include <set>

namespace GlimParticles {

namespace {

constexpr int kReservedBlockWords = 12;

// Walks down through sub-emitters, so a shape used only at the deepest level still counts. A layer
// without a shape adds nothing itself, yet its sub-emitters are searched.
void CollectUsedShapes(const CGlimEmitterTemplate& emitter, std::set<const CGlimShape*>& used)
{
    for (const std::unique_ptr<CGlimLayerTemplate>& pLayer : emitter.m_layers) {
        if (pLayer->m_pShape)
            used.insert(pLayer->m_pShape);
        for (const std::unique_ptr<CGlimEmitterTemplate>& pSub : pLayer->m_subEmitters)
            CollectUsedShapes(*pSub, used);
    }
}

}  // namespace

CGlimFile::CGlimFile(CGlimLibrary* pLibrary) : m_pLibrary(pLibrary) {}

CGlimFile::~CGlimFile() = default;

void CGlimFile::Read(CArchive& archive)
{
    if (archive.ReadUInt32() != kMagic)
        throw CGlimException("Invalid .glim file ID");
    m_nVersion = archive.ReadUInt32();
    // Both limits are accepted: 0x24000 and 0x28000 pass, 0x23FFF and 0x28001 throw.
    if (m_nVersion < kOldestVersion)
        throw CGlimException("File was saved using old Glim editor. Please, update this .glim file.");
    if (m_nVersion > kNewestVersion)
        throw CGlimException(
            "File was saved using new Glim editor. Please, make sure your are using SDK from the same distribution.");

    m_meshes.Read(archive);

    const int32_t nShapes = archive.ReadCount(CGlimShape::GetLeastSize(m_nVersion));
    for (int32_t i = 0; i < nShapes; ++i) {
        // Added before it is read, so the vector already owns it if Read throws. The vector holds
        // pointers, so its growth does not move the shape objects that others point to.
        m_shapes.push_back(std::make_unique<CGlimShape>());
        m_shapes.back()->Read(archive, m_nVersion, m_pLibrary->GetShapeProvider());
    }

    const SGlimReadContext context{archive, m_nVersion, this};
    const int32_t nEmitters = archive.ReadCount(CGlimEmitterTemplate::GetLeastSize(m_nVersion));
    for (int32_t i = 0; i < nEmitters; ++i) {
        m_emitters.push_back(std::make_unique<CGlimEmitterTemplate>(this, nullptr));
        m_emitters.back()->Read(context, 0);
    }

    // Has to wait until all emitters are read; any earlier, shapes would look unused merely
    // because their layers were not loaded yet.
    if ((m_pLibrary->GetFlags() & CGlimLibrary::kFlagKeepUnusedShapes) == 0)
        DropUnusedShapes();
    m_meshes.BuildVertexBuffers(m_pLibrary->GetGraphics());

    archive.ReadUInt32();
    uint32_t reserved[kReservedBlockWords];
    archive.ReadBytes(reserved, sizeof(reserved));
}

void CGlimFile::DropUnusedShapes()
{
    std::set<const CGlimShape*> used;
    for (const std::unique_ptr<CGlimEmitterTemplate>& pEmitter : m_emitters)
        CollectUsedShapes(*pEmitter, used);
    // Compares addresses, not ids. An unused shape loses its frames but stays in m_shapes, so
    // FindShape can still return it.
    for (const std::unique_ptr<CGlimShape>& pShape : m_shapes)
        if (!used.count(pShape.get()))
            pShape->DropFrames();
}

CGlimShape* CGlimFile::FindShape(uint32_t nId) const
{
    for (const std::unique_ptr<CGlimShape>& pShape : m_shapes)
        if (pShape->m_nId == nId)
            return pShape.get();
    return nullptr;
}

CGlimEmitterTemplate* CGlimFile::GetTemplate(int32_t nIndex) const
{
    if (nIndex < 0 || nIndex >= static_cast<int32_t>(m_emitters.size()))
        return nullptr;
    return m_emitters[static_cast<size_t>(nIndex)].get();
}

void CGlimFile::ReleaseDeviceObjects()
{
    for (const std::unique_ptr<CGlimShape>& pShape : m_shapes)
        for (const std::unique_ptr<CGlimShapeFrame>& pFrame : pShape->m_frames)
            pFrame->ReleaseTexture();
}

IGlimEmitter* CGlimFile::CreateEmitter(const char* pName)
{
    IGlimEmitter* pTemplate = FindEmitter(pName);
    // The name is replaced by "" for the message because a null pointer must not reach %s. The
    // cast below holds since FindEmitter returns only entries of m_emitters.
    if (!pTemplate)
        throw CGlimException("Unable to find Glim emitter '%s'", pName ? pName : "");
    return new CGlimEmitter(static_cast<CGlimEmitterTemplate*>(pTemplate), nullptr);
}

IGlimEmitter* CGlimFile::FindEmitter(const char* pName)
{
    for (const std::unique_ptr<CGlimEmitterTemplate>& pEmitter : m_emitters)
        if (pEmitter->Name.EqualsCStr(pName))
            return pEmitter.get();
    return nullptr;
}

void CGlimFile::RestoreDeviceObjects()
{
    for (const std::unique_ptr<CGlimShape>& pShape : m_shapes)
        for (const std::unique_ptr<CGlimShapeFrame>& pFrame : pShape->m_frames)
            if (pFrame->m_pTexture)
                pFrame->m_pTexture->Restore();
}

void CGlimFile::GetMemoryUsage(uint32_t& nSystem, uint32_t& nVideo)
{
    // The outputs are overwritten, not added to. Mesh buffers are not part of the sums.
    nSystem = 0;
    nVideo = 0;
    for (const std::unique_ptr<CGlimShape>& pShape : m_shapes)
        for (const std::unique_ptr<CGlimShapeFrame>& pFrame : pShape->m_frames)
            if (pFrame->m_pTexture) {
                uint32_t nFrameSystem = 0;
                uint32_t nFrameVideo = 0;
                pFrame->m_pTexture->GetMemoryUsage(nFrameSystem, nFrameVideo);
                nSystem += nFrameSystem;
                nVideo += nFrameVideo;
            }
}

}  // namespace GlimParticles
