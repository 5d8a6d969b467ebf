#pragma once
// Type descriptors: the registry's record of one type (its names, bases, constructors, methods, properties,
// attributes and the value operations boxed values of the type use), and the metadata root they share with the
// member binders.

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "engine/core/BlockList.h"
#include "engine/core/String.h"
#include "engine/reflection/TypeNode.h"

namespace Engine::Reflection {

class CType;
class CTypeRegistry;
class CConstructor;
class CMethod;
class CProperty;
class CValue;
class CValueList;
class CFormatter;
class CParser;
class CComparer;
class CCalculator;

// Root of the small objects a registration attaches to a class or member to carry a further fact about it (the
// default style of a control class, the display name of a controller). Identified by their class node.
class CAttribute {
    QV_CLASS_TYPE_NODE(CAttribute)
public:
    virtual ~CAttribute();
};

class CMetaObject;
// Answers false to stop a visit.
using CMetaVisitor = std::function<bool(const CMetaObject&)>;

// Base of descriptors and member binders: owns the attributes, which live in the registry's arena.
class CMetaObject {
    QV_CLASS_TYPE_NODE(CMetaObject)
public:
    virtual ~CMetaObject();
    // Visits the related members of the base classes (the bases themselves for a descriptor); stops when the
    // visitor answers false. Returns false when stopped.
    virtual bool VisitBaseMembers(const CMetaVisitor& visitor) const = 0;

    // Takes ownership of an attribute carved from the registry's arena.
    void AddAttribute(CAttribute* pAttribute) { m_attributes.push_back(pAttribute); }
    const std::vector<CAttribute*>& GetAttributes() const { return m_attributes; }
    // The first own attribute of that class, else the first found in the related base members, depth-first.
    CAttribute* FindAttribute(const ClassTypeNode* pAttributeType) const;
    template <class TAttribute>
    TAttribute* FindAttribute() const
    {
        return static_cast<TAttribute*>(FindAttribute(TypeNodeOf<TAttribute>()));
    }

    CTypeRegistry* GetRegistry() const { return m_pRegistry; }

protected:
    explicit CMetaObject(CTypeRegistry* pRegistry) : m_pRegistry(pRegistry) {}
    CMetaObject(const CMetaObject&) = delete;
    CMetaObject& operator=(const CMetaObject&) = delete;

private:
    CTypeRegistry* m_pRegistry;
    std::vector<CAttribute*> m_attributes;
};

class CType : public CMetaObject {
    QV_CLASS_TYPE_NODE(CType, CMetaObject)
public:
    // An empty descriptor bound to nothing yet; the registry binds it to the node.
    CType(CTypeRegistry* pRegistry, ClassTypeNode* pNode);
    ~CType() override;

    bool VisitBaseMembers(const CMetaVisitor& visitor) const override;

    // Splits a full name into scope and short name at the last "::" outside angle brackets; " COMMA " becomes ", ".
    void SetName(const CString& fullName);
    // Copies another descriptor's short name and scope.
    void SetNames(const CString& shortName, const CString& scope);
    // "const " when const, the scope and "::", the short name, " *" for a pointer type.
    CString GetFullName() const;
    const CString& GetShortName() const { return m_shortName; }
    const CString& GetScope() const { return m_scope; }

    ClassTypeNode* GetClassNode() const { return m_pNode; }

    // The formatter; throws CReflectionException "Can't find formatter for type '%s'" when there is none.
    CFormatter* GetFormatter() const;
    // The parser; throws CReflectionException "Can't find parser for type '%s'" when there is none.
    CParser* GetParser() const;
    CFormatter* FindFormatter() const { return m_pFormatter; }
    CParser* FindParser() const { return m_pParser; }
    // Null when values of the type cannot be compared.
    CComparer* GetComparer() const { return m_pComparer; }
    // Null when values of the type cannot be calculated with.
    CCalculator* GetCalculator() const { return m_pCalculator; }
    // The value operations are arena objects owned by the descriptor from here on.
    void SetFormatter(CFormatter* pFormatter) { m_pFormatter = pFormatter; }
    void SetParser(CParser* pParser) { m_pParser = pParser; }
    void SetComparer(CComparer* pComparer) { m_pComparer = pComparer; }
    void SetCalculator(CCalculator* pCalculator) { m_pCalculator = pCalculator; }

