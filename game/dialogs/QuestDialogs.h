#pragma once
// The quest dialogs of a chapter that content names by class, and the controls inside them: the answering dialogs
// (message box, confirmations, pause, location complete, guide picture, hint balloon), the hidden-object result
// with its pulsing picture, the combine panel with its two item slots, the notebook and strategy guide windows,
// and the balloon frame drawn around a character's text.

#include "engine/controls/Static.h"
#include "engine/core/Rect.h"
#include "game/dialogs/PuzzleDlg.h"

#include <cstdint>
#include <vector>

namespace Engine::Graphics {
class CFont;
class CSpriteInstance;
}  // namespace Engine::Graphics

class CNotebook;
class CQuestObject;
class CStrategyGuide;

// The dialogs that only answer with the id of the child that sent its command (CPuzzleDlg's result).
class CQuestMsgBoxDlg : public CPuzzleDlg {
    QV_CLASS_TYPE_NODE(CQuestMsgBoxDlg, CPuzzleDlg)
};
class CQuestExitConfirmDlg : public CPuzzleDlg {
    QV_CLASS_TYPE_NODE(CQuestExitConfirmDlg, CPuzzleDlg)
};
class CQuestSkipTutorialDlg : public CPuzzleDlg {
    QV_CLASS_TYPE_NODE(CQuestSkipTutorialDlg, CPuzzleDlg)
};
class CQuestSkipDlg : public CPuzzleDlg {
    QV_CLASS_TYPE_NODE(CQuestSkipDlg, CPuzzleDlg)
};
class CQuestGamePauseDlg : public CPuzzleDlg {
    QV_CLASS_TYPE_NODE(CQuestGamePauseDlg, CPuzzleDlg)
};
class CQuestLocationCompleteDlg : public CPuzzleDlg {
    QV_CLASS_TYPE_NODE(CQuestLocationCompleteDlg, CPuzzleDlg)
};
class CQuestGuidePictureDlg : public CPuzzleDlg {
    QV_CLASS_TYPE_NODE(CQuestGuidePictureDlg, CPuzzleDlg)
public:
    // The page element the picture enlarges; its page is held by the guide.
    const void* m_pElement = nullptr;
};
// The shared balloon of the one-time hints and the tutorial's step balloon.
class CQuestHintDlg : public CPuzzleDlg {
    QV_CLASS_TYPE_NODE(CQuestHintDlg, CPuzzleDlg)
};

// A static that shows a picture instead of its text.
class CPuzzleStatic : public Engine::Controls::CStatic {
    QV_CLASS_TYPE_NODE(CPuzzleStatic, Engine::Controls::CStatic)
public:
    CPuzzleStatic();
    // The picture, a shared instance of its sprite file (the owner holds the file); null shows the text.
    Engine::Graphics::CSpriteInstance* m_pImage = nullptr;
};

// The picture of a hidden-object result: pulsing in scale around its base scale.
class CPuzzleHOResultStatic : public CPuzzleStatic {
    QV_CLASS_TYPE_NODE(CPuzzleHOResultStatic, CPuzzleStatic)
public:
    float m_fBaseScale = 0.9f;
    float m_fScaleAmplitude = 0.1f;
    bool m_bShowsPicture = false;
};

// An item slot of the combine panel: the item's picture, and over it the "wrong" picture while its highlight level
// (lowered by the elapsed time, 0..1) is above 0.
class CQuestCombineStatic : public CPuzzleStatic {
    QV_CLASS_TYPE_NODE(CQuestCombineStatic, CPuzzleStatic)
public:
    void Update(double fNow, double fElapsed) override;

    float m_fBaseScale = 0.7f;
    float m_fScaleAmplitude = 0.1f;
    float m_fHighlight = 0.0f;
    Engine::Graphics::CSpriteInstance* m_pHighlightImage = nullptr;
};

class CQuestHiddenResultDlg : public CPuzzleDlg {
    QV_CLASS_TYPE_NODE(CQuestHiddenResultDlg, CPuzzleDlg)
public:
    // Child 1002's place object (a sprite object) shows the instance at the frame, and the child is marked as
    // showing a picture.
    void SetPicture(Engine::Graphics::CSpriteInstance* pInstance, int32_t nFrame);

    // The object that was found; not owned.
    CQuestObject* m_pObject = nullptr;
};

class CQuestCombineDlg : public CPuzzleDlg {
    QV_CLASS_TYPE_NODE(CQuestCombineDlg, CPuzzleDlg)
public:
    static constexpr int32_t kSlotIds[2] = {1010, 1011};

