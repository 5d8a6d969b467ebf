/*
 * Implements type descriptors: their names, the members they own, lookups through base classes and
 * the creation of instances. Registration fills a descriptor step by step; its base list then
 * drives attribute search, derivation tests, property collection and the hierarchy iterator. Bases
 * are plain links to other descriptors, whereas binders, enumerators and value operations are
 * destroyed with the descriptor through the registry. Searches report absence with null, while
 * demanding a formatter or parser, or creating an instance, throws.
 */
#include "engine/reflection/Type.h"

#include <algorithm>

#include "engine/reflection/Binders.h"
#include "engine/reflection/ReflectionException.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/reflection/Value.h"
#include "engine/reflection/ValueOperations.h"

namespace Engine::Reflection {

CAttribute::~CAttribute() = default;

// Attributes are carved from the registry's arena, so they go back through it instead of delete.
// For a CType this runs after its own destructor body.
CMetaObject::~CMetaObject()
{
    for (CAttribute* pAttribute : m_attributes)
        m_pRegistry->Destroy(pAttribute);
}

CAttribute* CMetaObject::FindAttribute(const ClassTypeNode* pAttributeType) const
{
    for (CAttribute* pAttribute : m_attributes) {
        if (pAttribute->GetType() == pAttributeType)
            return pAttribute;
    }
    CAttribute* pFound = nullptr;
    VisitBaseMembers([&](const CMetaObject& member) {
        pFound = member.FindAttribute(pAttributeType);
        // False ends the visit at the first hit. The recursive call has already searched that
        // base's own bases, which makes the order depth-first.
        return pFound == nullptr;
    });
    return pFound;
}

CType::CType(CTypeRegistry* pRegistry, ClassTypeNode* pNode) : CMetaObject(pRegistry), m_pNode(pNode) {}

CType::~CType()
{
    CTypeRegistry* pRegistry = GetRegistry();
    // Properties are built on setter and getter methods that m_methods also lists, so they go
    // before the methods do.
    for (CProperty* pProperty : m_properties)
        pRegistry->Destroy(pProperty);
    for (CMethod* pMethod : m_methods)
        pRegistry->Destroy(pMethod);
    for (CConstructor* pConstructor : m_constructors)
        pRegistry->Destroy(pConstructor);
    pRegistry->Destroy(m_pEnumerators);
    pRegistry->Destroy(m_pComparer);
    pRegistry->Destroy(m_pCalculator);
    pRegistry->Destroy(m_pFormatter);
    pRegistry->Destroy(m_pParser);
    // A node outlives its descriptor only in a registry that is torn down (tests); never leave it dangling.
    if (m_pNode->m_pType == this)
        m_pNode->m_pType = nullptr;
}

bool CType::VisitBaseMembers(const CMetaVisitor& visitor) const
{
    for (CType* pBase : m_bases) {
        if (!visitor(*pBase))
            return false;
    }
    return true;
}

void CType::SetName(const CString& fullName)
{
    CString name(fullName);
    name.ReplaceAll(CString(" COMMA "), CString(", "));
    const std::int32_t nLength = name.GetLength();
    // Only a "::" at depth 0 splits: "Engine::TList<Game::CItem>" gives nSplit 6, scope "Engine"
    // and short name "TList<Game::CItem>", because the inner "::" lies at depth 1.
    std::int32_t nDepth = 0;
    std::int32_t nSplit = -1;
    for (std::int32_t i = 0; i < nLength; ++i) {
        const char c = name[i];
        if (c == '<')
            ++nDepth;
        else if (c == '>')
            --nDepth;
        else if (c == ':' && nDepth == 0 && i + 1 < nLength && name[i + 1] == ':')
            nSplit = i++;
    }
    CTypeRegistry* pRegistry = GetRegistry();
    if (nSplit < 0) {
        m_scope = CString();
        m_shortName = pRegistry->CopyString(name);
    } else {
        m_scope = pRegistry->CopyString(name.Mid(0, nSplit));
        m_shortName = pRegistry->CopyString(name.Mid(nSplit + 2, nLength - nSplit - 2));
    }
}

void CType::SetNames(const CString& shortName, const CString& scope)
{
    m_shortName = shortName;
    m_scope = scope;
}

// Pointer descriptors carry their pointee's short name and scope, so only the prefix and suffix
// tell them apart: the const pointer type of Engine::CFoo reads "const Engine::CFoo *".
CString CType::GetFullName() const
{
    CString full;
    if (m_bConst)
        full += "const ";
    if (!m_scope.IsEmpty()) {
        full += m_scope;
        full += "::";
    }
    full += m_shortName;
    if (m_pPointee != nullptr)
        full += " *";
    return full;
}

CFormatter* CType::GetFormatter() const
{
    if (m_pFormatter == nullptr)
        throw CReflectionException("Can't find formatter for type '%s'", GetFullName().CStr());
    return m_pFormatter;
}

CParser* CType::GetParser() const
{
    if (m_pParser == nullptr)
        throw CReflectionException("Can't find parser for type '%s'", GetFullName().CStr());
    return m_pParser;
}

void CType::AddEnumerator(const CString& fullName, std::int32_t nValue)
{
    CTypeRegistry* pRegistry = GetRegistry();
    if (m_pEnumerators == nullptr)
        m_pEnumerators = pRegistry->Carve<std::map<std::int32_t, CString>>();
    std::int32_t nStart = 0;
    // The last "::" wins: "Engine::EColor::Red" moves nStart to 8, then to 16, leaving "Red". A
    // value added twice keeps the later name.
    for (std::int32_t i = 0; i + 1 < fullName.GetLength(); ++i) {
        if (fullName[i] == ':' && fullName[i + 1] == ':')
            nStart = i + 2;
    }
    (*m_pEnumerators)[nValue] =
        pRegistry->CopyString(nStart == 0 ? fullName : fullName.Mid(nStart, fullName.GetLength() - nStart));
}

bool CType::IsDerivedFrom(const CType* pOther) const
{
    for (const CType* pBase : m_bases) {
        if (pBase->m_pNode == pOther->m_pNode || pBase->IsDerivedFrom(pOther))
            return true;
    }
    return false;
}

void CType::GetAllProperties(std::vector<CProperty*>& properties) const
{
    // A base reached through two paths contributes its properties twice; the list is appended to,
    // not cleared.
    for (const CType* pBase : m_bases)
        pBase->GetAllProperties(properties);
    properties.insert(properties.end(), m_properties.begin(), m_properties.end());
}

CConstructor* CType::FindConstructor(const CValueList& args) const
{
    // Every match scores 1.0 (matched parameters / parameter count), so the earliest registered match wins.
    for (CConstructor* pConstructor : m_constructors) {
        if (pConstructor->Matches(args))
            return pConstructor;
    }
    return nullptr;
}

CValue& CType::CreateInstance(const CValueList& args, CAllocator* pAllocator, CValue& out) const
{
    // Both checks precede Create, so out is untouched when either throws.
    if (m_bAbstract)
        throw 1;
    CConstructor* pConstructor = FindConstructor(args);
    if (pConstructor == nullptr)
        throw 1;
    return pConstructor->Create(out, args, pAllocator);
}

CTypeHierarchyIterator::CTypeHierarchyIterator(CType* pRoot) : m_pRoot(pRoot)
{
    m_stack.reserve(8);
}

// m_pCurrent is the type whose bases are being walked and m_nIndex the base last reached, with -1
// standing for m_pCurrent itself. If A has bases B and C, and B has base D, the positions (A,-1),
// (A,0), (B,0), (A,1) yield A, B, D, C.
bool CTypeHierarchyIterator::Next()
{
    if (m_pCurrent == nullptr) {
        m_pCurrent = m_pRoot;
        if (!m_bIncludeRoot && m_pRoot->GetBases().empty())
            return false;
        m_nIndex = m_bIncludeRoot ? -1 : 0;
        return true;
    }
    if (m_bDescend && m_nIndex >= 0) {
        CType* pBase = m_pCurrent->GetBases()[static_cast<std::size_t>(m_nIndex)];
        if (!pBase->GetBases().empty()) {
            m_stack.push_back({m_pCurrent, m_nIndex});
            m_pCurrent = pBase;
            m_nIndex = 0;
            return true;
        }
    }
    // Climbs until a type with an unvisited base turns up. The popped index names the base just
    // finished, hence the increment after the loop.
    while (static_cast<std::size_t>(m_nIndex + 1) >= m_pCurrent->GetBases().size()) {
        if (m_stack.empty())
            return false;
        m_pCurrent = m_stack.back().pType;
        m_nIndex = m_stack.back().nIndex;
        m_stack.pop_back();
    }
    ++m_nIndex;
    return true;
}

CType* CTypeHierarchyIterator::GetCurrent() const
{
    if (m_pCurrent == nullptr)
        return nullptr;
    if (m_nIndex < 0)
        return m_pCurrent;
    return m_pCurrent->GetBases()[static_cast<std::size_t>(m_nIndex)];
}

}  // namespace Engine::Reflection
