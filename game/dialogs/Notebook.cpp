/*
 * Holds the player's collected pages by name and fills them from the notebook place. The
 * constructor makes the sections from the place's layers, AddPage appends pages that are still
 * empty, and BuildTextLayout then gives a page the children of the group object that shares its
 * name. A page therefore shows nothing until the layout has run, and running it twice on the same
 * pages doubles their contents. Saving stores names and positions alone; loading replaces the
 * pages and runs the layout again.
 */
#include "game/dialogs/Notebook.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/LocaleManager.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/reflection/TypeNode.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceQueries.h"

using Engine::CRefPtr;
using Engine::CString;

Engine::ClassTypeNode* CNotebookPage::GetStaticType()
{
    return Engine::Reflection::MakeClassNode<CNotebookPage, Engine::CReferenced>();
}

Engine::ClassTypeNode* CNotebookPage::GetType() const { return GetStaticType(); }

void CNotebookPage::AddTextBlock(const CString& text, const Engine::Geometry::CIntRect& rect, int32_t nPadding)
{
    // The three lists grow together, so one index finds a block's text, rectangle and padding.
    m_BlockTexts.push_back(text);
    m_BlockRects.push_back(rect);
    m_BlockPaddings.push_back(nPadding);
}

Engine::ClassTypeNode* CNotebookSection::GetStaticType()
{
    return Engine::Reflection::MakeClassNode<CNotebookSection, Engine::CReferenced>();
}

Engine::ClassTypeNode* CNotebookSection::GetType() const { return GetStaticType(); }

CNotebookSection::CNotebookSection(const CString& name, Engine::Graphics::CFont* pFont) : m_sName(name), m_pFont(pFont)
{
}

CNotebookSection::~CNotebookSection() = default;

int32_t CNotebookSection::IndexOfPage(const CString& name) const
{
    for (int32_t i = 0; i < GetPageCount(); ++i)
        if (m_Pages[static_cast<size_t>(i)]->GetName().Equals(name))
            return i;
    return -1;
}

CRefPtr<CNotebookPage> CNotebookSection::GetPageAt(int32_t nIndex) const
{
    // The right-hand page of a spread may not exist: with 5 pages and the spread at 4, index 5
    // gives null instead of reading past the list.
    if (nIndex < 0 || nIndex >= GetPageCount())
        return nullptr;
    return m_Pages[static_cast<size_t>(nIndex)];
}

CRefPtr<CNotebookPage> CNotebookSection::AddPage(const CString& name)
{
    // Names are unique within a section because the save and the layout know a page by its name
    // alone.
    if (IndexOfPage(name) >= 0)
        return nullptr;
    m_Pages.emplace_back(new CNotebookPage(name));
    // Flips in step with the list: 3 added pages give 1, 4 give 0, which ShowNewestSpread uses to
    // find the left page.
    m_nAddParity ^= 1;
    return m_Pages.back();
}

Engine::ClassTypeNode* CNotebook::GetStaticType()
{
    return Engine::Reflection::MakeClassNode<CNotebook, Engine::CReferenced>();
}

Engine::ClassTypeNode* CNotebook::GetType() const { return GetStaticType(); }

CNotebook::CNotebook() = default;

// The place and the sprites are held by counted references, the locale by a plain pointer, so the
// locale must outlive the notebook.
CNotebook::CNotebook(PlaceSDK::CPlaceFile* pPlace, Engine::Graphics::CSprFile* pCommonSprites,
                     Engine::CLocaleManager* pLocale, Engine::Graphics::CFont* pBookFont,
                     Engine::Graphics::CFont* pEvidenceFont)
    : m_pPlace(pPlace), m_pCommonSprites(pCommonSprites), m_pLocale(pLocale)
{
    if (pPlace == nullptr)
        return;
    for (int32_t i = 0; i < pPlace->GetLayerCount(); ++i) {
        const CString& name = pPlace->GetLayer(i)->GetName();
        // The dialog's own layer.
        if (name.Equals("dlg"))
            continue;
        AddSection(name, name.Equals("spells") ? pEvidenceFont : pBookFont);
    }
}

CNotebook::~CNotebook() = default;

CRefPtr<CNotebookSection> CNotebook::AddSection(const CString& name, Engine::Graphics::CFont* pFont)
{
    m_Sections.emplace_back(new CNotebookSection(name, pFont));
    return m_Sections.back();
}

CRefPtr<CNotebookSection> CNotebook::GetSectionAt(int32_t nIndex) const
{
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_Sections.size())
        return nullptr;
    return m_Sections[static_cast<size_t>(nIndex)];
}

CRefPtr<CNotebookSection> CNotebook::FindSectionByName(const CString& name) const
{
    for (const CRefPtr<CNotebookSection>& pSection : m_Sections)
        if (pSection->GetName().Equals(name))
            return pSection;
    return nullptr;
}

void CNotebook::SelectSectionByName(const CString& name)
{
    for (size_t i = 0; i < m_Sections.size(); ++i) {
        if (m_Sections[i]->GetName().Equals(name)) {
            m_nCurrentSection = static_cast<int32_t>(i);
            return;
        }
    }
}

bool CNotebook::NextSpread()
{
    const CRefPtr<CNotebookSection> pSection = GetCurrentSection();
    // Steps by whole spreads: with 5 pages the left page goes 0, 2, 4 and stops, since 4 + 2 is
    // not below 5; with 4 pages it stops at 2.
    if (!pSection || pSection->GetSpread() + 2 >= pSection->GetPageCount())
        return false;
    pSection->OpenSpreadAt(pSection->GetSpread() + 2);
    return true;
}

