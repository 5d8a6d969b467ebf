#pragma once
// The engine's side of the particle library: one application-wide manager that owns the library, shares loaded
// particle files by path among the owners' particle systems, makes their device objects through the loading steps
// and reports their memory.

#include "engine/app/ApplicationDrivers.h"
#include "engine/app/LoadingRunner.h"
#include "engine/core/ResourceFileList.h"
#include "sdk/particles/GlimParticles.h"
#include "sdk/particles/host/GlimGraphicsDevice.h"
#include "sdk/particles/host/GlimParticleFile.h"
#include "sdk/particles/host/GlimPrepareStep.h"
#include "sdk/particles/host/GlimShapeLoader.h"

#include <cstdint>
#include <memory>
#include <vector>

class CStream;

namespace Engine {

class CGlimParticleSystem;

// The application's particle file manager: the library, its graphics adapter and shape loader, and the cache of
// loaded files by path.
class CGlimFileManager : public IParticleFileManager, public ILoadingWorkSource {
public:
    // Encoded images decoded by the graphics, 3D vertices.
    static constexpr uint32_t kLibraryFlags = 3;
    static constexpr int32_t kReadBufferSize = 0x8000;

    // Makes the particle library, and over a renderer the graphics adapter and the shape loader that InitGraphics
    // hands it. Without a renderer the caller gives the library a graphics of its own, and shapes from sprite files
    // cannot be opened.
    explicit CGlimFileManager(Graphics::CGraphics* pGraphics = nullptr);
    ~CGlimFileManager() override;
    CGlimFileManager(const CGlimFileManager&) = delete;
    CGlimFileManager& operator=(const CGlimFileManager&) = delete;

    // Hands the adapter and the shape loader to the library, which makes its particle vertex buffer; false (with the
    // failure logged) without a renderer or when the buffer cannot be made.
    bool InitGraphics();
    // Invalidates the device objects, releases what the library made for every file still alive, releases the
    // library's graphics and deletes the library; a second call does nothing.
    void Shutdown() override;
    void InvalidateDeviceObjects() override;
    // The block "GlimFileManager": each file with its memory, then the totals.
    void ReportFiles() override;

    // The cached file of the path with one more use, or the file read anew. Throws "CFileManager::CFile::Open(...)
    // : FAILED : Can't open file '%s'" for a missing file and the library's message for one it cannot read.
    CRefPtr<CGlimParticleFile> OpenFile(const CString& path, bool bDeferPreparation);
    // Reads the particle file at the stream's position; its shapes open their sprite files in a new shape context,
    // deferred like the file's own device objects.
    CRefPtr<CGlimParticleFile> ReadFile(CStream& stream, const CString& path, bool bDeferPreparation);
    // One use of the file's path less; the cache lets it go at zero.
    void ReleaseFile(const CRefPtr<CGlimParticleFile>& pFile);

    int32_t GetFileCount() const { return m_files.GetCount(); }
    // The cache's use count of the path; 0 when it is not cached.
    int32_t GetUseCount(const CString& path);
    FileNameMap<CGlimParticleFile>& GetFiles() { return m_files; }

    // A preparation step of the runner's mode when some file of its group is not ready.
    CRefPtr<CLoadingWork> CollectWork(int32_t nMode) override;
    const ClassTypeNode* GetWorkType() const override { return CGlimPrepareStep::GetStaticType(); }

    GlimParticles::IGlimParticleLibrary* GetLibrary() const { return m_pLibrary; }
    bool IsLibraryInitialized() const { return m_pLibrary != nullptr; }
    // Null without a renderer.
    CGlimGraphicsDevice* GetDevice() const { return m_pDevice.get(); }
    CGlimShapeLoader* GetShapeLoader() const { return m_pShapeLoader.get(); }

    // Particle systems over the manager, told when it goes.
    void AttachSystem(CGlimParticleSystem* pSystem);
    void DetachSystem(CGlimParticleSystem* pSystem);

private:
    Graphics::CGraphics* m_pGraphics;
    GlimParticles::IGlimParticleLibrary* m_pLibrary = nullptr;
    // Declared before the cache: files left in it at destruction give their textures and shape sources back to
    // these.
    std::unique_ptr<CGlimGraphicsDevice> m_pDevice;
    std::unique_ptr<CGlimShapeLoader> m_pShapeLoader;
    FileNameMap<CGlimParticleFile> m_files;
    // Every file read, cached or not: owners may hold files past the cache.
    std::vector<CWeakPtr<CGlimParticleFile>> m_made;
    std::vector<CGlimParticleSystem*> m_systems;
};

}  // namespace Engine
