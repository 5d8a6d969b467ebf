#pragma once
// The player's journal of the chapter: sections (the tabs, one per layer of "place/notebook.place" but its dialog
// layer), each a list of the pages the player collected, in the order they came. A page's look is the group object of
// its name in its section's layer: children with a "Text" become text blocks, the rest its graphics. The notebook
// saves the open section, each section's spread and its page names, and rebuilds the pages' contents on load.

#include "engine/core/Rect.h"
#include "engine/core/Referenced.h"
#include "engine/core/String.h"

#include <cstdint>
#include <vector>

class CArchive;

namespace Engine {
class CLocaleManager;
namespace Graphics {
class CFont;
class CSprFile;
}  // namespace Graphics
}  // namespace Engine

namespace PlaceSDK {
class CPlaceFile;
class CPlaceGroupObject;
class CPlaceObject;
}  // namespace PlaceSDK

class CNotebookPage : public Engine::CReferenced {
public:
    static Engine::ClassTypeNode* GetStaticType();
    Engine::ClassTypeNode* GetType() const override;

    explicit CNotebookPage(const Engine::CString& name) : m_sName(name) {}

    // Appends one text block: its localized text, its screen rectangle and its line step.
    void AddTextBlock(const Engine::CString& text, const Engine::Geometry::CIntRect& rect, int32_t nPadding);
    int32_t GetTextBlockCount() const { return static_cast<int32_t>(m_BlockTexts.size()); }
    // Appends one graphic: a child of the page's group that carries no text.
    void AddGraphic(PlaceSDK::CPlaceObject* pObject) { m_Graphics.push_back(pObject); }
    const std::vector<PlaceSDK::CPlaceObject*>& GetGraphics() const { return m_Graphics; }
    const std::vector<Engine::CString>& GetBlockTexts() const { return m_BlockTexts; }
    const std::vector<Engine::Geometry::CIntRect>& GetBlockRects() const { return m_BlockRects; }
    const std::vector<int32_t>& GetBlockPaddings() const { return m_BlockPaddings; }
    const Engine::CString& GetName() const { return m_sName; }

private:
    // Children of the page's group that carry no text; owned by the notebook's place.
    std::vector<PlaceSDK::CPlaceObject*> m_Graphics;
    // Parallel: entry i of each describes text block i.
    std::vector<Engine::CString> m_BlockTexts;
    std::vector<Engine::Geometry::CIntRect> m_BlockRects;
    std::vector<int32_t> m_BlockPaddings;
    Engine::CString m_sName;
};

class CNotebookSection : public Engine::CReferenced {
public:
    static Engine::ClassTypeNode* GetStaticType();
    Engine::ClassTypeNode* GetType() const override;

    CNotebookSection(const Engine::CString& name, Engine::Graphics::CFont* pFont);
    ~CNotebookSection() override;

    // Index of the first page of that name, -1 when none.
    int32_t IndexOfPage(const Engine::CString& name) const;
    // Null outside 0..count-1.
    Engine::CRefPtr<CNotebookPage> GetPageAt(int32_t nIndex) const;
    // A new empty page of that name, appended (the parity flips); null, and nothing changes, when the name is held.
    Engine::CRefPtr<CNotebookPage> AddPage(const Engine::CString& name);
    int32_t GetPageCount() const { return static_cast<int32_t>(m_Pages.size()); }
    // Moves the spread to the newest pages: the last two, or the last one alone when the count is odd.
    void ShowNewestSpread() { m_nSpread = GetPageCount() - (m_nAddParity == 0 ? 2 : 1); }
    // The spread whose left page is that index opens (any index is kept).
    void OpenSpreadAt(int32_t nLeftPage) { m_nSpread = nLeftPage; }
    int32_t GetSpread() const { return m_nSpread; }
    // Every page goes; the parity starts again.
    void RemoveAllPages()
    {
        m_Pages.clear();
        m_nAddParity = 0;
    }
    const std::vector<Engine::CRefPtr<CNotebookPage>>& GetPages() const { return m_Pages; }
    int32_t GetAddParity() const { return m_nAddParity; }
    const Engine::CString& GetName() const { return m_sName; }
    const Engine::CRefPtr<Engine::Graphics::CFont>& GetFont() const { return m_pFont; }

private:
    // Left page of the open spread.
    int32_t m_nSpread = 0;
    Engine::CString m_sName;
    std::vector<Engine::CRefPtr<CNotebookPage>> m_Pages;
    // The page count modulo 2.
    int32_t m_nAddParity = 0;
    Engine::CRefPtr<Engine::Graphics::CFont> m_pFont;
};

