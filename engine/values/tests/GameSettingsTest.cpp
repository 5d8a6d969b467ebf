/*
 * Runs CGameSettings against real XML files and checks what it makes of them. A test writes text
 * into a temporary folder, points the process-wide CFileManager at that folder, loads by the
 * relative path "xml/game.xml" and then reads the settings back by name. Together the tests pin
 * how an attribute's text decides its kind, which element is read, how values and definitions stay
 * in step, and which messages failures carry. Loading adds to what a settings object already
 * holds, so an object has to be cleared before it reads the same names again.
 */
#include "engine/values/GameSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "engine/reflection/BuiltinTypes.h"
#include "tests/support/TempDir.h"

namespace {

using Engine::CColor;
using Engine::CString;
using Engine::Reflection::TypeNodeOf;

// The file manager is a singleton, so its folders and flags would leak from one test into the
// next. Both SetUp and TearDown reset it for that reason.
class GameSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CFileManager& manager = CFileManager::GetInstance();
        manager.Reset();
        manager.SetLooseFiles(true);
        // The folder list becomes this single entry, so "xml/game.xml" resolves to
        // data/xml/game.xml inside the temporary folder.
        manager.GetFolders().assign(1, CString(m_dir.File("data").c_str()));
    }
    void TearDown() override { CFileManager::GetInstance().Reset(); }

    // A second call within a test replaces the earlier text, which the tests that load twice
    // depend on.
    void WriteGameXml(const std::string& text) { m_dir.Write("data/xml/game.xml", text); }

    // Turns the outcome of a load into a string, so one EXPECT_EQ checks both that it threw and
    // what it said. A load that succeeds gives "<no exception>", which matches no expected
    // message. Exceptions of other types pass through and fail the test.
    static std::string MessageOfLoad(CGameSettings& settings)
    {
        try {
            settings.Load("xml/game.xml");
        } catch (const Engine::CException& e) {
            return e.GetMessage().CStr();
        }
        return "<no exception>";
    }

    // As a member it is destroyed after TearDown has run, so the folder is still there while the
    // file manager is being reset.
    TestSupport::CTempDir m_dir;
};

