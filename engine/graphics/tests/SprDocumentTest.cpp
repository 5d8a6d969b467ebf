/*
 * Checks how a sprite document turns frames into pages and parts, and how the pages are then
 * encoded on threads. CDoc sets up one profile and one sprite; a test changes their settings, adds
 * a frame drawn by a function and calls Build, which fills both the parts of the document's frame
 * and the images, profiles and sprites of the target file. The compression tests instead fill a
 * file with small pages by hand and watch the encoder through static hooks. Those hooks are shared
 * state, so each of these tests holds a CHookGuard that clears them.
 */
#include "engine/graphics/sprites/SprDocument.h"

#include "engine/graphics/sprites/AnimBitmap.h"
#include "engine/graphics/sprites/AnimSpriteData.h"
#include "engine/graphics/sprites/SprCompressJob.h"
#include "engine/graphics/sprites/SprFile.h"
#include "engine/graphics/sprites/SprProfile.h"
#include "tests/support/SprWriter.h"
#include "SprTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

using AnimSDK::CAnimBitmap;
using SprSDK::CAnimSpriteData;
using SprSDK::CSprCompressJob;
using SprSDK::CSprDocument;
using SprSDK::CSprDocumentFrame;
using SprSDK::CSprDocumentPart;
using SprSDK::CSprDocumentSprite;
using SprSDK::CSprFile;
using SprSDK::CSprFramePart;
using SprSDK::CSprProfile;
using SprTest::ErrorOf;
using SprTest::FillImage;
using SprTest::Pixel;
using SprTest::PixelAt;

namespace {

Pixel Opaque(int32_t, int32_t)
{
    return {10, 20, 30, 255};
}

// Each pixel names its position, and is opaque.
Pixel Numbered(int32_t x, int32_t y)
{
    // The casts wrap at 256, so positions are unique only in frames up to 256 pixels a side.
    return {static_cast<uint8_t>(x), static_cast<uint8_t>(y), 77, 255};
}

// A document of one profile and one sprite with one frame drawn by f.
struct CDoc {
    // Has to stay the first member: the initialisers of pProfile and pSprite below call into it,
    // and members are initialised in the order of declaration.
    CSprDocument document;
    CSprProfile* pProfile = document.AddProfile("test");
    CSprDocumentSprite* pSprite = document.AddSprite("s");

