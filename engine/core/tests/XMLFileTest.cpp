#include "engine/core/Exception.h"
#include "engine/core/MemFile.h"
#include "engine/core/XMLFile.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string ThrownMessage(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Engine::CException& e) {
        return e.GetMessage().CStr();
    }
    return "";
}

// Parses a document held in a memory stream.
std::unique_ptr<CXMLFile> Parse(const std::string& text)
{
    CMemFile stream(text.data(), static_cast<int>(text.size()));
    auto file = std::make_unique<CXMLFile>();
    file->Parse(stream);
    return file;
}

CXMLAttr Attr(const char* value)
{
    return CXMLAttr("v", value);
}

TEST(XMLFileTest, IntegerConversions)
{
    struct SCase {
        const char* text;
        bool ok;
        int32_t value;
    } const cases[] = {
        {"12", true, 12},       {" 12", true, 12},       {"-7", true, -7},          {"+5", true, 5},
        {"12 ", false, 0},      {"0x10", false, 0},      {"", false, 0},            {"abc", false, 0},
        {"1.5", false, 0},      {"2147483647", true, INT_MAX}, {"99999999999", true, INT_MAX},
        {"-99999999999", true, INT_MIN},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.text);
        int32_t value = 0;
        EXPECT_EQ(Attr(c.text).TryGetIntValue(value), c.ok);
        if (c.ok) {
            EXPECT_EQ(value, c.value);
            EXPECT_EQ(Attr(c.text).GetIntValue(), c.value);
        } else {
            EXPECT_EQ(ThrownMessage([&] { Attr(c.text).GetIntValue(); }),
                      std::string("CXMLAttr : GetIntValue() : FAILED : Can't parse '") + c.text + "' as int value");
        }
    }
}

TEST(XMLFileTest, UnsignedConversionsWrapAndSaturateLikeThirtyTwoBitLongs)
{
    struct SCase {
        const char* text;
        bool ok;
        uint32_t value;
    } const cases[] = {
        {"4294967295", true, UINT_MAX}, {"4294967296", true, UINT_MAX}, {"-1", true, UINT_MAX},
        {"-5", true, 4294967291u},      {"-4294967296", true, UINT_MAX}, {"7", true, 7},
        {"0x1", false, 0},              {"", false, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.text);
        uint32_t value = 0;
        EXPECT_EQ(Attr(c.text).TryGetUIntValue(value), c.ok);
        if (c.ok) {
            EXPECT_EQ(value, c.value);
        }
    }
}

TEST(XMLFileTest, FloatingConversions)
{
    double d = 0;
    EXPECT_TRUE(Attr("0.1").TryGetDoubleValue(d));
    EXPECT_EQ(d, 0.1);
    EXPECT_NE(d, static_cast<double>(0.1f));
    float f = 0;
    EXPECT_TRUE(Attr("0.1").TryGetFloatValue(f));
    EXPECT_EQ(f, 0.1f);
    EXPECT_EQ(Attr(" -2.5e1").GetFloatValue(), -25.0f);
    EXPECT_FALSE(Attr("1.0 ").TryGetDoubleValue(d));
    EXPECT_FALSE(Attr("").TryGetFloatValue(f));
    EXPECT_EQ(ThrownMessage([] { Attr("x").GetFloatValue(); }),
              "CXMLAttr : GetFloatValue() : FAILED : Can't parse 'x' as float value");
}

TEST(XMLFileTest, BooleanWords)
{
    struct SCase {
        const char* text;
        bool ok;
        bool value;
    } const cases[] = {
        {"Yes", true, true}, {"ON", true, true},    {"TRUE", true, true},  {"1", true, true},
        {"no", true, false}, {"Off", true, false},  {"fAlSe", true, false}, {"0", true, false},
        {"2", false, false}, {"", false, false},    {"yes ", false, false}, {"y", false, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.text);
        bool value = !c.value;
        EXPECT_EQ(Attr(c.text).TryGetBoolValue(value), c.ok);
        if (c.ok) {
            EXPECT_EQ(value, c.value);
        }
    }
    EXPECT_EQ(ThrownMessage([] { Attr("2").GetBoolValue(); }),
              "CXMLAttr : GetBoolValue() : FAILED : Can't parse '2' as bool value");
}

