// The control classes and the frame-control drawing flags, registered with the type registry before the entry
// point. All registrations live in this one file so that their static initialisers run in a fixed order; the
// records are defined between them, so they are released in the reverse order at exit.

#include <map>

#include "engine/controls/BaseControl.h"
#include "engine/controls/Button.h"
#include "engine/controls/ComboBox.h"
#include "engine/controls/ControlPointers.h"
#include "engine/controls/Desktop.h"
#include "engine/controls/Dialog.h"
#include "engine/controls/Edit.h"
#include "engine/controls/List.h"
#include "engine/controls/Menu.h"
#include "engine/controls/ScreenFadeControl.h"
#include "engine/controls/Slider.h"
#include "engine/controls/Static.h"

namespace Engine::Controls {

using Reflection::CRegistrar;
using Reflection::CType;
using Reflection::CValue;
using Reflection::Unbox;

// Walks the bases recursively and stops at the first attribute found, even one holding 0. A class
// derived from CEdit that has no style of its own gets 0x68000000, while one derived from
// CEditBase finds nothing there or on CBaseControl and ends with no style.
std::optional<uint32_t> FindStyleAttribute(const CType* pType)
{
    if (pType == nullptr)
        return std::nullopt;
    const ClassTypeNode* pStyleNode = CStyleAttribute::GetStaticType();
    for (Reflection::CAttribute* pAttribute : pType->GetAttributes()) {
        // The node must match exactly, which is what makes the static_cast valid; an attribute
        // class derived from CStyleAttribute would be passed over.
        if (pAttribute->GetType() == pStyleNode)
            return static_cast<CStyleAttribute*>(pAttribute)->GetStyle();
    }
    for (const CType* pBase : pType->GetBases()) {
        if (std::optional<uint32_t> style = FindStyleAttribute(pBase))
            return style;
    }
    return std::nullopt;
}

// A null type, a chain without a style and an explicit style of 0 all give 0 here; a caller that
// must tell them apart uses FindStyleAttribute.
uint32_t GetDefaultStyle(const CType* pType)
{
    return FindStyleAttribute(pType).value_or(0u);
}

Reflection::CType* FrameControlDrawingFlagsType()
{
    return Reflection::DescriptorOf<CFrameControlDrawingFlagsValue>();
}

int32_t UnboxFrameControlDrawingFlags(const CValue& value)
{
    return Unbox<CFrameControlDrawingFlagsValue>(value).nValue;
}

const CFrameControlDrawingFlagsValue* UnboxConstFrameControlDrawingFlagsPointer(const CValue& value)
{
    return Unbox<const CFrameControlDrawingFlagsValue*>(value);
}

CValue& BoxFrameControlDrawingFlags(CValue& out, int32_t nValue)
{
    return Reflection::Box(out, CFrameControlDrawingFlagsValue{nValue});
}

void AddValueName(CType* pType, const CString& fullName, int32_t nValue)
{
    // The test is by number, not by name: a second name for a number already present is dropped. A
    // null map means that the type has no names yet, so the first one goes straight in.
    const std::map<std::int32_t, CString>* pNames = pType->GetEnumerators();
    if (pNames != nullptr && pNames->count(nValue) != 0)
        return;
    pType->AddEnumerator(fullName, nValue);
}

// A control pointer always lives in the boxed value's own room.
static_assert(Reflection::CValue::FitsRoom<Reflection::CPointerHolder<CBaseControl*>>());

namespace {

// Signed order of the flags; either side of another type fails with "Unable to convert".
class CFrameControlDrawingFlagsComparer final : public Reflection::CComparer {
public:
    // The left value is unboxed in a statement of its own, so when both sides have the wrong type
    // the left one is the first to fail.
    bool Equal(const CValue& a, const CValue& b) const override
    {
        const int32_t x = UnboxFrameControlDrawingFlags(a);
        return x == UnboxFrameControlDrawingFlags(b);
    }
    // The order is that of int32_t, so a value with the top bit set is negative and sorts below 0.
    bool LessOrEqual(const CValue& a, const CValue& b) const override
    {
        const int32_t x = UnboxFrameControlDrawingFlags(a);
        return x <= UnboxFrameControlDrawingFlags(b);
    }
};

// Registers the wrapper struct under the name of the flags type, with a comparer and a default
// constructor. The result carries no information: it lets the call run as the initialiser of a
// constant.
bool RegisterFrameControlDrawingFlags()
{
    Reflection::CValueTypeRegistration<CFrameControlDrawingFlagsValue> registration(
        CString("Engine::Controls::CControlsDrawing::CFrameControlDrawingFlags"));
    registration.Comparer<CFrameControlDrawingFlagsComparer>().DefaultConstructor();
    // The wrapper's nValue starts at 0, so this also guarantees that a default flags value is the
    // one named below.
    static_assert(CControlsDrawing::C_DFCS_CAPTIONCLOSE == 0);
    AddValueName(registration.GetRegistrar().pType, CString("Engine::Controls::CControlsDrawing::C_DFCS_CAPTIONCLOSE"),
                 static_cast<int32_t>(CControlsDrawing::C_DFCS_CAPTIONCLOSE));
    return true;
}

// Turns a registration into an expression with a value, so that a constant's initialiser can run
// it at namespace scope. The record is taken by reference and must be constructed before the call.
template <class T, class TBase>
bool Register(CRegistrar& record, const char* pFullName, std::optional<uint32_t> style, bool bCreatable = true)
{
    RegisterControlClass<T, TBase>(record, pFullName, style, bCreatable);
    return true;
}

// Not the same as a style of 0: with no attribute the lookup goes on to the bases, whereas 0 is an
// answer and ends it.
constexpr std::optional<uint32_t> kNoStyle = std::nullopt;

// clang-format off
const bool s_bFlags = RegisterFrameControlDrawingFlags();
// Each record is defined just above the constant whose initialiser fills it, and each class
// follows its base. Initialisers within one file run from top to bottom, so a new class belongs
// below its base, with its record first.
CRegistrar s_baseControl;
// The final false leaves the default constructor unregistered, so this entry serves as a base and
// for casts, not for creating instances by name.
const bool s_bBaseControl = Register<CBaseControl, void>(s_baseControl, "Engine::Controls::CBaseControl", kNoStyle,
                                                         false);
CRegistrar s_dialog;
const bool s_bDialog = Register<CDialog, CBaseControl>(s_dialog, "Engine::Controls::CDialog", 0u);
CRegistrar s_editBase;
const bool s_bEditBase = Register<CEditBase, CBaseControl>(s_editBase, "Engine::Controls::CEditBase", kNoStyle,
                                                           false);
CRegistrar s_edit;
const bool s_bEdit = Register<CEdit, CEditBase>(s_edit, "Engine::Controls::CEdit", 0x68000000u);
CRegistrar s_list;
const bool s_bList = Register<CList, CBaseControl>(s_list, "Engine::Controls::CList", 0x68000000u);
CRegistrar s_comboBox;
const bool s_bComboBox = Register<CComboBox, CBaseControl>(s_comboBox, "Engine::Controls::CComboBox", 0x68000000u);
CRegistrar s_menu;
const bool s_bMenu = Register<CMenu, CBaseControl>(s_menu, "Engine::Controls::CMenu", 0x68000000u);
CRegistrar s_static;
const bool s_bStatic = Register<CStatic, CBaseControl>(s_static, "Engine::Controls::CStatic", 0x60000000u);
CRegistrar s_slider;
const bool s_bSlider = Register<CSlider, CBaseControl>(s_slider, "Engine::Controls::CSlider", 0x68000000u);
CRegistrar s_progressBar;
const bool s_bProgressBar = Register<CProgressBar, CBaseControl>(s_progressBar, "Engine::Controls::CProgressBar",
                                                                 0x60000000u);
CRegistrar s_button;
// This style differs from that of the slider, list and edit classes by the extra bit 0x8.
const bool s_bButton = Register<CButton, CBaseControl>(s_button, "Engine::Controls::CButton", 0x68000008u);
CRegistrar s_screenFade;
const bool s_bScreenFade = Register<CScreenFadeControl, CBaseControl>(s_screenFade,
                                                                      "Engine::Controls::CScreenFadeControl",
                                                                      0x21000000u);
CRegistrar s_desktop;
const bool s_bDesktop = Register<CDesktop, CBaseControl>(s_desktop, "Engine::Controls::CDesktop", 0u);
// clang-format on

}  // namespace

}  // namespace Engine::Controls
