/*
 * Checks that a sprite frame which was cut, turned, compressed or scaled when stored can be read
 * back as one bitmap. Typically a test builds a sprite file from a pixel function, opens it
 * through the fixture, calls GenerateBitmap for frame 0 and compares the outcome with that same
 * function, so a misplaced part shows as a wrong pixel. One test lays out its page by hand to fix
 * the exact meaning of the part rectangle. The others cover refusals and sprites made from a
 * picture on disk.
 */
#include "engine/graphics/sprites/SprFileManager.h"

#include "engine/graphics/image/BitmapIO.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "tests/support/ErrorOf.h"
#include "SprFileTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using Engine::CRefPtr;
using Engine::Graphics::CBitmap;
using Engine::Graphics::CSprFile;
using Engine::Graphics::CSpriteInstance;
using Engine::Graphics::SprFile::CAnimSprite;
using Engine::Graphics::SprFile::CImage;
using SprRuntimeTest::BuildSpr;
using SprRuntimeTest::Numbered;
using SprRuntimeTest::Pixel;
using TestSupport::ErrorOf;

// Assumes four bytes a pixel and rows without padding, and checks no bounds, so it fits only
// uncompressed bitmaps and coordinates inside them. The row offset is computed in size_t before
// the pointer is moved.
Pixel At(const CBitmap& bitmap, int32_t x, int32_t y)
{
    Pixel p{};
    std::memcpy(p.data(), bitmap.m_pPixels + (static_cast<size_t>(y) * bitmap.m_Width + x) * 4, 4);
    return p;
}

void Put(CBitmap& bitmap, int32_t x, int32_t y, const Pixel& p)
{
    std::memcpy(bitmap.m_pPixels + (static_cast<size_t>(y) * bitmap.m_Width + x) * 4, p.data(), 4);
}

// Every pixel of the bitmap against the function; the first difference is reported.
::testing::AssertionResult PixelsMatch(const CBitmap& bitmap, const SprRuntimeTest::PixelFunction& expected)
{
    // The loops run over the bitmap's own size, so a bitmap that is too small or even empty
    // passes; its width and height need their own assertions.
    for (int32_t y = 0; y < bitmap.m_Height; ++y)
        for (int32_t x = 0; x < bitmap.m_Width; ++x)
            if (At(bitmap, x, y) != expected(x, y))
                return ::testing::AssertionFailure() << "first difference at " << x << "," << y;
    return ::testing::AssertionSuccess();
}

class SprBitmapTest : public ::testing::Test {
protected:
    // The bytes have to be in the data folder before the manager is asked for the name, since it
    // is the written file that gets opened.
    CRefPtr<CSprFile> Open(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        m_data.Write(name, bytes);
        return m_data.m_graphics.GetSprFileManager()->OpenFile(name.c_str(), false);
    }

    SprRuntimeTest::CSprDataFolder m_data;
};

TEST_F(SprBitmapTest, AFrameCutIntoPartsComesBackWhole)
{
    // Four parts of a 20 x 16 frame on one page, the third stored turned as the page builder stores it.
    CRefPtr<CSprFile> file(new CSprFile("memory", &m_data.m_graphics));
    auto* pPage = static_cast<CImage*>(file->m_Data.CreateImage());
    file->m_Data.AddImage(pPage);
    ASSERT_TRUE(pPage->m_pDecoded->Create(64, 64));
    auto* pSprite = static_cast<CAnimSprite*>(file->m_Data.CreateSprite());
    pSprite->m_Name = "cut";
    pSprite->m_Flags = 0;
    SprSDK::CSprFrame& frame = pSprite->m_Frames.emplace_back(pSprite);
    frame.m_Width = 20;
    frame.m_Height = 16;
    struct Placement {
        int32_t frameX, frameY, pageX, pageY;
        bool rotated;
    };
    for (const Placement& p : {Placement{0, 0, 0, 0, false}, Placement{10, 0, 20, 0, false},
                               Placement{0, 8, 40, 0, true}, Placement{10, 8, 0, 20, false}}) {
        SprSDK::CSprFramePart& part = frame.m_Parts.emplace_back();
        part.m_pImage = pPage;
        part.m_OffsetX = p.frameX;
        part.m_OffsetY = p.frameY;
        part.m_Left = p.pageX;
        part.m_Top = p.pageY;
        // Right and bottom keep the unturned size of 10x8 even for the turned part. Its rectangle
        // reads 40,0 to 50,8, while its pixels fill 40,0 to 48,10 on the page.
        part.m_Right = p.pageX + 10;
        part.m_Bottom = p.pageY + 8;
        part.m_bRotated = p.rotated;
        for (int32_t v = 0; v < 8; ++v)
            for (int32_t u = 0; u < 10; ++u) {
                // A turned part swaps its axes: u, which runs across the frame, runs down the
                // page. For the third part, u = 9 and v = 2 go to page pixel 42,9, which holds the
                // colour of frame pixel 9,10.
                if (p.rotated)
                    Put(*pPage->m_pDecoded, p.pageX + v, p.pageY + u, Numbered(p.frameX + u, p.frameY + v));
                else
                    Put(*pPage->m_pDecoded, p.pageX + u, p.pageY + v, Numbered(p.frameX + u, p.frameY + v));
            }
    }
    file->m_Data.AddSprite(pSprite);

    CRefPtr<CBitmap> out;
    pSprite->GenerateBitmap(out, 0);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->m_Width, 20);
    ASSERT_EQ(out->m_Height, 16);
    EXPECT_TRUE(PixelsMatch(*out, Numbered));
}

