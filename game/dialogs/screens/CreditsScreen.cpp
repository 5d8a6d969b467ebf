/*
 * Plays the credits as one column of texts, gaps and pictures that scrolls up the screen. The
 * screen's Load hands the sprite file to the scroller's Start, which reads the items, measures
 * them and places them once. After that each frame's Update moves the fade, the scroll time and
 * every item's position, and Draw only shows what Update marked visible. The item heights are the
 * shared state: Layout must set them before Update, since positions, visibility and the end of the
 * credits are all computed from them.
 */
#include "game/dialogs/screens/CreditsScreen.h"

#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "engine/core/LocaleManager.h"
#include "engine/core/XMLFile.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/TextRenderer.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SprFileManager.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "engine/sound/SampleBank.h"
#include "game/dialogs/screens/ScreenFiles.h"
#include "game/dialogs/screens/ScreenView.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The constant itself is not read. Its initialiser runs during static initialisation and stores
// the maker, through which the application can create the screen without knowing this class.
const bool s_bCreditsScreenRegistered = [] {
    Engine::GetGameScreenMakers().pCreditsScreen = [](Engine::CGameApplication* pApp) {
        return Engine::CRefPtr<Engine::CGameState>(new CCreditsScreen(pApp));
    };
    return true;
}();

// The fonts of the three text kinds; any other index has none.
const char* const kFonts[3] = {"titles_thank_you", "titles_incumbency", "titles_names"};

// Text that does not begin with a number gives 0, as atoi does.
int32_t IntAttribute(const CXMLAttrList& attributes, const char* pName) {
    return std::atoi(attributes.GetValue(pName).CStr());
}

// Without an application the answer is false, so the normal sizes apply.
bool IsSmallPhone(const Engine::CGameApplication* pApp) {
    return pApp != nullptr && pApp->IsTouchInputEnabled() && pApp->GetDeviceProfile() == 1;
}

}  // namespace

void CCreditsScroller::Load(const char* pPath, bool bPictures) {
    Engine::ReadNamingFile(pPath, [&] {
        CXMLFile document;
        {
            CFileManager::CFile file;
            file.OpenSafe(pPath);
            document.Parse(file);
        }
        // Cleared only after the parse, so an exception from opening or parsing leaves the former
        // items in place. One thrown later, for a missing text, leaves the items read up to then.
        m_Items.clear();
        const CXMLElement* pRoot = document.GetRoot();
        // Top element, one list element, then the items; a top element without a list has no items.
        const CXMLElement* pList = pRoot != nullptr && pRoot->GetChildCount() > 0 ? pRoot->GetChild(0) : nullptr;
        const int nCount = pList != nullptr ? pList->GetChildCount() : 0;
        for (int i = 0; i < nCount; ++i) {
            const CXMLAttrList& attributes = pList->GetChild(i)->GetAttributes();
            CCreditsItem item;
            Engine::CString type = attributes.GetValue("type");
            // Resolved to a plain type first, so the branches below handle both forms. An unknown
            // type matches none of them and stays a gap of the default height 10.
            if (type.Equals("text_or_pic"))
                type = bPictures ? "pic" : "text";
            if (type.Equals("text")) {
                item.m_nKind = CCreditsItem::KIND_TEXT;
                item.m_nFont = IntAttribute(attributes, "font");
                const Engine::CString id = Engine::CString::Format("SCROLLER_%i", IntAttribute(attributes, "text_id"));
                item.m_sText = m_pApp != nullptr ? m_pApp->GetLocaleManager().FindString(id) : Engine::CString();
            } else if (type.Equals("space") || type.Equals("space_text_or_pic")) {
                item.m_nKind = CCreditsItem::KIND_SPACE;
                // A plain space has one height. The two-form space takes the height that fits the
                // form its neighbours are shown in.
                const char* pHeight = type.Equals("space") ? "height" : bPictures ? "height_pic" : "height_text";
                item.m_nHeight = IntAttribute(attributes, pHeight);
            } else if (type.Equals("pic")) {
                item.m_nKind = CCreditsItem::KIND_PICTURE;
                item.m_sFile = attributes.GetValue("file");
                item.m_sSprName = attributes.GetValue("spr");
                item.m_fFps = static_cast<float>(std::atof(attributes.GetValue("fps").CStr()));
            }
            m_Items.push_back(item);
        }
    });
}

