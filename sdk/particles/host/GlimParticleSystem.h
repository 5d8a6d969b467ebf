#pragma once
// The particle files one owner (a part, a place file, a screen) uses, loaded through the application's particle
// file manager, and the view transform their emitters draw through.

#include "engine/core/Matrix23.h"
#include "engine/core/ResourceFileList.h"
#include "engine/core/String.h"
#include "sdk/particles/host/GlimParticleFile.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Engine {

class CGlimFileManager;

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
