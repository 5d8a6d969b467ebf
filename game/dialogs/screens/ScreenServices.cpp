/*
 * Gives screens a set of free functions over the application: its renderer and view, its input,
 * resource sets, fonts, sample banks, and dialogs built from places. A screen makes its sprite and
 * place sets first, loads files through them, then turns a place's layer into controls under the
 * desktop's root and draws the resulting dialog through that same desktop. No state is kept here;
 * what is shared lives in the application, its content and the sets the caller holds. Queries
 * without an application give null, zero or false, while loading and building throw an exception
 * that names what was asked for.
 */
#include "game/dialogs/screens/ScreenServices.h"

#include "engine/controls/BaseControl.h"
#include "engine/controls/ControlsBuilder.h"
#include "engine/controls/Desktop.h"
#include "engine/controls/DesktopManager.h"
#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "engine/core/LocaleManager.h"
#include "engine/core/Rect.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SprFileManager.h"
#include "engine/sound/SampleBank.h"
#include "game/content/GameContent.h"
#include "game/dialogs/PuzzleDlg.h"
#include "sdk/particles/host/GlimParticleSystem.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceFileManager.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceQueries.h"

#include <algorithm>

using Engine::CRefPtr;

Engine::Graphics::CGraphics* ScreenGraphics(Engine::CApplication* pApp) {
    // The cast gives null for a missing graphics object and for one of another class alike, so
    // callers have a single pointer to test.
    return pApp != nullptr ? dynamic_cast<Engine::Graphics::CGraphics*>(pApp->GetGraphics()) : nullptr;
}

void ScreenSize(Engine::CApplication* pApp, int32_t& nWidth, int32_t& nHeight) {
    const Engine::Graphics::CGraphics* pGraphics = ScreenGraphics(pApp);
    // Both outputs are written on either path, so the caller need not set them beforehand.
    nWidth = pGraphics != nullptr ? pGraphics->GetVideoMode().m_nWidth : 0;
    nHeight = pGraphics != nullptr ? pGraphics->GetVideoMode().m_nHeight : 0;
}

void SetScreenCursorMode(Engine::CApplication* pApp, int32_t nMode) {
    if (Engine::Graphics::CGraphics* pGraphics = ScreenGraphics(pApp))
        pGraphics->SetCursorMode(nMode);
}

CRefPtr<Engine::Graphics::CSprFileHolder> MakeSprFiles(Engine::CApplication* pApp) {
    // Null is passed on without a throw; GetSprFile raises the error once a file is wanted.
    if (pApp == nullptr)
        return nullptr;
    return CRefPtr<Engine::Graphics::CSprFileHolder>(
        Engine::DynamicCast<Engine::Graphics::CSprFileHolder>(pApp->CreateSprFileHolder().Get()));
}

CRefPtr<PlaceSDK::CPlaceFileHolder> MakePlaceFiles(Engine::CApplication* pApp) {
    if (pApp == nullptr)
        return nullptr;
    return CRefPtr<PlaceSDK::CPlaceFileHolder>(
        Engine::DynamicCast<PlaceSDK::CPlaceFileHolder>(pApp->CreatePlaceFileHolder().Get()));
}

CRefPtr<Engine::Graphics::CSprFile> GetSprFile(Engine::Graphics::CSprFileHolder* pSet, const char* pPath) {
    if (pSet == nullptr)
        throw Engine::CException("GetSprFile(...) : FAILED : No renderer to load '%s'", pPath);
    return Engine::Graphics::FindSprFile(*pSet, pPath);
}

CRefPtr<PlaceSDK::CPlaceFile> GetPlaceFile(PlaceSDK::CPlaceFileHolder* pSet, const char* pPath) {
    // The message speaks of the renderer, but the test is on the set, which is null when
    // MakePlaceFiles had no application.
    if (pSet == nullptr)
        throw Engine::CException("GetPlaceFile(...) : FAILED : No renderer to load '%s'", pPath);
    return PlaceSDK::FindPlaceFile(*pSet, pPath);
}

bool ContentFileExists(const Engine::CString& path) {
    // Opening the file is the test itself; the file object is local, so the caller gets no handle
    // to close.
    CFileManager::CFile file;
    return file.Open(path.CStr());
}

