/*
 * Checks how sprite files are opened, shared, decoded, turned into textures and given back, with
 * files built in a data folder and a null device whose counters show what was created or restored.
 * An open with false as its last argument decodes the pages and makes their textures at once; with
 * true it reads the headers and leaves the rest to a loader task. A task is used in the order
 * Prepare, jobs by index, Finish. Uses are counted per holder and per manager, so a file leaves
 * the manager with its last use, while a counted pointer can keep the object alive longer.
 */
#include "engine/graphics/sprites/SprFileManager.h"

#include "engine/core/Exception.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PakWriter.h"
#include "SprFileTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Engine::CRefPtr;
using Engine::CWeakPtr;
using Engine::Graphics::CSprFile;
using Engine::Graphics::CSprFileHolder;
using Engine::Graphics::CSprFileManager;
using Engine::Graphics::CSprLoaderTask;
using Engine::Graphics::CSpriteInstance;
using SprRuntimeTest::BuildSpr;
using TestSupport::ErrorOf;

// m_pManager is declared after m_data, so it is destroyed first and its reference is gone before
// the graphics it came from.
class SprFileManagerTest : public ::testing::Test {
protected:
    // Gives each test the same three files. Later checks rely on their numbers: "a" has two 20 x
    // 10 frames and "b" one of 30 x 12, which gives the live count of 2 sprites and the frame
    // width of 20 expected further down.
    void SetUp() override
    {
        m_data.Write("spr/common.spr", BuildSpr({{"a", {{20, 10}, {20, 10}}, nullptr}, {"b", {{30, 12}}, nullptr}}));
        m_data.Write("spr/fonts.spr", BuildSpr({{"font", {{8, 8}}, nullptr}}));
        // The tag is right, but the data ends one byte into the 32-bit word that follows it, so
        // the name is found and the load fails inside the header.
        m_data.Write("spr/broken.spr", {'a', 'n', 'i', 'm', 0x1F});
        m_pManager = m_data.m_graphics.GetSprFileManager();
    }

    CSprFileManager& Manager() { return *m_pManager; }
    const SprRuntimeTest::CSprDataFolder& Data() const { return m_data; }
    const TestSupport::SNullDeviceStats& Stats() const { return m_data.m_graphics.Stats(); }

    SprRuntimeTest::CSprDataFolder m_data;
    CRefPtr<CSprFileManager> m_pManager;
};

// Two opens through one holder must be matched by two releases. GetFile in between adds no use,
// since the count still falls from 2 to 1 to 0.
TEST_F(SprFileManagerTest, OpeningANameAgainSharesTheFileUntilEveryUseIsGivenBack)
{
    CRefPtr<CSprFileHolder> list(new CSprFileHolder(m_pManager.Get()));
    CRefPtr<CSprFile> a = Manager().LoadFile(*list, "spr/common.spr", false);
    // Case and slash direction do not count in a file name: this spelling leads to the entry that
    // is already open.
    EXPECT_EQ(Manager().LoadFile(*list, "SPR\\Common.spr", false).Get(), a.Get());
    EXPECT_EQ(Manager().GetUseCount("spr/common.spr"), 2);
    EXPECT_EQ(list->GetList().GetFileCount(), 1);
    EXPECT_EQ(list->GetList().GetReferenceCount(), 2);
    EXPECT_EQ(Manager().GetFile(*list, "spr/COMMON.spr").Get(), a.Get());

    // A weak pointer tells leaving the manager apart from being destroyed: after the second
    // release the object still lives through a, and it goes when a is reset.
    CWeakPtr<CSprFile> watch(a);
    Manager().ReleaseFile(*list, a);
    EXPECT_EQ(Manager().GetUseCount("spr/common.spr"), 1);
    EXPECT_TRUE(list->GetList().Contains(a.Get()));
    Manager().ReleaseFile(*list, a);
    EXPECT_EQ(Manager().GetFileCount(), 0);
    EXPECT_FALSE(list->GetList().Contains(a.Get()));
    EXPECT_EQ(list->GetList().GetFileCount(), 0);
    a.Reset();
    EXPECT_EQ(watch.Get(), nullptr);
}