TEST_F(GameSettingsTest, EachTextGetsTheKindItsMarkersSay)
{
    // The settings element has fourteen attributes, one for each case below. The attribute on the
    // root is there to show that the root's own attributes are not read.
    WriteGameXml(R"(<game ignored="1"><settings
        half="0.5" dotted_colour="1,0.5,0,1" red="255,0,0,255" three="255,128,64" single="51,"
        magenta="0xFF00FF" odd_hex="0xg" bare_hex="0x" twelve="12" minus="-3" empty="" words="abc"
        exponent="2.5e1" big="99999999999"/></game>)");
    CGameSettings settings;
    settings.Load("xml/game.xml");

    EXPECT_EQ(settings.FindSafe("half").GetTypeKey(), TypeNodeOf<float>());
    EXPECT_EQ(settings.GetFloat("half"), 0.5f);
    // This text has both a dot and commas. The dot decides, so it becomes a float, and reading
    // stops at the first comma: "1,0.5,0,1" gives 1.
    EXPECT_EQ(settings.FindSafe("dotted_colour").GetTypeKey(), TypeNodeOf<float>());
    EXPECT_EQ(settings.GetFloat("dotted_colour"), 1.0f);
    EXPECT_EQ(settings.GetFloat("exponent"), 25.0f);

    // Commas without a dot make a colour, with each number divided by 255. When the text ends
    // before the fourth number, the last one read is repeated: "255,128,64" gets 64/255 as its
    // alpha too.
    const struct {
        const char* pName;
        CColor color;
    } colours[] = {
        {"red", CColor(1, 0, 0, 1)},
        {"three", CColor(1, 128 / 255.0f, 64 / 255.0f, 64 / 255.0f)},
        // After the last comma nothing is left to read: the rest are 0.
        {"single", CColor(0.2f, 0, 0, 0)},
    };
    for (const auto& c : colours) {
        SCOPED_TRACE(c.pName);
        // Stops the test on a wrong kind, because GetColor throws for a value that is not a
        // colour.
        ASSERT_EQ(settings.FindSafe(c.pName).GetTypeKey(), TypeNodeOf<CColor>());
        const CColor color = settings.GetColor(c.pName);
        EXPECT_FLOAT_EQ(color.r, c.color.r);
        EXPECT_FLOAT_EQ(color.g, c.color.g);
        EXPECT_FLOAT_EQ(color.b, c.color.b);
        EXPECT_FLOAT_EQ(color.a, c.color.a);
    }

    EXPECT_EQ(settings.FindSafe("magenta").GetTypeKey(), TypeNodeOf<unsigned int>());
    // 0xFF00FF is 255 * 65536 + 255 = 16711935. The prefix makes the value unsigned.
    EXPECT_EQ(settings.GetUInt("magenta"), 16711935u);
    EXPECT_EQ(settings.GetUInt("odd_hex"), static_cast<unsigned>('g'));  // a non-digit adds its character code
    EXPECT_EQ(settings.GetUInt("bare_hex"), 0u);

    const struct {
        const char* pName;
        int nValue;
    } integers[] = {{"twelve", 12}, {"minus", -3}, {"empty", 0}, {"words", 0}, {"big", 2147483647}};
    // Text without a dot, comma or hex prefix becomes an int, even when it is empty or holds no
    // digits, and then counts as 0. A number too large for an int stops at the maximum:
    // 99999999999 gives 2147483647.
    for (const auto& c : integers) {
        SCOPED_TRACE(c.pName);
        ASSERT_EQ(settings.FindSafe(c.pName).GetTypeKey(), TypeNodeOf<int>());
        EXPECT_EQ(settings.GetInt(c.pName), c.nValue);
    }

    // Readers of floats take integers; other mismatches are refused.
    EXPECT_EQ(settings.GetFloat("twelve"), 12.0f);
    EXPECT_THROW(settings.GetColor("half"), Engine::CException);
    EXPECT_THROW(settings.GetInt("half"), Engine::CException);

    // Definitions follow the values, sorted, caption = name, text empty.
    ASSERT_EQ(settings.GetDefinitions().size(), settings.GetValues().Size());
    EXPECT_EQ(settings.GetDefinitions().size(), 14u);
    // Definitions and values are matched by index, so entry i of one must describe entry i of the
    // other. The size check above keeps the indexing of both lists in range.
    for (std::size_t i = 0; i < settings.GetDefinitions().size(); ++i) {
        const CSettingDefinition& definition = settings.GetDefinitions()[i];
        EXPECT_EQ(definition.name, settings.GetValues()[static_cast<std::uint32_t>(i)].name);
        EXPECT_EQ(definition.caption, definition.name);
        EXPECT_TRUE(definition.text.IsEmpty());
        EXPECT_EQ(definition.pType->GetTypeKey(), settings.GetValues()[static_cast<std::uint32_t>(i)].pValue->GetTypeKey());
        // Less is strict, so this shows that the names ascend and also that none occurs twice.
        if (i > 0) {
            EXPECT_TRUE(settings.GetDefinitions()[i - 1].name.Less(definition.name));
        }
    }
    EXPECT_EQ(settings.GetDefinitionsOwner(), &settings);
    EXPECT_EQ(settings.Find("ignored"), nullptr);
}

TEST_F(GameSettingsTest, OnlyTheFirstChildElementIsRead)
{
    // The line breaks put whitespace before the first element, and that must not count as the
    // first child. The second element repeats "a", so reading it as well would raise the duplicate
    // error instead of quietly changing the value.
    WriteGameXml("<game>\n  <first a=\"1\"/>\n  <second b=\"2\" a=\"3\"/>\n</game>");
    CGameSettings settings;
    settings.Load("xml/game.xml");
    EXPECT_EQ(settings.GetValues().Size(), 1u);
    EXPECT_EQ(settings.GetInt("a"), 1);
    EXPECT_EQ(settings.Find("b"), nullptr);

    // A root without children adds nothing and does not fail.
    WriteGameXml("<game/>");
    CGameSettings empty;
    empty.Load("xml/game.xml");
    EXPECT_TRUE(empty.GetValues().IsEmpty());
}