    CSprDocumentFrame* AddFrame(int32_t w, int32_t h, const std::function<Pixel(int32_t, int32_t)>& f,
                                const char* name = "f")
    {
        Engine::Graphics::CImageBuffer pixels;
        FillImage(pixels, w, h, f);
        return pSprite->AddFrame(pixels, name);
    }
    // Page size, border and alignment of the profile.
    void Page(uint32_t w, uint32_t h, bool border, bool align)
    {
        pProfile->m_PageWidth = w;
        pProfile->m_PageHeight = h;
        pProfile->m_bPartBorder = border;
        pProfile->m_bAlignTo8 = align;
    }
    int64_t Build(CSprFile& target)
    {
        // Starts at a value no estimate can have, so a build that never writes it is noticed by a
        // test that checks it.
        int64_t estimate = -1;
        document.BuildPages(estimate, target);
        return estimate;
    }
};

// w and h are the size of a part within its frame; allocW and allocH are the room it takes on the
// page, with border and alignment. The defaulted comparison lets whole lists be compared at once.
struct CPartSize {
    int32_t w, h, allocW, allocH;
    friend bool operator==(const CPartSize&, const CPartSize&) = default;
};

std::vector<CPartSize> Sizes(const CSprDocumentFrame& frame)
{
    std::vector<CPartSize> sizes;
    for (const CSprDocumentPart& part : frame.m_Parts)
        sizes.push_back({part.Width(), part.Height(), part.m_AllocWidth, part.m_AllocHeight});
    return sizes;
}

TEST(SprDocument, FramesAreTiledToFitThePages)
{
    {
        CDoc doc;
        CSprDocumentFrame* pFrame = doc.AddFrame(600, 300, Opaque);
        CSprFile target;
        doc.Build(target);
        // Border and alignment are on by default, with 2 pixels on each side. A 512 page thus
        // leaves 512 - 4 = 508 for the first tile, the second gets the other 92, and each takes
        // its size plus 4 on the page: 508 + 4 = 512, 92 + 4 = 96, 300 + 4 = 304, already
        // multiples of 8.
        EXPECT_EQ(Sizes(*pFrame), (std::vector<CPartSize>{{508, 300, 512, 304}, {92, 300, 96, 304}}));
        EXPECT_EQ(pFrame->m_Parts[1].m_Left, 508);
    }
    {
        CDoc doc;
        doc.Page(512, 512, false, true);
        CSprDocumentFrame* pFrame = doc.AddFrame(600, 600, Opaque);
        CSprFile target;
        doc.Build(target);
        // Without a border the first tile fills the page, and the remaining 88 is a multiple of 8
        // already. Tiles are listed row by row.
        EXPECT_EQ(Sizes(*pFrame), (std::vector<CPartSize>{{512, 512, 512, 512}, {88, 512, 88, 512},
                                                          {512, 88, 512, 88}, {88, 88, 88, 88}}));
    }
    {
        CDoc doc;
        CSprDocumentFrame* pFrame = doc.AddFrame(30, 20, [](int32_t, int32_t) { return Pixel{9, 9, 9, 0}; });
        CSprFile target;
        doc.Build(target);
        EXPECT_EQ(Sizes(*pFrame), (std::vector<CPartSize>{{1, 1, 8, 8}}));
    }
    {
        // Cropping keeps a pixel of margin around the visible ones.
        CDoc doc;
        CSprDocumentFrame* pFrame = doc.AddFrame(30, 20, [](int32_t x, int32_t y) {
            // Alpha 1 is enough to count as visible. The visible pixels span 5 to 9 and 3 to 6;
            // one more pixel on each side, with exclusive right and bottom, gives 4, 2, 11, 8.
            return Pixel{1, 1, 1, static_cast<uint8_t>(x >= 5 && x < 10 && y >= 3 && y < 7 ? 1 : 0)};
        });
        CSprFile target;
        doc.Build(target);
        ASSERT_EQ(pFrame->m_Parts.size(), 1u);
        EXPECT_EQ((std::vector<int32_t>{pFrame->m_Parts[0].m_Left, pFrame->m_Parts[0].m_Top,
                                        pFrame->m_Parts[0].m_Right, pFrame->m_Parts[0].m_Bottom}),
                  (std::vector<int32_t>{4, 2, 11, 8}));
    }
    {
        // Alignment can grow a bordered tile past a page whose size is no multiple of 8.
        CDoc doc;
        doc.Page(60, 60, true, true);
        // The tile may be 60 - 4 = 56 wide, which with its border is 60 again and is then rounded
        // up to 64, more than the page has.
        doc.AddFrame(100, 10, Opaque);
        CSprFile target;
        EXPECT_EQ(ErrorOf([&] { doc.Build(target); }), "Result texture size is too small!\nPlease choose larger size.");
    }
}

TEST(SprDocument, GridModeCoversOpaqueFramesWithFewParts)
{
    CDoc doc;
    doc.pSprite->m_bOptimizeParts = true;
    doc.pSprite->m_SplitMode = CSprDocumentSprite::SPLIT_NOT_EMPTY_CELLS;
    CSprDocumentFrame* pFrame = doc.AddFrame(300, 300, Opaque);
    CSprFile target;
    doc.Build(target);
    // One part covers the whole frame although the mode works on cells, since no cell is empty;
    // 300 + 4 = 304 is 38 * 8.
    EXPECT_EQ(Sizes(*pFrame), (std::vector<CPartSize>{{300, 300, 304, 304}}));

    // Zero grid columns and rows count as one.
    CDoc zero;
    zero.pSprite->m_bOptimizeParts = true;
    zero.pSprite->m_GridColumns = 0;
    zero.pSprite->m_GridRows = 0;
    CSprDocumentFrame* pZero = zero.AddFrame(40, 30, Opaque);
    CSprFile other;
    zero.Build(other);
    EXPECT_EQ(Sizes(*pZero), (std::vector<CPartSize>{{40, 30, 48, 40}}));
}

// How often each pixel of the frame is covered by the frame's parts.
std::vector<int> Coverage(const CSprDocumentFrame& frame)
{
    std::vector<int> counts(static_cast<size_t>(frame.m_Bitmap.m_Width) * frame.m_Bitmap.m_Height, 0);
    for (const CSprDocumentPart& part : frame.m_Parts)
        for (int32_t y = part.m_Top; y < part.m_Bottom; ++y)
            for (int32_t x = part.m_Left; x < part.m_Right; ++x)
                ++counts[static_cast<size_t>(y) * frame.m_Bitmap.m_Width + x];
    return counts;
}

TEST(SprDocument, CoreAndHoleSplitsTileTheFrame)
{
    const auto inCentre = [](int32_t x, int32_t y) { return x >= 4 && x < 12 && y >= 4 && y < 12; };
    {
        CDoc doc;
        doc.Page(64, 64, false, false);
        doc.pSprite->m_bOptimizeParts = true;
        doc.pSprite->m_SplitMode = CSprDocumentSprite::SPLIT_OPAQUE_CORE;
        CSprDocumentFrame* pFrame = doc.AddFrame(16, 16, [&](int32_t x, int32_t y) {
            return Pixel{1, 2, 3, static_cast<uint8_t>(inCentre(x, y) ? 255 : 100)};
        });
        CSprFile target;
        doc.Build(target);
        // One for each of the 16 * 16 = 256 pixels: no gap and no part over another. The 8x8
        // opaque centre must also be a part of its own.
        EXPECT_EQ(Coverage(*pFrame), std::vector<int>(256, 1));
        EXPECT_TRUE(std::any_of(pFrame->m_Parts.begin(), pFrame->m_Parts.end(), [](const CSprDocumentPart& p) {
            return p.m_Left == 4 && p.m_Top == 4 && p.m_Right == 12 && p.m_Bottom == 12;
        }));
    }
    {
        CDoc doc;
        doc.Page(64, 64, false, false);
        doc.pSprite->m_bOptimizeParts = true;
        doc.pSprite->m_bAutoCrop = false;
        doc.pSprite->m_SplitMode = CSprDocumentSprite::SPLIT_TRANSPARENT_HOLE;
        CSprDocumentFrame* pFrame = doc.AddFrame(16, 16, [&](int32_t x, int32_t y) {
            return Pixel{1, 2, 3, static_cast<uint8_t>(inCentre(x, y) ? 0 : 255)};
        });
        CSprFile target;
        doc.Build(target);
        const std::vector<int> coverage = Coverage(*pFrame);
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 16; ++x)
                EXPECT_EQ(coverage[static_cast<size_t>(y) * 16 + x], inCentre(x, y) ? 0 : 1) << x << "," << y;
    }
}

