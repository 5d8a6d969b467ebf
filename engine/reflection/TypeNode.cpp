/*
 * Converts object addresses between the classes of one object by walking its tree of class nodes.
 * A recursive depth-first search adds or subtracts secondary-base offsets along the path it finds,
 * and FindBaseOffset joins two such walks through the most derived class. The two casts wrap it
 * and differ in how they report failure: null or an exception.
 */
#include "engine/reflection/TypeNode.h"

#include "engine/core/Exception.h"

namespace Engine {

namespace {

void* Offset(void* pAddress, std::int32_t nOffset)
{
    return static_cast<unsigned char*>(pAddress) + nOffset;
}

// Offsets are applied on the way back from a successful walk, so a failed branch never changes the address.
bool WalkTo(const ClassTypeNode* pNode, const ClassTypeNode* pTarget, void*& pAddress, std::int32_t nSign)
{
    if (pNode == pTarget)
        return true;
    // No adjustment on this branch: a primary base has to start at offset 0, so both classes share
    // one address.
    if (pNode->m_pPrimaryBase != nullptr && WalkTo(pNode->m_pPrimaryBase, pTarget, pAddress, nSign))
        return true;
    if (pNode->m_pSecondaryBase != nullptr && WalkTo(pNode->m_pSecondaryBase, pTarget, pAddress, nSign)) {
        // Nested offsets add up: a target 8 bytes into a secondary base that sits at 16 gets 8,
        // then 16, so 24 in total; with nSign -1 the same 24 come off.
        pAddress = Offset(pAddress, nSign * pNode->m_nSecondaryOffset);
        return true;
    }
    return false;
}

}  // namespace

bool AddOffsetTo(const ClassTypeNode* pNode, const ClassTypeNode* pTarget, void*& pAddress)
{
    return WalkTo(pNode, pTarget, pAddress, 1);
}

bool SubtractOffsetTo(const ClassTypeNode* pNode, const ClassTypeNode* pTarget, void*& pAddress)
{
    return WalkTo(pNode, pTarget, pAddress, -1);
}

bool Contains(const ClassTypeNode* pNode, const ClassTypeNode* pTarget)
{
    if (pNode == pTarget)
        return true;
    return (pNode->m_pPrimaryBase != nullptr && Contains(pNode->m_pPrimaryBase, pTarget)) ||
           (pNode->m_pSecondaryBase != nullptr && Contains(pNode->m_pSecondaryBase, pTarget));
}

namespace Reflection {

bool FindBaseOffset(const ClassTypeNode* pComplete, void*& pAddress, const ClassTypeNode* pFrom,
                    const ClassTypeNode* pTo)
{
    // Works on a copy, so a failed second walk leaves pAddress as it was. With pFrom at offset 16
    // and pTo at 8, 0x1010 becomes 0x1000, then 0x1008.
    void* p = pAddress;
    if (pComplete != pFrom && !SubtractOffsetTo(pComplete, pFrom, p))
        return false;
    if (pComplete != pTo && !AddOffsetTo(pComplete, pTo, p))
        return false;
    pAddress = p;
    return true;
}

}  // namespace Reflection

void* DynamicCast(void* pObject, const ClassTypeNode* pComplete, const ClassTypeNode* pFrom, const ClassTypeNode* pTo)
{
    if (pObject == nullptr)
        return nullptr;
    void* pAddress = pObject;
    return Reflection::FindBaseOffset(pComplete, pAddress, pFrom, pTo) ? pAddress : nullptr;
}

void* TypeNodeCast(void* pObject, const ClassTypeNode* pComplete, const ClassTypeNode* pFrom,
                   const ClassTypeNode* pTo)
{
    if (pObject == nullptr)
        return nullptr;
    void* pAddress = pObject;
    if (!Reflection::FindBaseOffset(pComplete, pAddress, pFrom, pTo))
        throw CException("Unable to convert");
    return pAddress;
}

}  // namespace Engine