TEST_F(SprFileManagerTest, HoldersGiveTheirFilesBackWhenTheyGo)
{
    CRefPtr<CSprFileHolder> first(new CSprFileHolder(m_pManager.Get()));
    CRefPtr<CSprFileHolder> second(new CSprFileHolder(m_pManager.Get()));
    // FindSprFile opens the file when the holder has no use of it yet and books the use on that
    // holder. The pointer returned for fonts.spr below is dropped, yet the file stays open because
    // second has it.
    CRefPtr<CSprFile> a = Engine::Graphics::FindSprFile(*first, "spr/common.spr");
    EXPECT_EQ(Engine::Graphics::FindSprFile(*second, "spr/common.spr").Get(), a.Get());
    Engine::Graphics::FindSprFile(*second, "spr/fonts.spr");
    EXPECT_EQ(Manager().GetFileCount(), 2);

    // Destroying a holder releases its uses. common.spr outlives first because second has a use
    // too; once second goes, both files leave the manager and a holds the one remaining reference.
    first = nullptr;
    EXPECT_EQ(Manager().Find("spr/common.spr").Get(), a.Get());
    second = nullptr;
    EXPECT_EQ(Manager().GetFileCount(), 0);
    EXPECT_EQ(a->GetRefCount(), 1);
}

TEST_F(SprFileManagerTest, LookupsAndOpensFailWithTheirMessages)
{
    CRefPtr<CSprFileHolder> mine(new CSprFileHolder(m_pManager.Get()));
    CRefPtr<CSprFileHolder> other(new CSprFileHolder(m_pManager.Get()));
    // Opened through the other holder, so the manager knows fonts.spr while mine has no use of it.
    // GetFile answers by holder, and its message differs between a file open elsewhere and one not
    // open at all. The texts are compared letter by letter.
    Manager().LoadFile(*other, "spr/fonts.spr", false);
    EXPECT_EQ(ErrorOf([&] { Manager().GetFile(*mine, "spr/fonts.spr"); }), "Couldn't find spr file 'spr/fonts.spr'");
    EXPECT_EQ(ErrorOf([&] { Manager().GetFile(*mine, "spr/none.spr"); }), "Couln't find spr file 'spr/none.spr'");
    EXPECT_EQ(ErrorOf([&] { Manager().LoadFile(*mine, "spr/none.spr", false); }),
              "Unable to open .spr file 'spr/none.spr'");
    // Asking for the headers alone does not get past a damaged header. Failed opens must leave no
    // entry in the manager and no use in mine, so the count of 1 at the end is fonts.spr.
    EXPECT_FALSE(ErrorOf([&] { Manager().LoadFile(*mine, "spr/broken.spr", true); }).empty());
    EXPECT_EQ(Manager().Find("spr/broken.spr").Get(), nullptr);
    EXPECT_EQ(mine->GetList().GetFileCount(), 0);
    EXPECT_EQ(Manager().GetFileCount(), 1);
}

TEST_F(SprFileManagerTest, FilesInsideAPakOpenLikeLooseOnes)
{
    const std::vector<uint8_t> bytes = BuildSpr({{"packed", {{16, 16}}, nullptr}});
    const std::string pak = m_data.m_dir.File("test.pak");
    ASSERT_TRUE(TestSupport::CTestPakWriter().Add("spr/packed.spr", std::string(bytes.begin(), bytes.end())).Write(pak));
    // With loose files off, the open has to be served by the pak; the name was not written to the
    // data folder either.
    CFileManager::GetInstance().SetLooseFiles(false);
    ASSERT_TRUE(CFileManager::GetInstance().AddPakFile(pak.c_str()));
    CRefPtr<CSprFile> file = Manager().OpenFile("spr/packed.spr", false);
    ASSERT_NE(file->FindAnimSpriteOrNull("packed"), nullptr);
    EXPECT_NE(file->GetTexture(0), nullptr);
    EXPECT_TRUE(file->GetImage(0)->HasDecodedPixels());
}

