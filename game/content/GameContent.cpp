/*
 * Builds the start-up content on top of the renderer and the sample banks, and draws the loading
 * screen from it. A static initialiser registers the makers, through which the application obtains
 * this object and then drives it step by step. The order counts: MakeResourceHolders creates the
 * holders that LoadCommonFiles searches, and LoadCommonFiles supplies the font sprites that
 * CreateFont builds on. DrawLoadingPlace then combines the current loading place, a bar cut to the
 * progress and a line of text. Teardown runs the other way, files before holders.
 */
#include "game/content/GameContent.h"

#include "engine/core/Exception.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/GameGraphics.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/PixelFormat.h"
#include "engine/graphics/TextRenderer.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "engine/sound/SoundManager.h"
#include "game/dialogs/screens/ScreenView.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceSpriteFiles.h"

#include <cmath>

using Engine::CRefPtr;
using Engine::CString;
namespace Graphics = Engine::Graphics;

using PlaceSDK::CPlaceFile;
using PlaceSDK::CPlaceLayer;
using PlaceSDK::CPlaceObject;
using PlaceSDK::CPlaceTransform;

namespace {

// Linked into the program with the game library, the application does its content steps through it, and its file
// lists of places and maps are made here, where the place library is known.
const bool s_bGameContentRegistered = [] {
    // Runs during static initialisation, so the makers are in place through the side effect alone;
    // the constant's value carries no information.
    Engine::SetGameContentMaker(&CGameContent::Create);
    Engine::SetFileHolderMakers(
        [](Engine::CGraphicsDriver* pDriver) -> CRefPtr<Engine::CReferenced> {
            // A driver that is not a CGraphics gives a null holder instead of an exception, so
            // whoever calls the maker has to allow for null.
            auto* pGraphics = dynamic_cast<Graphics::CGraphics*>(pDriver);
            return pGraphics ? CRefPtr<Engine::CReferenced>(new PlaceSDK::CPlaceFileHolder(pGraphics)) : nullptr;
        },
        [](Engine::CGraphicsDriver* pDriver) -> CRefPtr<Engine::CReferenced> {
            auto* pGraphics = dynamic_cast<Graphics::CGraphics*>(pDriver);
            PlaceSDK::CMapFileManager* pManager = PlaceSDK::CMapFileManager::Of(pGraphics);
            return pManager ? CRefPtr<Engine::CReferenced>(new PlaceSDK::CMapFileHolder(pManager)) : nullptr;
        });
    return true;
}();

// Text alignment of the loading line: centred across the screen width.
// The chapter's title sits in the middle of the screen, centred both ways, its glyphs filtered.
constexpr int32_t kLoadingTextLayout =
    Engine::Graphics::CTextRenderer::kAlignCentre | Engine::Graphics::CTextRenderer::kAlignMiddle;
constexpr uint32_t kLoadingTextDraw = Engine::Graphics::DRAW_FILTER;

// The object's rectangle on its layer: its position less the scaled pivot, and its scaled size.
Engine::SRegion RegionOf(const CPlaceObject& object) {
    // The pivot is a fraction of the scaled size. Position (100, 50), pivot (0.5, 0.5), size 200 x
    // 40 and scale 2 give w = 400 and h = 80, so the region starts at (-100, 10).
    const CPlaceTransform& t = object.GetTransform();
    const float w = t.size.x * t.scale.x;
    const float h = t.size.y * t.scale.y;
    return Engine::SRegion{t.position.x - t.pivot.x * w, t.position.y - t.pivot.y * h, w, h};
}

}  // namespace

CGameContent::CGameContent(Engine::CApplication* pApp, Graphics::CGraphics* pGraphics)
    : m_pApp(pApp), m_pGraphics(pGraphics) {}

CGameContent::~CGameContent() {
    // The files and fonts go before the holders they were found through, the same order a caller
    // should keep when releasing by hand.
    ReleaseCommonFiles();
    Release();
}

Engine::IGameContent* CGameContent::Create(Engine::CApplication* pApp) {
    // Without an application or a CGraphics renderer the object is still made, with a null
    // renderer; the failure shows only when a step calls Graphics(). The raw pointer is handed to
    // the caller, and nothing here keeps it.
    Graphics::CGraphics* pGraphics = pApp ? dynamic_cast<Graphics::CGraphics*>(pApp->GetGraphics()) : nullptr;
    return new CGameContent(pApp, pGraphics);
}