    // Refused (false) while the wrong overlay shows or when the item already lies in a slot. Otherwise the slot's
    // previous item loses its in-slot mark, the slot takes the item and its picture, the slot control the scale
    // and delta, and ready tells whether both slots are filled.
    bool SetSlotItem(int32_t nSlot, CQuestObject* pItem, float fScale, float fDelta);
    // Empties the slot and its picture.
    void ClearSlot(int32_t nSlot);
    // The slot control's rectangle on the screen.
    Engine::Geometry::CIntRect GetSlotRect(int32_t nSlot) const;
    // Both slots show the wrong picture at full level; the panel refuses items until it has faded.
    void ShowWrong();
    // Once a slot's wrong picture has faded out, the panel asks for its items to go back.
    void Update(double fNow, double fElapsed) override;
    CQuestCombineStatic* GetSlot(int32_t nSlot) const;

    CQuestObject* m_apItems[2] = {nullptr, nullptr};
    bool m_bReady = false;
    bool m_bWrongShown = false;
    bool m_bReturnItems = false;
};

// The notebook window ("dlg" of "place/notebook.place"); its answer is the result.
class CQuestNoteBookDlg : public CPuzzleDlg {
    QV_CLASS_TYPE_NODE(CQuestNoteBookDlg, CPuzzleDlg)
public:
    CQuestNoteBookDlg();
    ~CQuestNoteBookDlg() override;
    // Draws the current section's two pages again.
    virtual void Refresh();

    Engine::CRefPtr<Engine::Graphics::CFont> m_pNumberFont;
    Engine::Graphics::CSpriteInstance* m_pTabMarker = nullptr;
    Engine::CRefPtr<CNotebook> m_pNotebook;
    // The tab and the first page of the spread drawn by the last refresh; -1 before the first.
    int32_t m_nShownTab = -1;
    int32_t m_nShownPage = -1;
};

// The strategy guide window ("dlg" of "place/strategy_guide.place"); its answer is the result.
class CQuestGuideDlg : public CPuzzleDlg {
    QV_CLASS_TYPE_NODE(CQuestGuideDlg, CPuzzleDlg)
public:
    CQuestGuideDlg();
    ~CQuestGuideDlg() override;

    // What a point of the current page holds.
    struct SHit {
        // 0 nothing, 1 a link, 2 a picture.
        int32_t nKind = 0;
        int32_t nTargetPage = 0;
        const void* pElement = nullptr;
    };
    // Shows the guide at its current page.
    virtual void Open();
    // Draws the current page again, and the label "page / count".
    virtual void Refresh();
    virtual void UpdatePageLabel();
    // The element of the current page under the point (page coordinates).
    virtual SHit HitTest(float x, float y) const;

    Engine::CRefPtr<Engine::Graphics::CFont> m_pPageFont;
    Engine::CRefPtr<CStrategyGuide> m_pGuide;
    bool m_bPhoneLayout = false;
    // Where a touch device tapped last, and whether it did since the owner looked.
    Engine::Geometry::CVector2 m_TapPoint;
    bool m_bTapped = false;
    bool m_bPageViewEnabled = true;
    int32_t m_nShownPage = -1;
};

// The frame of a character's text balloon: pieces left, right and middle and the two tails toward the person,
// drawn around the text of its rectangle.
class CBalloonFrame : public Engine::Controls::CStatic {
    QV_CLASS_TYPE_NODE(CBalloonFrame, Engine::Controls::CStatic)
public:
    enum EPiece : int32_t { PIECE_LEFT, PIECE_RIGHT, PIECE_MIDDLE, PIECE_PERSON_LEFT, PIECE_PERSON_RIGHT, PIECE_COUNT };

    CBalloonFrame();
    ~CBalloonFrame() override;
    // The frame sprite, the rectangle, the font and the text flags of a balloon (counted, the previous released).
    void Setup(const Engine::Geometry::CIntRect& rect, Engine::Graphics::CSpriteInstance* pFrame,
               Engine::Graphics::CFont* pFont, uint32_t nTextFlags);

    // 1 when the speaking person stands at the left, 2 otherwise.
    int32_t m_nSide = 2;
    bool m_bQuoteAtCenter = false;
    // Where the balloon's tip points (0: none).
    int32_t m_nTipKind = 0;
    // Shared instances of the game's sprite file, which the owner holds.
    Engine::Graphics::CSpriteInstance* m_apPieces[PIECE_COUNT] = {};
    Engine::Graphics::CSpriteInstance* m_pFrame = nullptr;
    Engine::Geometry::CIntRect m_rcBalloon;
    uint32_t m_nTextFlags = 0;
};

// Lays a message box out over the play area: it stands the first margin above the inventory less the second, its
// height at least the avatar's, centred across the screen within the third margin on each side.
void LayoutMessageBox(CPuzzleDlg& box, int32_t nInventoryHeight, int32_t nAvatarHeight, const int32_t anMargins[3],
                      int32_t nScreenWidth, int32_t nScreenHeight);