// Five sprites too large to share a page, each drawn in pixels of its own: five pages, decoded at the open.
std::vector<uint8_t> FivePagesSpr()
{
    std::vector<SprRuntimeTest::CSpriteSpec> sprites;
    for (int k = 0; k < 5; ++k)
        sprites.push_back({"page" + std::to_string(k), {{100, 90 + k}}, [k](int32_t x, int32_t y) {
                               // The casts wrap values above 255: x = 99 on page 0 gives 297,
                               // stored as 41. The pattern depends on k, so pixel (0, 0) of the
                               // first sprite is 0, 0, 0, 255 and that of the second 40, 1, 50,
                               // 254.
                               return SprRuntimeTest::Pixel{static_cast<uint8_t>(x * 3 + k * 40),
                                                            static_cast<uint8_t>(y * 5 + k), static_cast<uint8_t>(k * 50),
                                                            static_cast<uint8_t>(255 - k)};
                           }});
    return BuildSpr(sprites);
}

TEST_F(SprFileManagerTest, AnOpenDecodesEveryPageIntoItsOwnImageAsTheLoaderDoesOneByOne)
{
    m_data.Write("spr/five.spr", FivePagesSpr());
    CRefPtr<CSprFile> opened = Manager().OpenFile("spr/five.spr", false);
    ASSERT_EQ(opened->GetImageCount(), 5);
    EXPECT_EQ(Stats().texturesCreated, 5);
    // The same file opened again under another name, its pages decoded one job at a time by a loader task.
    m_data.Write("spr/five_again.spr", FivePagesSpr());
    CRefPtr<CSprFile> loaded = Manager().OpenFile("spr/five_again.spr", true);
    CRefPtr<CSprLoaderTask> task = Manager().CreateLoaderTask(CSprLoaderTask::MODE_ALL);
    task->Prepare();
    // The jobs must run in index order here: a page's texture job needs the pixels that its decode
    // job brings.
    for (int32_t j = 0; j < task->GetJobCount(); ++j)
        task->RunJob(j);
    for (int32_t i = 0; i < 5; ++i) {
        const Engine::Graphics::SprFile::CImage& image = *opened->GetImage(i);
        const Engine::Graphics::SprFile::CImage& expected = *loaded->GetImage(i);
        ASSERT_TRUE(image.HasDecodedPixels()) << i;
        ASSERT_TRUE(expected.HasDecodedPixels()) << i;
        const Engine::Graphics::CBitmap& a = *image.m_pDecoded;
        const Engine::Graphics::CBitmap& b = *expected.m_pDecoded;
        // The sizes must agree before the compare below, which reads width * height * 4 bytes from
        // both buffers.
        ASSERT_EQ(a.m_Width, b.m_Width) << i;
        ASSERT_EQ(a.m_Height, b.m_Height) << i;
        EXPECT_EQ(std::memcmp(a.m_pPixels, b.m_pPixels, static_cast<size_t>(a.m_Width) * a.m_Height * 4), 0) << i;
        // Each page has its texture, made in the pages' order.
        EXPECT_EQ(image.m_TextureIndex, i);
        ASSERT_NE(opened->GetTexture(i), nullptr) << i;
        // Compared by pointer: the texture's source is the very bitmap the image holds, not a copy
        // of it.
        EXPECT_EQ(opened->GetTexture(i)->GetHardwareTexture()->m_Desc.m_pSource.Get(), image.m_pDecoded.Get()) << i;
    }
    // The pages differ: a page decoded into another's image would show here.
    const Engine::Graphics::CBitmap& first = *opened->GetImage(0)->m_pDecoded;
    const Engine::Graphics::CBitmap& second = *opened->GetImage(1)->m_pDecoded;
    // Covers the first row, at four bytes a pixel, which is enough to tell the two patterns apart.
    EXPECT_NE(std::memcmp(first.m_pPixels, second.m_pPixels, static_cast<size_t>(first.m_Width) * 4), 0);
}