Graphics::CGraphics& CGameContent::Graphics() const {
    // Turns a missing renderer into an exception at the step that needs it. DrawLoadingPlace tests
    // the pointer itself instead, so drawing without a renderer does nothing.
    if (m_pGraphics == nullptr)
        throw Engine::CException("CGameContent : FAILED : No renderer to load the content with");
    return *m_pGraphics;
}

void CGameContent::ChooseTextureFormat() {
    Graphics::CGraphics& graphics = Graphics();
    // The member holds -1 until this runs, and again after Release.
    m_nTextureFormat =
        graphics.ChooseTextureFormat(Graphics::CPixelFormat::R8G8B8A8, graphics.GetTextureColorBits(), 1);
}

void CGameContent::LoadSoundBanks(const CString& folder, const CString& bankFile) {
    m_banks.GetManager().AttachSampleBank(&m_banks);
    // The prefix is set before the bank file is loaded, the path only after the load has returned.
    m_banks.SetFilePrefix(folder);
    Engine::Sound::CSampleBank::LoadFile(bankFile, m_banks, false);
    m_banks.SetFilePath(bankFile);
}

void CGameContent::ReloadSoundBanks(const CString& bankFile) {
    // Differs from the first load by the last argument, and relies on the folder prefix
    // LoadSoundBanks left in the banks.
    Engine::Sound::CSampleBank::LoadFile(bankFile, m_banks, true);
}

void CGameContent::MakeResourceHolders() {
    // Fetched first, so that with no renderer the exception comes before any holder is replaced.
    Graphics::CGraphics& graphics = Graphics();
    m_pSprFiles = CRefPtr<Graphics::CSprFileHolder>(new Graphics::CSprFileHolder(graphics.GetSprFileManager().Get()));
    m_pPlaceFiles = CRefPtr<PlaceSDK::CPlaceFileHolder>(new PlaceSDK::CPlaceFileHolder(&graphics));
    // The manager has to be obtained before the map holder, which is constructed on it.
    m_pMapManager = CRefPtr<PlaceSDK::CMapFileManager>(PlaceSDK::CMapFileManager::Of(&graphics));
    m_pMapFiles = CRefPtr<PlaceSDK::CMapFileHolder>(new PlaceSDK::CMapFileHolder(m_pMapManager.Get()));
}

void CGameContent::LoadCommonFiles() {
    // Needs the holders from MakeResourceHolders, as they are dereferenced here without a test.
    m_pLoadingPlace = PlaceSDK::FindPlaceFile(*m_pPlaceFiles, kLoadingPlace);
    // Its sprites come back with the loading run that follows.
    MarkLoadingPlace(*m_pLoadingPlace);
    m_pCommonSprites = Graphics::FindSprFile(*m_pSprFiles, kCommonSprites);
    m_pFontsSprites = Graphics::FindSprFile(*m_pSprFiles, kFontsSprites);
}

void CGameContent::CreateFont(const CString& fontId, const Engine::CLocaleManager::CFontInfo& info) {
    CRefPtr<Graphics::CFont> pFont = Graphics().CreateFont(info, m_pFontsSprites);
    // An id made again replaces its font in place, so the list keeps one entry per id and GetFont
    // finds the newest.
    for (auto& entry : m_fonts)
        if (entry.first.Equals(fontId)) {
            entry.second = pFont;
            return;
        }
    m_fonts.emplace_back(fontId, pFont);
}

Graphics::CFont* CGameContent::GetFont(const CString& fontId) const {
    for (const auto& entry : m_fonts)
        if (entry.first.Equals(fontId))
            return entry.second.Get();
    return nullptr;
}

CRefPtr<Engine::CReferenced> CGameContent::FindSoundPart(const CString& name) {
    // Only looks the part up: unlike PrepareSoundPart, it neither records the handle nor creates
    // samples.
    return CRefPtr<Engine::CReferenced>(m_banks.GetPart(name).Get());
}