TEST(SprDocument, PagesHoldBorderedPartsAndTheEstimate)
{
    CDoc doc;
    doc.pSprite->m_bAutoCrop = false;
    doc.pSprite->m_bFreeAfterCreate = false;
    doc.pSprite->m_bSecondOption = true;
    doc.pSprite->m_Scale = 512;
    doc.pSprite->m_Animation.m_FrameRate = 30.0f;
    doc.pProfile->m_ImageFormat = 6;
    CSprDocumentFrame* pFrame = doc.AddFrame(4, 3, Numbered);
    CSprFile target;
    target.AddProfile();
    // Taking 1003 beforehand tests the choice of ids: this build's profile gets 1002, and the
    // later one has to step over 1003 to 1004.
    target.AddProfile()->m_Id = 1003;
    EXPECT_EQ(doc.Build(target), 1048576);

    ASSERT_EQ(target.m_Images.size(), 1u);
    ASSERT_EQ(target.m_Profiles.size(), 3u);
    EXPECT_EQ(target.m_Profiles[2]->m_Id, 1002u);
    EXPECT_STREQ(target.m_Profiles[2]->m_Name.CStr(), "test");
    const CAnimBitmap& page = *target.m_Images[0];
    EXPECT_EQ(page.m_pProfile, target.m_Profiles[2].get());
    EXPECT_EQ(page.m_Width, 512);

    ASSERT_EQ(target.m_Sprites.size(), 1u);
    const CAnimSpriteData& sprite = *target.m_Sprites[0];
    EXPECT_EQ(sprite.m_Flags, CAnimSpriteData::kFlagSecondOption | CAnimSpriteData::kFlagSimple);
    EXPECT_EQ(sprite.m_Scale, 512);
    EXPECT_EQ(sprite.m_ScaleReciprocal, 128);
    EXPECT_FLOAT_EQ(sprite.m_Animation.m_FrameRate, 30.0f);
    ASSERT_EQ(sprite.m_Frames.size(), 1u);
    EXPECT_EQ(sprite.m_Frames[0].m_Width, 4);
    ASSERT_EQ(sprite.m_Frames[0].m_Parts.size(), 1u);
    const CSprFramePart& part = sprite.m_Frames[0].m_Parts[0];
    EXPECT_FALSE(part.m_bRotated);
    EXPECT_FALSE(part.m_bTransparent);
    EXPECT_EQ(part.m_pImage, target.m_Images[0]);
    const CSprDocumentPart& placed = pFrame->m_Parts[0];
    // 4 x 3 with a border of 2 is 8 x 7, aligned to 8 x 8: the part sits 2 in from the left and 2 from the top.
    EXPECT_EQ(part.m_Left, placed.m_X0 + 2);
    EXPECT_EQ(part.m_Top, placed.m_Y0 + 2);
    EXPECT_EQ(part.m_Right - part.m_Left, 4);
    EXPECT_EQ(part.m_Bottom - part.m_Top, 3);
    // The whole reserved 8x8 area is checked, border and alignment padding included: outside the
    // part the nearest edge pixel is repeated. At the right end, 7 - 2 = 5 is clamped to column 3.
    for (int32_t y = placed.m_Y0; y < placed.m_Y1; ++y)
        for (int32_t x = placed.m_X0; x < placed.m_X1; ++x)
            EXPECT_EQ(PixelAt(page, x, y), Numbered(std::clamp(x - part.m_Left, 0, 3), std::clamp(y - part.m_Top, 0, 2)))
                << x << "," << y;

    // A second build appends: its pages follow the images already there.
    CSprDocument second;
    CSprProfile* pDxt = second.AddProfile("dxt");
    pDxt->m_ImageFormat = 10;
    pDxt->m_DxtVariant = 0;
    Engine::Graphics::CImageBuffer pixels;
    FillImage(pixels, 10, 10, Opaque);
    second.AddSprite("t")->AddFrame(pixels, "f");
    int64_t estimate = 0;
    second.BuildPages(estimate, target);
    // 512 * 512 / 2, so half a byte a pixel in this block-compressed format, against 4 bytes a
    // pixel behind the 1048576 of the first build.
    EXPECT_EQ(estimate, 131072);
    ASSERT_EQ(target.m_Images.size(), 2u);
    EXPECT_EQ(target.m_Sprites[1]->m_Frames[0].m_Parts[0].m_pImage, target.m_Images[1]);
    EXPECT_EQ(target.m_Images[1]->m_Index, 1);
    EXPECT_EQ(target.m_Profiles.back()->m_Id, 1004u);
}