CRefPtr<Engine::Sound::CSampleBankFile> TakeSampleBank(Engine::CGameApplication* pApp, const Engine::CString& name) {
    if (pApp == nullptr)
        throw Engine::CException("Can't find sound part '%s'", name.CStr());
    CRefPtr<Engine::Sound::CSampleBankFile> pBank(
        Engine::DynamicCast<Engine::Sound::CSampleBankFile>(pApp->FindSoundPart(name).Get()));
    if (!pBank)
        throw Engine::CException("Can't find sound part '%s'", name.CStr());
    // Taking the part gave it resources, but a part whose samples were never made lists no file in them yet.
    Engine::Sound::CSampleBankPart* pPart = pBank->GetPart();
    Engine::Sound::CSampleBankPartResources* pResources = pPart != nullptr ? pPart->m_pResources.Get() : nullptr;
    // A count of zero on the resources is taken as the sign that no samples were made; any other
    // count skips the work, so taking a bank again is cheap.
    if (pResources != nullptr && pResources->GetReferenceCount() == 0)
        Engine::Sound::CSampleBankPart::CreateSamples(*pPart, true);
    return pBank;
}

CRefPtr<Engine::Graphics::CFont> MakeLocaleFont(Engine::CApplication* pApp, const char* pId,
                                                const CRefPtr<Engine::Graphics::CSprFile>& pGlyphs) {
    // This also stands in for a test of pApp, which is used unchecked further down: a null
    // application yields a null renderer and the throw.
    Engine::Graphics::CGraphics* pGraphics = ScreenGraphics(pApp);
    if (pGraphics == nullptr)
        throw Engine::CException("MakeLocaleFont(...) : FAILED : No renderer for font '%s'", pId);
    return pGraphics->CreateFont(pApp->GetLocaleManager().FindFont(pId), pGlyphs);
}

CRefPtr<Engine::Controls::CBaseControl> BuildLayerControls(Engine::CApplication* pApp, PlaceSDK::CPlaceFile& place,
                                                           const char* pLayer) {
    auto* pDesktop = pApp != nullptr ? dynamic_cast<Engine::Controls::CDesktopManager*>(pApp->GetDesktop()) : nullptr;
    auto* pBuilder = pApp != nullptr ? dynamic_cast<Engine::Controls::CControlsBuilder*>(pApp->GetBuilder()) : nullptr;
    // A desktop without a root is refused as well, because the root becomes the parent of the new
    // controls.
    if (pDesktop == nullptr || pDesktop->GetRoot() == nullptr || pBuilder == nullptr)
        throw Engine::CException("BuildLayerControls(...) : FAILED : No controls builder for layer '%s'", pLayer);
    // The result of the lookup is used at once, so the error for an unknown layer has to come from
    // GetLayer itself.
    PlaceSDK::CPlaceLayer* pPlaceLayer = place.GetLayer(pLayer)->GetLayer();
    return pBuilder->CreateControls(CRefPtr<Engine::Controls::CBaseControl>(pDesktop->GetRoot()), pPlaceLayer,
                                    nullptr);
}

CRefPtr<Engine::Graphics::CFont> ApplicationFont(Engine::CGameApplication* pApp, const char* pId) {
    auto* pContent = pApp != nullptr ? dynamic_cast<CGameContent*>(pApp->GetContent()) : nullptr;
    // A font the content already has is shared with the caller; only when there is none does the
    // call go on to make a new one.
    if (pContent != nullptr)
        if (Engine::Graphics::CFont* pFont = pContent->GetFont(pId))
            return CRefPtr<Engine::Graphics::CFont>(pFont);
    CRefPtr<Engine::Graphics::CSprFile> pGlyphs(pContent != nullptr ? pContent->GetFontsSprites() : nullptr);
    return MakeLocaleFont(pApp, pId, pGlyphs);
}

void ApplyViewTransform(Engine::CApplication* pApp, const Engine::Geometry::CMatrix23& view,
                        Engine::CGlimParticleSystem* pParticles) {
    if (Engine::Graphics::CGraphics* pGraphics = ScreenGraphics(pApp))
        pGraphics->SetTransform(view);
    // The particle system holds a transform of its own, so it is set even when there is no
    // renderer to take the matrix.
    if (pParticles != nullptr)
        pParticles->SetTransform(Engine::ViewTransformRecord(view));
}

Engine::Geometry::CMatrix23 ViewMatrixOf(const Engine::STransform2x3& fit) {
    Engine::Geometry::CMatrix23 view;
    view.a = fit.a;
    view.b = fit.b;
    view.c = fit.c;
    view.d = fit.d;
    view.tx = fit.tx;
    view.ty = fit.ty;
    return view;
}

