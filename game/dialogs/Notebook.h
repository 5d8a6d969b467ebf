#pragma once
// The chapter's notebook, as far as the hint step uses it: its pages by index and by text, and the page it shows.

#include "engine/core/Referenced.h"
#include "engine/core/String.h"

#include <cstdint>
#include <vector>

class CNotebook : public Engine::CReferenced {
public:
    static Engine::ClassTypeNode* GetStaticType();
    Engine::ClassTypeNode* GetType() const override;

    int32_t GetPageCount() const { return static_cast<int32_t>(m_pages.size()); }
    // The page shown, -1 without pages.
    int32_t GetCurrentPage() const { return m_nCurrentPage; }
    void SetCurrentPage(int32_t nPage) { m_nCurrentPage = nPage; }
    // The page's text; empty outside the pages.
    Engine::CString GetPageAt(int32_t nIndex) const;
    // The index of the first page of that text, -1 when none has it.
    int32_t IndexOfPage(const Engine::CString& text) const;

    std::vector<Engine::CString> m_pages;
    int32_t m_nCurrentPage = -1;
    bool m_bOpen = false;
};
