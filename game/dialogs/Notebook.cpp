#include "game/dialogs/Notebook.h"

#include "engine/reflection/TypeNode.h"

Engine::ClassTypeNode* CNotebook::GetStaticType()
{
    return Engine::Reflection::MakeClassNode<CNotebook, Engine::CReferenced>();
}

Engine::ClassTypeNode* CNotebook::GetType() const { return GetStaticType(); }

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