void ShiftPointAnchor(Engine::Geometry::CRect& rect, const Engine::Geometry::CVector2& point) {
    // Both offsets must be taken before left and top are overwritten, or they would come out as
    // zero. Moving the corners (10, 20) and (40, 60) to the point (100, 50) gives offsets 90 and
    // 30, so the rectangle becomes (100, 50) to (130, 90) and stays 30 x 40.
    const float dx = point.x - rect.left;
    const float dy = point.y - rect.top;
    rect.left = point.x;
    rect.top = point.y;
    rect.right += dx;
    rect.bottom += dy;
}

int32_t IndexOfInt(const std::vector<int32_t>& values, int32_t nKey) {
    // With duplicates the lowest position wins: in {4, 7, 7} the key 7 gives 1, and the key 9
    // gives -1.
    const auto it = std::find(values.begin(), values.end(), nKey);
    return it == values.end() ? -1 : static_cast<int32_t>(it - values.begin());
}

bool WentDown(Engine::CApplication* pApp, int32_t nButton) {
    // The range test keeps nButton inside the button arrays indexed below.
    if (pApp == nullptr || pApp->GetInput() == nullptr || nButton < 0 || nButton > 2)
        return false;
    const Engine::CMouseState& mouse = pApp->GetInput()->GetMouse();
    return mouse.m_buttons[nButton] != 0 && mouse.m_prevButtons[nButton] == 0;
}

bool IsButtonDown(Engine::CApplication* pApp, int32_t nButton) {
    if (pApp == nullptr || pApp->GetInput() == nullptr || nButton < 0 || nButton > 2)
        return false;
    return pApp->GetInput()->GetMouse().m_buttons[nButton] != 0;
}

bool TouchTapped(Engine::CApplication* pApp) {
    if (pApp == nullptr || pApp->GetInput() == nullptr)
        return false;
    const std::vector<Engine::CTouchPoint>& points = pApp->GetInput()->GetTouch().m_points;
    return std::any_of(points.begin(), points.end(), [](const Engine::CTouchPoint& point) {
        // Only the ended phase counts, so a finger that is still down does not register as a tap.
        return point.m_nPhase == Engine::CTouchPoint::PHASE_ENDED;
    });
}

void PlaceExtent(const PlaceSDK::CPlaceFile& place, int32_t& nWidth, int32_t& nHeight) {
    // Starting from zero makes an empty place 0 x 0 and ignores edges at negative coordinates. The
    // two maxima are independent: objects ending at (300, 200) and (120, 500) give 300 x 500, a
    // corner that neither of them reaches.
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
    // The defaults go in first, so they stand both when the object is missing and when its size is
    // refused below.
    nWidth = Engine::CGameApplication::kDesignWidth;
    nHeight = Engine::CGameApplication::kDesignHeight;
    if (const PlaceSDK::CPlaceObjectInstance* pWorkspace = place.FindObject("workspace")) {
        const Engine::Geometry::CIntRect size = PlaceSDK::PlaceObjectScaledSize(pWorkspace->GetObject());
        // Width and height are taken together or not at all: a workspace of 800 x 0 leaves the
        // design size untouched and does not mix the two.
        if (size.right > 0 && size.bottom > 0) {
            nWidth = size.right;
            nHeight = size.bottom;
        }
    }
}

void DrawScreenDialog(Engine::CApplication* pApp, Engine::Controls::CBaseControl* pDialog) {
    // The pointer may outlast the dialog's life as a control, so one that is no longer alive is
    // skipped like a null one.
    if (pApp == nullptr || pDialog == nullptr || !pDialog->IsAlive())
        return;
    if (auto* pDesktop = dynamic_cast<Engine::Controls::CDesktopManager*>(pApp->GetDesktop()))
        pDesktop->DrawWindow(pDialog, nullptr);
}

CRefPtr<CPuzzleDlg> BuildScreenDialog(Engine::CApplication* pApp, PlaceSDK::CPlaceFile& place, const char* pLayer) {
    CRefPtr<Engine::Controls::CBaseControl> pControl = BuildLayerControls(pApp, place, pLayer);
    CRefPtr<CPuzzleDlg> pDialog(dynamic_cast<CPuzzleDlg*>(pControl.Get()));
    if (!pDialog) {
        // The controls were built under the desktop's root, so dropping the reference here is not
        // enough; Destroy keeps a control of the wrong class from staying behind after the throw.
        if (pControl)
            pControl->Destroy();
        throw Engine::CException("Layer '%s' in place file '%s' is no dialog", pLayer, place.GetPath().CStr());
    }
    return pDialog;
}