TEST_F(SprFileManagerTest, ADamagedPageEndsTheOpenAfterThePagesBeforeItGotTheirTextures)
{
    const std::vector<uint8_t> bytes = FivePagesSpr();
    m_data.Write("spr/five.spr", bytes);
    std::vector<int32_t> offsets;
    {
        // A header open is enough to learn where each page's block starts in the bytes.
        CRefPtr<CSprFile> headers = Manager().OpenFile("spr/five.spr", true);
        ASSERT_EQ(headers->GetImageCount(), 5);
        for (int32_t i = 0; i < 5; ++i)
            offsets.push_back(headers->GetImage(i)->m_ImageOffset);
    }
    // The first and the second page of a pair, the first of the next pair, the last page alone.
    for (const int32_t damaged : {0, 1, 2, 3, 4}) {
        // Each round starts from the intact bytes, so one page alone is damaged.
        std::vector<uint8_t> broken = bytes;
        // The second signature byte, 0x50, becomes 0xAF. Headers and sizes stay right, so it is
        // the decoding of this page that fails.
        broken[static_cast<size_t>(offsets[static_cast<size_t>(damaged)]) + 1] ^= 0xFF;  // the PNG signature
        const std::string name = "spr/broken" + std::to_string(damaged) + ".spr";
        m_data.Write(name, broken);
        const int createdBefore = Stats().texturesCreated;
        EXPECT_NE(ErrorOf([&] { Manager().OpenFile(name.c_str(), false); })
                      .find("AnimSDK::CAnimBitmap::LoadImageFromSprFile - BitmapIO.Load Error"),
                  std::string::npos)
            << damaged;
        // The counter runs on through the whole test, so the difference gives this open's
        // textures. With page 2 damaged, pages 0 and 1 got theirs and the difference is 2; the
        // pages after it get none.
        EXPECT_EQ(Stats().texturesCreated - createdBefore, damaged) << damaged;
        EXPECT_EQ(Manager().Find(name.c_str()).Get(), nullptr) << damaged;
    }
}

TEST_F(SprFileManagerTest, LoaderTasksBringPagesToWhatTheirFlagsAsk)
{
    CRefPtr<CSprFile> file = Manager().OpenFile("spr/common.spr", true);
    ASSERT_GT(file->GetImageCount(), 0);
    EXPECT_EQ(Stats().texturesCreated, 0);

    CRefPtr<CSprLoaderTask> task = Manager().CreateLoaderTask(CSprLoaderTask::MODE_ALL);
    task->Prepare();
    // Two jobs a page, one to decode and one for the texture, because the header open left both
    // undone.
    ASSERT_EQ(task->GetJobCount(), 2 * file->GetImageCount());
    for (int32_t i = 0; i < task->GetJobCount(); ++i) {
        EXPECT_EQ(task->GetJobs()[i].decode, i % 2 == 0);
        EXPECT_EQ(task->GetJobs()[i].texture, i % 2 == 1);
    }
    for (int32_t i = 0; i < task->GetJobCount(); ++i)
        task->RunJob(i);
    // Indexes outside the job list are ignored: the texture count checked below stays at one a
    // page.
    task->RunJob(-1);
    task->RunJob(task->GetJobCount());
    task->Finish();
    for (int32_t i = 0; i < file->GetImageCount(); ++i) {
        EXPECT_TRUE(file->GetImage(i)->HasDecodedPixels());
        EXPECT_TRUE(file->GetImage(i)->IsTextureReady());
    }
    EXPECT_EQ(Stats().texturesCreated, file->GetImageCount());
    // Prepare builds the list anew from what the pages still lack, so finished pages give no jobs.
    task->Prepare();
    EXPECT_EQ(task->GetJobCount(), 0);

    // For unused pages the same pair of jobs cleans up instead: the decoded pixels are freed, the
    // texture entry is removed and m_TextureIndex goes back to -1.
    file->SetAllImagesUsed(false);
    task->Prepare();
    EXPECT_EQ(task->GetJobCount(), 2 * file->GetImageCount());
    for (int32_t i = 0; i < task->GetJobCount(); ++i)
        task->RunJob(i);
    for (int32_t i = 0; i < file->GetImageCount(); ++i) {
        EXPECT_FALSE(file->GetImage(i)->HasDecodedPixels());
        EXPECT_EQ(file->GetTexture(i), nullptr);
        EXPECT_EQ(file->GetImage(i)->m_TextureIndex, -1);
    }
    EXPECT_EQ(m_data.m_graphics.GetTextureManager()->GetEntryCount(), 0);
}

