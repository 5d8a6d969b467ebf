/*
 * Checks how the control classes appear in the reflection registry and how pointers to them travel
 * in a CValue. The tests look a type up by its full name, then follow it to its bases, pointer
 * types, style attribute, constructors and comparer. Boxed pointers are cast through the class
 * nodes that the controls report at run time, so the registry's types and those nodes have to
 * agree. The registry is shared by the tests in the process, and a test that uses a Tests:: name
 * has to call RegisterTestControlClasses before its first lookup.
 */
#include "engine/controls/BaseControl.h"
#include "engine/controls/Button.h"
#include "engine/controls/ControlPointers.h"
#include "engine/controls/Desktop.h"
#include "engine/controls/Dialog.h"
#include "engine/controls/Edit.h"
#include "engine/controls/List.h"
#include "engine/controls/ScreenFadeControl.h"
#include "engine/controls/Slider.h"
#include "engine/controls/Static.h"
#include "engine/controls/tests/RegistrationTestClasses.h"
#include "tests/support/ErrorOf.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ControlsTests {
namespace {

using namespace Engine::Controls;
using Engine::CString;
using Engine::Reflection::CType;
using Engine::Reflection::CValue;
using Engine::Reflection::CValueList;
using TestSupport::ErrorOf;

// Two lookups of one name give the same CType object, so the tests below compare types by address.
CType* Find(const char* pName)
{
    return Engine::Reflection::Registry().FindType(CString(pName));
}

// Walks one table of names and checks the same facts for each class: the name round trip, the
// flags, the base link and the pair of pointer types.
TEST(ControlRegistration, EveryClassIsFoundByItsFullNameWithItsBase)
{
    RegisterTestControlClasses();
    // A null pBase means that the type must list no bases. CBaseControl is such a root even though
    // it derives from CReferenced in C++, because CReferenced is not listed as its base in the
    // registry.
    const struct {
        const char* pName;
        const char* pBase;
    } cases[] = {
        {"Engine::Controls::CControlsDrawing::CFrameControlDrawingFlags", nullptr},
        {"Engine::Controls::CBaseControl", nullptr},
        {"Engine::Controls::CDialog", "Engine::Controls::CBaseControl"},
        {"Engine::Controls::CEditBase", "Engine::Controls::CBaseControl"},
        {"Engine::Controls::CEdit", "Engine::Controls::CEditBase"},
        {"Engine::Controls::CList", "Engine::Controls::CBaseControl"},
        {"Engine::Controls::CComboBox", "Engine::Controls::CBaseControl"},
        {"Engine::Controls::CMenu", "Engine::Controls::CBaseControl"},
        {"Engine::Controls::CStatic", "Engine::Controls::CBaseControl"},
        {"Engine::Controls::CSlider", "Engine::Controls::CBaseControl"},
        {"Engine::Controls::CProgressBar", "Engine::Controls::CBaseControl"},
        {"Engine::Controls::CButton", "Engine::Controls::CBaseControl"},
        {"Engine::Controls::CScreenFadeControl", "Engine::Controls::CBaseControl"},
        {"Engine::Controls::CDesktop", "Engine::Controls::CBaseControl"},
    };
    // The trace adds the class name to a failure. An ASSERT that fails ends the whole test, so the
    // classes after it in the table are not checked in that run.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        CType* pType = Find(c.pName);
        ASSERT_NE(pType, nullptr);
        EXPECT_EQ(std::string(pType->GetFullName().CStr()), c.pName);
        // The abstract flag is clear even for CBaseControl and CEditBase, which cannot be created;
        // the creation test below relies on the same fact.
        EXPECT_FALSE(pType->IsAbstract());
        EXPECT_TRUE(pType->IsRegistered());
        if (c.pBase == nullptr) {
            EXPECT_TRUE(pType->GetBases().empty());
        } else {
            // This must stop the test on a wrong count, since the next line reads element 0.
            ASSERT_EQ(pType->GetBases().size(), 1u);
            EXPECT_EQ(pType->GetBases()[0], Find(c.pBase));
        }
        // The pointer types carry the class's names and are not in the name index.
        ASSERT_NE(pType->GetPointerType(), nullptr);
        // Both pointer types are asserted before they are followed, as the checks below call
        // methods on them.
        ASSERT_NE(pType->GetConstPointerType(), nullptr);
        EXPECT_EQ(pType->GetPointerType()->GetPointee(), pType);
        EXPECT_FALSE(pType->GetPointerType()->IsConst());
        EXPECT_TRUE(pType->GetConstPointerType()->IsConst());
        // The name is built as const, the class name, a space and an asterisk, for example "const
        // Engine::Controls::CButton *".
        EXPECT_EQ(std::string(pType->GetConstPointerType()->GetFullName().CStr()), "const " + std::string(c.pName) + " *");
        // The comparer hangs on the const pointer type alone. Code that wants to compare boxed
        // control pointers has to fetch it from GetConstPointerType, as ComparerAndCopies does.
        EXPECT_EQ(pType->GetPointerType()->GetComparer(), nullptr);
        EXPECT_NE(pType->GetConstPointerType()->GetComparer(), nullptr);
    }
    EXPECT_EQ(std::string(Find("Engine::Controls::CButton")->GetScope().CStr()), "Engine::Controls");
    // The class node links the registry's type to the node that a control returns from GetType.
    // Casts take such nodes as their target, so a wrong link would break conversions while the
    // lookup by name still worked.
    EXPECT_EQ(Find("Engine::Controls::CButton")->GetClassNode(), CButton::GetStaticType());
}

