#pragma once
// The engine's side of the particle library: one application-wide manager that owns the library and shares loaded
// particle files by path, the per-owner particle systems that hold the files they use, the loaded files with their
// running emitter instances, the loading steps that make their device objects, and the memory report.

#include "engine/app/ApplicationDrivers.h"
#include "engine/app/LoadingRunner.h"
#include "engine/core/Color.h"
#include "engine/core/Matrix23.h"
#include "engine/core/ResourceFileList.h"
#include "engine/core/ResourceReport.h"
#include "sdk/particles/GlimGraphicsDevice.h"
#include "sdk/particles/GlimParticles.h"
#include "sdk/particles/GlimShapeLoader.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CStream;

namespace Engine {

// One running effect: a live emitter of a file with the times and place its owner gives it.
class CGlimEmitterInstance : public CReferenced {
public:
    // Takes the emitter; start and last-alive time are the creation time.
    CGlimEmitterInstance(GlimParticles::IGlimEmitter* pEmitter, float fStartTime);
    ~CGlimEmitterInstance() override;
    CGlimEmitterInstance(const CGlimEmitterInstance&) = delete;
    CGlimEmitterInstance& operator=(const CGlimEmitterInstance&) = delete;

    GlimParticles::IGlimEmitter* GetEmitter() const { return m_pEmitter; }

    bool m_bFinished = false;
    float m_fStartTime;
    float m_fLastAliveTime;
    // Whether the last drawing showed any particle.
    uint8_t m_nAlive = 0;
    float m_fX = 0.0f;
    float m_fY = 0.0f;
    float m_fZ = 0.0f;
    uint8_t m_nEmitting = 1;

private:
    GlimParticles::IGlimEmitter* m_pEmitter;
};

// One loaded ".glim" file, shared by every owner that loads its path.
class CGlimParticleFile : public CReferenced {
public:
    // Takes the library file; the shape context keeps the sprite files of its shapes alive.
    CGlimParticleFile(const CString& name, CRefPtr<CReferenced> pShapeContext, GlimParticles::IGlimFile* pFile,
                      const CString& path);
    // Releases what the library made for the file.
    ~CGlimParticleFile() override;
    CGlimParticleFile(const CGlimParticleFile&) = delete;
    CGlimParticleFile& operator=(const CGlimParticleFile&) = delete;

    const CString& GetName() const { return m_name; }
    const CString& GetPath() const { return m_path; }
    // The cache key: the path.
    const CString& GetFileName() const { return m_path; }
    // Null once the library file is released.
    GlimParticles::IGlimFile* GetFile() const { return m_pFile; }
    const CRefPtr<CReferenced>& GetShapeContext() const { return m_pShapeContext; }

    // A new running instance of the named emitter; throws the library's message for an unknown name.
    CRefPtr<CGlimEmitterInstance> CreateEmitter(const CString& emitterName, float fStartTime);
    CRefPtr<CGlimEmitterInstance> GetEmitterAt(int32_t nIndex) const;
    int32_t GetEmitterCount() const { return static_cast<int32_t>(m_instances.size()); }
    void RemoveEmitter(const CGlimEmitterInstance* pInstance);
    // The colour multiplier of every instance's drawn particles.
    void SetColor(const CColor& color);
    // Draws every instance; an instance is alive when it drew a particle.
    void RenderAll();
    void RenderEmitter(const CGlimEmitterInstance* pInstance);
    // Finishes every instance whose emitter has shown no particles for longer than the linger time.
    void MarkFinished(float fTime);
    void RemoveDeadEmitters();
    void SimulateAll(float fTime, float fDt);
    void EmitAll(float fTime, float fDt);

    bool IsReady() const { return m_nReady != 0; }
    void CreateDeviceObjects();
    void ReleaseDeviceObjects();
    // Releases the device objects, the instances, the library file (whose shapes close through the shape loader)
    // and then the shape context. The file stays, empty, for whoever still holds it.
    void ReleaseLibraryFile();

    float m_fLingerTime = 0.2f;
    // Which preparation steps make this file's device objects.
    uint8_t m_nGroupMark = 0;

private:
    static void Render(CGlimEmitterInstance& instance);