TEST_F(SprFileManagerTest, SpritesMarkOnlyThePagesOfTheirFrames)
{
    // Frames too large to share a page: each of "a"'s two frames and "b" sit on pages of their own.
    m_data.Write("spr/pages.spr", BuildSpr({{"a", {{100, 100}, {100, 90}}, nullptr}, {"b", {{110, 100}}, nullptr}}));
    CRefPtr<CSprFile> file = Manager().OpenFile("spr/pages.spr", true);
    ASSERT_EQ(file->GetImageCount(), 3);
    Engine::Graphics::SprFile::CAnimSprite* pA = file->FindAnimSprite("a");
    // Taken from the frame's part rather than assumed to be page 1, so the test does not depend on
    // the order in which the pages were packed.
    const AnimSDK::CAnimBitmap* pSecond = pA->m_Frames[1].m_Parts[0].m_pImage;
    file->SetAllImagesUsed(false);
    // The frames are 0 and 1, so 2 and -1 are both out of range and must mark nothing.
    pA->MarkFrameImagesUsed(2);
    pA->MarkFrameImagesUsed(-1);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_FALSE(file->GetImage(i)->m_bInUse);
    pA->MarkFrameImagesUsed(1);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(file->GetImage(i)->m_bInUse, file->GetImage(i) == pSecond) << i;
    pA->MarkImagesUsed();
    int32_t used = 0;
    for (int32_t i = 0; i < 3; ++i)
        used += file->GetImage(i)->m_bInUse ? 1 : 0;
    // The two pages are those of "a"; the page of "b" stays unused.
    EXPECT_EQ(used, 2);
}

TEST_F(SprFileManagerTest, ALostDeviceTextureIsRestoredNotMadeAgain)
{
    CRefPtr<CSprFile> file = Manager().OpenFile("spr/fonts.spr", false);
    ASSERT_EQ(file->GetImageCount(), 1);
    EXPECT_EQ(Stats().texturesCreated, 1);
    EXPECT_EQ(file->GetImage(0)->m_TextureIndex, 0);
    const int restoredBefore = Stats().texturesRestored;
    // Loses the hardware texture while the image keeps its decoded pixels, so the task below has
    // one texture job and no decode job. Running it must raise the restored counter and leave the
    // created one at 1.
    file->GetTexture(0)->GetHardwareTexture()->Invalidate(true);
    EXPECT_FALSE(file->GetImage(0)->IsTextureReady());

    CRefPtr<CSprLoaderTask> task = Manager().CreateLoaderTask(CSprLoaderTask::MODE_ALL);
    task->Prepare();
    ASSERT_EQ(task->GetJobCount(), 1);
    EXPECT_TRUE(task->GetJobs()[0].texture);
    task->RunJob(0);
    EXPECT_EQ(Stats().texturesRestored, restoredBefore + 1);
    EXPECT_EQ(Stats().texturesCreated, 1);
    EXPECT_TRUE(file->GetImage(0)->IsTextureReady());
}

TEST_F(SprFileManagerTest, TaskModesChooseFilesByTheApplicationWideFlag)
{
    CRefPtr<CSprFile> common = Manager().OpenFile("spr/common.spr", true);
    CRefPtr<CSprFile> fonts = Manager().OpenFile("spr/fonts.spr", true);
    // MODE_APPLICATION_WIDE takes the files with this flag, MODE_OTHERS those without it, and
    // MODE_ALL ignores it.
    fonts->m_bApplicationWide = true;
    struct Case {
        int32_t mode;
        int32_t expectedJobs;
    };
    for (const Case& c : {Case{CSprLoaderTask::MODE_ALL, 2 * (common->GetImageCount() + fonts->GetImageCount())},
                          Case{CSprLoaderTask::MODE_APPLICATION_WIDE, 2 * fonts->GetImageCount()},
                          Case{CSprLoaderTask::MODE_OTHERS, 2 * common->GetImageCount()}}) {
        CRefPtr<Engine::CLoadingWork> work = Manager().CollectWork(c.mode);
        ASSERT_TRUE(Engine::IsOfClass(work.Get(), Manager().GetWorkType()));
        work->Prepare();
        EXPECT_EQ(work->GetUnitCount(), c.expectedJobs) << c.mode;
        // The cast relies on the class check above, since CollectWork returns the base type.
        for (const CSprLoaderTask::SJob& job : static_cast<CSprLoaderTask*>(work.Get())->GetJobs()) {
            if (c.mode != CSprLoaderTask::MODE_ALL) {
                EXPECT_EQ(job.file->m_bApplicationWide, c.mode == CSprLoaderTask::MODE_APPLICATION_WIDE) << c.mode;
            }
        }
        // No unit was run, so the pages still lack everything and the next mode is counted from
        // the same state. Finish empties the job list.
        work->Finish();
        EXPECT_EQ(work->GetUnitCount(), 0);
    }
}

