/*
 * Checks how a built place behaves through its objects: typed property access, setting
 * definitions, layer membership and transform parents. Each test fills a fresh CPlaceBuilder by
 * chained calls, where properties and the parent go to the object added last, then inspects the
 * result through Last, ObjectAt or File. Failures are compared by their text, which MessageOf
 * takes from the thrown exception.
 */
#include "tests/support/PlaceBuilder.h"

#include "engine/core/Exception.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using PlaceSDK::CPlaceObject;
using TestSupport::CPlaceBuilder;

// Gives the exception's text, or "no exception" when the action completes, so a missing throw
// shows up as a text mismatch. Exceptions of other types pass through to the test framework.
std::string MessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Engine::CException& e) {
        return e.GetMessage().CStr();
    }
    return "no exception";
}

TEST(PlaceObjectTest, PropertiesReadByTypeAndMissingOnesThrow) {
    CPlaceBuilder place;
    place.Object("o").Bool("visible", true).Int("count", 3).Float("alpha", 0.5f).String("text", "hi");
    const CPlaceObject& object = *place.Last();
    EXPECT_TRUE(object.HasProperty("visible"));
    EXPECT_FALSE(object.HasProperty("missing"));
    EXPECT_TRUE(object.GetBoolProperty("visible"));
    EXPECT_EQ(object.GetIntProperty("count"), 3);
    EXPECT_EQ(object.GetFloatProperty("alpha"), 0.5f);
    EXPECT_STREQ(object.GetStringProperty("text").CStr(), "hi");
    EXPECT_EQ(MessageOf([&] { object.GetBoolProperty("missing"); }), "Can't find setting named 'missing'");
    // The stored kind must be the one asked for.
    EXPECT_EQ(MessageOf([&] { object.GetIntProperty("text"); }), "Unable to convert");
    EXPECT_EQ(MessageOf([&] { object.GetBoolProperty("count"); }), "Unable to convert");
    EXPECT_EQ(MessageOf([&] { object.GetFloatProperty("count"); }), "Unable to convert");
    EXPECT_EQ(MessageOf([&] { object.GetStringProperty("count"); }), "Unable to convert");
}

TEST(PlaceObjectTest, SettingDefinitionsAreFoundByNameThroughTheObjectsPlace) {
    CPlaceBuilder place;
    // Id 7 is the enum type, which the lookup of "kind" below must return.
    place.Define("caption", 14).Define("kind", 7);
    place.Object("o");
    ASSERT_EQ(&place.Last()->GetDocument(), &place.File()->GetDocument());
    const auto& definitions = place.Last()->GetDocument().GetRegistry();
    EXPECT_EQ(PlaceSDK::FindSettingDefinition(definitions, "kind")->GetId(), PlaceSDK::PROPERTY_ENUM);
    EXPECT_EQ(MessageOf([&] { PlaceSDK::FindSettingDefinition(definitions, "colour"); }),
              "Can't find setting named 'colour'");
}

TEST(PlaceObjectTest, LayersKeepTheirObjectsInOrderAndFreeThemWithThePlace) {
    CPlaceBuilder place;
    place.Object("a").Object("b").Parent(0).Int("n", 1);
    EXPECT_EQ(place.Layer()->GetObjectCount(), 2);
    EXPECT_EQ(place.ObjectAt(0)->GetName(), Engine::CString("a"));
    EXPECT_EQ(place.ObjectAt(0)->GetLayer(), place.Layer());
    EXPECT_EQ(place.ObjectAt(1)->GetTransformParent(), place.ObjectAt(0));
    // Destroying the parent clears the link of its transform child and takes it off the layer.
    place.File()->DestroyObject(place.ObjectAt(0));
    // With "a" gone, "b" moves from index 1 to 0, so ObjectAt(0) below is a different object than
    // before.
    EXPECT_EQ(place.Layer()->GetObjectCount(), 1);
    EXPECT_EQ(place.ObjectAt(0)->GetTransformParent(), nullptr);
}

TEST(PlaceObjectTest, SettersDefineTheirTypeAndKeepIt) {
    CPlaceBuilder place;
    place.Object("o").Int("count", 3);
    EXPECT_EQ(PlaceSDK::FindSettingDefinition(place.File()->GetDefinitions(), "count")->GetId(),
              PlaceSDK::PROPERTY_INT);
    // Storing 3 fixed the type of "count" as int, so the string is refused and the old value
    // survives.
    EXPECT_EQ(MessageOf([&] { place.Last()->SetStringProperty("count", "three"); }), "Property types don't match");
    EXPECT_EQ(place.Last()->GetIntProperty("count"), 3);
    // The string getter also accepts a locale string and yields its key.
    place.Object("p").LocaleString("caption", "KEY");
    EXPECT_STREQ(place.Last()->GetStringProperty("caption").CStr(), "KEY");
}

}  // namespace
