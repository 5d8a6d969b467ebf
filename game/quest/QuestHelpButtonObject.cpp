// The location's help button at work: its text, its glow under the pointer, the balloon a click shows and its
// drawing.

#include "game/quest/QuestHelpButtonObject.h"

#include "engine/core/LocaleManager.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "game/part/QuestObjectHost.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceQueries.h"

#include <algorithm>
#include <cmath>

// Shows a help text in the host's balloon and draws a button with a glow. The text is looked up
// once when the block is read and reused by each click. The glow is a single level that OnHover
// raises, UpdateStep lowers and Render uses as the weight of a second drawing over the first.
CQuestHelpButtonObject::~CQuestHelpButtonObject() = default;

void CQuestHelpButtonObject::ReadObjectBlock()
{
    m_helpText = GetObjectHost().GetLocale().FindString(
        PlaceSDK::GetStringSetting(m_pObjectBlock->GetMaster()->m_properties, "HelpTextID"));
}

void CQuestHelpButtonObject::UpdateStep(double /*fTime*/, double fStep, bool /*bCurrent*/)
{
    RefreshHover();
    // The glow loses 1 a second and OnHover adds 2, so under the pointer a step of 0.1 s nets a
    // gain of 0.1, and a full glow is gone one second after the pointer leaves.
    m_fGlow = std::clamp(m_fGlow - static_cast<float>(fStep), 0.0f, 1.0f);
}

void CQuestHelpButtonObject::OnHover(double /*fTime*/, double fStep)
{
    if (m_bEnabled && !GetObjectHost().IsTouchPlay())
        m_fGlow = std::clamp(m_fGlow + 2.0f * static_cast<float>(fStep), 0.0f, 1.0f);
}

void CQuestHelpButtonObject::OnClick(double /*fTime*/, double /*fStep*/)
{
    // A button without a location gets an empty reference here and so takes the default balloon
    // below.
    const Engine::CRefPtr<PlaceSDK::CPlaceFile> pPlace =
        m_pLocation != nullptr ? m_pLocation->GetPlace() : Engine::CRefPtr<PlaceSDK::CPlaceFile>();
    // A place without the layer has no rectangle to point at: the balloon stands where it stands by default.
    PlaceSDK::CPlaceLayerInstance* pLayer = pPlace.IsLive() ? pPlace->FindLayer("bg") : nullptr;
    if (pLayer == nullptr) {
        GetObjectHost().ShowHintBalloonText(m_helpText, false, false, false, 0, false, 0, 0);
        return;
    }
    const Engine::Geometry::CRect rect =
        PlaceSDK::ObjectScreenRect(pLayer->GetObject("rect")->GetObject().GetTransform());
    // The rectangle lies in the place's coordinates, while the balloon is given a point after the
    // view transform, so the centre is converted first.
    const Engine::Geometry::CVector2 point = GetObjectHost().GetViewTransform().TransformPoint(
        {(rect.left + rect.right) / 2.0f, (rect.top + rect.bottom) / 2.0f});
    GetObjectHost().PlayButtonClick();
    // Adding 0.5 before the floor rounds to the nearest whole number, also below zero: 10.6
    // becomes 11 and -10.6 becomes -11.
    GetObjectHost().ShowHintBalloonText(m_helpText, true, false, false, 0, false,
                                        static_cast<int32_t>(std::floor(point.x + 0.5f)),
                                        static_cast<int32_t>(std::floor(point.y + 0.5f)));
}

void CQuestHelpButtonObject::Render(float fAlpha)
{
    if (m_pPlaceObject == nullptr || IsHidden())
        return;
    auto* pSprite = Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(&m_pPlaceObject->GetObject());
    Engine::Graphics::CGraphics* pGraphics = GetObjectHost().GetGraphicsDriver();
    // Anything but a plain sprite, or a missing graphics driver, draws nothing.
    if (pSprite == nullptr || pSprite->GetTypeId() != PlaceSDK::CPlaceObject::TYPE_SPRITE || pGraphics == nullptr)
        return;
    Engine::Graphics::CDrawContext context(pGraphics);
    pSprite->m_nSpriteFlags |= PlaceSDK::CPlaceSpriteObject::SPRITE_GRAPHICS_DIRTY;
    PlaceSDK::SetFrameClamped(*m_pPlaceObject, 0);
    m_pPlaceObject->Draw(context, 0.0f, 0.0f, false, fAlpha);
    if (m_fGlow > 0.0f) {
        const Engine::Graphics::CSpriteInstance* pInstance = pSprite->GetSpriteInstance();
        const int32_t nFrames = pInstance != nullptr ? Engine::Graphics::SpriteFrameCount(*pInstance) : 0;
        // A sprite with a single frame is drawn over itself, so it still changes with the glow.
        PlaceSDK::SetFrameClamped(*m_pPlaceObject, nFrames >= 2 ? 1 : 0);
        // The glow is scaled by the caller's alpha as well: 0.5 with a glow of 0.4 draws at 0.2.
        m_pPlaceObject->Draw(context, 0.0f, 0.0f, false, fAlpha * m_fGlow);
    }
    context.Flush();
}
