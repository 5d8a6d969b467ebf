#pragma once
// The notebook window ("dlg" of "place/notebook.place"): one spread of the open section with its pictures, texts,
// page numbers, tab buttons and the bookmark at the open tab.

#include "engine/core/Rect.h"
#include "game/dialogs/PuzzleDlg.h"

#include <cstdint>
#include <vector>

namespace Engine::Graphics {
class CFont;
class CSpriteInstance;
}  // namespace Engine::Graphics

namespace PlaceSDK {
class CPlaceObject;
}

class CNotebook;

class CQuestNoteBookDlg : public CPuzzleDlg {
    QV_CLASS_TYPE_NODE(CQuestNoteBookDlg, CPuzzleDlg)
public:
    // The tab buttons, in the order of the notebook's tabs 0 to 3, and the bookmark frame of each tab.
    static constexpr int32_t kTabButtons[4] = {1006, 1008, 1005, 1007};
    static constexpr int32_t kBookmarkFrames[4] = {0, 2, 1, 0};

    CQuestNoteBookDlg();
    ~CQuestNoteBookDlg() override;

    // The standard answer, kept until the game takes it.
    bool OnCommand(int32_t nID, int32_t nCode) override;
    // Copies the open spread's pictures and texts, numbers its pages and selects the open tab's button.
    virtual void Refresh();
    // The tab button of the id shows pressed and takes no clicks, its push-out runs again; the others take clicks.
    void SelectTab(int32_t nId);
    // The background, the children, the spread and the bookmark, all at the dialog's alpha.
    void Draw(Engine::Controls::CPaintContext& context) override;
    // The spread's pictures and texts fade much faster than the dialog: alpha to the fourth.
    float GetContentAlpha() const;
    // The bookmark's alpha byte.
    int32_t GetBookmarkAlpha() const;

    // The notebook shown; Refresh copies its open spread.
    void SetNotebook(Engine::CRefPtr<CNotebook> pNotebook);
    const Engine::CRefPtr<CNotebook>& GetNotebook() const { return m_pNotebook; }
    // The font of the page numbers.
    void SetNumberFont(Engine::CRefPtr<Engine::Graphics::CFont> pFont);
    // Not owned; null draws no bookmark.
    void SetBookmark(Engine::Graphics::CSpriteInstance* pBookmark) { m_pBookmark = pBookmark; }
    // The button id the dialog answered with, 0 while none.
    int32_t GetAnswer() const { return m_nNotebookResult; }
    // The answer was handled.
    void ForgetAnswer() { m_nNotebookResult = 0; }

    // What Refresh copied of the open spread: the pictures, the texts with their rectangles and line spacings.
    const std::vector<PlaceSDK::CPlaceObject*>& GetPictures() const { return m_Pictures; }
    const std::vector<Engine::CString>& GetTexts() const { return m_Texts; }
    const std::vector<Engine::Geometry::CIntRect>& GetTextRects() const { return m_TextRects; }
    const std::vector<int32_t>& GetTextSteps() const { return m_TextSteps; }

private:
    // Objects of the notebook's place, each drawn through its own drawing.
    std::vector<PlaceSDK::CPlaceObject*> m_Pictures;
    std::vector<Engine::CString> m_Texts;
    std::vector<Engine::Geometry::CIntRect> m_TextRects;
    std::vector<int32_t> m_TextSteps;
    Engine::CRefPtr<CNotebook> m_pNotebook;
    Engine::CRefPtr<Engine::Graphics::CFont> m_pNumberFont;
    Engine::Graphics::CSpriteInstance* m_pBookmark = nullptr;
    int32_t m_nNotebookResult = 0;
};
