/*
 * Exercises the XML reader from attribute conversion up to whole documents. Most tests build a
 * text, parse it from a memory stream and inspect the tree; others go through the file manager to
 * see which file name reaches the log or the error. A damaged document keeps the part read before
 * the error, and only one without any element throws. Later tests watch string pools and share
 * counts to prove that trees release their strings and that shared names never mix. The file
 * manager and the logger are process-wide, so tests that change them are not independent of that
 * state.
 */
#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "engine/core/MemFile.h"
#include "engine/core/XMLFile.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Runs the action and returns the message of the engine exception it throws. An empty result means
// nothing was thrown, so comparing with a full message checks both at once. Exceptions of other
// types pass through and fail the test.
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
    // The stream ends with this function while the tree is handed on, so nothing in the tree may
    // depend on it.
    CMemFile stream(text.data(), static_cast<int>(text.size()));
    auto file = std::make_unique<CXMLFile>();
    file->Parse(stream);
    return file;
}

// The name is fixed because the conversions under test work on the value; only the value appears
// in their error messages.
CXMLAttr Attr(const char* value)
{
    return CXMLAttr("v", value);
}

// Leading blanks and a sign are accepted, but anything after the last digit makes the whole value
// fail, so "12 " and "1.5" are refused rather than cut to a number. Values out of range are no
// error: 99999999999 becomes INT_MAX and its negative INT_MIN.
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
            // The throwing form must quote the text exactly as it was, blanks included, since that
            // is what leads to the faulty attribute.
            EXPECT_EQ(ThrownMessage([&] { Attr(c.text).GetIntValue(); }),
                      std::string("CXMLAttr : GetIntValue() : FAILED : Can't parse '") + c.text + "' as int value");
        }
    }
}

// A minus sign wraps within 32 bits: -5 gives 4294967296 - 5 = 4294967291. A magnitude over 32
// bits saturates with either sign. Where long has 64 bits, plain narrowing would turn 4294967296
// into 0, so these rows keep the result the same on every platform.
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
    // Makes sure the value was not parsed as a float and then widened, which would lose digits
    // that a double can hold.
    EXPECT_NE(d, static_cast<double>(0.1f));
    float f = 0;
    EXPECT_TRUE(Attr("0.1").TryGetFloatValue(f));
    EXPECT_EQ(f, 0.1f);
    // A leading blank and an exponent are both allowed: -2.5 times 10 is -25.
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
        // Starts from the opposite of the expected answer, so a conversion that reports success
        // without assigning is caught.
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
    // The root's own text comes in two pieces around the first child. The name attribute holds a
    // two-byte UTF-8 character, which must come out as the same bytes.
    const auto file = Parse("<?xml version=\"1.0\"?>\n"
                            "<root version=\"3\" name=\"caf\xC3\xA9\">a<c/>b\n"
                            "  <item id=\"1\"/><item id=\"2\">two</item><other/><item id=\"3\"/>"
                            "</root>");
    const CXMLElement* root = file->GetRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->GetName().CStr(), "root");
    // The pieces "a" and "b" with the line break and blanks after it are joined in document order;
    // the text "two" belongs to the child and does not appear here.
    EXPECT_EQ(std::string(root->GetText().CStr()), "ab\n  ");
    // Children of every name are counted together: c, three items and other.
    EXPECT_EQ(root->GetChildCount(), 5);

    const CXMLAttrList& attrs = root->GetAttributes();
    EXPECT_EQ(attrs.GetCount(), 2);
    // Attributes keep their order in the document and names are matched by case, so "Name" is not
    // found and gives -1.
    EXPECT_EQ(attrs.FindIndex("name"), 1);
    EXPECT_EQ(attrs.FindIndex("Name"), -1);
    EXPECT_STREQ(attrs.GetValue("name").CStr(), "caf\xC3\xA9");
    EXPECT_EQ(attrs[attrs.FindSafe("version")].GetIntValue(), 3);
    // A missing attribute can be asked for in two ways: GetValue answers with the shared empty
    // string, while FindSafe throws and names the attribute.
    EXPECT_TRUE(attrs.GetValue("missing").IsSharedEmpty());
    EXPECT_EQ(ThrownMessage([&] { attrs.FindSafe("missing"); }), "CXMLAttrList : FAILED : Can't find attribute 'missing'");

    // Passing the previous match continues the search behind it, which is how callers walk all
    // children of one name. The other element between the second and third item is skipped, and
    // after the last match the result is null.
    const CXMLElement* first = root->FindChild("item");
    const CXMLElement* second = root->FindChild("item", first);
    const CXMLElement* third = root->FindChild("item", second);
    ASSERT_NE(third, nullptr);
    EXPECT_STREQ(second->GetText().CStr(), "two");
    EXPECT_STREQ(third->GetAttributes().GetValue("id").CStr(), "3");
    EXPECT_EQ(root->FindChild("item", third), nullptr);
    // An element that is not a child restarts the search at the first child.
    EXPECT_EQ(root->FindChild("item", root), first);
    // The index counts all children, so other, after c and two items, is number 3.
    EXPECT_EQ(root->FindChildSafe("other"), root->GetChild(3));
    EXPECT_EQ(ThrownMessage([&] { root->FindChildSafe("none"); }),
              "CXMLElement : FindChildSafe(...) : FAILED : Can't find child 'none'");
}