void CGameContent::PrepareSoundPart(const CString& name) {
    CRefPtr<Engine::Sound::CSampleBankFile> pHandle = m_banks.GetPart(name);
    SPreparedPart* pPrepared = nullptr;
    for (SPreparedPart& part : m_soundParts)
        if (part.name.Equals(name))
            pPrepared = &part;
    // The pointer into the vector stays valid because nothing is added after this within the call.
    if (pPrepared == nullptr)
        pPrepared = &m_soundParts.emplace_back(SPreparedPart{name, nullptr, false});
    // The handle is refreshed on each call, while the samples are created only on the first call
    // for a name, until Release clears the list.
    pPrepared->pHandle = pHandle;
    if (!pPrepared->bSamplesCreated) {
        if (Engine::Sound::CSampleBankPart* pPart = m_banks.FindPart(name))
            Engine::Sound::CSampleBankPart::CreateSamples(*pPart, false);
        pPrepared->bSamplesCreated = true;
    }
}

Engine::Sound::CSampleBankFile* CGameContent::GetPreparedSoundPart(const CString& name) const {
    for (const SPreparedPart& part : m_soundParts)
        if (part.name.Equals(name))
            return part.pHandle.Get();
    return nullptr;
}

void CGameContent::SetLoadingPlace(Engine::CReferenced* pPlace) {
    // An object of another type becomes null here, which makes GetLoadingPlace fall back to the
    // global place.
    CPlaceFile* pFile = Engine::DynamicCast<CPlaceFile>(pPlace);
    if (pFile != nullptr && pFile->IsAlive())
        MarkLoadingPlace(*pFile);
    // Held weakly, so showing the chapter's place does not keep it loaded; once it is gone,
    // GetLoadingPlace returns the global one.
    m_pChapterPlace = pFile;
}

CPlaceFile* CGameContent::GetLoadingPlace() const {
    if (CPlaceFile* pChapter = m_pChapterPlace.Get())
        return pChapter;
    return m_pLoadingPlace.Get();
}

void CGameContent::DrawLoadingPlace(float fProgress, const CString& text) {
    CPlaceFile* pPlace = GetLoadingPlace();
    auto* pGameApp = dynamic_cast<Engine::CGameApplication*>(m_pApp);
    if (pPlace == nullptr || m_pGraphics == nullptr || pGameApp == nullptr)
        return;
    // The place must contain the layer and both objects named in the header, since the lookups are
    // used directly.
    const CPlaceLayer& layer = *pPlace->GetLayer(kLoadingLayer)->GetLayer();
    CPlaceObject& bar = pPlace->GetObject(layer, kBarObject)->GetObject();
    const CPlaceObject& workspace = pPlace->GetObject(layer, kWorkspaceObject)->GetObject();
    const Engine::STransform2x3 fit = pGameApp->ComputeRegionFitTransform(RegionOf(workspace));
    const Engine::Geometry::CMatrix23 view = ViewMatrixOf(fit);
    // Kept so the caller's transform can be put back after the two changes below.
    const Engine::Geometry::CMatrix23 saved = m_pGraphics->GetTransform();
    m_pGraphics->SetTransform(view);
    // The bar is drawn over the place at the progress, not as part of it.
    bar.SetFlag(CPlaceObject::FLAG_HIDDEN, true);
    pPlace->Render(0.0f, 0.0f, 1.0f);
    // The bar's corner is already on the screen, so it is drawn without the fit.
    m_pGraphics->SetTransform(Engine::Geometry::CMatrix23::Identity());
    {
        Graphics::CDrawContext context(m_pGraphics);
        DrawBar(context, bar, fit, fProgress);
        // Flushed while the identity transform is still set and before the text is drawn, so the
        // bar is finished first.
        context.Flush();
    }
    // Drawn before the transform is restored, because its rectangle is given in screen pixels.
    DrawText(text);
    m_pGraphics->SetTransform(saved);
}

