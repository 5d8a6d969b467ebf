#pragma once
// The chapter's notebook, as far as the hint step and the chapter load use it: its pages by index and by name, the
// font each page is written in, and the page it shows.

#include "engine/core/Rect.h"
#include "engine/core/Referenced.h"
#include "engine/core/String.h"

#include <cstdint>
#include <vector>

class CArchive;

namespace Engine {
class CApplication;
namespace Graphics {
class CFont;
class CSprFile;
}  // namespace Graphics
}  // namespace Engine

namespace PlaceSDK {
class CPlaceFile;
class CPlaceObject;
}  // namespace PlaceSDK

class CNotebook : public Engine::CReferenced {
public:
    // A text of a page: the localized string in the rectangle of its place object, with its padding (0 without).
    struct STextElement {
        Engine::CString text;
        Engine::Geometry::CRect rect;
        float fPadding = 0.0f;
    };
    struct SPage {
        Engine::CString name;
        std::vector<STextElement> texts;
        // Place objects of the notebook's place, which the notebook holds.
        std::vector<PlaceSDK::CPlaceObject*> pictures;
    };
    // The pages behind one tab, shown two at a time from the page index.
    struct SSection {
        std::vector<SPage> pages;
        int32_t nPageIndex = 0;

        // Index of the page of that name, -1 when absent.
        int32_t IndexOfPage(const Engine::CString& name) const;
        SPage& GetOrCreatePage(const Engine::CString& name);
        int32_t GetPageCount() const { return static_cast<int32_t>(pages.size()); }
        // The spread moves by two pages while it stays within the pages; true when it moved.
        bool NextSpread();
        bool PrevSpread();
    };

    static Engine::ClassTypeNode* GetStaticType();
    Engine::ClassTypeNode* GetType() const override;

    CNotebook() = default;
    // The notebook of the game part over its sprite file and place (both held).
    CNotebook(Engine::CApplication* pApp, Engine::Graphics::CSprFile* pSprites, PlaceSDK::CPlaceFile* pPlace);
    ~CNotebook() override;

    // The index of the page of that name, appended when absent.
    int32_t GetOrCreatePage(const Engine::CString& name);
    // The font the page is written in (null for a page outside the pages or without one).
    void SetPageFont(int32_t nIndex, Engine::Graphics::CFont* pFont);
    Engine::Graphics::CFont* GetPageFont(int32_t nIndex) const;

    int32_t GetPageCount() const { return static_cast<int32_t>(m_pages.size()); }
    // The page shown, -1 without pages.
    int32_t GetCurrentPage() const { return m_nCurrentPage; }
    void SetCurrentPage(int32_t nPage) { m_nCurrentPage = nPage; }
    // The page's text; empty outside the pages.
    Engine::CString GetPageAt(int32_t nIndex) const;
    // The index of the first page of that text, -1 when none has it.
    int32_t IndexOfPage(const Engine::CString& text) const;
    // Saves or loads the page shown (i32) and the pages (a u32 count, then each page's text) by the archive's
    // direction; a count past the data or a page shown outside the pages throws before anything changes.
    virtual void Serialize(CArchive& archive);

    // The section named so (a page of the list above); null when none.
    SSection* FindSection(const Engine::CString& name);
    // The section at the index, null outside them.
    SSection* GetSection(int32_t nIndex);
    // True when no page of the notebook holds a text or a picture.
    bool IsEmpty() const;

    std::vector<Engine::CString> m_pages;
    int32_t m_nCurrentPage = -1;
    // The open request: the notebook opens once the game part is free.
    bool m_bOpen = false;
    // The tab shown, 0 to 3.
    int32_t m_nCurrentTab = 0;
    // One per entry of m_pages, in their order.
    std::vector<SSection> m_sections;

private:
    Engine::CApplication* m_pApp = nullptr;
    Engine::CRefPtr<Engine::Graphics::CSprFile> m_pSprites;
    Engine::CRefPtr<PlaceSDK::CPlaceFile> m_pPlace;
    // In the order of the pages.
    std::vector<Engine::CRefPtr<Engine::Graphics::CFont>> m_pageFonts;
};