TEST(SprDocument, TurnedPartsAreStoredTransposed)
{
    CDoc doc;
    // 40 x 20 leaves less room across a 48 x 44 page when turned.
    doc.Page(48, 44, false, false);
    CSprDocumentFrame* pFrame = doc.AddFrame(40, 20, Numbered);
    CSprFile target;
    doc.Build(target);
    const CSprFramePart& part = target.m_Sprites[0]->m_Frames[0].m_Parts[0];
    ASSERT_TRUE(part.m_bRotated);
    EXPECT_EQ(target.m_Sprites[0]->m_Flags & CAnimSpriteData::kFlagSimple, 0);
    // The part's rectangle keeps the size of the frame, 40x20, though the area on the page is only
    // 20 wide, as the final check shows. A reader must look at m_bRotated before using it as a
    // page rectangle.
    EXPECT_EQ(part.m_Right - part.m_Left, 40);
    EXPECT_EQ(part.m_Bottom - part.m_Top, 20);
    const CAnimBitmap& page = *target.m_Images[0];
    // x and y are frame coordinates. Turning swaps the axes without mirroring, so frame pixel 39,5
    // lies 5 right and 39 down from the part's corner.
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 40; ++x)
            EXPECT_EQ(PixelAt(page, part.m_Left + y, part.m_Top + x), Numbered(x, y)) << x << "," << y;
    EXPECT_EQ(pFrame->m_Parts[0].m_X1 - pFrame->m_Parts[0].m_X0, 20);
}