TEST_F(GameSettingsTest, LoadingAgainNeedsAClear)
{
    WriteGameXml(R"(<game><s zeta="1" alpha="2.5"/></game>)");
    CGameSettings settings;
    settings.Load("xml/game.xml");
    // The error names "zeta", the first attribute in the file, although "alpha" sorts before it:
    // attributes are added in file order and the first duplicate ends the load.
    EXPECT_EQ(MessageOfLoad(settings), "Setting named 'zeta' has been already added");

    settings.Clear();
    EXPECT_TRUE(settings.GetValues().IsEmpty());
    EXPECT_TRUE(settings.GetDefinitions().empty());
    WriteGameXml(R"(<game><s zeta="7"/></game>)");
    settings.Load("xml/game.xml");
    EXPECT_EQ(settings.GetInt("zeta"), 7);
    // The second file has no "alpha", so finding it here would mean that Clear had left an old
    // entry behind.
    EXPECT_EQ(settings.Find("alpha"), nullptr);
}

TEST_F(GameSettingsTest, LookupsAndLoadFailures)
{
    WriteGameXml(R"(<game><s speed="2"/></game>)");
    CGameSettings settings;
    settings.Load("xml/game.xml");
    // Names match exactly. A different case, a mere prefix, a trailing space and the empty name
    // all miss, and the message quotes the name as it was asked for.
    const struct {
        const char* pName;
        const char* pMessage;
    } missing[] = {
        {"Speed", "Can't find setting named 'Speed'"},
        {"spee", "Can't find setting named 'spee'"},
        {"speed ", "Can't find setting named 'speed '"},
        {"", "Can't find setting named ''"},
    };
    for (const auto& c : missing) {
        try {
            settings.FindSafe(c.pName);
            ADD_FAILURE() << c.pName;
        } catch (const Engine::CException& e) {
            EXPECT_STREQ(e.GetMessage().CStr(), c.pMessage);
        }
    }
    EXPECT_TRUE(settings.GetValues().Contains("speed"));
    EXPECT_FALSE(settings.GetValues().Contains(CString("SPEED")));
    try {
        // A default-constructed CString is reported like the empty C string above.
        settings.GetValues().FindSafeByString(CString());
        ADD_FAILURE();
    } catch (const Engine::CException& e) {
        EXPECT_STREQ(e.GetMessage().CStr(), "Can't find setting named ''");
    }

    // A fresh object, so that a duplicate name cannot be the cause of the failures below.
    CGameSettings other;
    m_dir.Write("data/xml/broken.xml", "not xml at all");
    try {
        other.Load("xml/broken.xml");
        ADD_FAILURE() << "a document without elements loaded";
    } catch (const Engine::CException&) {
    }
    try {
        other.Load("xml/missing.xml");
        ADD_FAILURE();
    } catch (const Engine::CException& e) {
        // The message shows the path as passed to Load, without the folder it was looked up in.
        EXPECT_STREQ(e.GetMessage().CStr(), "CFileManager::CFile::Open(...) : FAILED : Can't open file 'xml/missing.xml'");
    }
}

TEST_F(GameSettingsTest, MissingGameXmlIsReportedByItsPath)
{
    // No file is written in this test, so the open itself fails.
    CGameSettings settings;
    EXPECT_EQ(MessageOfLoad(settings), "CFileManager::CFile::Open(...) : FAILED : Can't open file 'xml/game.xml'");
}

TEST_F(GameSettingsTest, TwoThousandSettingsLoadAcrossArenaBlocks)
{
    std::string xml = "<game><s";
    // The values run from -1000 for setting_0 to 4997 for setting_1999. Each is different, so a
    // lookup that lands on a neighbouring entry is noticed. Byte order also differs from number
    // order here, as setting_10 sorts before setting_2.
    for (int i = 0; i < 2000; ++i)
        xml += " setting_" + std::to_string(i) + "=\"" + std::to_string(i * 3 - 1000) + "\"";
    xml += "/></game>";
    WriteGameXml(xml);
    CGameSettings settings;
    EXPECT_EQ(settings.GetArena().GetBlockSize(), 8188u);
    settings.Load("xml/game.xml");
    ASSERT_EQ(settings.GetValues().Size(), 2000u);
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(settings.GetInt(("setting_" + std::to_string(i)).c_str()), i * 3 - 1000) << i;
    // 2000 values of even 8 bytes would need 16000 bytes, more than one block of 8188 can hold.
    EXPECT_GT(settings.GetArena().GetBlockCount(), 1u);
    // One live allocation per value plus the map's storage.
    EXPECT_EQ(settings.GetArena().GetLiveCount(), 2001);
    // Clear gives back the 2000 values but keeps the map's storage, so one allocation stays live.
    settings.Clear();
    EXPECT_EQ(settings.GetArena().GetLiveCount(), 1);
}

}  // namespace