// Needs the items and the sprite file in place. Without a sprite file pictures keep their default
// height and no sprite, and without graphics texts keep their default height.
void CCreditsScroller::Layout() {
    Engine::Graphics::CGraphics* pGraphics = ScreenGraphics(m_pApp);
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    ScreenSize(m_pApp, nWidth, nHeight);
    for (CCreditsItem& item : m_Items) {
        if (item.m_nKind == CCreditsItem::KIND_PICTURE) {
            if (!m_pSprFile)
                continue;
            item.m_pSprite = m_pSprFile->FindAnimSprite(item.m_sSprName)->GetSharedInstance();
            // Frame 0 stands for the whole animation, so the column does not shift while a picture
            // plays.
            item.m_nHeight = Engine::Graphics::SpriteFrameHeight(0, *item.m_pSprite);
        } else if (item.m_nKind == CCreditsItem::KIND_TEXT) {
            // A text of no known font is neither measured nor drawn.
            if (item.m_nFont < 0 || item.m_nFont > 2) {
                item.m_nHeight = 0;
                continue;
            }
            item.m_pFont = ApplicationFont(m_pApp, kFonts[item.m_nFont]);
            if (pGraphics == nullptr)
                continue;
            Engine::Graphics::CTextRenderer renderer(pGraphics);
            renderer.SetFont(item.m_pFont);
            const Engine::Geometry::CVector2 size =
                Engine::Graphics::MeasureText(renderer, item.m_sText, static_cast<float>(nWidth), 0x101);
            item.m_nHeight = static_cast<int32_t>(size.y);
            // The extra 20 goes into the item's height, so it both moves the following items down
            // and enlarges the box Draw gives the text.
            if (item.m_nFont == 2 && IsSmallPhone(m_pApp))
                item.m_nHeight += 20;
        }
    }
}

bool CCreditsScroller::Update(double fStep) {
    // This tests the fade of the previous step, so the step that completes the fade-in does not
    // scroll yet. While leaving, the column goes on scrolling as it fades.
    if (m_fFade == 1.0f || m_bLeaving)
        m_dScrollTime += fStep;
    const float fDelta = static_cast<float>(fStep);
    // The clamp makes the comparisons with exactly 1 and 0 work: a fade of 0.98 plus a step of
    // 0.05 becomes 1.0, not 1.03.
    m_fFade = std::clamp(m_bLeaving ? m_fFade - fDelta : m_fFade + fDelta, 0.0f, 1.0f);
    // Button 0 counts only once the fade-in is complete, buttons 1 and 2 at any moment. The fade
    // was already computed above, so it turns downwards at the next update.
    if (m_pOwner != nullptr && ((m_fFade == 1.0f && m_pOwner->IsMouseButtonPressed(0)) ||
                                m_pOwner->IsMouseButtonPressed(1) || m_pOwner->IsMouseButtonPressed(2)))
        m_bLeaving = true;
    if (m_bLeaving && m_fFade == 0.0f)
        m_bFinished = true;

    int32_t nWidth = 0;
    int32_t nHeight = 0;
    ScreenSize(m_pApp, nWidth, nHeight);
    // The column starts at mid-screen. With a height of 768 and 2 seconds scrolled at speed 75,
    // the first item is at 384 - 150 = 234; if its height is 40, the second is at 274.
    float y = static_cast<float>(nHeight / 2) - static_cast<float>(m_dSpeed * m_dScrollTime);
    for (CCreditsItem& item : m_Items) {
        item.m_fY = y;
        if (item.m_nKind == CCreditsItem::KIND_SPACE) {
            item.m_bVisible = false;
        } else {
            const float fHalf = static_cast<float>(item.m_nHeight) / 2.0f;
            // An item counts as visible while any part of its height around the centre line
            // touches the screen, edges included.
            item.m_bVisible = y + fHalf >= 0.0f && y - fHalf <= static_cast<float>(nHeight);
        }
        y += static_cast<float>(item.m_nHeight);
    }
    // Without items the credits have nothing to wait for.
    if (!m_bFinished &&
        (m_Items.empty() || m_Items.back().m_fY + static_cast<float>(m_Items.back().m_nHeight / 2) < 0.0f))
        m_bFinished = true;
    return m_bFinished;
}