TEST(SprDocument, BlendedPartsMixWithThePage)
{
    CDoc doc;
    doc.Page(64, 64, false, false);
    doc.pSprite->m_bBlendParts = true;
    doc.pSprite->m_bAutoCrop = false;
    doc.AddFrame(3, 2, [](int32_t, int32_t) { return Pixel{255, 0, 0, 128}; });
    CSprFile target;
    doc.Build(target);
    const CSprFramePart& part = target.m_Sprites[0]->m_Frames[0].m_Parts[0];
    EXPECT_TRUE(part.m_bTransparent);
    // Blending over a page that starts as all zeros scales colour and alpha by 128 / 255: 255
    // becomes 128, and 128 becomes 64.
    EXPECT_EQ(PixelAt(*target.m_Images[0], part.m_Left + 1, part.m_Top + 1), (Pixel{128, 0, 0, 64}));
}

TEST(SprDocument, OutlinesGiveMeshesInsideTheirParts)
{
    CDoc doc;
    doc.Page(64, 64, false, false);
    doc.pSprite->m_bAutoCrop = false;
    doc.AddFrame(20, 20, Opaque, "walk0");
    SprSDK::CSprOutline outline;
    outline.m_FrameName = "walk0";
    outline.m_Points = {{2, 2}, {2, 18}, {18, 2}};
    doc.pSprite->m_Outlines.push_back(outline);
    CSprFile target;
    doc.Build(target);
    const CSprFramePart& part = target.m_Sprites[0]->m_Frames[0].m_Parts[0];
    ASSERT_FALSE(part.m_MeshIndices.empty());
    ASSERT_EQ(part.m_MeshIndices.size() % 3, 0u);
    double area = 0.0;
    for (size_t i = 0; i < part.m_MeshIndices.size(); i += 3) {
        const auto& a = part.m_MeshVertices[part.m_MeshIndices[i]];
        const auto& b = part.m_MeshVertices[part.m_MeshIndices[i + 1]];
        const auto& c = part.m_MeshVertices[part.m_MeshIndices[i + 2]];
        // Half the cross product of two edges; taking the absolute value makes the winding of the
        // triangles irrelevant. The outline is a right triangle with legs of 16, hence 16 * 16 / 2
        // = 128 in total.
        area += std::abs((b.m_X - a.m_X) * (c.m_Y - a.m_Y) - (c.m_X - a.m_X) * (b.m_Y - a.m_Y)) / 2.0;
    }
    EXPECT_NEAR(area, 128.0, 1e-3);
    for (const auto& v : part.m_MeshVertices) {
        // Vertices are relative to the part, so its place on the page is added before dividing by
        // the page size of 64.
        EXPECT_FLOAT_EQ(v.m_U, (part.m_Left + v.m_X) / 64.0f);
        EXPECT_FLOAT_EQ(v.m_V, (part.m_Top + v.m_Y) / 64.0f);
    }
}

// --- Compression on worker threads --------------------------------------------------------------------------------

// Puts the compression hooks back when the test ends.
struct CHookGuard {
    // Runs on an early return from a failed ASSERT as well. Hooks can capture variables of a test
    // by reference and must not stay set once those are gone.
    ~CHookGuard() { CSprCompressJob::Hooks() = {}; }
};

// A file of 8 x 8 pages, one per image format given.
void AddPages(CSprFile& file, const std::vector<uint32_t>& formats)
{
    // Images of the same format share one profile, and they enter the file in the order given, so
    // the index seen by the hooks is the position in formats.
    for (uint32_t format : formats) {
        CSprProfile* pProfile = nullptr;
        for (auto& profile : file.m_Profiles)
            if (profile->m_ImageFormat == format)
                pProfile = profile.get();
        if (pProfile == nullptr) {
            pProfile = file.AddProfile();
            pProfile->m_ImageFormat = format;
        }
        CAnimBitmap* pImage = file.CreateImage();
        FillImage(*pImage, 8, 8, Numbered);
        pImage->m_pProfile = pProfile;
        file.AddImage(pImage);
    }
}