TEST_F(SprBitmapTest, PagesBuiltTurnedComeBackAsTheFrame)
{
    // 40 x 20 on a 48 x 44 page is stored turned.
    CRefPtr<CSprFile> file = Open("spr/turned.spr", BuildSpr({{"t", {{40, 20}}, nullptr}}, 48, 6, false, 44));
    CAnimSprite* pSprite = file->FindAnimSprite("t");
    // As given, the frame leaves 8 and 24 pixels on the page; turned, it leaves 28 and 4. The
    // smaller of the shorter leftovers wins, so the packer turns it. Without this assertion a
    // change in packing could leave the turned path untested.
    ASSERT_TRUE(pSprite->m_Frames[0].m_Parts[0].m_bRotated);
    CRefPtr<CBitmap> out;
    pSprite->GenerateBitmap(out, 0);
    ASSERT_EQ(out->m_Width, 40);
    ASSERT_EQ(out->m_Height, 20);
    EXPECT_TRUE(PixelsMatch(*out, Numbered));
}

TEST_F(SprBitmapTest, FramesThePageBuilderCutAndTurnedComeBackWhole)
{
    // Four opaque blocks in a transparent frame: split into parts, one of them stored turned.
    const auto blocks = [](int32_t x, int32_t y) {
        // The gaps return four zero bytes, and the same function serves as source and as
        // expectation, so pixels that no part covers have to come back as zero rather than as
        // leftover memory.
        const bool on = (x < 16 && y < 16) || (x >= 24 && y < 8) || (x < 8 && y >= 24) || (x >= 20 && y >= 20);
        return on ? Numbered(x, y) : Pixel{0, 0, 0, 0};
    };
    SprRuntimeTest::CSpriteSpec spec{"cut", {{40, 40}}, blocks};
    spec.splitMode = SprSDK::CSprDocumentSprite::SPLIT_OPAQUE_THEN_MIXED_CELLS;
    CRefPtr<CSprFile> file = Open("spr/cut.spr", BuildSpr({spec}, 64, 6, false));
    CAnimSprite* pSprite = file->FindAnimSprite("cut");
    const auto& parts = pSprite->m_Frames[0].m_Parts;
    // If the builder kept the frame in one upright part, the comparison below would pass without
    // testing cutting or turning, so both are demanded first.
    ASSERT_GT(parts.size(), 1u);
    int rotated = 0;
    for (const SprSDK::CSprFramePart& part : parts)
        rotated += part.m_bRotated ? 1 : 0;
    ASSERT_GT(rotated, 0);
    CRefPtr<CBitmap> out;
    pSprite->GenerateBitmap(out, 0);
    ASSERT_EQ(out->m_Width, 40);
    ASSERT_EQ(out->m_Height, 40);
    EXPECT_TRUE(PixelsMatch(*out, blocks));
}

TEST_F(SprBitmapTest, SpritesWhosePixelsMayBeDroppedRefuseAtOnce)
{
    CRefPtr<CSprFile> file =
        Open("spr/free.spr", BuildSpr({{"f", {{8, 8}}, nullptr, true}, {"kept", {{8, 8}}, nullptr, false}}));
    CRefPtr<CBitmap> out;
    EXPECT_EQ(ErrorOf([&] { file->FindAnimSprite("f")->GenerateBitmap(out, 0); }),
              "Graphics::SprFile::CAnimSprite::GenerateBitmap(...) : FAILED : 'Free Sprite After Create' must be "
              "turned off for sprite 'f' in 'spr/free.spr'");
    EXPECT_FALSE(out);

    // A page whose pixels are gone fails with the same message.
    CAnimSprite* pKept = file->FindAnimSprite("kept");
    // This sprite is allowed to be read back; freeing the pixels by hand leaves the setting off
    // but the data gone.
    static_cast<CImage*>(pKept->m_Frames[0].m_Parts[0].m_pImage)->FreeDecodedPixels();
    EXPECT_NE(ErrorOf([&] { pKept->GenerateBitmap(out, 0); }).find("'Free Sprite After Create'"), std::string::npos);
}

