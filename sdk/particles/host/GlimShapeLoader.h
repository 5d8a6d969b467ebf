#pragma once
// Particle shapes whose images are animated sprites of ".spr" files: the shape loader opens the sprite file of a
// shape in the shape context of the particle file being read (a sprite-file list of its own over the renderer's
// sprite-file manager, which the particle file keeps, so the sprite files live as long as it does), and the sprite
// source hands the library the frames of a sprite, refusing sprites whose frames were cropped or cut into parts.

#include "engine/graphics/sprites/SprFileManager.h"
#include "sdk/particles/GlimHost.h"

#include <cstdint>

namespace Engine {

// The shape context of one particle file: the sprite files its shapes opened.
using CGlimShapeContext = Graphics::CSprFileHolder;

class CGlimSpriteShapeSource : public GlimParticles::IGlimShapeSource {
public:
    explicit CGlimSpriteShapeSource(CRefPtr<Graphics::CSprFile> pFile) : m_pFile(std::move(pFile)) {}

    // The sprite file's name; null when it is empty.
    const char* GetName() const;
    // The frames of the named sprite (1 for one without frames) once every frame passed the crop check. Throws
    // "Can't find anim sprite '%s' in '%s'", "Sprite named '%s' in '%s' has more than one frame part" or "Sprite
    // named '%s' in '%s' has been cropped. Please make sure 'Auto Crop' is off for Glim shapes.".
    int32_t GetFrameCount(const char* pName) override;
    // The page texture of a frame with the frame's texture rectangle and its size at the sprite's scale; null and
    // a size of 0 for a frame the sprite does not have.
    GlimParticles::GlimGraphics::IGlimTexture* GetFrame(const char* pName, int32_t nIndex, int32_t& nWidth,
                                                        int32_t& nHeight, float& fLeft, float& fTop, float& fRight,
                                                        float& fBottom) override;

    const CRefPtr<Graphics::CSprFile>& GetFile() const { return m_pFile; }

private:
    void CheckFrames(const Graphics::SprFile::CAnimSprite& sprite) const;

    CRefPtr<Graphics::CSprFile> m_pFile;
};

class CGlimShapeLoader : public GlimParticles::IGlimShapeProvider {
public:
    // The context the next shapes open their sprite files in; none between file loads.
    void SetContext(CRefPtr<CGlimShapeContext> pContext) { m_pContext = std::move(pContext); }
    const CRefPtr<CGlimShapeContext>& GetContext() const { return m_pContext; }
    // Set: sprite files open with their textures left to the loading steps, as the particle file's own device
    // objects are; clear: their textures are made at once.
    void SetLookupMode(uint8_t nMode) { m_nLookupMode = nMode; }
    uint8_t GetLookupMode() const { return m_nLookupMode; }

    // The sprite file of the path in the current context; null without a context. A sprite file that cannot be
    // opened throws "Error occurred during loading spr file for Glim shape '%s': '%s'".
    GlimParticles::IGlimShapeSource* OpenShape(const char* pSourceName, const char* pName) override;
    void CloseShape(GlimParticles::IGlimShapeSource* pSource) override { delete pSource; }

private:
    CRefPtr<CGlimShapeContext> m_pContext;
    uint8_t m_nLookupMode = 0;
};

}  // namespace Engine
