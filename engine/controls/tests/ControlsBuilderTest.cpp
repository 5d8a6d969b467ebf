/*
 * Builds controls from place objects and checks what the builder makes of their properties. The
 * first group builds single objects under the desktop root and covers class lookup, default styles
 * and localized text. The second builds a whole layer: its first object becomes the dialog, and
 * the later ones become that dialog's children, placed relative to it. Failure cases compare the
 * error text and then look at the tree, because controls made before the failure stay attached.
 */
#include "engine/controls/ControlsBuilder.h"

#include "engine/controls/Button.h"
#include "engine/controls/Static.h"
#include "engine/controls/tests/JournalControl.h"
#include "engine/controls/tests/RegistrationTestClasses.h"
#include "engine/core/LocaleManager.h"
#include "engine/core/MemFile.h"
#include "sdk/place/PlaceFile.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/PlaceBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ControlsTests {
namespace {

using namespace Engine::Controls;
using Engine::CRefPtr;
using TestSupport::ErrorOf;

const std::string kLocale =
    "<locales><locale lang=\"EN\"><strings>"
    "<string id=\"OK\">Fine</string><string id=\"CANCEL\">Back</string>"
    "</strings></locale></locales>";

class ControlsBuilderTest : public DesktopFixture {
protected:
    ControlsBuilderTest()
    {
        // The builder finds classes by name, so the test classes must be registered before any
        // object names one of them.
        RegisterTestControlClasses();
        CMemFile file(kLocale.data(), static_cast<int>(kLocale.size()));
        locale.LoadFromStream(file, "", nullptr);
        // The locale is loaded and active here, but the builder does not know it until a test
        // calls SetLocaleManager. LocalizedTexts depends on that to see the failure first.
        locale.SetActiveLocale("EN");
    }

    CRefPtr<CBaseControl> Build(PlaceSDK::CPlaceObject* pObject)
    {
        return builder.CreateControlFromPlaceObject(pObject, nullptr, CRefPtr<CBaseControl>(Root()));
    }
    std::string ErrorBuilding(PlaceSDK::CPlaceObject* pObject)
    {
        return ErrorOf([&] { Build(pObject); });
    }