TEST(SprCompressJob, WorkersEncodeEveryOtherImageOnceAfterTheCallingThread)
{
    CHookGuard guard;
    std::mutex lock;
    std::vector<std::pair<int32_t, std::thread::id>> encoded;
    std::atomic<int> starts{0};
    CSprCompressJob::Hooks().processorCount = [] { return 8; };
    CSprCompressJob::Hooks().allowThreadStart = [&](int32_t) {
        ++starts;
        return true;
    };
    CSprCompressJob::Hooks().encoded = [&](int32_t i) {
        std::lock_guard<std::mutex> hold(lock);
        encoded.emplace_back(i, std::this_thread::get_id());
    };

    CSprFile file;
    AddPages(file, {2, 20, 2, 20, 2});
    file.m_bCompressOnThreads = true;
    std::vector<uint8_t> threaded;
    ASSERT_EQ(ErrorOf([&] { threaded = TestSupport::WriteSprBytes(file); }), std::nullopt);

    // One start for each of the three images of format 2, although eight processors are reported.
    // The two of format 20 are left to the calling thread, which is done with them before a worker
    // reports its first image.
    EXPECT_EQ(starts.load(), 3);
    ASSERT_EQ(encoded.size(), 5u);
    EXPECT_EQ(encoded[0], std::make_pair(1, std::this_thread::get_id()));
    EXPECT_EQ(encoded[1], std::make_pair(3, std::this_thread::get_id()));
    // Workers may finish in any order, so the indexes are compared as a collection; a multiset,
    // unlike a set, would show an image encoded twice.
    std::multiset<int32_t> rest;
    for (size_t i = 2; i < encoded.size(); ++i) {
        rest.insert(encoded[i].first);
        EXPECT_NE(encoded[i].second, std::this_thread::get_id());
    }
    EXPECT_EQ(rest, (std::multiset<int32_t>{0, 2, 4}));

    // The threaded file is the same as one encoded on the calling thread alone.
    CSprCompressJob::Hooks() = {};
    file.m_bCompressOnThreads = false;
    EXPECT_EQ(TestSupport::WriteSprBytes(file), threaded);
}

TEST(SprCompressJob, AWorkerFailureFailsTheWriteWithItsMessage)
{
    CHookGuard guard;
    CSprCompressJob::Hooks().processorCount = [] { return 8; };
    CSprFile file;
    AddPages(file, {2, 16, 2, 2});
    file.m_bCompressOnThreads = true;
    EXPECT_EQ(ErrorOf([&] { TestSupport::WriteSprBytes(file); }),
              "CAnimBitmap::Serialize::CompressImage(...) : FAILED : Unable to save bitmap");
}

TEST(SprCompressJob, AFailedThreadStartStopsAndJoinsTheStartedOnes)
{
    CHookGuard guard;
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
    CSprCompressJob::Hooks().processorCount = [] { return 8; };
    // The first start is let through. The second waits until an image has been encoded and is then
    // refused, so the failure comes only after a started thread has begun its work.
    CSprCompressJob::Hooks().allowThreadStart = [&](int32_t k) {
        if (k == 0)
            return true;
        while (!started)
            std::this_thread::yield();
        return false;
    };
    CSprCompressJob::Hooks().encoded = [&](int32_t) {
        // Only the first encoded image goes past this line. Its pause of 50 ms keeps finished
        // false long enough that a CompressImages which returned without joining would be caught
        // by the check below.
        if (started.exchange(true))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        finished = true;
    };
    CSprFile file;
    AddPages(file, {2, 2, 2, 2, 2, 2});
    CSprCompressJob job(file);
    EXPECT_EQ(ErrorOf([&] { file.CompressImages(job); }), "Engine::CThread::Create(...) : FAILED");
    EXPECT_TRUE(finished.load());
    // The job outlives CompressImages, so its counter can still be read; the failed start has to
    // leave it below zero.
    EXPECT_LT(job.m_Counter.load(), 0);
}

TEST(SprCompressJob, ProcessorCountIsAtLeastOne)
{
    CHookGuard guard;
    for (const int32_t reported : {0, -4, 1, 3, 64}) {
        CSprCompressJob::Hooks().processorCount = [reported] { return reported; };
        EXPECT_EQ(CSprCompressJob::GetProcessorCount(), std::max(reported, 1)) << reported;
    }
    // Without the seam the count is the system's own.
    CSprCompressJob::Hooks() = {};
    // hardware_concurrency may return 0 when the count is unknown, which the lower bound of 1
    // covers.
    EXPECT_EQ(CSprCompressJob::GetProcessorCount(),
              std::max(static_cast<int32_t>(std::thread::hardware_concurrency()), 1));
}

}  // namespace