TEST_F(SprFileManagerTest, TheRendererHoldsTaskSourcesWithoutJobs)
{
    for (Engine::Graphics::CLoaderTaskSource* pSource :
         {m_data.m_graphics.GetEmptyLoaderTasks(), m_data.m_graphics.GetPlaceLoaderTasks()}) {
        ASSERT_NE(pSource, nullptr);
        // A source with nothing to load still hands out a work object of its own class, and
        // running a unit that does not exist must do no harm.
        CRefPtr<Engine::CLoadingWork> work = pSource->CollectWork(2);
        ASSERT_TRUE(work);
        work->Prepare();
        EXPECT_EQ(work->GetUnitCount(), 0);
        work->RunUnit(0);
        EXPECT_TRUE(Engine::IsOfClass(work.Get(), pSource->GetWorkType()));
    }
    EXPECT_NE(m_data.m_graphics.GetEmptyLoaderTasks(), m_data.m_graphics.GetPlaceLoaderTasks());
    EXPECT_EQ(m_data.m_graphics.GetSprFileManager().Get(), m_pManager.Get());
}

TEST_F(SprFileManagerTest, SpritesAreFoundByNameAndShareOneInstance)
{
    CRefPtr<CSprFile> file = Manager().OpenFile("spr/common.spr", false);
    // FindAnimSprite throws for an unknown name where FindAnimSpriteOrNull returns null. Both
    // match sprite names by case, unlike the lookup of file names.
    EXPECT_EQ(ErrorOf([&] { file->FindAnimSprite("c"); }), "Can't find anim sprite 'c' in 'spr/common.spr'");
    EXPECT_EQ(file->FindAnimSpriteOrNull("c"), nullptr);
    EXPECT_EQ(file->FindAnimSpriteOrNull("A"), nullptr);
    Engine::Graphics::SprFile::CAnimSprite* pA = file->FindAnimSprite("a");
    EXPECT_EQ(pA->m_Frames.size(), 2u);
    // Repeated calls return the same instance, and GetAnimSpriteTexture leads to it by name.
    CSpriteInstance* pShared = pA->GetSharedInstance();
    EXPECT_EQ(pA->GetSharedInstance(), pShared);
    EXPECT_EQ(file->GetAnimSpriteTexture("a"), pShared);
    EXPECT_EQ(pShared->m_pSprFile, file.Get());
    EXPECT_EQ(pShared->m_pGraphics, &m_data.m_graphics);
    EXPECT_EQ(Engine::Graphics::SpriteFrameWidth(0, *pShared), 20);
}

TEST_F(SprFileManagerTest, ClearingAFileLeavesNothingBehind)
{
    CRefPtr<CSprFile> file = Manager().OpenFile("spr/common.spr", false);
    Engine::Graphics::SprFile::CAnimSprite* pA = file->FindAnimSprite("a");
    pA->GetSharedInstance();
    // A second instance of "a" beside the shared one. Clear ends it, so the pointer must not be
    // followed afterwards.
    CSpriteInstance* pFurther = file->CreateInstance(pA);
    file->CreateInstance(file->FindAnimSprite("b"));
    // Without entries to lose, the zero checked after Clear would prove nothing.
    ASSERT_GT(m_data.m_graphics.GetTextureManager()->GetEntryCount(), 0);

    file->Clear();
    EXPECT_TRUE(file->GetInstances().empty());
    EXPECT_EQ(file->m_Data.m_SpriteArena.GetLiveCount(), 0);
    EXPECT_EQ(file->m_Data.m_ImageArena.GetLiveCount(), 0);
    EXPECT_EQ(file->GetImageCount(), 0);
    EXPECT_EQ(m_data.m_graphics.GetTextureManager()->GetEntryCount(), 0);
    // The blocks went back to the pool: the next instance takes the block freed last.
    EXPECT_EQ(file->GetInstancePool().GetChunkCount(), 1);
    (void)pFurther;
}