// Covers classes with a style attribute of their own, classes that inherit one, and the difference
// between a style of 0 and no attribute.
TEST(ControlRegistration, StyleLookupSearchesTheClassThenItsBases)
{
    // Needed here because the table ends with two Tests:: names, which Find would not know
    // otherwise.
    RegisterTestControlClasses();
    // CEdit shows that a class's own attribute wins: it gives 0x68000000 although its base
    // CEditBase gives 0. The rows with 0 cannot tell an attribute of 0 from no attribute; the two
    // checks after the loop do that for CBaseControl and CDialog.
    const struct {
        const char* pName;
        uint32_t nStyle;
    } cases[] = {
        {"Engine::Controls::CButton", 0x68000008u},
        {"Engine::Controls::CStatic", 0x60000000u},
        {"Engine::Controls::CProgressBar", 0x60000000u},
        {"Engine::Controls::CScreenFadeControl", 0x21000000u},
        {"Engine::Controls::CSlider", 0x68000000u},
        {"Engine::Controls::CEdit", 0x68000000u},
        {"Engine::Controls::CList", 0x68000000u},
        {"Engine::Controls::CComboBox", 0x68000000u},
        {"Engine::Controls::CMenu", 0x68000000u},
        {"Engine::Controls::CEditBase", 0u},
        {"Engine::Controls::CDialog", 0u},
        {"Engine::Controls::CDesktop", 0u},
        {"Engine::Controls::CBaseControl", 0u},
        // A game class without an attribute takes its base's; the dialog's 0 ends the search there.
        {"Tests::CPlainButton", 0x68000008u},
        {"Tests::CCountingDialog", 0u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        CType* pType = Find(c.pName);
        ASSERT_NE(pType, nullptr);
        // GetDefaultStyle turns a search that finds nothing into 0, which is what CBaseControl
        // gets.
        EXPECT_EQ(GetDefaultStyle(pType), c.nStyle);
    }
    // The optional keeps the two meanings of 0 apart: CBaseControl has no attribute at all, while
    // CDialog has one that holds 0. That is why the search for CCountingDialog ends at CDialog and
    // goes no further up.
    EXPECT_FALSE(FindStyleAttribute(Find("Engine::Controls::CBaseControl")).has_value());
    EXPECT_TRUE(FindStyleAttribute(Find("Engine::Controls::CDialog")).has_value());
}

// Follows CreateInstance through four outcomes: an object from the default heap, a class without a
// constructor, an object in an allocator's block, and a constructor that throws.
TEST(ControlRegistration, CreationByNameAndThroughAnAllocator)
{
    RegisterTestControlClasses();
    CValue instance;
    // The arguments are an empty argument list, no allocator, and the value that receives the
    // boxed pointer.
    Find("Engine::Controls::CDesktop")->CreateInstance(CValueList(), nullptr, instance);
    auto* pDesktop = static_cast<CBaseControl*>(instance.GetHolder()->GetPointer());
    ASSERT_NE(pDesktop, nullptr);
    // Copying a boxed control pointer leaves the control's count alone, so the reference held here
    // is what keeps the desktop alive and releases it when the test ends.
    Engine::CRefPtr<CBaseControl> pHeld(pDesktop);
    EXPECT_EQ(pDesktop->GetType(), CDesktop::GetStaticType());
    // The result is typed as a pointer to the class, not as the class itself.
    EXPECT_EQ(instance.GetType(), Find("Engine::Controls::CDesktop")->GetPointerType());

    // Every creatable class makes an object of its own class.
    for (const char* pName : {"Engine::Controls::CDialog", "Engine::Controls::CEdit", "Engine::Controls::CList",
                              "Engine::Controls::CComboBox", "Engine::Controls::CMenu", "Engine::Controls::CStatic",
                              "Engine::Controls::CSlider", "Engine::Controls::CProgressBar",
                              "Engine::Controls::CButton", "Engine::Controls::CScreenFadeControl"}) {
        SCOPED_TRACE(pName);
        CValue made;
        Find(pName)->CreateInstance(CValueList(), nullptr, made);
        // The new object goes straight into a CRefPtr, so it is released at the end of each round
        // even if a check below fails.
        Engine::CRefPtr<CBaseControl> pMade(static_cast<CBaseControl*>(made.GetHolder()->GetPointer()));
        ASSERT_TRUE(pMade);
        // GetType is virtual and reports what was really built. A registration that made an object
        // of a neighbouring class would pass the lookup but fail here.
        EXPECT_EQ(pMade->GetType(), Find(pName)->GetClassNode());
    }

    // No constructor: the registry's own plain failure, though the abstract flag is clear.
    for (const char* pName : {"Engine::Controls::CBaseControl", "Engine::Controls::CEditBase"}) {
        CType* pType = Find(pName);
        EXPECT_FALSE(pType->IsAbstract());
        // The failure is a thrown int, not an error with a message, so ErrorOf is not used for it.
        // IsAbstract being false therefore does not promise that CreateInstance will work.
        EXPECT_THROW(pType->CreateInstance(CValueList(), nullptr, instance), int) << pName;
    }

    // With an allocator the caller owns the memory, so this part has to undo the creation by hand.
    CCountingAllocator allocator;
    CValue made;
    Find("Engine::Controls::CProgressBar")->CreateInstance(CValueList(), &allocator, made);
    // One request of exactly the object's size is expected. It is asserted because blocks[0] is
    // read just below.
    ASSERT_EQ(allocator.sizes, std::vector<std::size_t>{sizeof(CProgressBar)});
    auto* pBar = static_cast<CProgressBar*>(made.GetHolder()->GetPointer());
    // The object has to start at the block's first byte, since the same address is handed back to
    // Free.
    EXPECT_EQ(pBar, allocator.blocks[0]);
    // The block came from the allocator, so the object is ended by an explicit destructor call and
    // its memory returned separately. Releasing it through a CRefPtr would not go back through
    // this allocator.
    pBar->~CProgressBar();
    allocator.Free(pBar);

    // A throwing constructor gives its block back through the same allocator; the result is untouched.
    CCountingAllocator second;
    CValue untouched;
    // CThrowingControl throws 7, and the int has to pass through CreateInstance to the caller.
    EXPECT_THROW(Find("Tests::CThrowingControl")->CreateInstance(CValueList(), &second, untouched), int);
    ASSERT_EQ(second.sizes, std::vector<std::size_t>{sizeof(CThrowingControl)});
    // The two lists match only if the block was freed once and by the address it was given out
    // with. A leak would leave freed empty.
    EXPECT_EQ(second.freed, second.blocks);
    // The result value is written after the constructor has succeeded, so here it is still empty.
    EXPECT_TRUE(untouched.IsEmpty());
}

// Treats the flags as a value type with named values, a comparer and pointer types of its own, and
// shows where its conversions differ from those of control pointers.
TEST(ControlRegistration, FrameControlDrawingFlagsType)
{
    CType* pFlags = Find("Engine::Controls::CControlsDrawing::CFrameControlDrawingFlags");
    ASSERT_NE(pFlags, nullptr);
    // The lookup by name and the accessor function must lead to one and the same type object.
    EXPECT_EQ(pFlags, FrameControlDrawingFlagsType());
    ASSERT_NE(pFlags->GetEnumerators(), nullptr);
    // Reads the enumerators afresh at each call, so the same lambda can compare the list before
    // and after AddValueName.
    const auto names = [&] {
        std::vector<std::pair<int32_t, std::string>> list;
        for (const auto& [nValue, name] : *pFlags->GetEnumerators())
            list.emplace_back(nValue, name.CStr());
        return list;
    };
    const std::vector<std::pair<int32_t, std::string>> expected = {{0, "C_DFCS_CAPTIONCLOSE"}};
    EXPECT_EQ(names(), expected);
    // Value 0 already has a name. A second name for it is dropped: the list keeps its single entry
    // and its first name.
    AddValueName(pFlags, CString("Engine::Controls::CControlsDrawing::C_DFCS_OTHER"), 0);
    EXPECT_EQ(names(), expected);

    CValue zero;
    // Creation without arguments gives the value 0, boxed as the flags type itself and not as a
    // pointer.
    pFlags->CreateInstance(CValueList(), nullptr, zero);
    EXPECT_EQ(UnboxFrameControlDrawingFlags(zero), 0);
    EXPECT_EQ(zero.GetType(), pFlags);

    CValue minusOne;
    // A negative value shows that the order is signed. Read as unsigned, -1 would be 0xFFFFFFFF
    // and stand above 0, and the first LessOrEqual below would be false.
    BoxFrameControlDrawingFlags(minusOne, -1);
    const Engine::Reflection::CComparer* pComparer = pFlags->GetComparer();
    ASSERT_NE(pComparer, nullptr);
    EXPECT_TRUE(pComparer->LessOrEqual(minusOne, zero));
    EXPECT_FALSE(pComparer->LessOrEqual(zero, minusOne));
    EXPECT_FALSE(pComparer->Equal(zero, minusOne));
    EXPECT_TRUE(CValue::Equals(zero, zero));

    // Another type on either side, and any cast of a flags pointer, cannot convert.
    CValue number;
    // The number is also 0, so the conversions below fail because of its type and not because of
    // its value.
    Engine::Reflection::Box(number, 0u);
    EXPECT_EQ(ErrorOf([&] { pComparer->Equal(zero, number); }), "Unable to convert");
    EXPECT_EQ(ErrorOf([&] { UnboxFrameControlDrawingFlags(number); }), "Unable to convert");
    CFrameControlDrawingFlagsValue flags{8};
    CValue pointer;
    // The pointer is boxed once as mutable and once as const, since the two give different types
    // but must refuse casts alike.
    Engine::Reflection::Box(pointer, &flags);
    CValue constPointer;
    Engine::Reflection::Box(constPointer, static_cast<const CFrameControlDrawingFlagsValue*>(&flags));
    for (const CValue* pValue : {&pointer, &constPointer}) {
        // For a flags pointer the object type is the pointer type itself. A control pointer
        // reports the class of its control instead, as CastsGoThroughTheControlsOwnClass checks.
        EXPECT_EQ(pValue->GetHolder()->GetObjectType(), pValue->GetType());
        EXPECT_EQ(ErrorOf([&] { pValue->GetHolder()->Cast(CBaseControl::GetStaticType()); }), "Unable to convert");
    }
    // Unboxing gives back the very address that was boxed. The next line shows that a flags value
    // is not accepted in place of a pointer to one.
    EXPECT_EQ(UnboxConstFrameControlDrawingFlagsPointer(constPointer), &flags);
    EXPECT_EQ(ErrorOf([&] { UnboxConstFrameControlDrawingFlagsPointer(zero); }), "Unable to convert");
    EXPECT_EQ(pointer.GetType(), pFlags->GetPointerType());
    // A boxed flags value answers a cast to a control class with null, while the flags pointers
    // above throw. Callers of Cast have to expect both.
    EXPECT_EQ(zero.GetHolder()->Cast(CBaseControl::GetStaticType()), nullptr);
}

// Boxes controls under their own class or a base and casts them up, down and sideways. What counts
// is the class of the object, not the pointer type it was boxed with.
TEST(ControlPointers, CastsGoThroughTheControlsOwnClass)
{
    RegisterTestControlClasses();
    // A null pointer converts to anything as null.
    CValue null;
    BoxControlPointer<CButton*>(null, nullptr);
    // CStyleAttribute is not related to CButton, yet the cast gives null and no error, because
    // there is no object whose class could disagree.
    for (Engine::ClassTypeNode* pTarget :
         {CBaseControl::GetStaticType(), CButton::GetStaticType(), CStyleAttribute::GetStaticType()})
        EXPECT_EQ(null.GetHolder()->Cast(pTarget), nullptr);
    // The null pointer still remembers the type it was boxed as.
    EXPECT_EQ(null.GetType(), Find("Engine::Controls::CButton")->GetPointerType());

    Engine::CRefPtr<CSlider> pSlider(new CSlider());
    CValue asBase;
    // Boxed as CBaseControl*, the slider is still recognised as a CSlider. That makes the cast
    // down to CSlider below succeed.
    BoxControlPointer<CBaseControl*>(asBase, pSlider.Get());
    EXPECT_EQ(asBase.GetHolder()->GetObjectType(), Find("Engine::Controls::CSlider"));
    EXPECT_EQ(asBase.GetHolder()->Cast(CSlider::GetStaticType()), pSlider.Get());
    // CReferenced can be reached through the class nodes although the registry gives CBaseControl
    // no base.
    EXPECT_EQ(asBase.GetHolder()->Cast(Engine::CReferenced::GetStaticType()),
              static_cast<Engine::CReferenced*>(pSlider.Get()));
    // CButton shares the base CBaseControl with CSlider but is not one of its bases, so a real
    // object is refused where a null pointer was let through.
    EXPECT_EQ(ErrorOf([&] { asBase.GetHolder()->Cast(CButton::GetStaticType()); }), "Unable to convert");

    Engine::CRefPtr<CEdit> pEdit(new CEdit());
    CValue edit;
    BoxControlPointer<CEdit*>(edit, pEdit.Get());
    // The expected addresses are made with static_cast, so the check also holds if a base were to
    // lie at another address within the object.
    EXPECT_EQ(edit.GetHolder()->Cast(CEditBase::GetStaticType()), static_cast<CEditBase*>(pEdit.Get()));
    EXPECT_EQ(edit.GetHolder()->Cast(CBaseControl::GetStaticType()), static_cast<CBaseControl*>(pEdit.Get()));
    EXPECT_EQ(ErrorOf([&] { edit.GetHolder()->Cast(CButton::GetStaticType()); }), "Unable to convert");

    // A game class two levels down converts to each of its bases and to nothing beside them.
    Engine::CRefPtr<CPlainButton> pPlain(new CPlainButton());
    CValue plain;
    BoxControlPointer<CPlainButton*>(plain, pPlain.Get());
    // ValueCast does the same conversion with the target given as a C++ type. The chain here is
    // CPlainButton, CButton, CBaseControl; CStatic lies beside it and fails.
    EXPECT_EQ(ValueCast<CButton>(plain), pPlain.Get());
    EXPECT_EQ(ValueCast<CBaseControl>(plain), pPlain.Get());
    EXPECT_EQ(ErrorOf([&] { ValueCast<CStatic>(plain); }), "Unable to convert");
    // A plain value is no control.
    CValue number;
    Engine::Reflection::Box(number, 5);
    EXPECT_EQ(ErrorOf([&] { ValueCast<CButton>(number); }), "Unable to convert");
    // An empty value is an error too, unlike the boxed null pointer above, which casts to null.
    EXPECT_EQ(ErrorOf([&] { ValueCast<CButton>(CValue()); }), "Unable to convert");
}

// Checks that boxed control pointers compare by address, that constness does not matter to
// equality, and that copying a value leaves the control's reference count alone.
TEST(ControlPointers, ComparerAndCopies)
{
    RegisterTestControlClasses();
    const Engine::Reflection::CComparer* pComparer =
        Find("Engine::Controls::CStatic")->GetConstPointerType()->GetComparer();
    ASSERT_NE(pComparer, nullptr);
    // Makes pointers from bare numbers with no control behind them. This works as long as boxing
    // and comparing use the address and never read the object.
    const auto box = [](std::uintptr_t nAddress) {
        CValue value;
        BoxControlPointer<const CStatic*>(value, reinterpret_cast<const CStatic*>(nAddress));
        return value;
    };
    const std::uintptr_t nHigh = ~std::uintptr_t{0} - 0xFFF;  // negative if read as a signed number
    // With 64-bit pointers nHigh is 0xFFFFFFFFFFFFF000, or -4096 if read as signed. A signed
    // comparison would put it below 0x1000 and turn the results of the last two rows around.
    const struct {
        std::uintptr_t a;
        std::uintptr_t b;
        bool bLessOrEqual;
        bool bEqual;
    } cases[] = {
        {0x1000, 0x1000, true, true},
        {0x2000, 0x1000, false, false},
        {0x1000, 0x2000, true, false},
        {nHigh, 0x1000, false, false},
        {0x1000, nHigh, true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pComparer->LessOrEqual(box(c.a), box(c.b)), c.bLessOrEqual) << c.a << " " << c.b;
        EXPECT_EQ(pComparer->Equal(box(c.a), box(c.b)), c.bEqual) << c.a << " " << c.b;
    }

    // A const and a non-const boxing of one list are equal.
    Engine::CRefPtr<CList> pList(new CList());
    CValue mutableList;
    BoxControlPointer<CList*>(mutableList, pList.Get());
    CValue constList;
    BoxControlPointer<const CList*>(constList, pList.Get());
    const Engine::Reflection::CComparer* pListComparer =
        Find("Engine::Controls::CList")->GetConstPointerType()->GetComparer();
    // The two values have different types, CList* and const CList*, yet both the const type's
    // comparer and CValue::Equals accept the pair.
    EXPECT_TRUE(pListComparer->Equal(constList, mutableList));
    EXPECT_TRUE(CValue::Equals(constList, mutableList));

    Engine::CRefPtr<CStatic> pStatic(new CStatic());
    CValue mutableValue;
    BoxControlPointer<CStatic*>(mutableValue, pStatic.Get());
    CValue constValue;
    BoxControlPointer<const CStatic*>(constValue, pStatic.Get());
    EXPECT_TRUE(pComparer->Equal(constValue, mutableValue));
    EXPECT_TRUE(CValue::Equals(constValue, mutableValue));

    // Copies never count the control; a copy into no memory is none.
    const int32_t nCount = pStatic->GetRefCount();
    // Clone builds its copy in memory given by the caller, so without memory there is nothing to
    // build and the result is null.
    EXPECT_EQ(mutableValue.GetHolder()->Clone(nullptr), nullptr);
    CValue copy(mutableValue);
    CValue another;
    // Assignment is tested beside the copy constructor above, as either one could touch the count
    // on its own.
    another = constValue;
    EXPECT_EQ(pStatic->GetRefCount(), nCount);
    EXPECT_EQ(copy.GetHolder()->GetPointer(), pStatic.Get());
    // This value was boxed from a const CStatic*, and ValueCast to CStatic still takes it.
    EXPECT_EQ(ValueCast<CStatic>(another), pStatic.Get());

    // The pointer types' own constructors give null pointers.
    CType* pPointer = Find("Engine::Controls::CStatic")->GetPointerType();
    CValue made;
    // What is created here is a pointer, not a control: no CStatic is made.
    pPointer->CreateInstance(CValueList(), nullptr, made);
    EXPECT_EQ(made.GetType(), pPointer);
    EXPECT_EQ(made.GetHolder()->GetPointer(), nullptr);
    // With no object to ask, the object type falls back to the class the pointer was declared
    // with.
    EXPECT_EQ(made.GetHolder()->GetObjectType(), Find("Engine::Controls::CStatic"));
}

}  // namespace
}  // namespace ControlsTests
