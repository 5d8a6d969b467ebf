#pragma once
// The credits: texts and pictures of "xml/scroller.xml" scrolling up over black with music, after a one-second
// fade-in, until the last item has left the top or a click has faded them out. The pictures flag (set by the
// application before the load) chooses the picture form of the items that have a text and a picture form.

#include "engine/app/GameApplication.h"
#include "engine/app/GameScreens.h"
#include "engine/core/String.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/reflection/TypeNode.h"

#include <cstdint>
#include <vector>

namespace Engine::Graphics {
class CSprFileHolder;
class CSpriteInstance;
}  // namespace Engine::Graphics

// One line of the column: a text, a gap or a picture.
struct CCreditsItem {
    enum EKind { KIND_TEXT = 0, KIND_SPACE = 1, KIND_PICTURE = 2 };

    int32_t m_nKind = KIND_SPACE;
    int32_t m_nFont = 0;
    Engine::CString m_sText;
    int32_t m_nHeight = 10;
    float m_fFps = 0.0f;
    // The picture's shared sprite instance (the scroller's sprite file keeps it).
    Engine::Graphics::CSpriteInstance* m_pSprite = nullptr;
    Engine::CRefPtr<Engine::Graphics::CFont> m_pFont;
    Engine::CString m_sFile;
    Engine::CString m_sSprName;
    // The centre line of a text or picture, the top of a gap.
    float m_fY = 0.0f;
    bool m_bVisible = false;
};

// The scrolling column.
class CCreditsScroller {
public:
    static constexpr double kSpeed = 75.0;

    // The owner's input decides the clicks.
    CCreditsScroller(Engine::CGameApplication* pApp, const Engine::CGameState* pOwner) : m_pApp(pApp), m_pOwner(pOwner) {}

    // Reads the items of the file (the children of its top element's first child); throws the file manager's or
    // the XML reader's message for a missing or malformed file, and the locale's for a missing "SCROLLER_%i".
    void Load(const char* pPath, bool bPictures);
    // The pictures' sprites and the texts' fonts and heights.
    void Layout();
    // The fade, the click that leaves, the scrolling and the items' positions; true once finished.
    bool Update(double fStep);
    void Draw();
    // The start of the credits: the sprite file of the pictures, then the items read, laid out and placed at the
    // bottom half of the screen; an empty column finishes only at the next update.
    void Start(const char* pPath, bool bPictures, const Engine::CRefPtr<Engine::Graphics::CSprFile>& pSprFile);
    // Drops the items and the sprite file.
    void Release();

    const std::vector<CCreditsItem>& GetItems() const { return m_Items; }
    // The column's opacity over black.
    float GetFade() const { return m_fFade; }
    // A click has turned the fade towards the end.
    bool IsLeaving() const { return m_bLeaving; }

private:
    std::vector<CCreditsItem> m_Items;
    double m_dScrollTime = 0.0;
    bool m_bFinished = false;
    bool m_bLeaving = false;
    double m_dSpeed = kSpeed;
    float m_fFade = 0.0f;
    Engine::CGameApplication* m_pApp;
    const Engine::CGameState* m_pOwner;
    Engine::CRefPtr<Engine::Graphics::CSprFile> m_pSprFile;
};

class CCreditsScreen : public Engine::CGameState, public Engine::ICreditsScreen {
    QV_CLASS_TYPE_NODE(CCreditsScreen, Engine::CGameState)

public:
    explicit CCreditsScreen(Engine::CGameApplication* pApp);
    ~CCreditsScreen() override;

    // The scroller's step; the done flag once it has finished (once a frame).
    void Update(double fTime, double fElapsed) override;
    void Render() override;
    // The bank "credits", "spr/scroller.spr", the items and the music.
    void Load() override;
    // 1 when done.
    int32_t GetResult() const override { return m_nDone; }
    // The pictures flag.
    void SetShownFromMenu(bool bFromMenu) override { m_bPictures = bFromMenu; }

    const CCreditsScroller& GetScroller() const { return m_Scroller; }

private:
    int32_t m_nDone = 0;
    CCreditsScroller m_Scroller;
    bool m_bPictures = false;
    Engine::CRefPtr<Engine::Graphics::CSprFileHolder> m_pSprites;
    Engine::CRefPtr<Engine::Graphics::CSprFile> m_pScrollerSpr;

    Engine::CGameApplication* m_pGameApp;
};
