// The chapter view of the menu scene and the bonus chapter's start.

#include "game/mainmenu/MainMenuState.h"

#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObject.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceSpriteFiles.h"

#include <algorithm>
#include <cmath>

void CMainMenuState::PrepareChapterView() { m_nChapterIndex = -1; }

void CMainMenuState::PlayBonusChapter() {}

void CMainMenuState::SetBonusChapterPicture(bool /*bMain*/, bool /*bShown*/) {}

void CMainMenuState::DrawBonusChapterHint() {}

void SetLayerAlpha(PlaceSDK::CPlaceLayer& layer, float fAlpha)
{
    // The colour goes through its packed bytes, as the objects keep it.
    const float fQuantized = std::round(std::clamp(fAlpha, 0.0f, 1.0f) * 255.0f) / 255.0f;
    for (PlaceSDK::CPlaceObject* pObject : layer.GetObjects()) {
        Engine::CColor color = pObject->GetColor();
        color.a = fQuantized;
        pObject->SetColor(color);
    }
}

void SetSpriteObjectsAlpha(PlaceSDK::CPlaceLayer& layer, float fAlpha, const Engine::CString& sprite)
{
    for (PlaceSDK::CPlaceObject* pObject : layer.GetObjects()) {
        auto* pSprite = Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(pObject);
        if (pSprite == nullptr || pSprite->GetSprite() == nullptr || !pSprite->GetSprite()->m_name.Equals(sprite.CStr()))
            continue;
        Engine::CColor color = pSprite->GetColor();
        color.a = fAlpha;
        pSprite->SetColor(color);
    }
}
