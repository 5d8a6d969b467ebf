#pragma once
// The attributes the registrations of the controller classes carry, and their searches. An attribute is recognised
// by its own class node: an attribute class derived from one of these is a different attribute.

#include "engine/core/String.h"
#include "engine/reflection/Type.h"

namespace Engine::Scene {

// Names the type of the values a controller interface controls.
class CValueTypeAttribute : public Reflection::CAttribute {
    QV_CLASS_TYPE_NODE(CValueTypeAttribute, Reflection::CAttribute)
public:
    explicit CValueTypeAttribute(Reflection::CType* pValueType) : m_pValueType(pValueType) {}

    Reflection::CType* GetValueType() const { return m_pValueType; }

private:
    Reflection::CType* m_pValueType;
};

// Marks the controller class created by default for its value type.
class CDefaultControllerAttribute : public Reflection::CAttribute {
    QV_CLASS_TYPE_NODE(CDefaultControllerAttribute, Reflection::CAttribute)
};

// The type's own attribute, else the first one found through its declared bases, depth first; null when none.
CValueTypeAttribute* FindValueTypeAttribute(const Reflection::CType* pType);
CDefaultControllerAttribute* FindDefaultControllerAttribute(const Reflection::CType* pType);

}  // namespace Engine::Scene

namespace Engine::Reflection {

// The name a registered class is shown by in editors, for example "Step Controller".
class CDisplayNameAttribute : public CAttribute {
    QV_CLASS_TYPE_NODE(CDisplayNameAttribute, CAttribute)
public:
    explicit CDisplayNameAttribute(const CString& name) : m_name(name) {}

    const CString& GetDisplayName() const { return m_name; }

private:
    CString m_name;
};

}  // namespace Engine::Reflection