TEST_F(SprBitmapTest, CompressedPagesAreConvertedFirst)
{
    const auto red = [](int32_t, int32_t) { return Pixel{255, 0, 0, 255}; };
    CRefPtr<CSprFile> file = Open("spr/dxt.spr", BuildSpr({{"d", {{16, 8}}, red}}, 64, 10));
    CAnimSprite* pSprite = file->FindAnimSprite("d");
    const auto* pPage = static_cast<const CImage*>(pSprite->m_Frames[0].m_Parts[0].m_pImage);
    ASSERT_TRUE(pPage->HasDecodedPixels());
    // The page has pixels but not in R8G8B8A8, so copying them byte for byte would be wrong and
    // the conversion really is exercised.
    EXPECT_FALSE(pPage->m_pDecoded->m_Format == Engine::Graphics::CPixelFormat::R8G8B8A8);
    CRefPtr<CBitmap> out;
    pSprite->GenerateBitmap(out, 0);
    ASSERT_EQ(out->m_Width, 16);
    ASSERT_EQ(out->m_Height, 8);
    // Block compression keeps the colour only roughly.
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            const Pixel p = At(*out, x, y);
            EXPECT_GE(p[0], 230);
            EXPECT_LE(p[1], 8);
            EXPECT_LE(p[2], 8);
            EXPECT_EQ(p[3], 255);
        }
}

TEST_F(SprBitmapTest, AScaledSpriteGivesADisplaySizeBitmap)
{
    CRefPtr<CSprFile> file = Open("spr/half.spr", BuildSpr({{"h", {{40, 20}}, nullptr, false, 512}}, 128));
    CAnimSprite* pSprite = file->FindAnimSprite("h");
    CRefPtr<CBitmap> out;
    pSprite->GenerateBitmap(out, 0);
    ASSERT_EQ(out->m_Width, 20);
    ASSERT_EQ(out->m_Height, 10);
    // Parts are copied at stored size: the bitmap shows the stored frame's top-left, clipped.
    EXPECT_TRUE(PixelsMatch(*out, Numbered));
}

TEST_F(SprBitmapTest, LocalBitmapsBecomeOneFrameSprites)
{
    Engine::Graphics::CImageBuffer picture;
    ImageTest::Fill(picture, 40, 30, Numbered);
    size_t size = 0;
    uint8_t* pEncoded = Engine::Graphics::CBitmapIO::EncodePNG(picture, true, -1, size);
    const std::vector<uint8_t> png = ImageTest::Take(pEncoded, size);
    // Built from an iterator range because PNG data contains zero bytes, at which a C string would
    // end.
    const std::string path = m_data.m_dir.Write("pictures/photo.png", std::string(png.begin(), png.end()));
    // Exists but cannot be decoded, so it must be told apart from the missing file by its own
    // message.
    const std::string text = m_data.m_dir.Write("pictures/notes.png", "not a picture");

    CRefPtr<CSprFile> file(new CSprFile("local", &m_data.m_graphics));
    CSpriteInstance* pInstance = nullptr;
    try {
        pInstance = file->CreateSpriteFromLocalBitmap("photo", path.c_str());
    } catch (const Engine::CException& e) {
        FAIL() << e.GetMessage().CStr();
    }
    ASSERT_NE(pInstance, nullptr);
    ASSERT_NE(pInstance->m_pSprite, nullptr);
    EXPECT_EQ(pInstance, file->FindAnimSprite("photo")->GetSharedInstance());
    EXPECT_EQ(Engine::Graphics::SpriteFrameCount(*pInstance), 1);
    EXPECT_EQ(Engine::Graphics::SpriteFrameWidth(0, *pInstance), 40);
    EXPECT_EQ(Engine::Graphics::SpriteFrameHeight(0, *pInstance), 30);
    EXPECT_NE(file->GetTexture(0), nullptr);
    CRefPtr<CBitmap> out;
    pInstance->m_pSprite->GenerateBitmap(out, 0);
    ASSERT_EQ(out->m_Width, 40);
    EXPECT_TRUE(PixelsMatch(*out, Numbered));

    const std::string missing = m_data.m_dir.File("pictures/none.png");
    EXPECT_EQ(ErrorOf([&] { file->CreateSpriteFromLocalBitmap("x", missing.c_str()); }),
              "Can't open local bitmap '" + missing + "'");
    EXPECT_EQ(ErrorOf([&] { file->CreateSpriteFromLocalBitmap("x", text.c_str()); }),
              "Can't open local bitmap '" + text + "', corrupted file");
}

}  // namespace
