#pragma once
// The menu family's edit box (white text), picture (filling its client rectangle), slider (a bar filled up to the
// thumb), list, and the player list whose rows fade and slide on their own.

#include "engine/controls/Edit.h"
#include "engine/controls/List.h"
#include "engine/controls/Slider.h"
#include "game/dialogs/menu/MenuControlExt.h"

class CMenuEdit : public Engine::Controls::CEdit, public CMenuControlExt {
    QV_CLASS_TYPE_NODE(CMenuEdit, Engine::Controls::CEdit, CMenuControlExt)
public:
    CMenuEdit() : CMenuControlExt(false) {}
    uint32_t GetTextColor() const override { return 0xFFFFFFFFu; }
};

class CMenuImage : public Engine::Controls::CBaseControl, public CMenuControlExt {
    QV_CLASS_TYPE_NODE(CMenuImage, Engine::Controls::CBaseControl, CMenuControlExt)
public:
    CMenuImage() : CMenuControlExt(false) {}
    // The first draw adopts the place object's sprite and draws nothing; then the current frame fills the client
    // rectangle (nothing for a frame with a zero side).
    void Draw(Engine::Controls::CPaintContext& context) override;
    // The sprite adopted by the first draw; null before it.
    Engine::Graphics::CSpriteInstance* GetImage() const { return m_pImage; }

private:
    Engine::Graphics::CSpriteInstance* m_pImage = nullptr;
};

class CMenuSlider : public Engine::Controls::CSlider, public CMenuControlExt {
    QV_CLASS_TYPE_NODE(CMenuSlider, Engine::Controls::CSlider, CMenuControlExt)
public:
    CMenuSlider() : CMenuControlExt(false) {}
    // The library's arrows, then no room for them: the track takes the whole control.
    void CreateChildControls() override;
    // Frame 0's width less frame 1's.
    int32_t GetTrackLength() const override;
    void Draw(Engine::Controls::CPaintContext& context) override;
    // The bar's filled width: half the thumb plus the thumb's position.
    int32_t GetFillWidth() const;
};

class CMenuList : public Engine::Controls::CList, public CMenuControlExt {
    QV_CLASS_TYPE_NODE(CMenuList, Engine::Controls::CList, CMenuControlExt)
public:
    CMenuList() : CMenuControlExt(false) {}
};

// A row of the player list, with an extension of its own.
class CPlayersListItem : public Engine::Controls::CListItem, public CMenuControlExt {
public:
    CPlayersListItem() : CMenuControlExt(false) {}
    // The highlight under the selected row, then the text in the row's colour.
    void Draw(Engine::Controls::CPaintContext& context) override;
    // Fixed-size rows (touch lists on small devices) are 480 x 38 on the smallest device, else 960 x 76.
    void Measure(int32_t& nWidth, int32_t& nHeight) override;
    // The row takes the fixed size: the small one on the smallest device.
    void UseFixedSize(bool bSmall)
    {
        m_bFixedSize = true;
        m_bSmallSize = bSmall;
    }
    // The list's look, taken when it draws: the picture under the selected row and the text's colour.
    void TakeListLook(Engine::Graphics::CSpriteInstance* pHighlight, uint32_t nColor)
    {
        m_pHighlight = pHighlight;
        m_nColor = nColor;
    }

private:
    bool m_bFixedSize = false;
    bool m_bSmallSize = false;
    // Taken from the list when it draws.
    Engine::Graphics::CSpriteInstance* m_pHighlight = nullptr;
    uint32_t m_nColor = 0xFFFFFFFFu;
    // A font of the row's own, drawn in place of the list's.
    Engine::CRefPtr<Engine::Graphics::CFont> m_pFont;
};

class CPlayersList : public Engine::Controls::CList, public CMenuControlExt {
    QV_CLASS_TYPE_NODE(CPlayersList, Engine::Controls::CList, CMenuControlExt)
public:
    CPlayersList() : CMenuControlExt(false) {}
    // The rows, not the extension's appearing items.
    using Engine::Controls::CList::GetItem;
    using Engine::Controls::CList::GetItemCount;
    std::unique_ptr<Engine::Controls::CListItem> CreateItem() override;
    // The rows from the scroll position down while they fit, each clipped to its own size.
    void Draw(Engine::Controls::CPaintContext& context) override;
    // The rows' font.
    void SetRowFont(const Engine::CRefPtr<Engine::Graphics::CFont>& pFont) { m_pItemFont = pFont; }
    const Engine::CRefPtr<Engine::Graphics::CFont>& GetRowFont() const { return m_pItemFont; }
    // The picture under the selected row: a shared instance of a sprite file the owner holds.
    void SetSelectionPicture(Engine::Graphics::CSpriteInstance* pSprite) { m_pSelection = pSprite; }
    Engine::Graphics::CSpriteInstance* GetSelectionPicture() const { return m_pSelection; }
    const Engine::CRefPtr<Engine::CReferenced>& GetRowResource() const { return m_pRowResource; }

private:
    Engine::CRefPtr<Engine::CReferenced> m_pRowResource;
    // The rows' colour.
    uint32_t m_nItemColor = 0xFFFFFFFFu;
    // The rows' font and the picture under the selected row.
    Engine::CRefPtr<Engine::Graphics::CFont> m_pItemFont;
    Engine::Graphics::CSpriteInstance* m_pSelection = nullptr;
};
