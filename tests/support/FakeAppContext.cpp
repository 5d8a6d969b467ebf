/*
 * An application that stands on test doubles for the renderer and the system services and records
 * the hooks called on it. The constructor installs the fake services and the null renderer's
 * factory; the renderer is made by the first call of Graphics(), which passes on the orientation
 * and display set until then. SetDisplay and SetOrientation keep their values and also hand them
 * to a renderer that already exists.
 */
#include "tests/support/FakeAppContext.h"

#include "engine/core/MemFile.h"
#include "tests/support/FakeSystemServices.h"

#include <algorithm>

namespace TestSupport {

CFakeAppContext::CFakeAppContext() {
    m_appName = "QV Graphics Test";
    auto services = std::make_unique<CFakeSystemServices>();
    // Taken before the move below, which leaves the local pointer empty.
    m_pFakeServices = services.get();
    SetSystemServices(std::move(services));
    // Each record is changed in place, so whichever driver is chosen makes a null renderer.
    for (Engine::CGraphicsDriverRecord& record : GetGraphicsDriverList())
        record.m_factory = &CGraphics_Null::Factory;
}

CFakeAppContext::~CFakeAppContext() {
    // The renderer goes while the application it reports to still exists.
    delete m_pGraphics;
    // The base destructor runs after this body and must not find the deleted renderer.
    m_pGraphics = nullptr;
}

CGraphics_Null& CFakeAppContext::Graphics() {
    if (!m_pGraphics) {
        auto* pGraphics = new CGraphics_Null(GetInput());
        m_pGraphics = pGraphics;
        m_bGraphicsDestroyed = false;
        pGraphics->m_nOrientation = m_nOrientation;
        pGraphics->SetRestoreHost(this);
        pGraphics->UseScriptedMessages();
        // A desktop without a size counts as not set, and the renderer keeps what it started with.
        if (m_desktopMode.m_nWidth > 0 && m_desktopMode.m_nHeight > 0)
            pGraphics->SetDisplay(m_desktopMode, m_displayModes);
    }
    return *static_cast<CGraphics_Null*>(m_pGraphics);
}

bool CFakeAppContext::CreateGraphics(const Engine::Graphics::CVideoMode& mode) {
    return Graphics().Create("QV Graphics Test", mode);
}

void CFakeAppContext::SetDisplay(const Engine::CDisplayMode& desktop, const std::vector<Engine::CDisplayMode>& modes) {
    m_desktopMode = desktop;
    m_displayModes = modes;
    if (m_pGraphics)
        static_cast<CGraphics_Null*>(m_pGraphics)->SetDisplay(desktop, modes);
}

void CFakeAppContext::SetOrientation(int32_t nTurns) {
    m_nOrientation = nTurns;
    if (m_pGraphics)
        m_pGraphics->m_nOrientation = nTurns;
}

// Compares whole entries: RunTasks(true, 0) records "Idle 1 0", which Count("Idle") does not
// count.
int CFakeAppContext::Count(const std::string& hook) const {
    return static_cast<int>(std::count(m_hooks.begin(), m_hooks.end(), hook));
}

void CFakeAppContext::SetSettings(const std::string& xml) {
    CMemFile stream(xml.data(), static_cast<int>(xml.size()));
    m_bHasSettings = false;
    m_settings.Parse(stream);
    // A text that leaves no root element counts as no settings.
    m_bHasSettings = m_settings.GetRoot() != nullptr;
}

bool CFakeAppContext::OnGraphicsCreate() {
    m_hooks.push_back("OnGraphicsCreate");
    return m_bGraphicsCreateAnswer;
}

void CFakeAppContext::RunTasks(bool bWait, int32_t nValue) {
    m_hooks.push_back("Idle " + std::to_string(bWait ? 1 : 0) + " " + std::to_string(nValue));
}

void CFakeAppContext::OnActivate(bool bActive) {
    m_hooks.push_back(std::string("Activate ") + (bActive ? "1" : "0"));
    CApplication::OnActivate(bActive);
}

void CFakeAppContext::OnMouseMove(int32_t x, int32_t y) {
    m_hooks.push_back("Move " + std::to_string(x) + " " + std::to_string(y));
}

void CFakeAppContext::RequestFullscreenToggle() {
    m_hooks.push_back("AltEnter");
    CApplication::RequestFullscreenToggle();
}

void CFakeAppContext::FitVideoMode(Engine::Graphics::CVideoMode& mode) {
    m_hooks.push_back("VideoMode");
    if (m_bFitModes)
        CApplication::FitVideoMode(mode);
    else if (m_fitMode)
        m_fitMode(mode);
}

void CFakeAppContext::AddFontString(const Engine::CString& fontId, char16_t character, const Engine::CWString& text) {
    m_hooks.push_back("MissingCharacter");
    // A null text is kept as an empty one, since a string cannot be built from a null pointer.
    m_missing.push_back({fontId.CStr(), character, std::u16string(text.CStr() ? text.CStr() : u"")});
}

void CFakeAppContext::RestoreParticleObjects() {
    if (m_bHasParticles)
        m_hooks.push_back("RestoreParticles");
}

}  // namespace TestSupport
