#pragma once
// One loaded ".glim" file as the engine keeps it: the library's file, shared by every owner that loads its path,
// with the running emitter instances made from it and the shape context that keeps its shapes' sprite files alive.

#include "engine/core/Color.h"
#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "sdk/particles/GlimParticles.h"
#include "sdk/particles/host/GlimEmitterInstance.h"

#include <cstdint>
#include <vector>

namespace Engine {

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

}  // namespace Engine
