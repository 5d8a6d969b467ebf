/*
 * Implements the non-template part of constructors, methods and properties described at run time.
 * Base member visits walk the direct bases of the owning type, pick members that match by
 * signature and hand them to a visitor that can end the walk. Property access is routed through
 * the getter and setter methods, whose real calls happen in the typed binders that override Invoke
 * and InvokeConst. Types are compared by class node throughout. Constructors and methods own their
 * parameters and destroy them through the registry, while properties own nothing.
 */
#include "engine/reflection/Binders.h"

#include "engine/reflection/TypeRegistry.h"

namespace Engine::Reflection {

namespace {

void DestroyParameters(CTypeRegistry* pRegistry, std::vector<CParameter*>& parameters)
{
    for (CParameter* pParameter : parameters)
        pRegistry->Destroy(pParameter);
    parameters.clear();
}

}  // namespace

bool SameParameters(const std::vector<CParameter*>& a, const std::vector<CParameter*>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i]->pType->GetClassNode() != b[i]->pType->GetClassNode() || a[i]->nFlags != b[i]->nFlags)
            return false;
    }
    return true;
}

// Frees memory only and runs no destructor, which suits its use after a constructor has thrown.
// The allocator must be the one the memory came from, or null if it came from ::operator new.
void DeallocateInstance(void* pMemory, CAllocator* pAllocator)
{
    if (pAllocator != nullptr)
        pAllocator->Free(pMemory);
    else
        ::operator delete(pMemory);
}

CConstructor::CConstructor(CTypeRegistry* pRegistry, CType* pResultType, std::vector<CParameter*> parameters)
    : CMetaObject(pRegistry), m_pResultType(pResultType), m_parameters(std::move(parameters))
{
}

CConstructor::~CConstructor()
{
    DestroyParameters(GetRegistry(), m_parameters);
}

bool CConstructor::VisitBaseMembers(const CMetaVisitor& visitor) const
{
    for (CType* pBase : m_pResultType->GetBases()) {
        for (CConstructor* pConstructor : pBase->GetConstructors()) {
            // The visitor runs only on a match, and its false ends the whole walk. A true result
            // therefore means that nothing stopped it, even when no base constructor matched.
            if (SameParameters(m_parameters, pConstructor->m_parameters) && !visitor(*pConstructor))
                return false;
        }
    }
    return true;
}

bool CConstructor::Matches(const CValueList& args) const
{
    // Without parameters the argument list must be empty, although extra arguments are otherwise
    // ignored: one argument does not match a constructor of none, but two can match a constructor
    // of one.
    if (m_parameters.empty())
        return args.IsEmpty();
    if (args.Size() < m_parameters.size())
        return false;
    for (std::size_t i = 0; i < m_parameters.size(); ++i) {
        if (args[static_cast<std::uint32_t>(i)].GetType()->GetClassNode() != m_parameters[i]->pType->GetClassNode())
            return false;
    }
    return true;
}

CMethod::CMethod(CTypeRegistry* pRegistry, const CString& name, CType* pOwnerType, CType* pResultType,
                 std::vector<CParameter*> parameters)
    : CMetaObject(pRegistry), m_name(name), m_pOwnerType(pOwnerType), m_pResultType(pResultType),
      m_parameters(std::move(parameters))
{
}

CMethod::~CMethod()
{
    DestroyParameters(GetRegistry(), m_parameters);
}

bool CMethod::VisitBaseMembers(const CMetaVisitor& visitor) const
{
    for (CType* pBase : m_pOwnerType->GetBases()) {
        for (CMethod* pMethod : pBase->GetMethods()) {
            // Result type and constness play no part here, so a base method that differs only in
            // those is still visited.
            if (pMethod->m_name.Equals(m_name) && SameParameters(m_parameters, pMethod->m_parameters) &&
                !visitor(*pMethod))
                return false;
        }
    }
    return true;
}

bool CMethod::IsConst() const
{
    return false;
}

// Fallback for methods without a callable; CMethodBinder overrides both forms.
CValue& CMethod::Invoke(CValue&, const CValue&, const CValueList&) const
{
    throw CInvokeNotImplementedException();
}

CValue& CMethod::InvokeConst(CValue&, const CValue&, const CValueList&) const
{
    throw CInvokeNotImplementedException();
}

// Stricter than the match in VisitBaseMembers: the owner counts too, so a method and its
// counterpart in a base class are not equal here.
bool CMemberSignature::Equals(const CMethod& a, const CMethod& b)
{
    if (a.IsConst() != b.IsConst() ||
        a.GetResultType()->GetClassNode() != b.GetResultType()->GetClassNode() ||
        a.GetOwnerType()->GetClassNode() != b.GetOwnerType()->GetClassNode() || !a.GetName().Equals(b.GetName()))
        return false;
    const std::vector<CParameter*>& pa = a.GetParameters();
    const std::vector<CParameter*>& pb = b.GetParameters();
    if (pa.size() != pb.size())
        return false;
    for (std::size_t i = 0; i < pa.size(); ++i) {
        if (pa[i]->pType->GetClassNode() != pb[i]->pType->GetClassNode())
            return false;
    }
    return true;
}

CProperty::CProperty(CTypeRegistry* pRegistry, CMethod* pSetter, CMethod* pGetter, CType* pOwnerType,
                     CType* pValueType, const CString& name)
    : CMetaObject(pRegistry), m_pSetter(pSetter), m_pGetter(pGetter), m_pOwnerType(pOwnerType),
      m_pValueType(pValueType), m_name(name)
{
}

// The two methods belong to the descriptor's method list, which destroys them.
CProperty::~CProperty() = default;

bool CProperty::VisitBaseMembers(const CMetaVisitor& visitor) const
{
    for (CType* pBase : m_pOwnerType->GetBases()) {
        for (CProperty* pProperty : pBase->GetProperties()) {
            if (pProperty->m_name.Equals(m_name) &&
                pProperty->m_pValueType->GetClassNode() == m_pValueType->GetClassNode()) {
                if (!visitor(*pProperty))
                    return false;
                // Leaves only the inner loop, so the walk goes on with the next base after one
                // match in this one.
                break;
            }
        }
    }
    return true;
}

CValue& CProperty::GetValue(CValue& out, const CValue& object) const
{
    if (m_pGetter == nullptr)
        throw CInvokeNotImplementedException();
    const CValueList noArguments;
    // The const form lets a getter run on a pointer to const. With CMethodBinder, a getter that
    // has no const thunk still works through a pointer to non-const, but throws for a pointer to
    // const.
    return m_pGetter->InvokeConst(out, object, noArguments);
}

void CProperty::SetValue(const CValue& object, const CValue& value) const
{
    if (m_pSetter == nullptr)
        throw CInvokeNotImplementedException();
    CValueList arguments;
    arguments.PushBack(value);
    // Takes whatever the setter returns; a void setter leaves it reset.
    CValue discarded;
    // To change the original, object must box a pointer. CMethodBinder copies an unreflected
    // object boxed by value and runs the setter on that copy.
    m_pSetter->Invoke(discarded, object, arguments);
}

}  // namespace Engine::Reflection