TEST(XMLFileTest, MalformedDocumentKeepsWhatCameBeforeTheError)
{
    // A repeated attribute breaks the rules of XML, so parsing stops inside the second element.
    // Neither it nor the third one enters the tree, though the root stays usable.
    const auto file = Parse("<root><first a=\"1\"/><second a=\"1\" a=\"2\"/><third/></root>");
    const CXMLElement* root = file->GetRoot();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->GetChildCount(), 1);
    EXPECT_STREQ(root->GetChild(0)->GetName().CStr(), "first");

    // Elements still open at the end of the input keep the text received so far.
    const auto unclosed = Parse("<root><a>text");
    ASSERT_NE(unclosed->GetRoot(), nullptr);
    EXPECT_STREQ(unclosed->GetRoot()->GetChild(0)->GetText().CStr(), "text");
}

// A content file cut short or damaged keeps its partial tree, but the log names the file and what the parser found,
// so that a later failure over the missing elements can be traced to it; a file of no element names itself in the
// error.
TEST(XMLFileTest, AMalformedContentFileIsLoggedWithItsNameAndTheParsersError)
{
    TestSupport::CTempDir dir;
    CFileManager& files = CFileManager::GetInstance();
    // The manager is a single shared instance, so it is cleared before the test and again at the
    // end to keep folders from leaking into other tests.
    files.Reset();
    files.SetLooseFiles(true);
    files.GetFolders().push_back(dir.Path().c_str());
    struct SCase {
        const char* text;
        const char* error;
        // In the first row items was opened before the wrong closing tag, so it counts as a child.
        // In the second the location tag never ends and adds nothing, which leaves locations as
        // the single child.
        int children;
    } const cases[] = {{"<scroller><items></scroller>", "mismatched tag", 1},
                       {"<chapter><locations><location filename=\"loc", "unclosed token", 1},
                       {"<chapter><a/></chapter>", nullptr, 1}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.text);
        dir.Write("xml/list.xml", c.text);
        // A new capture for each row keeps lines of an earlier document from satisfying this one.
        TestSupport::CLogCapture log;
        CFileManager::CFile file;
        ASSERT_TRUE(file.Open("xml/list.xml"));
        CXMLFile document;
        document.Parse(file);
        ASSERT_NE(document.GetRoot(), nullptr);
        EXPECT_EQ(document.GetRoot()->GetChildCount(), c.children);
        bool bLogged = false;
        // File name and parser error have to be in the same line. The null check comes before the
        // search because the intact document has no error text to look for.
        for (const std::string& line : log.Lines())
            bLogged = bLogged || (line.find("'xml/list.xml'") != std::string::npos && c.error != nullptr &&
                                  line.find(c.error) != std::string::npos);
        EXPECT_EQ(bLogged, c.error != nullptr);
        // The reader keeps the line, for a later failure over what the part lacks to name the file with it.
        const std::string malformation = document.GetMalformation().CStr();
        if (c.error == nullptr)
            EXPECT_EQ(malformation, "");
        else
            EXPECT_TRUE(log.HasLine(malformation)) << malformation;
    }
    dir.Write("xml/list.xml", "not xml");
    CFileManager::CFile file;
    ASSERT_TRUE(file.Open("xml/list.xml"));
    std::string report;
    try {
        // Without a single element there is no tree to keep, so this throws instead of logging,
        // and the report adds the file name to the message.
        CXMLFile().Parse(file);
    } catch (const Engine::CException& e) {
        report = e.GetReport().CStr();
    }
    EXPECT_EQ(report, "CXMLFile::Parse(...) : FAILED : Can't parse xml file (file 'xml/list.xml')");
    files.Reset();
}