    bool IsConst() const { return m_bConst; }
    bool IsAbstract() const { return m_bAbstract; }
    bool IsRegistered() const { return m_bRegistered; }
    void SetConst(bool bConst) { m_bConst = bConst; }
    void SetAbstract(bool bAbstract) { m_bAbstract = bAbstract; }
    void SetRegistered(bool bRegistered) { m_bRegistered = bRegistered; }

    // For a pointer type: the type pointed to.
    CType* GetPointee() const { return m_pPointee; }
    CType* GetPointerType() const { return m_pPointerType; }
    CType* GetConstPointerType() const { return m_pConstPointerType; }
    void SetPointee(CType* pPointee) { m_pPointee = pPointee; }
    void SetPointerType(CType* pType) { m_pPointerType = pType; }
    void SetConstPointerType(CType* pType) { m_pConstPointerType = pType; }

    void AddBase(CType* pBase) { m_bases.push_back(pBase); }
    const std::vector<CType*>& GetBases() const { return m_bases; }
    // Binders are arena objects owned by the descriptor from here on.
    void AddConstructor(CConstructor* pConstructor) { m_constructors.push_back(pConstructor); }
    const std::vector<CConstructor*>& GetConstructors() const { return m_constructors; }
    void AddMethod(CMethod* pMethod) { m_methods.push_back(pMethod); }
    const std::vector<CMethod*>& GetMethods() const { return m_methods; }
    void AddProperty(CProperty* pProperty) { m_properties.push_back(pProperty); }
    const std::vector<CProperty*>& GetProperties() const { return m_properties; }

    // Records an enumerator under the part of its full name behind the last "::".
    void AddEnumerator(const CString& fullName, std::int32_t nValue);
    // Null for types that are no enumerations.
    const std::map<std::int32_t, CString>* GetEnumerators() const { return m_pEnumerators; }

    // True when some base, directly or through its own bases, is other; a type is not derived from itself.
    bool IsDerivedFrom(const CType* pOther) const;
    // Appends the properties of every base (recursively, in base order), then the type's own.
    void GetAllProperties(std::vector<CProperty*>& properties) const;

    // The earliest-registered constructor whose parameter types are an exact prefix of the argument types.
    CConstructor* FindConstructor(const CValueList& args) const;
    // Creates an instance into out (a pointer typed with the class's pointer descriptor). Throws the int 1 when the
    // type is abstract or no constructor matches.
    CValue& CreateInstance(const CValueList& args, CAllocator* pAllocator, CValue& out) const;

private:
    CFormatter* m_pFormatter = nullptr;
    CParser* m_pParser = nullptr;
    ClassTypeNode* m_pNode;
    std::vector<CMethod*> m_methods;
    CComparer* m_pComparer = nullptr;
    CCalculator* m_pCalculator = nullptr;
    CString m_shortName;
    CString m_scope;
    std::map<std::int32_t, CString>* m_pEnumerators = nullptr;
    bool m_bConst = false;
    bool m_bAbstract = false;
    bool m_bRegistered = false;
    CType* m_pPointee = nullptr;
    CType* m_pPointerType = nullptr;
    CType* m_pConstPointerType = nullptr;
    std::vector<CType*> m_bases;
    std::vector<CConstructor*> m_constructors;
    std::vector<CProperty*> m_properties;
};

// Walks a type and all its bases depth-first (pre-order) without recursion; a base reached twice through
// different paths is visited twice.
class CTypeHierarchyIterator {
public:
    explicit CTypeHierarchyIterator(CType* pRoot);

    // Steps to the next type; false when the walk is over.
    bool Next();
    // The type reached by the last successful Next.
    CType* GetCurrent() const;

    // When false, the bases of bases are not entered.
    void SetDescend(bool bDescend) { m_bDescend = bDescend; }
    // When false, the root itself is not visited.
    void SetIncludeRoot(bool bIncludeRoot) { m_bIncludeRoot = bIncludeRoot; }

private:
    struct CEntry {
        CType* pType;
        std::int32_t nIndex;
    };

    CType* m_pCurrent = nullptr;
    std::int32_t m_nIndex = -1;
    std::vector<CEntry> m_stack;
    CType* m_pRoot;
    bool m_bDescend = true;
    bool m_bIncludeRoot = true;
};

}  // namespace Engine::Reflection
