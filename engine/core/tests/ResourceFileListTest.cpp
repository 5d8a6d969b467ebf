#include "engine/core/ResourceFileList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Engine::CRefPtr;
using Engine::CString;

// A loaded file that reports its destruction.
class CTestFile : public Engine::CReferenced {
public:
    CTestFile(const char* name, std::vector<std::string>* destroyed) : m_name(name), m_destroyed(destroyed) {}
    ~CTestFile() override { m_destroyed->push_back(m_name.CStr()); }
    const CString& GetFileName() const { return m_name; }

private:
    CString m_name;
    std::vector<std::string>* m_destroyed;
};

TEST(ResourceFileListTest, KeepsEveryReferenceAndEachFileOnce)
{
    std::vector<std::string> destroyed;
    {
        CResourceFileList<CTestFile> list;
        CRefPtr<CTestFile> a(new CTestFile("a", &destroyed));
        CRefPtr<CTestFile> b(new CTestFile("b", &destroyed));
        list.Add(a);
        list.Add(b);
        list.Add(a);
        EXPECT_EQ(list.GetReferenceCount(), 3);
        EXPECT_EQ(list.GetFileCount(), 2);
        EXPECT_EQ(list.GetAt(0), a);
        EXPECT_EQ(list.GetAt(1), b);
        EXPECT_TRUE(list.Contains(a.Get()));
        EXPECT_FALSE(list.Contains(nullptr));
        EXPECT_EQ(a->GetRefCount(), 4);  // a, two references, one file slot

        a.Reset();
        b.Reset();
        EXPECT_TRUE(destroyed.empty());
    }
    // The list held the last references: the files go first, then the references, so b (referenced once) dies
    // before a (referenced twice).
    EXPECT_EQ(destroyed, (std::vector<std::string>{"b", "a"}));
}

TEST(ResourceFileListTest, NullCountsAsNull)
{
    CResourceFileList<CTestFile> list;
    list.Add(static_cast<CTestFile*>(nullptr));
    EXPECT_TRUE(list.Contains(nullptr));
    list.Add(static_cast<CTestFile*>(nullptr));
    EXPECT_EQ(list.GetFileCount(), 1);
    EXPECT_EQ(list.GetReferenceCount(), 2);
}

TEST(FileNameMapTest, NamesDifferingInCaseOrSeparatorAreOneKey)
{
    Engine::CStringLessNoCase less;
    EXPECT_FALSE(less("Gfx\\A.spr", "gfx/a.SPR"));
    EXPECT_FALSE(less("gfx/a.SPR", "Gfx\\A.spr"));
    EXPECT_TRUE(less("b.spr", "aa.spr"));
    EXPECT_FALSE(less("aa.spr", "b.spr"));

    std::vector<std::string> destroyed;
    FileNameMap<CTestFile> map;
    CRefPtr<CTestFile> upper(new CTestFile("Gfx\\A.spr", &destroyed));
    CRefPtr<CTestFile> lower(new CTestFile("gfx/a.SPR", &destroyed));
    map.Register(upper.Get());
    map.Register(lower.Get());
    EXPECT_EQ(map.GetCount(), 1);
    const auto it = map.Find("GFX/A.SPR");
    ASSERT_NE(it, map.End());
    EXPECT_EQ(it->second.useCount, 2);
    EXPECT_EQ(it->second.file, lower);
    // Registering the second file released the map's hold on the first.
    EXPECT_EQ(upper->GetRefCount(), 1);
}

TEST(FileNameMapTest, UseCountsRiseAndFallToErasure)
{
    std::vector<std::string> destroyed;
    FileNameMap<CTestFile> map;
    auto* file = new CTestFile("spr/a.spr", &destroyed);
    map.Register(file);
    map.Register(file);
    EXPECT_EQ(map.Find("spr/a.spr")->second.useCount, 2);

    map.Unregister(CRefPtr<CTestFile>(file));
    EXPECT_EQ(map.Find("spr/a.spr")->second.useCount, 1);
    EXPECT_TRUE(destroyed.empty());

    // The map held the only lasting reference: erasing the entry destroys the file.
    map.Unregister(CRefPtr<CTestFile>(file));
    EXPECT_EQ(map.GetCount(), 0);
    EXPECT_EQ(destroyed, (std::vector<std::string>{"spr/a.spr"}));
}

TEST(FileNameMapTest, DeadOrUnknownFilesChangeNothing)
{
    std::vector<std::string> destroyed;
    FileNameMap<CTestFile> map;
    CRefPtr<CTestFile> kept(new CTestFile("kept.spr", &destroyed));
    map.Register(kept.Get());

    map.Unregister(CRefPtr<CTestFile>());
    CRefPtr<CTestFile> stranger(new CTestFile("stranger.spr", &destroyed));
    map.Unregister(stranger);
    // A file whose last owner is gone but whose memory a weak pointer still holds.
    Engine::CWeakPtr<CTestFile> weak;
    {
        CRefPtr<CTestFile> dying(new CTestFile("kept.spr", &destroyed));
        weak = dying;
    }
    map.Unregister(CRefPtr<CTestFile>(weak.Get()));

    EXPECT_EQ(map.GetCount(), 1);
    EXPECT_EQ(map.Find("kept.spr")->second.useCount, 1);
    EXPECT_EQ(map.LowerBound("a.spr"), map.Find("kept.spr"));
}

}  // namespace
