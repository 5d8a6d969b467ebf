/*
 * Steps a place's running content through time: mesh instances are updated with the place time
 * less what they spent culled, and animated sprites get the frame that belongs to that time. Both
 * loops reach the run-time state through the object's instance and pass over objects that have
 * none. Culling of meshes depends on the graphics transform as well as on a flag. A separate
 * helper marks the loaded sprite files of a list.
 */
#include "engine/graphics/Graphics.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceQueries.h"
#include "sdk/place/PlaceSprFileList.h"

namespace PlaceSDK {

bool CPlaceFile::IsCullingOn() const
{
    return m_pGraphics && (m_pGraphics->IsTransformIdentity() || m_pGraphics->IsTransformAxisAligned()) &&
           m_pGraphics->m_bCullOffscreen;
}

void CPlaceFile::UpdateMeshes(bool bForce, float x, float y, bool bCheckVisibility, double dTime, double dDelta)
{
    for (CPlaceMeshObject* pMesh : m_meshes) {
        auto* pInstance = dynamic_cast<CPlaceMeshInstance*>(pMesh->GetInstance());
        if (!pInstance)
            continue;
        if (!bForce && bCheckVisibility) {
            if (IsHiddenInChain(*pMesh) || pMesh->IsClear())
                continue;
        }
        if (!bForce && pMesh->m_bRenderFlag2 && IsCullingOn()) {
            Engine::Geometry::CRect rect = ObjectScreenRect(pMesh->GetTransform());
            rect.left += x;
            rect.right += x;
            rect.top += y;
            rect.bottom += y;
            const Engine::Graphics::CFloatRect area = m_pGraphics->MapToScreen();
            const Engine::Geometry::CRect visible{area.m_fLeft, area.m_fTop, area.m_fRight, area.m_fBottom};
            if (!Engine::Geometry::CRect::Intersects(rect, visible)) {
                // Time spent culled is banked, so the mesh resumes where it stopped: after skips
                // of 0.5 in total, a dTime of 10 reaches Update as 9.5. Hidden or clear meshes
                // bank nothing.
                pInstance->m_dSkippedTime += dDelta;
                continue;
            }
        }
        pMesh->Update(dTime - pInstance->m_dSkippedTime, dDelta);
    }
}

void CPlaceFile::UpdateSpriteFrames(double dTime)
{
    for (CPlaceSpriteObject* pSprite : m_animatedSprites) {
        // Being in the list is not enough; the flag decides at the moment of the update.
        if (!(pSprite->m_nSpriteFlags & CPlaceSpriteObject::SPRITE_ANIMATED))
            continue;
        const Engine::Graphics::CSpriteInstance* pInstance = pSprite->GetSpriteInstance();
        if (!pInstance || !pInstance->m_pSprite)
            continue;
        const SprSDK::CAnimSpriteData& sprite = *pInstance->m_pSprite;
        const int32_t nFrame = Engine::Graphics::SprFile::CAnimSprite::GetFrameIndex(
            static_cast<float>(dTime), static_cast<int32_t>(sprite.m_Frames.size()), sprite.m_Animation);
        pSprite->SetFrame(nFrame);
    }
}

void MarkListEntriesDirty(CPlaceSpriteFileList& list)
{
    for (int32_t i = 0; i < list.GetFileCount(); ++i) {
        auto* pFile = dynamic_cast<CPlaceSprFile*>(list.GetFile(i));
        if (pFile && pFile->GetSprFile())
            pFile->GetSprFile()->m_bApplicationWide = true;
    }
}

}  // namespace PlaceSDK