    CString m_name;
    CString m_path;
    GlimParticles::IGlimFile* m_pFile;
    uint8_t m_nReady = 0;
    std::vector<CRefPtr<CGlimEmitterInstance>> m_instances;
    CRefPtr<CReferenced> m_pShapeContext;
};

// The resource report's totals of the particle files.
class CGlimMemoryCounter {
public:
    // Adds the file's figures and answers "Video Memory : %u, System Memory : %u"; the library's second figure is
    // where textures report their size, so it shows as video memory.
    CString AddFile(const CGlimParticleFile& file);
    // The totals in the same form.
    CString DescribeTotals() const;

    uint32_t m_nFirstTotal = 0;
    uint32_t m_nSecondTotal = 0;

private:
    static CString Describe(uint32_t nVideo, uint32_t nSystem);
};

class CGlimFileManager;
class CGlimParticleSystem;

// A loading step that makes the device objects of the cached files of one group that are not ready: mode 1 the
// files with the group mark, mode 2 those without, mode 0 all.
class CGlimPrepareStep : public CLoadingWork {
public:
    CGlimPrepareStep(CGlimFileManager* pManager, int32_t nMode) : m_pManager(pManager), m_nMode(nMode) {}
    static ClassTypeNode* GetStaticType();
    ClassTypeNode* GetType() const override;

    // Counts the files of the group that are not ready and keeps it as the step's size.
    int32_t CountSteps();
    // Walks the cache in path order up to the first file outside the group, preparing every file not ready.
    void Run();
    int32_t GetSize() const { return m_nSize; }

    int32_t GetUnitCount() override { return m_nSize; }
    // Each unit prepares the next file of the walk.
    void RunUnit(int32_t nIndex) override;

private:
    bool InGroup(const CGlimParticleFile& file) const;
    // Prepares the first file of the walk not ready; false when none is left.
    bool PrepareNext();

    CGlimFileManager* m_pManager;
    int32_t m_nMode;
    int32_t m_nSize = 0;
};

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

// The particle files one owner uses, loaded through the application's manager. A system may outlive its manager
// (a place file the renderer lets go only after the application's shutdown); it then loads nothing more.
class CGlimParticleSystem {
public:
    explicit CGlimParticleSystem(CGlimFileManager* pManager);
    ~CGlimParticleSystem();
    CGlimParticleSystem(const CGlimParticleSystem&) = delete;
    CGlimParticleSystem& operator=(const CGlimParticleSystem&) = delete;

    // Loads and lists the file, one more use of it; unless deferred, its device objects are made at once.
    CRefPtr<CGlimParticleFile> LoadFile(const CString& path, bool bDeferPreparation);
    // Loads with the device objects left to the loading steps.
    CRefPtr<CGlimParticleFile> LoadFileRef(const CString& path) { return LoadFile(path, true); }
    void MarkFinished(float fTime);
    void RemoveDeadEmitters();
    void SimulateAll(float fTime, float fDt);
    void EmitAll(float fTime, float fDt);
    // Hands every use of every file back to the manager and empties the list.
    void ReleaseAll();
    // The 3x4 map (rows of four, translation last) the vertices of every emitter of the files pass through when
    // drawn: a camera view's 2D view transform. The identity until set; emitters made later start from the identity.
    void SetTransform(const std::array<float, 12>& transform);
    const std::array<float, 12>& GetTransform() const { return m_transform; }

    int32_t GetFileCount() const { return m_files.GetFileCount(); }
    CRefPtr<CGlimParticleFile> GetFileAt(int32_t nIndex) const { return m_files.GetAt(nIndex); }

private:
    friend class CGlimFileManager;

    template <class F>
    void ForEachFile(F f) const
    {
        for (int32_t i = 0; i < m_files.GetFileCount(); ++i)
            f(*m_files.GetAt(i));
    }

    CGlimFileManager* m_pManager;
    CResourceFileList<CGlimParticleFile> m_files;
    // The uses taken of each listed file, in list order.
    std::vector<int32_t> m_uses;
    std::array<float, 12> m_transform = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f};
};

// The 2D view (a, b, tx; c, d, ty) just given to the renderer, as the 3x4 map a system's SetTransform takes, so that
// particles draw in the view of the sprites around them.
std::array<float, 12> ViewTransformRecord(const Geometry::CMatrix23& view);

}  // namespace Engine