class CNotebook : public Engine::CReferenced {
public:
    static Engine::ClassTypeNode* GetStaticType();
    Engine::ClassTypeNode* GetType() const override;

    // No place and no sections.
    CNotebook();
    // One section per layer of the place but "dlg", in layer order; "spells" writes in the evidence font, every other
    // section in the book font.
    CNotebook(PlaceSDK::CPlaceFile* pPlace, Engine::Graphics::CSprFile* pCommonSprites, Engine::CLocaleManager* pLocale,
              Engine::Graphics::CFont* pBookFont, Engine::Graphics::CFont* pEvidenceFont);
    ~CNotebook() override;

    // Appended; a name already held is not checked.
    Engine::CRefPtr<CNotebookSection> AddSection(const Engine::CString& name, Engine::Graphics::CFont* pFont = nullptr);
    // Null outside the sections.
    Engine::CRefPtr<CNotebookSection> GetSectionAt(int32_t nIndex) const;
    // The first section of that name, null when none.
    Engine::CRefPtr<CNotebookSection> FindSectionByName(const Engine::CString& name) const;
    // The first section of that name becomes the open one; unchanged when none.
    void SelectSectionByName(const Engine::CString& name);
    // The open section, null when the index lies outside the sections.
    Engine::CRefPtr<CNotebookSection> GetCurrentSection() const { return GetSectionAt(m_nCurrentSection); }
    // The index of the open section; any index is kept (outside the sections none is open).
    int32_t GetCurrentSectionIndex() const { return m_nCurrentSection; }
    void SelectSection(int32_t nIndex) { m_nCurrentSection = nIndex; }
    // Asks the game part to show the notebook, or takes the request back; the request is not saved.
    void RequestOpen() { m_bOpen = true; }
    void DropOpenRequest() { m_bOpen = false; }
    bool IsOpenRequested() const { return m_bOpen; }
    // The open section's spread moves by two pages while its left page stays within the pages; true when it moved.
    bool NextSpread();
    bool PrevSpread();
    // The section that holds the pages a puzzle's hint may point at.
    static constexpr int32_t kHintSection = 1;
    // Index of the page of that name in the hint section, -1 when it is not there; the open section stays.
    int32_t IndexOfHintPage(const Engine::CString& name) const;
    // Opens the hint section at the spread of the page of that name; nothing when the section lacks it.
    void ShowHintPage(const Engine::CString& name);
    // True when no section holds a page.
    static bool IsEmpty(const std::vector<Engine::CRefPtr<CNotebookSection>>& sections);
    bool IsEmpty() const { return IsEmpty(m_Sections); }
    // Fills the pages from their group objects in the place (only appends: run on pages just created).
    void BuildTextLayout();
    // Saves or restores the open section and, for every section, its spread and its page names (the section count
    // is not stored: the sections come from the same place). A read that fails changes nothing.
    virtual void Serialize(CArchive& archive);
    const std::vector<Engine::CRefPtr<CNotebookSection>>& GetSections() const { return m_Sections; }

private:
    std::vector<Engine::CRefPtr<CNotebookSection>> m_Sections;
    int32_t m_nCurrentSection = 0;
    bool m_bOpen = false;
    Engine::CRefPtr<PlaceSDK::CPlaceFile> m_pPlace;
    Engine::CRefPtr<Engine::Graphics::CSprFile> m_pCommonSprites;
    Engine::CLocaleManager* m_pLocale = nullptr;
};

// The object as a group: a page's design, or a notebook object's place object. Otherwise throws "Incompatible region
// type in '%s', GroupObject requested" with the object's name.
PlaceSDK::CPlaceGroupObject& NotebookGroupOf(PlaceSDK::CPlaceObject& object);
// Enters each child of the group on the page: a child with "Text" as a text block (the locale's text, the child's
// screen rectangle and its "Padding", 0 without), any other child as a graphic.
void AddGroupToNotebookPage(CNotebookPage& page, PlaceSDK::CPlaceGroupObject& group,
                            const Engine::CLocaleManager& locale);