TEST(XMLFileTest, TreeHoldsNamesAttributesTextAndChildren)
{
    const auto file = Parse("<?xml version=\"1.0\"?>\n"
                            "<root version=\"3\" name=\"caf\xC3\xA9\">a<c/>b\n"
                            "  <item id=\"1\"/><item id=\"2\">two</item><other/><item id=\"3\"/>"
                            "</root>");
    const CXMLElement* root = file->GetRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->GetName().CStr(), "root");
    EXPECT_EQ(std::string(root->GetText().CStr()), "ab\n  ");
    EXPECT_EQ(root->GetChildCount(), 5);

    const CXMLAttrList& attrs = root->GetAttributes();
    EXPECT_EQ(attrs.GetCount(), 2);
    EXPECT_EQ(attrs.FindIndex("name"), 1);
    EXPECT_EQ(attrs.FindIndex("Name"), -1);
    EXPECT_STREQ(attrs.GetValue("name").CStr(), "caf\xC3\xA9");
    EXPECT_EQ(attrs[attrs.FindSafe("version")].GetIntValue(), 3);
    EXPECT_TRUE(attrs.GetValue("missing").IsSharedEmpty());
    EXPECT_EQ(ThrownMessage([&] { attrs.FindSafe("missing"); }), "CXMLAttrList : FAILED : Can't find attribute 'missing'");

    const CXMLElement* first = root->FindChild("item");
    const CXMLElement* second = root->FindChild("item", first);
    const CXMLElement* third = root->FindChild("item", second);
    ASSERT_NE(third, nullptr);
    EXPECT_STREQ(second->GetText().CStr(), "two");
    EXPECT_STREQ(third->GetAttributes().GetValue("id").CStr(), "3");
    EXPECT_EQ(root->FindChild("item", third), nullptr);
    // An element that is not a child restarts the search at the first child.
    EXPECT_EQ(root->FindChild("item", root), first);
    EXPECT_EQ(root->FindChildSafe("other"), root->GetChild(3));
    EXPECT_EQ(ThrownMessage([&] { root->FindChildSafe("none"); }),
              "CXMLElement : FindChildSafe(...) : FAILED : Can't find child 'none'");
}

TEST(XMLFileTest, MalformedDocumentKeepsWhatCameBeforeTheError)
{
    const auto file = Parse("<root><first a=\"1\"/><second a=\"1\" a=\"2\"/><third/></root>");
    const CXMLElement* root = file->GetRoot();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->GetChildCount(), 1);
    EXPECT_STREQ(root->GetChild(0)->GetName().CStr(), "first");

    const auto unclosed = Parse("<root><a>text");
    ASSERT_NE(unclosed->GetRoot(), nullptr);
    EXPECT_STREQ(unclosed->GetRoot()->GetChild(0)->GetText().CStr(), "text");
}

TEST(XMLFileTest, NestingPastTheLimitEndsTheDocumentLikeAnError)
{
    // A file of nothing but opening tags once overflowed the stack when its tree was freed.
    struct SCase {
        int depth;
        int keptDepth;
        bool tailRead;
    } const cases[] = {{CXMLFile::kMaxDepth - 1, CXMLFile::kMaxDepth - 1, true},
                       {CXMLFile::kMaxDepth, CXMLFile::kMaxDepth - 1, false},
                       {1000000, CXMLFile::kMaxDepth - 1, false}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.depth);
        TestSupport::CLogCapture log;
        std::string text = "<root><first/>";
        for (int i = 0; i < c.depth; ++i)
            text += "<a>";
        for (int i = 0; i < c.depth; ++i)
            text += "</a>";
        text += "<tail/></root>";
        const auto file = Parse(text);
        const CXMLElement* root = file->GetRoot();
        ASSERT_NE(root, nullptr);
        int depth = 0;
        for (const CXMLElement* e = root->FindChild("a"); e != nullptr; e = e->FindChild("a"))
            ++depth;
        EXPECT_EQ(depth, c.keptDepth);
        EXPECT_NE(root->FindChild("first"), nullptr);
        EXPECT_EQ(root->FindChild("tail") != nullptr, c.tailRead);
        const std::vector<std::string> lines = log.Lines();
        const bool logged = !lines.empty() && lines.back().find("nested deeper than 1024") != std::string::npos;
        EXPECT_EQ(logged, !c.tailRead);
    }
}

TEST(XMLFileTest, NothingToParseThrows)
{
    for (const std::string text : {"", "   ", "<?xml version=\"1.0\"?>", "not xml at all", "<"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ThrownMessage([&] { Parse(text); }), "CXMLFile::Parse(...) : FAILED : Can't parse xml file");
    }
}

TEST(XMLFileTest, LargeDocumentsAreFedInPieces)
{
    // More than one 64 KiB read, with text split across the pieces.
    std::string text = "<list>";
    for (int i = 0; i < 5000; ++i)
        text += "<e i=\"" + std::to_string(i) + "\">value number " + std::to_string(i) + "</e>";
    text += "</list>";
    ASSERT_GT(text.size(), 2u * CXMLFile::kBufferSize);
    const auto file = Parse(text);
    ASSERT_EQ(file->GetRoot()->GetChildCount(), 5000);
    for (int i : {0, 1234, 4999}) {
        const CXMLElement* e = file->GetRoot()->GetChild(i);
        EXPECT_EQ(e->GetAttributes()[0].GetIntValue(), i);
        EXPECT_EQ(std::string(e->GetText().CStr()), "value number " + std::to_string(i));
    }
}

TEST(XMLFileTest, ParsingAgainReplacesTheTreeAndStartsAtTheStreamPosition)
{
    const std::string text = "junk<a><b/></a>";
    CMemFile stream(text.data(), static_cast<int>(text.size()));
    stream.Seek(4, CStream::SeekBegin);
    CXMLFile file;
    file.Parse(stream);
    EXPECT_EQ(file.GetRoot()->GetChildCount(), 1);
    const std::string other = "<z/>";
    CMemFile second(other.data(), 4);
    file.Parse(second);
    EXPECT_STREQ(file.GetRoot()->GetName().CStr(), "z");
    EXPECT_EQ(file.GetRoot()->GetChildCount(), 0);
}

}  // namespace