// Read before any log is open (the start-up settings), a document kept only in part was taken for whole without a
// word: the line went nowhere. It goes to standard error then, naming the file the reader gave.
TEST(XMLFileTest, AFileReadOnlyInPartBeforeTheLogOpensIsNamedOnStandardError)
{
    Engine::CLogger& log = Engine::CLogger::GetInstance();
    // The logger is closed first so that the parser finds no open log to write to.
    log.Close();
    log.SetPath("");
    // The opening settings tag takes 25 characters, so the tag cut off behind it starts at column
    // 25 counted from zero, while lines count from one. Changing this text moves the column in the
    // expected message.
    const std::string text = "<settings debug_mode=\"1\"><graphics driver=\"OpenGL\" window_wid";
    CMemFile stream(text.data(), static_cast<int>(text.size()));
    CXMLFile document;
    // Standard error is captured around the parse alone, so that the exact comparison below sees
    // only what the reader wrote.
    testing::internal::CaptureStderr();
    document.Parse(stream, "Settings.xml");
    const std::string errors = testing::internal::GetCapturedStderr();
    const std::string line = "CXMLFile::Parse(...) : malformed xml file 'Settings.xml' : unclosed token at line 1, "
                             "column 25";
    EXPECT_EQ(errors, line + "\n");
    EXPECT_EQ(std::string(document.GetMalformation().CStr()), line);
    ASSERT_NE(document.GetRoot(), nullptr);
    EXPECT_STREQ(document.GetRoot()->GetAttributes().GetValue("debug_mode").CStr(), "1");

    // With a log written, the line goes there only.
    TestSupport::CLogCapture capture;
    // The first stream has been read to its end, so the second parse needs a fresh one.
    CMemFile again(text.data(), static_cast<int>(text.size()));
    testing::internal::CaptureStderr();
    document.Parse(again, "Settings.xml");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(capture.HasLine(line));
}

TEST(XMLFileTest, NestingPastTheLimitEndsTheDocumentLikeAnError)
{
    // A file of nothing but opening tags once overflowed the stack when its tree was freed.
    struct SCase {
        // The number of nested elements put below the root. The root counts as a level itself, so
        // kMaxDepth - 1 of them just fit and one more ends the document.
        int depth;
        int keptDepth;
        bool tailRead;
    } const cases[] = {{CXMLFile::kMaxDepth - 1, CXMLFile::kMaxDepth - 1, true},
                       {CXMLFile::kMaxDepth, CXMLFile::kMaxDepth - 1, false},
                       {1000000, CXMLFile::kMaxDepth - 1, false}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.depth);
        TestSupport::CLogCapture log;
        // The first and tail elements bracket the nesting: the one before it must survive in every
        // case, the one after it only if the parser got past the deep part.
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
        // Goes down by a loop, one level at a time, so the check itself needs no deep stack.
        for (const CXMLElement* e = root->FindChild("a"); e != nullptr; e = e->FindChild("a"))
            ++depth;
        EXPECT_EQ(depth, c.keptDepth);
        EXPECT_NE(root->FindChild("first"), nullptr);
        EXPECT_EQ(root->FindChild("tail") != nullptr, c.tailRead);
        const std::vector<std::string> lines = log.Lines();
        // The limit is written out in this text while the table uses the constant, so the two must
        // agree if the limit changes.
        const bool logged = !lines.empty() && lines.back().find("nested deeper than 1024") != std::string::npos;
        EXPECT_EQ(logged, !c.tailRead);
    }
}