bool CNotebook::PrevSpread()
{
    const CRefPtr<CNotebookSection> pSection = GetCurrentSection();
    if (!pSection || pSection->GetSpread() - 2 < 0)
        return false;
    pSection->OpenSpreadAt(pSection->GetSpread() - 2);
    return true;
}

int32_t CNotebook::IndexOfHintPage(const CString& name) const
{
    const CRefPtr<CNotebookSection> pSection = GetSectionAt(kHintSection);
    // A notebook with fewer than two sections has no hint section and answers like one without the
    // page.
    return pSection ? pSection->IndexOfPage(name) : -1;
}

void CNotebook::ShowHintPage(const CString& name)
{
    const int32_t nPage = IndexOfHintPage(name);
    if (nPage < 0)
        return;
    m_nCurrentSection = kHintSection;
    // Rounds down to the even left page: pages 4 and 5 both open at 4. The section exists here,
    // because IndexOfHintPage found the page in it.
    m_Sections[kHintSection]->OpenSpreadAt(nPage - nPage % 2);
}

bool CNotebook::IsEmpty(const std::vector<CRefPtr<CNotebookSection>>& sections)
{
    for (const CRefPtr<CNotebookSection>& pSection : sections)
        if (pSection->GetPageCount() > 0)
            return false;
    return true;
}

PlaceSDK::CPlaceGroupObject& NotebookGroupOf(PlaceSDK::CPlaceObject& object)
{
    auto* pGroup = Engine::DynamicCast<PlaceSDK::CPlaceGroupObject>(&object);
    if (pGroup == nullptr)
        throw Engine::CException("Incompatible region type in '%s', GroupObject requested", object.GetName().CStr());
    return *pGroup;
}

void AddGroupToNotebookPage(CNotebookPage& page, PlaceSDK::CPlaceGroupObject& group,
                            const Engine::CLocaleManager& locale)
{
    for (int32_t i = 0; i < group.GetChildCount(); ++i) {
        PlaceSDK::CPlaceObject* pChild = group.GetChild(i);
        // The property decides the kind. Its value is a key for the locale, and the page stores
        // the text found, so a change of language needs a new layout on new pages.
        if (!pChild->HasProperty("Text")) {
            page.AddGraphic(pChild);
            continue;
        }
        const int32_t nPadding = pChild->HasProperty("Padding") ? pChild->GetIntProperty("Padding") : 0;
        page.AddTextBlock(locale.FindString(pChild->GetStringProperty("Text")),
                          PlaceSDK::PlaceObjectScreenRect(*pChild), nPadding);
    }
}

void CNotebook::BuildTextLayout()
{
    if (!m_pPlace || m_pLocale == nullptr)
        return;
    for (int32_t i = 0; i < m_pPlace->GetLayerCount(); ++i) {
        PlaceSDK::CPlaceLayer& layer = *m_pPlace->GetLayer(i);
        // Layer and section meet by name, not by index, since the constructor's skipped "dlg"
        // layer can shift the numbers.
        const CRefPtr<CNotebookSection> pSection = FindSectionByName(layer.GetName());
        if (!pSection)
            continue;
        for (int32_t j = 0; j < layer.GetObjectCount(); ++j) {
            PlaceSDK::CPlaceObject& object = *layer.GetObject(j);
            // Objects whose name no collected page carries are passed over, so only a collected
            // page's object has to be a group; otherwise NotebookGroupOf throws.
            for (const CRefPtr<CNotebookPage>& pPage : pSection->GetPages())
                if (pPage->GetName().Equals(object.GetName()))
                    AddGroupToNotebookPage(*pPage, NotebookGroupOf(object), *m_pLocale);
        }
    }
}

void CNotebook::Serialize(CArchive& archive)
{
    if (archive.IsWriting()) {
        archive.WriteInt32(m_nCurrentSection);
        // The order here, spread, page count, names, must match the reading below. The section
        // count is implied by m_Sections, so a save fits only a notebook with the same sections in
        // the same order.
        for (const CRefPtr<CNotebookSection>& pSection : m_Sections) {
            archive.WriteInt32(pSection->GetSpread());
            archive.WriteUInt32(static_cast<uint32_t>(pSection->GetPageCount()));
            for (const CRefPtr<CNotebookPage>& pPage : pSection->GetPages())
                archive.WriteString(pPage->GetName());
        }
        return;
    }
    // Read whole before anything changes, so that a short or corrupt save leaves the pages the player has.
    struct SSaved {
        int32_t nSpread = 0;
        std::vector<CString> names;
    };
    const int32_t nCurrent = archive.ReadInt32();
    std::vector<SSaved> saved(m_Sections.size());
    for (SSaved& section : saved) {
        section.nSpread = archive.ReadInt32();
        // Each name holds at least its length byte.
        section.names.resize(static_cast<size_t>(archive.ReadCount(1)));
        for (CString& name : section.names)
            archive.ReadString(name);
    }
    m_nCurrentSection = nCurrent;
    for (size_t i = 0; i < m_Sections.size(); ++i) {
        CNotebookSection& section = *m_Sections[i];
        section.RemoveAllPages();
        section.OpenSpreadAt(saved[i].nSpread);
        for (const CString& name : saved[i].names)
            section.AddPage(name);
    }
    // The new pages hold only their names; this run restores their texts and graphics.
    BuildTextLayout();
}
