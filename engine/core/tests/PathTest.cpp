/*
 * Runs the path helpers over tables of input and expected text. They join, collapse and split
 * paths, accept both kinds of slash, and put a variant (@name) and a tag (_name) before the
 * extension. Rules about names look at the last component, so dots and @ signs in folder names
 * don't count.
 */
#include "engine/core/Path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Engine::CString;

std::string S(const CString& s)
{
    // Built from the stored length, so a wrong length shows up in the comparison too.
    return std::string(s.CStr(), static_cast<size_t>(s.GetLength()));
}

TEST(PathTest, JoinPathCollapsesUnderAFolder)
{
    // The folder and path are joined and then collapsed, except in two cases. An empty folder or
    // "." returns the path as it was, with x/../y left alone, and an absolute path replaces the
    // folder. With ../../x, the first .. cancels data and the second stays, giving ../x.
    struct SCase {
        const char* folder;
        const char* path;
        const char* joined;
    } const cases[] = {
        {"data", "a\\b/./c/../d.png", "data/a/b/d.png"},
        {".", "x/../y", "x/../y"},
        {"", "x/../y", "x/../y"},
        {"data/", "xml/a.xml", "data/xml/a.xml"},
        {"data\\", "xml/a.xml", "data/xml/a.xml"},
        {"data", "/etc/passwd", "/etc/passwd"},
        {"data", "C:\\x", "C:\\x"},
        // Joined names may climb out of the folder: loose-file lookups refuse such names before joining.
        {"data", "../x", "x"},
        {"data.EN", "a/../../x", "x"},
        {"data", "../../x", "../x"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(S(Engine::JoinPath(c.folder, c.path)), c.joined) << c.folder << " + " << c.path;
}

TEST(PathTest, CollapsePath)
{
    // A .. removes the component before it, or stays if there is none: in a/../../b the first
    // cancels a and the second remains. A trailing slash is dropped unless it is the root, and
    // x/.. becomes an empty string, not a dot.
    struct SCase {
        const char* path;
        const char* collapsed;
    } const cases[] = {
        {"C:\\x\\..\\y", "C:/y"}, {"/a//b/", "/a/b"},     {"a/./b/.", "a/b"},  {"../a", "../a"},
        {"a/../../b", "../b"},   {"a/b/../../c", "c"},   {"/", "/"},          {"", ""},
        {"a\\b", "a/b"},         {"x/..", ""},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(S(Engine::CollapsePath(c.path)), c.collapsed) << c.path;
}

TEST(PathTest, AbsolutePathsAndComponents)
{
    // The root is the drive letter, colon and slash (3) or one leading slash (1), even where two
    // backslashes open the path. A drive without a slash is relative, and so is a digit before the
    // colon. A leading slash yields an empty first component, whereas doubled and trailing ones
    // add none.
    struct SCase {
        const char* path;
        bool absolute;
        int rootLength;
        std::vector<std::string> components;
    } const cases[] = {
        {"C:\\x\\y", true, 3, {"C:", "x", "y"}},
        {"c:/", true, 3, {"c:"}},
        {"/a//b/", true, 1, {"", "a", "b"}},
        {"\\\\server\\share", true, 1, {"", "server", "share"}},
        {"a/b", false, 0, {"a", "b"}},
        {"C:x", false, 0, {"C:x"}},
        {"1:/x", false, 0, {"1:", "x"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.path);
        // Starts at -1 to show that the function also writes the length, 0, for relative paths.
        int32_t root = -1;
        EXPECT_EQ(Engine::IsAbsolutePath(c.path, root), c.absolute);
        EXPECT_EQ(root, c.rootLength);
        std::vector<CString> parts;
        Engine::SplitPath(c.path, parts);
        std::vector<std::string> got;
        for (const CString& part : parts)
            got.push_back(S(part));
        EXPECT_EQ(got, c.components);
    }
}

TEST(PathTest, SetFileVariant)
{
    struct SCase {
        const char* name;
        const char* variant;
        const char* result;
    } const cases[] = {
        {"xml/a.xml", "ipad", "xml/a@ipad.xml"},
        {"xml/a.xml", "", "xml/a.xml"},
        {"xml/a@3g.xml", "ipad", "xml/a@ipad.xml"},
        {"xml/a@3g.xml", "", "xml/a.xml"},
        {"a@3g", "", "a"},
        {"readme", "4", "readme@4"},
        {"dir.v2/readme", "4", "dir.v2/readme@4"},
        {"me@home/a.png", "ipad", "me@home/a@ipad.png"},
        {"a@x.tar.gz", "y", "a@y.tar.gz"},
        {"gfx\\b.spr", "3g", "gfx\\b@3g.spr"},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(S(Engine::SetFileVariant(c.name, c.variant)), c.result) << c.name << " / " << c.variant;
        Engine::CStringPair pair;
        pair.first = c.name;
        pair.second = c.variant;
        EXPECT_EQ(S(Engine::ApplyFileVariant(pair)), c.result);
    }
}

TEST(PathTest, InsertPathTag)
{
    // The variant goes before the tag, and an empty part is left out along with its separator.
    struct SCase {
        const char* name;
        const char* tag;
        const char* variant;
        const char* result;
    } const cases[] = {
        {"spr/a.spr", "hd", "ipad", "spr/a@ipad_hd.spr"},
        {"spr/a.spr", "hd", "", "spr/a_hd.spr"},
        {"spr/a.spr", "", "ipad", "spr/a@ipad.spr"},
        {"spr/a.spr", "", "", "spr/a.spr"},
        {"bare", "hd", "4", "bare@4_hd"},
        {"v1.0/bare", "hd", "", "v1.0/bare_hd"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(S(Engine::InsertPathTag(c.name, c.tag, c.variant)), c.result) << c.name;
}

TEST(PathTest, SmallHelpers)
{
    EXPECT_EQ(S(Engine::ToForwardSlashes("a\\b\\c/d")), "a/b/c/d");
    EXPECT_EQ(Engine::FindVariantAt("a@b/c.png"), -1);
    EXPECT_EQ(Engine::FindVariantAt("a/c@x.png"), 3);
    EXPECT_EQ(Engine::FindExtensionDot("a.b/c"), -1);
    // The last dot counts here, at index 5, not the one at index 3.
    EXPECT_EQ(Engine::FindExtensionDot("a/c.x.png"), 5);

    CString folder("data");
    // The result tells whether a slash was added; a backslash at the end already counts as one.
    EXPECT_TRUE(Engine::EnsureTrailingSlash(folder));
    EXPECT_EQ(S(folder), "data/");
    EXPECT_FALSE(Engine::EnsureTrailingSlash(folder));
    CString backslashed("data\\");
    EXPECT_FALSE(Engine::EnsureTrailingSlash(backslashed));
}

TEST(PathTest, ContainedRelativePaths)
{
    // The depth must not drop below the start at any step: a/../b goes 1, 0, 1, but a/../../x
    // reaches -1. A name such as ..x is an ordinary component.
    struct SCase {
        const char* path;
        bool contained;
    } const cases[] = {
        {"xml/a.xml", true}, {"a/../b", true},       {"./a", true},      {"..x/a", true},
        {"../x", false},     {"a/../../x", false},   {"/etc/passwd", false}, {"C:\\x", false},
        {"\\x", false},      {"..\\x", false},       {"..", false},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(Engine::IsContainedRelativePath(c.path), c.contained) << c.path;
}

}  // namespace
