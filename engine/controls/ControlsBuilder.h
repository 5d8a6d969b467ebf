#pragma once
// Turns place layers into live control trees: each place object names a registered control class, which is
// created through the type registry, given the object's id and (literal or localized) text, placed from the
// object's rectangle and left to read its own style words. Any registered class derived from CBaseControl
// serves, the game's own included.

#include "engine/app/ApplicationDrivers.h"
#include "engine/core/Referenced.h"

#include <cstdint>

namespace PlaceSDK {
class CPlaceLayer;
class CPlaceObject;
}  // namespace PlaceSDK

namespace Engine::Controls {

class CBaseControl;
class CDesktopManager;

class CControlsBuilder : public IControlsBuilder {
public:
    explicit CControlsBuilder(CDesktopManager* pDesktop) : m_pDesktop(pDesktop) {}
    ~CControlsBuilder() override;

    CDesktopManager* GetDesktop() const { return m_pDesktop; }
    // Stored once the application has loaded its locale; "text_id" cannot be resolved before.
    void SetLocaleManager(CLocaleManager* pLocale) override { m_pLocale = pLocale; }
    CLocaleManager* GetLocaleManager() const { return m_pLocale; }

    // One control of the object's "class", attached to the parent and placed relative to the reference object.
    // Failures throw CException; controls attached before a failure stay attached.
    CRefPtr<CBaseControl> CreateControlFromPlaceObject(PlaceSDK::CPlaceObject* pObject,
                                                       PlaceSDK::CPlaceObject* pReference,
                                                       CRefPtr<CBaseControl> pParent);
    // The layer's first object as the root (a dialog class), every further object ("clone" times) as its child
    // placed relative to the first object; then the root's OnControlsCreated. The layer must not be empty.
    CRefPtr<CBaseControl> CreateControls(CRefPtr<CBaseControl> pParent, PlaceSDK::CPlaceLayer* pLayer,
                                         PlaceSDK::CPlaceObject* pReference);

    // The registered factory of the application's builder; null when the desktop is not the controls' own.
    static IControlsBuilder* CreateForApplication(IControlsDesktop* pDesktop);

private:
    CDesktopManager* m_pDesktop;
    CLocaleManager* m_pLocale = nullptr;
};

}  // namespace Engine::Controls