void CGameContent::DrawBar(Graphics::CDrawContext& context, CPlaceObject& bar, const Engine::STransform2x3& fit,
                           float fProgress) {
    // A bar that is not a sprite object, or has no sprite instance, is skipped; the place and the
    // text are still drawn.
    auto* pSprite = Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(&bar);
    Graphics::CSpriteInstance* pInstance = pSprite ? pSprite->GetSpriteInstance() : nullptr;
    if (pInstance == nullptr)
        return;
    const CPlaceTransform& t = bar.GetTransform();
    // Maps the position through the fit, then steps back by the pivot's share of the scaled size.
    // With a = 0.5, c = 0, tx = 10, x = 100, pivot 0.5, size 200 and scale 1 this is 60 - 50 = 10.
    // The pivot term uses only a, and d below, so it counts on a fit without rotation.
    const float fLeft = fit.a * t.position.x + fit.c * t.position.y + fit.tx - t.pivot.x * t.size.x * t.scale.x * fit.a;
    const float fTop = fit.b * t.position.x + fit.d * t.position.y + fit.ty - t.pivot.y * t.size.y * t.scale.y * fit.d;
    const int32_t nFrame = pInstance->m_Item.m_nFrame;
    const int32_t nFrameWidth = Graphics::SpriteFrameWidth(nFrame, *pInstance);
    const int32_t nFrameHeight = Graphics::SpriteFrameHeight(nFrame, *pInstance);
    const Engine::SLoadingBar layout =
        Engine::CGameApplication::LayoutLoadingBar(fLeft, fTop, nFrameWidth, nFrameHeight, fProgress);
    if (layout.nWidth > 0)
        Graphics::DrawSpriteWindow(context, *pInstance, layout.x, layout.y, layout.nWidth, layout.nHeight,
                                   layout.nColour, static_cast<uint32_t>(layout.nFlags));
    // The edge starts where the filled part ends, at layout.x + layout.nWidth, and the callback
    // draws each piece it is handed.
    Engine::CGameApplication::DrawProgressEdge(
        nFrameWidth, layout.x + layout.nWidth, layout.y, layout.nWidth,
        [&](int32_t nSourceX, int32_t x, int32_t y, float fAlpha) {
            // An alpha of 0.5 gives 127.5, rounded to 128, so the colour becomes 0x80FFFFFF:
            // white, with only the opacity changing. The mask keeps the value within the top byte
            // after the shift.
            const uint32_t nAlpha = static_cast<uint32_t>(std::lround(fAlpha * 255.0f)) & 0xFFu;
            Graphics::DrawSpriteWindow(context, *pInstance,
                                       Engine::Geometry::CVector2{static_cast<float>(x), static_cast<float>(y)},
                                       nSourceX, 0, nFrameHeight, (nAlpha << 24) | 0x00FFFFFFu);
        });
}

void CGameContent::DrawText(const CString& text) {
    Graphics::CFont* pFont = GetFont(kLoadingFont);
    // With no text, or before the loading font has been created, the screen simply goes without
    // its line.
    if (text.IsEmpty() || pFont == nullptr)
        return;
    Graphics::CTextRenderer renderer(m_pGraphics);
    renderer.SetFont(CRefPtr<Graphics::CFont>(pFont));
    const float fWidth = static_cast<float>(m_pGraphics->m_videoMode.m_nWidth);
    const float fHeight = static_cast<float>(m_pGraphics->m_videoMode.m_nHeight);
    Graphics::DrawTextSpan(renderer, 0.0f, 0.0f, fWidth, fHeight, text, kLoadingTextLayout, kLoadingTextDraw);
}

void CGameContent::ReleaseCommonFiles() {
    // The fonts go first, as they were made over the font sprites released below.
    m_fonts.clear();
    m_pChapterPlace = nullptr;
    m_pLoadingPlace = nullptr;
    m_pCommonSprites = nullptr;
    m_pFontsSprites = nullptr;
}

void CGameContent::Release() {
    m_pSprFiles = nullptr;
    m_pPlaceFiles = nullptr;
    m_pMapFiles = nullptr;
    // Drops the held handles before the banks are cleared, and with them the samples-created
    // flags, so parts prepared after a new load get their samples again.
    m_soundParts.clear();
    Engine::Sound::CSampleBank::Clear(m_banks);
    m_nTextureFormat = -1;
}

Engine::ILoadingWorkSource* CGameContent::GetSampleWorkSource() {
    return &m_banks.GetManager().GetSampleFileManager();
}

// Null until MakeResourceHolders has run; the pointer is borrowed, not handed over.
Engine::ILoadingWorkSource* CGameContent::GetMapWorkSource() { return m_pMapManager.Get(); }

void MarkLoadingPlace(CPlaceFile& place) {
    // Only marks things and loads nothing itself; both the global place and a chapter's place pass
    // through here before they are shown.
    place.SetMarked(true);
    place.GetDocument().MarkGraphicsDirty();
    PlaceSDK::MarkListEntriesDirty(place.GetSpriteFiles());
    PlaceSDK::MarkAllListsDirty(place.GetGlimFiles());
}