TEST_F(SprFileManagerTest, ReaderReservationsSizeTheArenasToTheFile)
{
    CRefPtr<CSprFile> file = Manager().OpenFile("spr/common.spr", true);
    // With space reserved from the counts in the file, the sprites fit in one chunk of their arena
    // and the pages in one chunk of theirs.
    EXPECT_EQ(file->m_Data.m_SpriteArena.GetChunkCount(), 1);
    EXPECT_EQ(file->m_Data.m_SpriteArena.GetLiveCount(), 2);
    EXPECT_EQ(file->m_Data.m_ImageArena.GetLiveCount(), file->GetImageCount());
    EXPECT_EQ(file->m_Data.m_ImageArena.GetChunkCount(), 1);
}

// The lines of a log block, without their indentation.
std::vector<std::string> BlockLines(const std::vector<std::string>& lines, const std::string& name)
{
    std::vector<std::string> out;
    bool inside = false;
    for (std::string line : lines) {
        // A line of nothing but spaces has no first other character; npos is then replaced by the
        // length, and the line becomes empty.
        line.erase(0, line.find_first_not_of(' ') == std::string::npos ? line.size() : line.find_first_not_of(' '));
        // The first end marker stops the search, so a second block of the same name is not seen.
        // Without an end marker, the lines gathered so far are returned.
        if (line == "[" + name + " begin]")
            inside = true;
        else if (line == "[" + name + " end]")
            return out;
        else if (inside)
            out.push_back(line);
    }
    return out;
}

TEST_F(SprFileManagerTest, ReportListsEachFileWithItsTexturesAndBitmapsThenTheTotals)
{
    // The common file is found under the variant; the fonts file has none of it.
    m_data.Write("spr/common@hd.spr", BuildSpr({{"a", {{20, 10}}, nullptr}}, 64));
    CFileManager::GetInstance().SetFileVariant("hd");
    CRefPtr<CSprFileHolder> list(new CSprFileHolder(m_pManager.Get()));
    CRefPtr<CSprFile> common = Manager().LoadFile(*list, "spr/common.spr", false);
    // Opened for its headers only, so its line shows zeros. It is opened last and listed first.
    CRefPtr<CSprFile> fonts = Manager().LoadFile(*list, "spr/fonts.spr", true);
    // The single 20 x 10 frame takes one page, which makes the expected figure 64 * 64 * 4 = 16384
    // bytes.
    ASSERT_EQ(common->GetImageCount(), 1);

    TestSupport::CLogCapture capture;
    Manager().ReportFiles();
    // A 64 x 64 page: its texture on the null driver and its decoded bitmap, four bytes a pixel each.
    EXPECT_EQ(BlockLines(capture.Lines(), "SprFileManager"),
              (std::vector<std::string>{
                  "'spr/fonts.spr' (Video Memory : 0, Textures : 0, System Memory : 0, Bitmaps : 0)",
                  "'spr/common@hd.spr' (Video Memory : 16384, Textures : 1, System Memory : 16384, Bitmaps : 1)",
                  "Video Memory : 16384, Textures : 1, System Memory : 16384, Bitmaps : 1"}));

    // A page given up counts with neither its texture nor its pixels.
    common->SetAllImagesUsed(false);
    // For a page marked unused, CreateTextures lets go of the texture instead of making one. The
    // pixels are freed separately by the next call.
    common->CreateTextures();
    common->GetImage(0)->FreeDecodedPixels();
    // A new capture is needed because BlockLines stops at the first block, which in the old
    // capture is the earlier report.
    TestSupport::CLogCapture again;
    Manager().ReportFiles();
    EXPECT_EQ(BlockLines(again.Lines(), "SprFileManager"),
              (std::vector<std::string>{
                  "'spr/fonts.spr' (Video Memory : 0, Textures : 0, System Memory : 0, Bitmaps : 0)",
                  "'spr/common@hd.spr' (Video Memory : 0, Textures : 0, System Memory : 0, Bitmaps : 0)",
                  "Video Memory : 0, Textures : 0, System Memory : 0, Bitmaps : 0"}));
}

}  // namespace
