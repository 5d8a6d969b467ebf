/*
 * Runs the sprbuild command in-process through RunTool and checks its exit status, its messages
 * and what it leaves on disk. WritePng makes small input images whose pixel values can be
 * predicted, so a frame can be recognised after packing. One test builds a sprite from three
 * images, loads the file back through the engine's own reader and follows the last frame to its
 * pixels on a page. The other feeds in a table of failing command lines and checks that neither an
 * output file nor a stray temporary one remains.
 */
#include "tools/sprbuild/SprBuild.h"

#include "engine/core/Archive.h"
#include "engine/core/MemFile.h"
#include "engine/graphics/PixelMemory.h"
#include "engine/graphics/image/BitmapIO.h"
#include "engine/graphics/sprites/AnimBitmap.h"
#include "engine/graphics/sprites/AnimSpriteData.h"
#include "engine/graphics/sprites/SprFile.h"
#include "engine/graphics/sprites/SprProfile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using TestSupport::CTempDir;

struct CRun {
    int status;
    std::string err;
};

CRun RunTool(const std::vector<std::string>& args)
{
    std::ostringstream err;
    const int status = Tools::RunSprBuild(args, err);
    return {status, err.str()};
}

// Writes a w x h PNG whose pixels carry the frame number in blue.
std::string WritePng(const CTempDir& dir, const std::string& name, int32_t w, int32_t h, uint8_t frame)
{
    Engine::Graphics::CImageBuffer image;
    image.m_pPixels = Engine::Graphics::AllocatePixels(static_cast<uint64_t>(w) * h * 4);
    image.m_Width = w;
    image.m_Height = h;
    for (int32_t i = 0; i < w * h; ++i) {
        // The first byte is the pixel index modulo 256, so it repeats in larger images: in a 12 x
        // 30 image, pixel 256 has 0 again, like pixel 0.
        const uint8_t pixel[4] = {static_cast<uint8_t>(i), 50, frame, 255};
        std::memcpy(image.m_pPixels + i * 4, pixel, 4);
    }
    size_t size = 0;
    uint8_t* pBytes = Engine::Graphics::CBitmapIO::EncodePNG(image, true, -1, size);
    const std::string path = dir.File(name);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the path is handed to the command.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(pBytes), static_cast<std::streamsize>(size));
    std::free(pBytes);
    return path;
}

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(SprBuild, ImagesBecomeTheFramesOfASprite)
{
    CTempDir dir;
    const std::string a = WritePng(dir, "a.png", 20, 10, 1);
    const std::string b = WritePng(dir, "b.png", 20, 10, 2);
    const std::string c = WritePng(dir, "c.png", 12, 30, 3);
    const std::string out = dir.File("walk.spr");
    const CRun run = RunTool({out, "--format", "6", "--page", "256", "128", "walk=" + a + "," + b + "," + c});
    ASSERT_EQ(run.status, 0) << run.err;

    const std::vector<uint8_t> bytes = ReadFile(out);
    // The stream reads from bytes and is used again below to load the page pixels, so both must
    // outlive the archive pass.
    CMemFile stream(bytes.data(), static_cast<int>(bytes.size()));
    CArchive archive(&stream, false);
    SprSDK::CSprFile file;
    file.Load(archive);
    // The size checks are ASSERTs because the lines after them index into these vectors.
    ASSERT_EQ(file.m_Sprites.size(), 1u);
    const SprSDK::CAnimSpriteData& walk = *file.m_Sprites[0];
    EXPECT_STREQ(walk.m_Name.CStr(), "walk");
    ASSERT_EQ(walk.m_Frames.size(), 3u);
    EXPECT_EQ(walk.m_Frames[2].m_Width, 12);
    EXPECT_EQ(walk.m_Frames[2].m_Height, 30);
    ASSERT_FALSE(file.m_Images.empty());
    EXPECT_EQ(file.m_Images[0]->m_pProfile->m_ImageFormat, 6u);
    EXPECT_EQ(file.m_Images[0]->m_pProfile->m_PageWidth, 256u);

    // The third frame's pixels are on its page.
    const SprSDK::CSprFramePart& part = walk.m_Frames[2].m_Parts[0];
    part.m_pImage->LoadImageFromSprFile(stream, nullptr);
    // Row offset plus column, times 4 bytes per pixel: the address of the part's top-left pixel on
    // the page.
    const uint8_t* p = part.m_pImage->m_pPixels +
                       (static_cast<size_t>(part.m_Top) * part.m_pImage->m_Width + part.m_Left) * 4;
    // Rotation puts a different source pixel in this corner, so only the blue byte, 3 across the
    // whole frame, is predictable. Unrotated, the corner is source pixel 0, hence 0, 50, 3, 255.
    if (part.m_bRotated)
        EXPECT_EQ(p[2], 3);
    else
        EXPECT_EQ(std::vector<uint8_t>(p, p + 4), (std::vector<uint8_t>{0, 50, 3, 255}));
}

TEST(SprBuild, FailuresLeaveNoFile)
{
    CTempDir dir;
    const std::string a = WritePng(dir, "a.png", 8, 8, 1);
    const std::string out = dir.File("out.spr");
    const struct {
        const char* what;
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {"missing image", {out, "walk=" + a + "," + dir.File("missing.png")}, "can't read image"},
        {"no sprite", {out}, "usage"},
        {"bad page", {out, "--page", "0", "10", "walk=" + a}, "--page"},
        {"bad format", {out, "--format", "x", "walk=" + a}, "--format"},
        {"unencodable format", {out, "--format", "16", "walk=" + a}, "Unable to save bitmap"},
        {"empty name", {out, "=" + a}, "bad argument"},
        {"twice", {out, "walk=" + a, "walk=" + a}, "given twice"},
    };
    // The cases share one output path, so a file left by one would also fail the existence check
    // of those after it.
    for (const auto& c : cases) {
        const CRun run = RunTool(c.args);
        EXPECT_EQ(run.status, 1) << c.what;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << ": " << run.err;
        EXPECT_FALSE(std::filesystem::exists(out)) << c.what;
    }
    // Nothing but the image is left in the folder.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        ++entries;
    // The one entry is a.png; a leftover temporary file in this folder would make the count 2.
    EXPECT_EQ(entries, 1u);
}

}  // namespace
