#pragma once
// Small steps several of the game part's files take alike: a control shown or hidden, work kept out of the game
// clock, the "appear" background of a dialog's place and the notebook button's open look.

#include "engine/controls/BaseControl.h"
#include "engine/core/Timer.h"
#include "game/dialogs/PuzzleButton.h"
#include "game/part/HudControlIds.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceLayer.h"

namespace PartSteps {

// The control shown or hidden; nothing without one.
inline void SetControlShown(Engine::Controls::CBaseControl* pControl, bool bShown)
{
    if (pControl == nullptr)
        return;
    if (bShown)
        pControl->m_nStyle |= Engine::Controls::STYLE_VISIBLE;
    else
        pControl->m_nStyle &= ~static_cast<uint32_t>(Engine::Controls::STYLE_VISIBLE);
}

// Runs the operation and keeps the time it took out of the game clock.
template <class F>
void OutOfGameTime(Engine::CTimer* pTimer, F operation)
{
    const Engine::CTimer::CPauseMark mark = Engine::CTimer::MarkPause(pTimer);
    operation();
    Engine::CTimer::ResumeFromMark(mark);
}

// The "bg" object of the place's layer "appear"; null without one.
inline PlaceSDK::CPlaceObject* FindAppearObject(PlaceSDK::CPlaceFile* pPlace)
{
    PlaceSDK::CPlaceLayerInstance* pLayer = pPlace != nullptr ? pPlace->FindLayer("appear") : nullptr;
    if (pLayer == nullptr)
        return nullptr;
    PlaceSDK::CPlaceLayer& layer = *pLayer->GetLayer();
    for (int32_t i = 0; i < layer.GetObjectCount(); ++i)
        if (layer.GetObject(i)->GetName().Equals("bg"))
            return layer.GetObject(i);
    return nullptr;
}

// The HUD's notebook button looks open or closed.
inline void SetBookButtonOpen(Engine::Controls::CBaseControl* pHud, bool bOpen)
{
    Engine::CRefPtr<Engine::Controls::CBaseControl> pButton =
        pHud != nullptr ? pHud->FindChild(HudIds::kBookButton) : nullptr;
    if (auto* pPuzzleButton = Engine::DynamicCast<CPuzzleButton>(pButton.Get()))
        pPuzzleButton->SetOpenLook(bOpen);
}

}  // namespace PartSteps
