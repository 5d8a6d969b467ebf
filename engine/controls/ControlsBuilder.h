#pragma once
// Makes controls from place objects for the desktop it was made for.

#include "engine/app/ApplicationDrivers.h"

#include <cstdint>

namespace Engine::Controls {

class CControlsBuilder : public IControlsBuilder {
public:
    explicit CControlsBuilder(IControlsDesktop* pDesktop) : m_pDesktop(pDesktop) {}
    ~CControlsBuilder() override;

    IControlsDesktop* GetDesktop() const { return m_pDesktop; }
    // Stored once the application has loaded its locale.
    void SetLocaleManager(CLocaleManager* pLocale) override { m_pLocale = pLocale; }
    CLocaleManager* GetLocaleManager() const { return m_pLocale; }

    // The registered factory of the application's builder.
    static IControlsBuilder* CreateForApplication(IControlsDesktop* pDesktop);

private:
    IControlsDesktop* m_pDesktop;
    int32_t m_nValue = 0;
    CLocaleManager* m_pLocale = nullptr;
};

}  // namespace Engine::Controls
