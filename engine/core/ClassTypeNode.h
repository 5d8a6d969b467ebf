#pragma once
// The static record by which every reflected type names itself. Type identity is node identity: two types are the
// same exactly when they share one node, so a node is never copied, only pointed at.

#include <cstdint>

namespace Engine {

namespace Reflection {
class CType;
}

// One per type, made zeroed as a guarded function-local static and never freed. A type without reflected bases
// keeps its three base fields zero. The primary base's sub-object starts at offset 0 of the derived object; the
// secondary base's starts at m_nSecondaryOffset.
struct ClassTypeNode {
    ClassTypeNode* m_pPrimaryBase = nullptr;
    ClassTypeNode* m_pSecondaryBase = nullptr;
    int32_t m_nSecondaryOffset = 0;
    // The registry's descriptor of the type, bound on first need by the reflection registry.
    Reflection::CType* m_pType = nullptr;
};

}  // namespace Engine