TEST(XMLFileTest, NothingToParseThrows)
{
    // None of these holds a complete opening tag, so no root is ever made. The text comes from
    // memory, and the message therefore names no file.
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
    // Guards the premise of the test: if the buffer grew, the document could fit one read and
    // nothing would be split.
    ASSERT_GT(text.size(), 2u * CXMLFile::kBufferSize);
    const auto file = Parse(text);
    ASSERT_EQ(file->GetRoot()->GetChildCount(), 5000);
    // The first, one inner and the last element are looked at; text that arrived in two pieces
    // must read as one.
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
    // Skips the four letters before the root. Parsing from the beginning would meet them first and
    // find no element.
    stream.Seek(4, CStream::SeekBegin);
    CXMLFile file;
    file.Parse(stream);
    EXPECT_EQ(file.GetRoot()->GetChildCount(), 1);
    const std::string other = "<z/>";
    CMemFile second(other.data(), 4);
    // The file object is used again on purpose: the old root and its child must be gone, not
    // merged with the new tree.
    file.Parse(second);
    EXPECT_STREQ(file.GetRoot()->GetName().CStr(), "z");
    EXPECT_EQ(file.GetRoot()->GetChildCount(), 0);
}

// Takes a snapshot of the blocks in use in each string pool. Two equal snapshots mean that
// everything taken in between was given back, so no engine string made after the first may still
// be alive at the second.
std::vector<int64_t> PoolUsedCounts()
{
    std::vector<int64_t> counts;
    for (int i = 0; i < Engine::kStringPoolCount; ++i)
        counts.push_back(Engine::CString::GetPools()[i].GetUsedCount());
    return counts;
}

TEST(XMLFileTest, AttributesOfEveryCountAndLengthKeepTheirText)
{
    // Counts around the attributes an element holds without an allocation of its own and around the most made in
    // one go; value lengths around every string class, the empty value included.
    const size_t lengths[] = {0, 1, 16, 17, 64, 65, 300};
    for (int count : {0, 1, 4, 5, 16, 17, 40}) {
        SCOPED_TRACE(count);
        const std::vector<int64_t> usedBefore = PoolUsedCounts();
        std::string text = "<root><e";
        // Lengths repeat every seven attributes and the fill letter changes with each, so a value
        // stored under the wrong attribute shows up. Attribute 0 is empty, attribute 6 has 300
        // letters, and attribute 7 is empty again.
        for (int i = 0; i < count; ++i)
            text += " attribute_" + std::to_string(i) + "=\"" + std::string(lengths[i % 7], 'a' + i % 26) + "\"";
        // The second, bare element shows that attributes do not carry over from the one before.
        text += "/><e/></root>";
        {
            // Lives in its own block, because the tree has to be destroyed before the pools are
            // counted again.
            const auto file = Parse(text);
            const CXMLElement* e = file->GetRoot()->GetChild(0);
            EXPECT_STREQ(e->GetName().CStr(), "e");
            const CXMLAttrList& attrs = e->GetAttributes();
            ASSERT_EQ(attrs.GetCount(), count);
            for (int i = 0; i < count; ++i) {
                const std::string name = "attribute_" + std::to_string(i);
                EXPECT_EQ(attrs.FindIndex(name.c_str()), i);
                EXPECT_EQ(std::string(attrs[i].GetName().CStr()), name);
                EXPECT_EQ(std::string(attrs[i].GetValue().CStr()), std::string(lengths[i % 7], 'a' + i % 26));
                EXPECT_EQ(attrs[i].GetValue().GetLength(), static_cast<int32_t>(lengths[i % 7]));
                // An empty value is the shared empty string, as a string made from an empty text is.
                EXPECT_EQ(attrs[i].GetValue().IsSharedEmpty(), lengths[i % 7] == 0);
            }
            EXPECT_EQ(file->GetRoot()->GetChild(1)->GetAttributes().GetCount(), 0);
        }
        // Destroying the file gives every block back.
        EXPECT_EQ(PoolUsedCounts(), usedBefore);
    }
}

TEST(XMLFileTest, AttributeListsCopyAndGrowPastTheirInlineRoom)
{
    const auto file = Parse("<root a=\"1\" b=\"2\" c=\"3\" d=\"4\" e=\"5\" f=\"6\"><x p=\"q\"/></root>");
    const CXMLAttrList& six = file->GetRoot()->GetAttributes();
    CXMLAttrList copy = six;
    ASSERT_EQ(copy.GetCount(), 6);
    EXPECT_STREQ(copy.GetValue("f").CStr(), "6");
    // Copies share the parsed buffers.
    EXPECT_EQ(copy[5].GetValue().CStr(), six[5].GetValue().CStr());

    // One attribute plus nine added ones makes ten. Each is a copy of the first, so a read from
    // storage already released would spoil a later name or value.
    CXMLAttrList grown = file->GetRoot()->GetChild(0)->GetAttributes();
    // Adding an attribute of the list itself while its room moves.
    for (int i = 0; i < 9; ++i)
        grown.Add(grown[0]);
    ASSERT_EQ(grown.GetCount(), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_STREQ(grown[i].GetName().CStr(), "p");
        EXPECT_STREQ(grown[i].GetValue().CStr(), "q");
    }
    // Assigning a shorter list over a longer one must drop the surplus: the count goes from 10 to
    // 6.
    grown = copy;
    ASSERT_EQ(grown.GetCount(), 6);
    EXPECT_STREQ(grown[2].GetName().CStr(), "c");
}

