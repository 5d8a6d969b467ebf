#pragma once
// A loaded ".glim" file: its mesh library, its shapes and its emitter templates, all in file order.

#include "sdk/particles/GlimMesh.h"
#include "sdk/particles/GlimParticles.h"
#include "sdk/particles/GlimShape.h"
#include "sdk/particles/GlimTemplate.h"

#include <cstdint>
#include <memory>
#include <vector>

class CArchive;

namespace GlimParticles {

class CGlimLibrary;

class CGlimFile : public IGlimFile {
public:
    // The "GLIM" magic as one little-endian word, and the versions this reader accepts.
    static constexpr uint32_t kMagic = 0x4D494C47;
    static constexpr uint32_t kOldestVersion = 0x24000;
    static constexpr uint32_t kNewestVersion = 0x28000;

    explicit CGlimFile(CGlimLibrary* pLibrary);
    CGlimFile(const CGlimFile&) = delete;
    CGlimFile& operator=(const CGlimFile&) = delete;
    ~CGlimFile() override;

    // Reads the whole file from the archive's position, links its records, drops the images no layer uses (unless
    // the library keeps them) and builds the mesh vertex buffers.
    void Read(CArchive& archive);

    CGlimLibrary* GetLibrary() const { return m_pLibrary; }
    uint32_t GetVersion() const { return m_nVersion; }
    // The first shape of the id, or null.
    CGlimShape* FindShape(uint32_t nId) const;
    const CGlimMeshLibrary& GetMeshLibrary() const { return m_meshes; }
    const std::vector<std::unique_ptr<CGlimShape>>& GetShapes() const { return m_shapes; }
    CGlimEmitterTemplate* GetTemplate(int32_t nIndex) const;

    // IGlimFile
    void CreateDeviceObjects() override;
    void ReleaseDeviceObjects() override;
    IGlimEmitter* CreateEmitter(const char* pName) override;
    int32_t GetEmitterCount() override { return static_cast<int32_t>(m_emitters.size()); }
    IGlimEmitter* FindEmitter(const char* pName) override;
    IGlimEmitter* GetEmitter(int32_t nIndex) override { return GetTemplate(nIndex); }
    void RestoreDeviceObjects() override;
    int32_t RenderEmitters(IGlimEmitterList* pList) override;
    void GetMemoryUsage(uint32_t& nSystem, uint32_t& nVideo) override;
    void SetUserData(int32_t nValue) override { m_nUserData = nValue; }
    int32_t GetUserData() override { return m_nUserData; }

private:
    // Frees the frames of every shape no layer links to, sub-emitters' layers included.
    void DropUnusedShapes();

    CGlimLibrary* m_pLibrary;
    uint32_t m_nVersion = 0;
    int32_t m_nUserData = 0;
    // Destroyed in reverse: the templates first, then the shapes, then the meshes.
    CGlimMeshLibrary m_meshes;
    std::vector<std::unique_ptr<CGlimShape>> m_shapes;
    std::vector<std::unique_ptr<CGlimEmitterTemplate>> m_emitters;
};

}  // namespace GlimParticles
