#pragma once
// The controls as the type registry sees them. A control class names its node through its own GetStaticType and
// GetType, which makes it a reflected class like any other: its pointers box, cast and compare with the
// reflection's own holders, and it registers through the reflection's class registration. What is the controls'
// own is the default-style attribute of a control class and the boxed form of the frame-control drawing flags. A
// game class registers exactly like the engine's own:
//
//   RegisterControlClass<CMyDialog, CDialog>(record, "Game::CMyDialog", 0u);

#include <cstdint>
#include <optional>
#include <type_traits>

#include "engine/controls/ControlsDrawing.h"
#include "engine/core/String.h"
#include "engine/reflection/Holders.h"
#include "engine/reflection/Registrar.h"

namespace Engine::Controls {

// The style bits a new control of a class starts with; found on the class or, failing that, on its bases.
class CStyleAttribute : public Reflection::CAttribute {
    QV_CLASS_TYPE_NODE(CStyleAttribute, Reflection::CAttribute)
public:
    explicit CStyleAttribute(uint32_t nStyle) : m_nStyle(nStyle) {}
    uint32_t GetStyle() const { return m_nStyle; }

private:
    uint32_t m_nStyle;
};

// The style attribute of the type itself (first in list order), else of its bases, depth first in base order;
// none when no class of the chain carries one.
std::optional<uint32_t> FindStyleAttribute(const Reflection::CType* pType);
// The same, 0 when none is found.
uint32_t GetDefaultStyle(const Reflection::CType* pType);

// The boxed form of CControlsDrawing::CFrameControlDrawingFlags: a type of its own, so the registry never takes a
// plain unsigned integer for the flags or the reverse.
struct CFrameControlDrawingFlagsValue {
    int32_t nValue = 0;
};

// The flags type's descriptor ("Engine::Controls::CControlsDrawing::CFrameControlDrawingFlags").
Reflection::CType* FrameControlDrawingFlagsType();
// Exact-type readings of a boxed flags value and of a boxed const flags pointer; CException "Unable to convert"
// for any other type.
int32_t UnboxFrameControlDrawingFlags(const Reflection::CValue& value);
const CFrameControlDrawingFlagsValue* UnboxConstFrameControlDrawingFlagsPointer(const Reflection::CValue& value);
// Boxes a flags value.
Reflection::CValue& BoxFrameControlDrawingFlags(Reflection::CValue& out, int32_t nValue);
// Names a value of an enumeration type (the short name after the last "::"); a value that has a name keeps it.
void AddValueName(Reflection::CType* pType, const CString& fullName, int32_t nValue);

// Boxes a control pointer (its address, not counted).
template <class TPointer>
Reflection::CValue& BoxControlPointer(Reflection::CValue& out, TPointer pControl)
{
    return Reflection::Box<TPointer>(out, pControl);
}

// A boxed control pointer read as const T* (Reflection::ValueCast).
template <class T>
const T* ValueCast(const Reflection::CValue& value)
{
    return Reflection::ValueCast<const T*>(value);
}

// The registration of one control class: name, abstract flag cleared, pointer types, name index, then the style
// attribute (when given), the base (unless void) and the default constructor (when creatable).
template <class T, class TBase>
Reflection::CRegistrar& RegisterControlClass(Reflection::CRegistrar& record, const char* pFullName,
                                             std::optional<uint32_t> style, bool bCreatable = true)
{
    static_assert(Reflection::ReflectedClass<T>, "a control class declares its own GetStaticType and GetType");
    Reflection::CClassRegistration<T> registration(record, CString(pFullName), false);
    if (style)
        registration.template Attribute<CStyleAttribute>(*style);
    if constexpr (!std::is_void_v<TBase>)
        registration.template Base<TBase>();
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
        if (bCreatable)
            registration.template Constructor<>();
    }
    return record;
}

}  // namespace Engine::Controls
