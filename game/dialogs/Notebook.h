#pragma once
// The chapter's notebook, as far as the hint step and the chapter load use it: its pages by index and by name, the
// font each page is written in, and the page it shows.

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
}

class CNotebook : public Engine::CReferenced {
public:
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

    std::vector<Engine::CString> m_pages;
    int32_t m_nCurrentPage = -1;
    bool m_bOpen = false;

private:
    Engine::CApplication* m_pApp = nullptr;
    Engine::CRefPtr<Engine::Graphics::CSprFile> m_pSprites;
    Engine::CRefPtr<PlaceSDK::CPlaceFile> m_pPlace;
    // In the order of the pages.
    std::vector<Engine::CRefPtr<Engine::Graphics::CFont>> m_pageFonts;
};
