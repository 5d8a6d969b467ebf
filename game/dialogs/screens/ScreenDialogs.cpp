/*
 * Turns a layer of a place file into live controls through the application's desktop and controls
 * builder, measures places, and draws a finished dialog. BuildScreenDialog rests on
 * BuildLayerControls and adds the demand that the result is a CPuzzleDlg. Building throws when
 * something it needs is absent, while drawing quietly does nothing.
 */
#include "game/dialogs/screens/ScreenDialogs.h"

#include "engine/controls/BaseControl.h"
#include "engine/controls/ControlsBuilder.h"
#include "engine/controls/Desktop.h"
#include "engine/controls/DesktopManager.h"
#include "engine/core/Exception.h"
#include "engine/core/Rect.h"
#include "game/dialogs/PuzzleDlg.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceQueries.h"

#include <algorithm>

using Engine::CRefPtr;

CRefPtr<Engine::Controls::CBaseControl> BuildLayerControls(Engine::CApplication* pApp, PlaceSDK::CPlaceFile& place,
                                                           const char* pLayer, Engine::Controls::CBaseControl* pParent) {
    // A null application leaves both pointers null, so it ends in the same exception as a missing
    // desktop root or builder.
    auto* pDesktop = pApp != nullptr ? dynamic_cast<Engine::Controls::CDesktopManager*>(pApp->GetDesktop()) : nullptr;
    auto* pBuilder = pApp != nullptr ? dynamic_cast<Engine::Controls::CControlsBuilder*>(pApp->GetBuilder()) : nullptr;
    if (pDesktop == nullptr || pDesktop->GetRoot() == nullptr || pBuilder == nullptr)
        throw Engine::CException("BuildLayerControls(...) : FAILED : No controls builder for layer '%s'", pLayer);
    PlaceSDK::CPlaceLayer* pPlaceLayer = place.GetLayer(pLayer)->GetLayer();
    return pBuilder->CreateControls(
        CRefPtr<Engine::Controls::CBaseControl>(pParent != nullptr ? pParent : pDesktop->GetRoot()), pPlaceLayer,
        nullptr);
}

CRefPtr<CPuzzleDlg> BuildScreenDialog(Engine::CApplication* pApp, PlaceSDK::CPlaceFile& place, const char* pLayer) {
    CRefPtr<Engine::Controls::CBaseControl> pControl = BuildLayerControls(pApp, place, pLayer);
    CRefPtr<CPuzzleDlg> pDialog(dynamic_cast<CPuzzleDlg*>(pControl.Get()));
    if (!pDialog) {
        // The controls are already built here, so one of the wrong type is destroyed before the
        // throw. A null result skips this and reports the same error.
        if (pControl)
            pControl->Destroy();
        throw Engine::CException("Layer '%s' in place file '%s' is no dialog", pLayer, place.GetPath().CStr());
    }
    return pDialog;
}

// Measures from the origin to the furthest right and bottom edges, which may come from different
// objects: edges at (800, 600) and (1024, 300) give 1024 x 600. Left and top are ignored, and a
// place without objects gives 0 x 0.
void PlaceExtent(const PlaceSDK::CPlaceFile& place, int32_t& nWidth, int32_t& nHeight) {
    nWidth = 0;
    nHeight = 0;
    for (int32_t nLayer = 0; nLayer < place.GetLayerCount(); ++nLayer)
        for (const PlaceSDK::CPlaceObject* pObject : place.GetLayer(nLayer)->GetObjects()) {
            const Engine::Geometry::CIntRect r = PlaceSDK::PlaceObjectScreenRect(*pObject);
            nWidth = std::max(nWidth, r.right);
            nHeight = std::max(nHeight, r.bottom);
        }
}

void PlaceDesignSize(const PlaceSDK::CPlaceFile& place, int32_t& nWidth, int32_t& nHeight) {
    nWidth = Engine::CGameApplication::kDesignWidth;
    nHeight = Engine::CGameApplication::kDesignHeight;
    if (const PlaceSDK::CPlaceObjectInstance* pWorkspace = place.FindObject("workspace")) {
        const Engine::Geometry::CIntRect size = PlaceSDK::PlaceObjectScaledSize(pWorkspace->GetObject());
        // Both sides must be positive to replace the default; a workspace of 1600 x 0 keeps the
        // whole design size rather than mixing the two.
        if (size.right > 0 && size.bottom > 0) {
            nWidth = size.right;
            nHeight = size.bottom;
        }
    }
}

void DrawScreenDialog(Engine::CApplication* pApp, Engine::Controls::CBaseControl* pDialog) {
    // A dialog that is no longer alive is skipped, so a caller may still hold its pointer when
    // asking for a draw.
    if (pApp == nullptr || pDialog == nullptr || !pDialog->IsAlive())
        return;
    if (auto* pDesktop = dynamic_cast<Engine::Controls::CDesktopManager*>(pApp->GetDesktop()))
        pDesktop->DrawWindow(pDialog, nullptr);
}
