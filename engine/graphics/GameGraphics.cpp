#include "engine/graphics/GameGraphics.h"

#include "engine/core/Exception.h"
#include "engine/core/Logger.h"
#include "engine/graphics/DeviceObject.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/TextRenderer.h"
#include "engine/graphics/sprites/SprFileManager.h"
#include "engine/graphics/sprites/SpriteInstance.h"

#include <string>

namespace Engine::Graphics {

namespace {

// The game application takes its drawing services from here once a renderer is made; programs without the
// renderer's library keep drawing nothing.
const bool s_bRegistered = [] {
    CApplicationDrivers::SetGameGraphicsFactory(&CGameGraphics::Create);
    return true;
}();

}  // namespace

CGameGraphics::CGameGraphics(CGraphics* pGraphics, CGameApplication* pApp)
    : m_pGraphics(pGraphics), m_pApp(pApp), m_pSprFileManager(pGraphics->GetSprFileManager()) {
    m_pGraphics->SetRestoreHost(this);
}

CGameGraphics::~CGameGraphics() { m_pGraphics->SetRestoreHost(nullptr); }

IGameGraphics* CGameGraphics::Create(CGraphicsDriver* pDriver, CGameApplication* pApp) {
    CGraphics* pGraphics = dynamic_cast<CGraphics*>(pDriver);
    return pGraphics ? new CGameGraphics(pGraphics, pApp) : nullptr;
}

bool CGameGraphics::RegisterCursor(const CString& sprite, int32_t nCursorId, int32_t nHotX, int32_t nHotY) {
    // The application loads the common sprite file with its content; without it there is no cursor image, and the
    // game draws its own pointer.
    CRefPtr<CSprFile> pCommon = m_pSprFileManager->Find(kCommonSprites);
    if (!pCommon)
        return false;
    CSpriteInstance* pInstance = pCommon->FindAnimSprite(sprite)->GetSharedInstance();
    if (pInstance == nullptr)
        return false;
    return m_pGraphics->AddCursor(pInstance, nCursorId, Geometry::CPoint{nHotX, nHotY});
}

void CGameGraphics::SetIdentityViewTransform() {
    m_savedTransform = m_pGraphics->GetTransform();
    m_pGraphics->SetTransform(Geometry::CMatrix23::Identity());
}

void CGameGraphics::RestoreViewTransform() { m_pGraphics->SetTransform(m_savedTransform); }

void CGameGraphics::FillRect(float x, float y, float fWidth, float fHeight, uint32_t nColour) {
    if (fWidth <= 0.0f || fHeight <= 0.0f || (nColour >> 24) == 0)
        return;
    CDrawContext context(m_pGraphics);
    DrawSpriteScaled(context, m_pGraphics->GetPlainInstance(), x, y, fWidth, fHeight, nColour, DRAW_BLEND_ALPHA);
    context.Flush();
}

void CGameGraphics::DrawDebugText(const CString& text, uint32_t nColour, float fScale) {
    if (text.IsEmpty() || !(fScale > 0.0f))
        return;
    if (!m_pDebugFont && !m_bDebugFontFailed) {
        try {
            std::u16string codes;
            for (char16_t code = 32; code <= 127; ++code)
                codes.push_back(code);
            CWString characters;
            characters.AssignBuffer(codes.data(), static_cast<int32_t>(codes.size()));
            m_pDebugFiles = CRefPtr<CSprFileHolder>(new CSprFileHolder(m_pSprFileManager.Get()));
            m_pDebugFont = m_pGraphics->GenerateFont(*m_pDebugFiles, Utf8ToWide(CString(kDebugFace)), 12.0f,
                                                     characters, "debug_font");
        } catch (const CException& e) {
            m_bDebugFontFailed = true;
            CLogger::GetInstance().Printf("CGameGraphics::DrawDebugText(...) : no debug font : %s",
                                          e.GetMessage().CStr());
        }
    }
    if (!m_pDebugFont)
        return;
    const Geometry::CMatrix23 saved = m_pGraphics->GetTransform();
    Geometry::CMatrix23 scaled = saved;
    if (fScale != 1.0f) {
        Geometry::CMatrix23 scale;
        scale.a = scale.d = fScale;
        scaled = Geometry::CMatrix23::Multiply(saved, scale);
        m_pGraphics->SetTransform(scaled);
    }
    {
        // The renderer flushes its glyphs when it goes, still under the scaled transform.
        CTextRenderer renderer(m_pGraphics);
        renderer.SetFont(m_pDebugFont);
        renderer.m_nColor = nColour;
        const float fWidth = static_cast<float>(m_pGraphics->m_videoMode.m_nWidth) / fScale;
        const float fHeight = static_cast<float>(m_pGraphics->m_videoMode.m_nHeight) / fScale;
        DrawTextSpan(renderer, 0.0f, 0.0f, fWidth, fHeight, text, 0, 0);
    }
    if (fScale != 1.0f)
        m_pGraphics->SetTransform(saved);
}

void CGameGraphics::SetCursor(int32_t nCursorId) { m_pGraphics->SetCursorMode(nCursorId); }

int32_t CGameGraphics::GetDesktopCursor() const {
    const IControlsDesktop* pDesktop = m_pApp != nullptr ? m_pApp->GetDesktop() : nullptr;
    return pDesktop != nullptr ? pDesktop->GetCursorId() : 1;
}

void CGameGraphics::ClearScreen(uint32_t /*nColour*/) {
    m_pGraphics->SetGlobalAlpha(1.0f);
    m_pGraphics->gClear(0x1);
}

void CGameGraphics::ToggleDebugHighlight(int32_t nSwitch) {
    switch (nSwitch) {
    case 0:
        m_pGraphics->m_bHighlightOpaque = !m_pGraphics->m_bHighlightOpaque;
        break;
    case 1:
        m_pGraphics->m_bHighlightScaled = !m_pGraphics->m_bHighlightScaled;
        break;
    case 2:
        m_bHighlightTextBoxes = !m_bHighlightTextBoxes;
        break;
    default:
        break;
    }
}

ILoadingWorkSource* CGameGraphics::GetSpriteWorkSource() { return m_pSprFileManager.Get(); }

ILoadingWorkSource* CGameGraphics::GetPlaceWorkSource() { return m_pGraphics->GetPlaceLoaderTasks(); }

void CGameGraphics::RestorePendingDeviceObjects() {
    if (!m_bRestorePending)
        return;
    m_bRestorePending = false;
    m_pGraphics->GetDeviceObjectManager().RestoreAll(CDeviceObject::kRestorePassContent);
}

void CGameGraphics::SetRestorePending() {
    m_bRestorePending = true;
    if (m_pApp != nullptr)
        m_pApp->GetLoadingRunner().RequestRestart();
}

bool CGameGraphics::IsInLoadingRun() const { return m_pApp != nullptr && m_pApp->GetLoadingRunner().IsBusy(); }

bool CGameGraphics::HasCurrentState() const { return m_pApp != nullptr && m_pApp->GetCurrentState(); }

void CGameGraphics::SetDebugFont(const CRefPtr<CFont>& pFont) { m_pDebugFont = pFont; }

}  // namespace Engine::Graphics