    // Declared before the builder and therefore destroyed after it, so a pointer given to
    // SetLocaleManager outlives its user.
    Engine::CLocaleManager locale;
    CControlsBuilder builder{&desktop};
    TestSupport::CPlaceBuilder place;
};

TEST_F(ControlsBuilderTest, OneControlFromItsClassIdAndText)
{
    place.Object().At(10, 20).Size(100, 30).String("class", "class Engine::Controls::CStatic").Int("id", 7)
        .String("text", "hello");
    CRefPtr<CBaseControl> pStatic = Build(place.Last());
    ASSERT_TRUE(pStatic);
    EXPECT_EQ(pStatic->GetType(), CStatic::GetStaticType());
    EXPECT_EQ(pStatic->m_nID, 7);
    EXPECT_EQ(std::string(pStatic->GetText().CStr()), "hello");
    // The place object sets no style, so this value comes from the control class alone.
    EXPECT_EQ(pStatic->m_nStyle, 0x60000000u);
    EXPECT_EQ(pStatic->m_rcWindow.left, 10);
    EXPECT_EQ(pStatic->m_rcWindow.top, 20);
    ASSERT_EQ(Root()->GetChildCount(), 1);
    EXPECT_EQ(Root()->GetChildAt(0).Get(), pStatic.Get());

    // Without the prefix, without an id; a game class starts with its base's style.
    place.Object().Size(10, 10).String("class", "Tests::CPlainButton");
    CRefPtr<CBaseControl> pButton = Build(place.Last());
    EXPECT_EQ(pButton->GetType(), CPlainButton::GetStaticType());
    EXPECT_EQ(pButton->m_nID, 0);
    EXPECT_EQ(pButton->m_nStyle, 0x68000008u);
    EXPECT_TRUE(pButton->GetText().IsEmpty());
}

TEST_F(ControlsBuilderTest, ClassFailures)
{
    const struct {
        const char* pClass;
        std::string message;
    } cases[] = {
        {"class ", "Can't find reflector for class ''"},
        {"Engine::Controls::CNothing", "Can't find reflector for class 'Engine::Controls::CNothing'"},
        {"class Engine::CReferenced", "Class 'Engine::CReferenced' must be derived from Controls::CBaseControl"},
    };
    // A bare "class " loses its prefix and leaves an empty name, which is why the first message
    // quotes nothing. The last case finds a registered class and then rejects it because it is no
    // control.
    for (const auto& c : cases) {
        place.Object().String("class", c.pClass);
        EXPECT_EQ(ErrorBuilding(place.Last()), c.message) << c.pClass;
    }
    // No "class" at all fails in the property access, with the engine's own exception.
    place.Object();
    EXPECT_NE(ErrorBuilding(place.Last()), "");
    // A control class without a constructor: the registry's failure passes through.
    place.Object().String("class", "Engine::Controls::CBaseControl");
    // The exception type is int, so it is checked directly instead of through a message text.
    EXPECT_THROW(Build(place.Last()), int);
    // None of the failed builds above may leave a control attached to the root.
    EXPECT_EQ(Root()->GetChildCount(), 0);
}

TEST_F(ControlsBuilderTest, LocalizedTexts)
{
    place.Object().String("class", "Engine::Controls::CStatic").String("text_id", "OK");
    // A text_id without a locale manager is an error, not an empty text.
    EXPECT_EQ(ErrorBuilding(place.Last()),
              "Controls::CControlsBuilder::CreateControlFromPlaceObject(...) : LocaleManager wasn't found "
              "(text_id = OK)");

    builder.SetLocaleManager(&locale);
    EXPECT_EQ(std::string(Build(place.Last())->GetText().CStr()), "Fine");
    // The literal wins, but the key is still looked up.
    place.Last()->SetStringProperty("text", Engine::CString("literal"));
    EXPECT_EQ(std::string(Build(place.Last())->GetText().CStr()), "literal");
    // The literal set above is still present, so this failure proves that the key is looked up
    // even when its result would not be used.
    place.Last()->SetStringProperty("text_id", Engine::CString("MISSING"));
    EXPECT_EQ(ErrorBuilding(place.Last()), "Engine::CLocaleManager::FindString(...) : FAILED: Can't find string for "
                                           "'MISSING'");
}

TEST_F(ControlsBuilderTest, LocaleStringPropertyTakesTheKeyFromTheObjectsRecord)
{
    builder.SetLocaleManager(&locale);
    // Declares text_id as a locale string, so the key has to be read in that form instead of as
    // the plain string used in the test above.
    place.Define("text_id", PlaceSDK::PROPERTY_LOCALE_STRING);
    place.Object().String("class", "Engine::Controls::CButton").LocaleString("text_id", "CANCEL");
    EXPECT_EQ(std::string(Build(place.Last())->GetText().CStr()), "Back");
}

// The layer: a counting dialog at (100, 50) and whatever follows.
class ControlsLayerTest : public ControlsBuilderTest {
protected:
    ControlsLayerTest()
    {
        // The first object of a layer becomes its root. Adding the dialog in the constructor keeps
        // it ahead of whatever a test adds.
        place.Object("dialog").At(100, 50).Size(300, 200).String("class", "Tests::CCountingDialog");
    }
    CRefPtr<CBaseControl> BuildLayer()
    {
        return builder.CreateControls(CRefPtr<CBaseControl>(Root()), place.Layer(), nullptr);
    }
    static int ControlsCreated(const CRefPtr<CBaseControl>& pRoot)
    {
        // The cast is unchecked, so pass only the control that was built from the dialog object.
        return static_cast<CCountingDialog*>(pRoot.Get())->m_nControlsCreated;
    }
};

TEST_F(ControlsLayerTest, ClonesGetConsecutiveIdsAtOnePlace)
{
    place.Object().At(110, 70).Size(40, 20).String("class", "Engine::Controls::CButton").Int("id", 200)
        .Int("clone", 3).String("text", "go");
    // Without an id the clones do not count up from 0; all three keep id 0.
    place.Object().At(120, 60).Size(40, 20).String("class", "Engine::Controls::CStatic").Int("clone", 3);
    place.Object().String("class", "Engine::Controls::CStatic").Int("clone", 0);
    place.Object().String("class", "Engine::Controls::CStatic").Int("clone", -2);
    place.Object().At(150, 90).Size(5, 5).String("class", "Engine::Controls::CSlider").Int("id", 9);
    CRefPtr<CBaseControl> pRoot = BuildLayer();
    ASSERT_EQ(pRoot->GetType(), CCountingDialog::GetStaticType());
    EXPECT_EQ(ControlsCreated(pRoot), 1);
    EXPECT_EQ(pRoot->m_rcWindow.left, 100);
    // The clone counts add up to 3 + 3 + 0 + 0 + 1 = 7: zero and negative counts make nothing, and
    // an object without the property makes one control.
    ASSERT_EQ(pRoot->GetChildCount(), 7);
    const struct {
        int32_t nID;
        int32_t x;
        int32_t y;
    } expected[] = {{200, 10, 20}, {201, 10, 20}, {202, 10, 20}, {0, 20, 10}, {0, 20, 10}, {0, 20, 10}, {9, 50, 40}};
    for (int32_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        CRefPtr<CBaseControl> pChild = pRoot->GetChildAt(i);
        EXPECT_EQ(pChild->m_nID, expected[i].nID);
        EXPECT_EQ(pChild->m_rcWindow.left, expected[i].x);
        EXPECT_EQ(pChild->m_rcWindow.top, expected[i].y);
    }
    EXPECT_EQ(std::string(pRoot->GetChildAt(2)->GetText().CStr()), "go");
}

TEST_F(ControlsLayerTest, OneObjectLayerStillCompletesTheDialog)
{
    CRefPtr<CBaseControl> pRoot = BuildLayer();
    EXPECT_EQ(pRoot->GetChildCount(), 0);
    EXPECT_EQ(ControlsCreated(pRoot), 1);
    EXPECT_EQ(Root()->GetChildCount(), 1);
}

TEST_F(ControlsLayerTest, RootMustBeADialog)
{
    // A separate builder is needed because the fixture's own layer already starts with a valid
    // dialog.
    TestSupport::CPlaceBuilder layer;
    layer.Object().String("class", "Engine::Controls::CStatic");
    layer.Object().String("class", "Engine::Controls::CButton");
    EXPECT_EQ(ErrorOf([&] { builder.CreateControls(CRefPtr<CBaseControl>(Root()), layer.Layer(), nullptr); }),
              "Class 'Engine::Controls::CStatic' must be derived from Controls::CDialog");
    // The root stays attached; no child was made.
    ASSERT_EQ(Root()->GetChildCount(), 1);
    EXPECT_EQ(Root()->GetChildAt(0)->GetChildCount(), 0);

    TestSupport::CPlaceBuilder empty;
    // An empty layer has no root object to build. Only the failure is checked, not its wording.
    EXPECT_NE(ErrorOf([&] { builder.CreateControls(CRefPtr<CBaseControl>(Root()), empty.Layer(), nullptr); }), "");
}

TEST_F(ControlsLayerTest, FailureInAChildKeepsWhatWasMade)
{
    place.Object().String("class", "Engine::Controls::CButton");
    place.Object().String("class", "Engine::Controls::CMissing");
    EXPECT_EQ(ErrorOf([&] { BuildLayer(); }), "Can't find reflector for class 'Engine::Controls::CMissing'");
    ASSERT_EQ(Root()->GetChildCount(), 1);
    EXPECT_EQ(Root()->GetChildAt(0)->GetChildCount(), 1);
    // The dialog is told that its controls are complete only after all children are made, so a
    // failure in the second child leaves the count at 0 although the button exists.
    EXPECT_EQ(ControlsCreated(Root()->GetChildAt(0)), 0);
}

TEST(ControlsBuilderFactory, MadeOnlyForTheControlsOwnDesktop)
{
    EXPECT_EQ(CControlsBuilder::CreateForApplication(nullptr), nullptr);
}

}  // namespace
}  // namespace ControlsTests
