/*
 * Carries out the game application's drawing requests on the renderer and, for as long as it
 * lives, acts as the renderer's host for device restores. Simple requests are forwarded; fills and
 * strips go through a short-lived draw context, and debug text through a text renderer with a font
 * made on first use. A restore that has to wait raises a flag and restarts the loading run, and a
 * later call takes the flag down and restores the device objects once. The application may be
 * null, so each use of it is guarded; the renderer may not.
 */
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

#include <algorithm>
#include <string>

namespace Engine::Graphics {

namespace {

// The game application takes its drawing services from here once a renderer is made; programs without the
// renderer's library keep drawing nothing.
const bool s_bRegistered = [] {
    // Runs while the constant is initialised, so having this code in the program is enough to
    // register the factory. The constant exists only to give the call a place to run.
    CApplicationDrivers::SetGameGraphicsFactory(&CGameGraphics::Create);
    return true;
}();

}  // namespace

// The renderer is dereferenced here and again in the destructor, so it must be non-null and
// outlive this object.
CGameGraphics::CGameGraphics(CGraphics* pGraphics, CGameApplication* pApp)
    : m_pGraphics(pGraphics), m_pApp(pApp), m_pSprFileManager(pGraphics->GetSprFileManager()) {
    m_pGraphics->SetRestoreHost(this);
}

CGameGraphics::~CGameGraphics() { m_pGraphics->SetRestoreHost(nullptr); }

IGameGraphics* CGameGraphics::Create(CGraphicsDriver* pDriver, CGameApplication* pApp) {
    // The cast gives null for a driver of another kind and for a null driver alike. On success the
    // caller receives a new object through a plain pointer and has to see to its deletion.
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
    // There is a single saved transform, so calls do not nest: a second call before
    // RestoreViewTransform would save the identity over the caller's transform.
    m_savedTransform = m_pGraphics->GetTransform();
    m_pGraphics->SetTransform(Geometry::CMatrix23::Identity());
}

void CGameGraphics::RestoreViewTransform() { m_pGraphics->SetTransform(m_savedTransform); }

void CGameGraphics::FillRect(float x, float y, float fWidth, float fHeight, uint32_t nColour) {
    // The top byte of the colour is its opacity: 0x00FFFFFF draws nothing, 0x80FFFFFF is drawn at
    // about half strength.
    if (fWidth <= 0.0f || fHeight <= 0.0f || (nColour >> 24) == 0)
        return;
    CDrawContext context(m_pGraphics);
    DrawSpriteScaled(context, m_pGraphics->GetPlainInstance(), x, y, fWidth, fHeight, nColour, DRAW_BLEND_ALPHA);
    context.Flush();
}

void CGameGraphics::DrawDebugText(const CString& text, uint32_t nColour, float fScale) {
    // Written as a negated comparison so that a NaN scale is refused too; fScale <= 0 would let it
    // through to the divisions below.
    if (text.IsEmpty() || !(fScale > 0.0f))
        return;
    // The font is kept for later calls, and a failure is remembered as well. A font handed to
    // SetDebugFont after a failure is still used, since drawing itself depends only on the font.
    if (!m_pDebugFont && !m_bDebugFontFailed) {
        try {
            std::u16string codes;
            // The upper bound is included, which makes 96 characters.
            for (char16_t code = 32; code <= 127; ++code)
                codes.push_back(code);
            CWString characters;
            characters.AssignBuffer(codes.data(), static_cast<int32_t>(codes.size()));
            // The holder is made first because GenerateFont is handed it, and it is kept in a
            // member so that it lives on along with the font.
            m_pDebugFiles = CRefPtr<CSprFileHolder>(new CSprFileHolder(m_pSprFileManager.Get()));
            m_pDebugFont = m_pGraphics->GenerateFont(*m_pDebugFiles, Utf8ToWide(CString(kDebugFace)), 12.0f,
                                                     characters, "debug_font");
        } catch (const CException& e) {
            // Debug text is optional, so the failure ends in one log line instead of reaching the
            // caller. Exceptions of other types still pass through.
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
        // The scale is combined with the current view transform instead of replacing it, so text
        // follows whatever view the caller has set.
        scaled = Geometry::CMatrix23::Multiply(saved, scale);
        m_pGraphics->SetTransform(scaled);
    }
    {
        // The renderer flushes its glyphs when it goes, still under the scaled transform.
        CTextRenderer renderer(m_pGraphics);
        renderer.SetFont(m_pDebugFont);
        renderer.m_nColor = nColour;
        // The text box is given in unscaled units, so dividing by the scale makes it cover the
        // screen again: 800 pixels at scale 2 become a box of 400, drawn twice as large.
        const float fWidth = static_cast<float>(m_pGraphics->m_videoMode.m_nWidth) / fScale;
        const float fHeight = static_cast<float>(m_pGraphics->m_videoMode.m_nHeight) / fScale;
        DrawTextSpan(renderer, 0.0f, 0.0f, fWidth, fHeight, text, 0, 0);
    }
    // Has to stay after the block above, whose end destroys the renderer and flushes the glyphs.
    // At scale 1 the transform was not touched.
    if (fScale != 1.0f)
        m_pGraphics->SetTransform(saved);
}

void CGameGraphics::SetCursor(int32_t nCursorId) { m_pGraphics->SetCursorMode(nCursorId); }

int32_t CGameGraphics::GetDesktopCursor() const {
    const IControlsDesktop* pDesktop = m_pApp != nullptr ? m_pApp->GetDesktop() : nullptr;
    return pDesktop != nullptr ? pDesktop->GetCursorId() : 1;
}

void CGameGraphics::ClearScreen(uint32_t nColour) { m_pGraphics->ClearScreen(nColour); }

// Each call flips one switch, so repeating it undoes it. Switches 0 and 1 live in the renderer, 2
// in this object, and other numbers are ignored.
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

void CGameGraphics::ResetDesktopTransform() {
    if (IControlsDesktop* pDesktop = m_pApp != nullptr ? m_pApp->GetDesktop() : nullptr)
        pDesktop->SetViewTransform(Geometry::CMatrix23::Identity());
}

void CGameGraphics::SetAcceptedCharacters(const CString& characters) {
    if (IControlsDesktop* pDesktop = m_pApp != nullptr ? m_pApp->GetDesktop() : nullptr)
        pDesktop->SetAllowedChars(characters);
}

ILoadingWorkSource* CGameGraphics::GetSpriteWorkSource() { return m_pSprFileManager.Get(); }

ILoadingWorkSource* CGameGraphics::GetPlaceWorkSource() { return m_pGraphics->GetPlaceLoaderTasks(); }

void CGameGraphics::RestorePendingDeviceObjects() {
    if (!m_bRestorePending)
        return;
    // Lowered before the restore, so a request raised while it runs is kept for the next call.
    // Calling again without a new request does nothing.
    m_bRestorePending = false;
    m_pGraphics->GetDeviceObjectManager().RestoreAll(CDeviceObject::kRestorePassContent);
}

void CGameGraphics::RestoreParticleObjects() {
    if (m_pApp != nullptr && m_pApp->GetParticles() != nullptr)
        m_pApp->GetParticles()->InvalidateDeviceObjects();
}

void CGameGraphics::SetRestorePending() {
    // Raised before the restart is requested, so the flag already stands when the runner reacts.
    // Without an application only the flag is set.
    m_bRestorePending = true;
    if (m_pApp != nullptr)
        m_pApp->GetLoadingRunner().RequestRestart();
}

bool CGameGraphics::IsInLoadingRun() const { return m_pApp != nullptr && m_pApp->GetLoadingRunner().IsBusy(); }

bool CGameGraphics::HasCurrentState() const { return m_pApp != nullptr && m_pApp->GetCurrentState(); }

// Draws frame 0 as left cap, frame 1 as filling and frame 2 as right cap. A sprite with fewer than
// three frames draws nothing.
void CGameGraphics::DrawSpriteStrip(int32_t x, int32_t y, int32_t nWidth, int32_t nHeight, uint32_t nColour,
                                    CSpriteInstance& sprite) {
    if ((nColour >> 24) == 0 || SpriteFrameCount(sprite) < 3)
        return;
    const int32_t nLeftCap = SpriteFrameWidth(0, sprite);
    const int32_t nMiddle = SpriteFrameWidth(1, sprite);
    const int32_t nRightCap = SpriteFrameWidth(2, sprite);
    const int32_t nCaps = nLeftCap + nRightCap;
    if (nWidth < nCaps) {
        // The extra 1 makes up for the halving of an odd shortage and leaves a small gap for the
        // middle. Caps of 10 and 10 with a width of 15 give 5 / 2 + 1 = 3, so x moves left by 3
        // and the width becomes 21.
        const int32_t nGrow = (nCaps - nWidth) / 2 + 1;
        x -= nGrow;
        nWidth += 2 * nGrow;
    }
    // The sprite is the caller's and drawing the pieces changes its frame, so the frame is noted
    // here and put back at the end.
    const int32_t nSavedFrame = sprite.m_Item.m_nFrame;
    CDrawContext context(m_pGraphics);
    const auto piece = [&](int32_t nFrame, int32_t nX, int32_t nPieceWidth) {
        sprite.SetFrameWrapped(nFrame);
        // Centres each frame by its own height: a frame 20 high in a strip of 30 starts 5 below y,
        // and one 40 high starts 5 above it.
        const int32_t nTop = y + (nHeight - SpriteFrameHeight(nFrame, sprite)) / 2;
        DrawSpriteWindowAt(context, sprite, Geometry::CPoint{nX, nTop}, nPieceWidth,
                           SpriteFrameHeight(nFrame, sprite), nColour, DRAW_BLEND_ALPHA);
    };
    piece(0, x, nLeftCap);
    const int32_t nStart = x + nLeftCap;
    const int32_t nEnd = x + nWidth - nRightCap;
    // The test for a positive middle width also protects the loop below, which would not advance
    // with a width of 0.
    if (nEnd > nStart && nMiddle > 0) {
        if (nMiddle == 1) {
            sprite.SetFrameWrapped(1);
            const int32_t nTop = y + (nHeight - SpriteFrameHeight(1, sprite)) / 2;
            // As the frame is one pixel wide, the horizontal scale equals the gap in pixels: a gap
            // of 37 takes a factor of 37. The vertical factor of 1 keeps the frame's height.
            DrawSpriteScaled(context, sprite, static_cast<float>(nStart), static_cast<float>(nTop),
                             static_cast<float>(nEnd - nStart), 1.0f, nColour, DRAW_BLEND_ALPHA);
        } else {
            // A gap of 25 with a middle frame of 10 is filled by pieces of 10, 10 and 5.
            for (int32_t nX = nStart; nX < nEnd; nX += nMiddle)
                piece(1, nX, std::min(nMiddle, nEnd - nX));
        }
    }
    piece(2, nEnd, nRightCap);
    context.Flush();
    sprite.m_Item.m_nFrame = nSavedFrame;
}

// The list holds the files by counted reference but plain pointers are returned, so use them only
// while the files are kept alive elsewhere, as by the holder.
std::vector<CSprFile*> CGameGraphics::GetHolderFiles(const CSprFileHolder& holder) {
    std::vector<CSprFile*> files;
    const CResourceFileList<CSprFile>& list = holder.GetList();
    for (int i = 0; i < list.GetFileCount(); ++i)
        files.push_back(list.GetAt(i).Get());
    return files;
}

void CGameGraphics::MarkFileEntries(CSprFile& file) { file.SetAllImagesUsed(true); }

// Takes back only the marks set by MarkFileEntries; dropping the textures is the separate step of
// ReleaseFileTextures.
void CGameGraphics::ReleaseFileEntries(CSprFile& file) { file.SetAllImagesUsed(false); }

void CGameGraphics::ReleaseFileTextures(CSprFile& file) {
    for (int32_t i = 0; i < file.GetImageCount(); ++i)
        if (SprFile::CImage* pImage = file.GetImage(i))
            pImage->ReleaseTexture();
}

void CGameGraphics::RecreateImageTexture(SprFile::CImage& image) {
    // Set whether or not the pixels are still in memory, since the mark is what keeps the image
    // wanted when no texture can be made now.
    image.m_bInUse = true;
    if (image.HasDecodedPixels())
        image.UpdateTexture();
}

// Replaces a generated font as well. Passing null makes the next DrawDebugText generate one,
// unless an earlier attempt failed.
void CGameGraphics::SetDebugFont(const CRefPtr<CFont>& pFont) { m_pDebugFont = pFont; }

}  // namespace Engine::Graphics