void CCreditsScroller::Draw() {
    Engine::Graphics::CGraphics* pGraphics = ScreenGraphics(m_pApp);
    if (pGraphics == nullptr)
        return;
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    ScreenSize(m_pApp, nWidth, nHeight);
    // The opacity goes into the top byte over white: a fade of 0.5 gives 127.75, cut to 127 or
    // 0x7F, and a full fade is clamped from 255.5 to 255.
    const uint32_t nColour = (static_cast<uint32_t>(std::clamp(m_fFade * 255.5f, 0.0f, 255.0f)) << 24) | 0xFFFFFFu;
    for (const CCreditsItem& item : m_Items) {
        if (!item.m_bVisible)
            continue;
        if (item.m_nKind == CCreditsItem::KIND_PICTURE && item.m_pSprite != nullptr) {
            Engine::Graphics::CDrawContext context(pGraphics);
            Engine::Graphics::DrawSpriteCentered(context, *item.m_pSprite, static_cast<float>(nWidth) * 0.5f,
                                                 item.m_fY, nColour);
            context.Flush();
        } else if (item.m_nKind == CCreditsItem::KIND_TEXT && item.m_pFont) {
            const Engine::Geometry::CMatrix23 previous = pGraphics->GetTransform();
            const bool bHalf = item.m_nFont == 0 && IsSmallPhone(m_pApp);
            if (bHalf) {
                const float cx = static_cast<float>(nWidth) / 2.0f;
                // Halves the text around the point (cx, m_fY), which stays where it is: with a
                // width of 480, cx is 240 and x = 240 maps to 120 + 120 = 240.
                const Engine::Geometry::CMatrix23 scale{0.5f, 0.0f, cx * 0.5f, 0.0f, 0.5f, item.m_fY * 0.5f};
                pGraphics->SetTransform(Engine::Geometry::CMatrix23::Multiply(previous, scale));
            }
            {
                // The scope ends the renderer before the former transform returns, so whatever its
                // destructor does still happens under the halved one.
                Engine::Graphics::CTextRenderer renderer(pGraphics);
                renderer.SetFont(item.m_pFont);
                renderer.m_nColor = nColour;
                const float fHalf = static_cast<float>(item.m_nHeight) / 2.0f;
                Engine::Graphics::DrawTextUtf8(renderer, 0.0f, item.m_fY - fHalf, item.m_sText,
                                               static_cast<float>(nWidth), fHalf * 2.0f, 0x21, 4);
            }
            // Without this the items that follow would be halved too.
            if (bHalf)
                pGraphics->SetTransform(previous);
        }
    }
}

void CCreditsScroller::Start(const char* pPath, bool bPictures,
                             const Engine::CRefPtr<Engine::Graphics::CSprFile>& pSprFile)
{
    // The order matters: Layout looks the sprites up in this file, needs the items Load reads, and
    // supplies the heights that the zero step turns into positions.
    m_pSprFile = pSprFile;
    Load(pPath, bPictures);
    Layout();
    Update(0.0);
    // The zero step may already have set the flag for an empty column.
    m_bFinished = false;
}

void CCreditsScroller::Release()
{
    // The items hold plain pointers to sprites that the sprite file keeps, so they go first.
    m_Items.clear();
    m_pSprFile = nullptr;
}

CCreditsScreen::CCreditsScreen(Engine::CGameApplication* pApp)
    : CGameState(pApp), m_Scroller(pApp, this), m_pGameApp(pApp) {
    m_pSprites = MakeSprFiles(pApp);
}

CCreditsScreen::~CCreditsScreen() {
    // Left to the language, members would be destroyed in reverse order of declaration, the sprite
    // holder before the scroller. Releasing by hand lets go of the users first.
    m_Scroller.Release();
    m_pScrollerSpr = nullptr;
    m_pSprites = nullptr;
}

void CCreditsScreen::Load() {
    Engine::CRefPtr<Engine::Sound::CSampleBankFile> pBank = TakeSampleBank(m_pGameApp, "credits");
    SetMusicChannel(Engine::CRefPtr<Engine::CReferenced>(pBank.Get()));
    m_pScrollerSpr = GetSprFile(m_pSprites.Get(), "spr/scroller.spr");
    if (m_pGameApp != nullptr)
        m_pGameApp->RunLoadingJob(false, false, -1, 0.0);
    // Reads the pictures flag, so a later change of it has no effect on the items. The music
    // starts after this, so it stays silent when reading the items throws.
    m_Scroller.Start("xml/scroller.xml", m_bPictures, m_pScrollerSpr);
    pBank->PlayMusic("music", 0, -1.0);
}

void CCreditsScreen::Update(double /*fTime*/, double fElapsed) {
    // The result is only ever set here, so it stays 1 once the scroller has finished.
    if (m_Scroller.Update(fElapsed))
        m_nDone = 1;
}

void CCreditsScreen::Render() {
    Engine::Graphics::CGraphics* pGraphics = ScreenGraphics(m_pGameApp);
    if (pGraphics == nullptr)
        return;
    // The items are drawn with falling opacity over this black, which is what makes the fade go to
    // black.
    pGraphics->ClearScreen(0xFF000000u);
    m_Scroller.Draw();
}
