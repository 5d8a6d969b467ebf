// What the game part gives the quest widget objects: the texture set of the canvases and a backup of the 2D
// transforms.

#include "engine/graphics/Graphics.h"
#include "engine/graphics/TextureManager.h"
#include "game/part/PartGame.h"

// Creates the canvases' texture set on first request, and copies six 2D transforms into a list
// held by the frame state, from which they can be put back. That list is positional: saving and
// restoring must agree on both its order and its length.
struct CPartGame::SCanvasTextures {
    explicit SCanvasTextures(Engine::Graphics::CTextureManager* pManager) : set(pManager) {}
    // The manager would report textures never given back.
    ~SCanvasTextures() { set.ReleaseAll(); }
    Engine::Graphics::CTextureSet set;
};

Engine::Graphics::CTextureSet* CPartGame::GetTextureSet()
{
    if (!m_pCanvasTextures) {
        Engine::Graphics::CGraphics* pGraphics = GetDrawGraphics();
        // Nothing is stored on this path, so a later call tries again once the graphics and its
        // texture manager exist.
        if (pGraphics == nullptr || pGraphics->GetTextureManager() == nullptr)
            return nullptr;
        m_pCanvasTextures = std::make_shared<SCanvasTextures>(pGraphics->GetTextureManager());
    }
    return &m_pCanvasTextures->set;
}

void CPartGame::SaveTransforms()
{
    m_frame.GetSavedTransforms() = {m_spaces.GetView(),
                                    m_spaces.GetWindow(),
                                    m_transition.GetLocationMatrix(),
                                    m_spaces.GetZoomedBackground(),
                                    m_spaces.GetZoomedBackgroundInverse(),
                                    m_spaces.GetTouchBase()};
}

void CPartGame::RestoreTransforms()
{
    // A list of any other length, such as an empty one, leaves the current transforms as they are.
    // The restored list is not cleared, so one save can serve several restores.
    if (m_frame.GetSavedTransforms().size() != 6)
        return;
    m_spaces.SetView(m_frame.GetSavedTransforms()[0]);
    m_spaces.SetWindow(m_frame.GetSavedTransforms()[1]);
    m_transition.SetLocationMatrix(m_frame.GetSavedTransforms()[2]);
    m_spaces.SetZoomedBackground(m_frame.GetSavedTransforms()[3], m_frame.GetSavedTransforms()[4]);
    m_spaces.SetTouchBase(m_frame.GetSavedTransforms()[5]);
}
