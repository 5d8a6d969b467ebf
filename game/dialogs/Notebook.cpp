#include "game/dialogs/Notebook.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/reflection/TypeNode.h"
#include "sdk/place/PlaceFile.h"

Engine::ClassTypeNode* CNotebook::GetStaticType()
{
    return Engine::Reflection::MakeClassNode<CNotebook, Engine::CReferenced>();
}

Engine::ClassTypeNode* CNotebook::GetType() const { return GetStaticType(); }

CNotebook::CNotebook(Engine::CApplication* pApp, Engine::Graphics::CSprFile* pSprites, PlaceSDK::CPlaceFile* pPlace)
    : m_pApp(pApp), m_pSprites(pSprites), m_pPlace(pPlace)
{
}

CNotebook::~CNotebook() = default;

int32_t CNotebook::GetOrCreatePage(const Engine::CString& name)
{
    const int32_t nIndex = IndexOfPage(name);
    if (nIndex >= 0)
        return nIndex;
    m_pages.push_back(name);
    m_sections.resize(m_pages.size());
    return GetPageCount() - 1;
}

void CNotebook::SetPageFont(int32_t nIndex, Engine::Graphics::CFont* pFont)
{
    if (nIndex < 0 || nIndex >= GetPageCount())
        return;
    m_pageFonts.resize(m_pages.size());
    m_pageFonts[static_cast<std::size_t>(nIndex)] = Engine::CRefPtr<Engine::Graphics::CFont>(pFont);
}

Engine::Graphics::CFont* CNotebook::GetPageFont(int32_t nIndex) const
{
    if (nIndex < 0 || static_cast<std::size_t>(nIndex) >= m_pageFonts.size())
        return nullptr;
    return m_pageFonts[static_cast<std::size_t>(nIndex)].Get();
}

Engine::CString CNotebook::GetPageAt(int32_t nIndex) const
{
    if (nIndex < 0 || nIndex >= GetPageCount())
        return {};
    return m_pages[static_cast<std::size_t>(nIndex)];
}

int32_t CNotebook::IndexOfPage(const Engine::CString& text) const
{
    for (int32_t i = 0; i < GetPageCount(); ++i) {
        if (m_pages[static_cast<std::size_t>(i)].Equals(text))
            return i;
    }
    return -1;
}

CNotebook::SSection* CNotebook::FindSection(const Engine::CString& name) { return GetSection(IndexOfPage(name)); }

CNotebook::SSection* CNotebook::GetSection(int32_t nIndex)
{
    if (nIndex < 0 || nIndex >= GetPageCount())
        return nullptr;
    m_sections.resize(m_pages.size());
    return &m_sections[static_cast<std::size_t>(nIndex)];
}

bool CNotebook::IsEmpty() const
{
    for (const SSection& section : m_sections)
        for (const SPage& page : section.pages)
            if (!page.texts.empty() || !page.pictures.empty())
                return false;
    return true;
}

int32_t CNotebook::SSection::IndexOfPage(const Engine::CString& name) const
{
    for (int32_t i = 0; i < GetPageCount(); ++i)
        if (pages[static_cast<std::size_t>(i)].name.Equals(name))
            return i;
    return -1;
}

CNotebook::SPage& CNotebook::SSection::GetOrCreatePage(const Engine::CString& name)
{
    const int32_t nIndex = IndexOfPage(name);
    if (nIndex >= 0)
        return pages[static_cast<std::size_t>(nIndex)];
    pages.push_back(SPage{name, {}, {}});
    return pages.back();
}

bool CNotebook::SSection::NextSpread()
{
    if (nPageIndex + 2 >= GetPageCount())
        return false;
    nPageIndex += 2;
    return true;
}

bool CNotebook::SSection::PrevSpread()
{
    if (nPageIndex - 2 < 0)
        return false;
    nPageIndex -= 2;
    return true;
}

void CNotebook::Serialize(CArchive& archive)
{
    if (archive.IsWriting()) {
        archive.WriteInt32(m_nCurrentPage);
        archive.WriteUInt32(static_cast<uint32_t>(m_pages.size()));
        for (const Engine::CString& page : m_pages)
            archive.WriteString(page);
        return;
    }
    const int32_t nCurrent = archive.ReadInt32();
    // Each text holds at least its length byte.
    const int32_t nCount = archive.ReadCount(1);
    std::vector<Engine::CString> pages(static_cast<size_t>(nCount));
    for (Engine::CString& page : pages)
        archive.ReadString(page);
    if (nCurrent < -1 || nCurrent >= nCount)
        throw Engine::CException("CNotebook::Serialize(...) : FAILED : Bad saved index %d", nCurrent);
    m_pages.swap(pages);
    m_pageFonts.resize(m_pages.size());
    m_nCurrentPage = nCurrent;
}