TEST(XMLFileTest, StringsTakenFromTheTreeOutliveIt)
{
    Engine::CString name;
    Engine::CString value;
    Engine::CString text;
    {
        const auto file = Parse("<root><item key=\"a value that is kept\">some text kept</item></root>");
        const CXMLElement* item = file->GetRoot()->GetChild(0);
        name = item->GetName();
        value = item->GetAttributes()[0].GetValue();
        text = item->GetText();
        // One share belongs to the tree and one to the local string. After the block the tree's
        // share is gone and the count has to be 1.
        EXPECT_EQ(value.GetHeader()->shareCount.load(), 2);
    }
    EXPECT_STREQ(name.CStr(), "item");
    EXPECT_STREQ(value.CStr(), "a value that is kept");
    EXPECT_STREQ(text.CStr(), "some text kept");
    EXPECT_EQ(value.GetHeader()->shareCount.load(), 1);
    EXPECT_EQ(text.GetHeader()->shareCount.load(), 1);
}

TEST(XMLFileTest, WideAndDeepTreesAreFreedWhole)
{
    // Many siblings (more than one block of elements) and a deep chain, parsed twice into the same file.
    std::string text = "<root>";
    for (int i = 0; i < 3000; ++i)
        text += "<s n=\"" + std::to_string(i) + "\">t</s>";
    // With the root this chain is one level short of the limit, so the document is read to its
    // end. It is a single child of the root, which makes 3001 with the 3000 siblings.
    for (int i = 0; i < CXMLFile::kMaxDepth - 2; ++i)
        text += "<d k=\"v\">";
    for (int i = 0; i < CXMLFile::kMaxDepth - 2; ++i)
        text += "</d>";
    text += "</root>";
    const std::vector<int64_t> usedBefore = PoolUsedCounts();
    {
        CXMLFile file;
        // The second round replaces a full tree, so the strings of both the replaced and the last
        // tree must be back in the pools afterwards.
        for (int round = 0; round < 2; ++round) {
            CMemFile stream(text.data(), static_cast<int>(text.size()));
            file.Parse(stream);
            ASSERT_EQ(file.GetRoot()->GetChildCount(), 3001);
            EXPECT_STREQ(file.GetRoot()->GetChild(2999)->GetAttributes().GetValue("n").CStr(), "2999");
        }
    }
    EXPECT_EQ(PoolUsedCounts(), usedBefore);
}

TEST(XMLFileTest, TokensLongerThanTheReadBufferAreWhole)
{
    // Three buffers and 17 bytes more, so the value spans several reads and does not end on a
    // buffer boundary. The parser has to hold the unfinished tag until the closing quote and
    // bracket arrive; the long text may come in parts that must be joined.
    const std::string longValue(3 * CXMLFile::kBufferSize + 17, 'v');
    const std::string longText(2 * CXMLFile::kBufferSize + 5, 't');
    const auto file = Parse("<root key=\"" + longValue + "\">" + longText + "<a/></root>");
    const CXMLElement* root = file->GetRoot();
    EXPECT_EQ(std::string(root->GetAttributes().GetValue("key").CStr()), longValue);
    EXPECT_EQ(std::string(root->GetText().CStr()), longText);
    EXPECT_EQ(root->GetChildCount(), 1);
}

TEST(XMLFileTest, RepeatedNamesShareOneBufferAndEveryNameStaysRight)
{
    // 200 distinct element and attribute names (far more than are remembered, so many fall on one slot), each used
    // three times, and names longer than any remembered one.
    const std::string longName(70, 'n');
    std::string text = "<root>";
    // Each round goes through all 200 names before any comes back, so a remembered name has mostly
    // been displaced by the time it is needed again. A slot taken over must never hand out its
    // former text.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 200; ++i) {
            const std::string n = std::to_string(i);
            text += "<e" + n + " a" + n + "=\"" + n + "\" " + longName + "=\"x\"/>";
        }
    }
    text += "</root>";
    Engine::CString kept;
    {
        const auto file = Parse(text);
        const CXMLElement* root = file->GetRoot();
        ASSERT_EQ(root->GetChildCount(), 600);
        for (int c = 0; c < 600; ++c) {
            // Child 437, for example, is element 37 of the third round, so its name is e37.
            const std::string n = std::to_string(c % 200);
            const CXMLElement* e = root->GetChild(c);
            ASSERT_EQ(std::string(e->GetName().CStr()), "e" + n);
            ASSERT_EQ(e->GetAttributes().GetCount(), 2);
            ASSERT_EQ(std::string(e->GetAttributes()[0].GetName().CStr()), "a" + n);
            ASSERT_EQ(std::string(e->GetAttributes()[0].GetValue().CStr()), n);
            ASSERT_EQ(std::string(e->GetAttributes()[1].GetName().CStr()), longName);
        }
        // Names met again right after each other share a buffer; values never do.
        const auto sameNames = Parse("<r><item k=\"1\"/><item k=\"1\"/></r>");
        const CXMLElement* first = sameNames->GetRoot()->GetChild(0);
        const CXMLElement* second = sameNames->GetRoot()->GetChild(1);
        // The pointers are compared here: equal names lead to one buffer, while the equal values
        // "1" still have one each.
        EXPECT_EQ(first->GetName().CStr(), second->GetName().CStr());
        EXPECT_EQ(first->GetAttributes()[0].GetName().CStr(), second->GetAttributes()[0].GetName().CStr());
        EXPECT_NE(first->GetAttributes()[0].GetValue().CStr(), second->GetAttributes()[0].GetValue().CStr());
        kept = first->GetName();
        // The shares are the two elements and the copy just taken; the parser itself no longer
        // holds one.
        EXPECT_EQ(kept.GetHeader()->shareCount.load(), 3);
    }
    // Nothing but the copy holds the name once the documents are gone: the remembered names went with the parse.
    EXPECT_EQ(kept.GetHeader()->shareCount.load(), 1);
    EXPECT_STREQ(kept.CStr(), "item");
}

TEST(XMLFileTest, NamesThatMeetInOneElementKeepTheirOwnText)
{
    // Elements of 16 attributes each, drawn in a shifting order from 90 names, so that names remembered from one
    // element and names new to the next keep landing on the same slots within a single element.
    std::string text = "<root>";
    std::vector<std::vector<int>> expected;
    // A fixed seed gives the same names in each run, so a failure can be repeated. The unsigned
    // arithmetic wraps by definition, and the upper bits are used because the low bits of such a
    // generator repeat quickly.
    uint32_t state = 12345;
    for (int e = 0; e < 300; ++e) {
        std::vector<int> picked;
        // Element names come from the same 90 words as the attributes, so both kinds compete for
        // the same remembered names.
        text += "<n" + std::to_string(e % 90);
        for (int a = 0; a < 16; ++a) {
            state = state * 1103515245u + 12345u;
            int index = static_cast<int>((state >> 16) % 90);
            // A repeated attribute would end the document early, so a taken name moves on to the
            // next free one, from 89 back to 0. With 16 picks out of 90 a free one is always
            // found.
            while (std::find(picked.begin(), picked.end(), index) != picked.end())
                index = (index + 1) % 90;
            picked.push_back(index);
            text += " n" + std::to_string(index) + "=\"v\"";
        }
        text += "/>";
        // Keeps the order of the picks, since attributes are later compared by position.
        expected.push_back(picked);
    }
    text += "</root>";
    const auto file = Parse(text);
    ASSERT_EQ(file->GetRoot()->GetChildCount(), 300);
    for (int e = 0; e < 300; ++e) {
        const CXMLElement* element = file->GetRoot()->GetChild(e);
        ASSERT_EQ(std::string(element->GetName().CStr()), "n" + std::to_string(e % 90));
        for (int a = 0; a < 16; ++a)
            ASSERT_EQ(std::string(element->GetAttributes()[a].GetName().CStr()), "n" + std::to_string(expected[e][a]))
                << "element " << e << " attribute " << a;
    }
}

}  // namespace
