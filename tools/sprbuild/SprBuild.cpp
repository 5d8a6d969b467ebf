/*
 * Turns image files named on the command line into one sprite file. The arguments are parsed in
 * full into an options struct before an image is opened; each image is then decoded and added as a
 * frame of its sprite, in a document with a single profile. The document's pages are built into a
 * file object, which is written through a temporary file. The output is created only after the
 * pages are built, so a bad argument or image ends the run before that step. Failures print a
 * message and give exit code 1.
 */
#include "tools/sprbuild/SprBuild.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/MirroredTmpFile.h"
#include "engine/core/OpenFileUtf8.h"
#include "engine/graphics/image/BitmapIO.h"
#include "engine/graphics/image/ImageFileStream.h"
#include "engine/graphics/sprites/SprDocument.h"
#include "engine/graphics/sprites/SprFile.h"
#include "engine/graphics/sprites/SprProfile.h"
#include "tools/content/SprFileWriter.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <set>

namespace Tools {

namespace {

const char kUsage[] = "usage: sprbuild OUT.spr [--format N] [--page W H] NAME=IMG[,IMG...] ...";

// One NAME=IMG[,IMG...] argument: "hero=a.png,b.png" gives the name "hero" and two images, which
// become its frames in that order.
struct CSpriteArg {
    std::string name;
    std::vector<std::string> images;
};

struct COptions {
    std::string output;
    // Left empty, the profile keeps the image format it was created with.
    std::optional<uint32_t> format;
    uint32_t pageWidth = 512;
    uint32_t pageHeight = 512;
    std::vector<CSpriteArg> sprites;
};

// A whole decimal number in [minimum, maximum].
std::optional<uint32_t> ParseNumber(const std::string& text, uint32_t minimum, uint32_t maximum)
{
    // The digit check refuses signs and spaces, which strtoul would accept. Nine digits give at
    // most 999999999, which fits 32 bits, so the conversion can't overflow; leading zeros count
    // towards the nine.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 9)
        return std::nullopt;
    const unsigned long value = std::strtoul(text.c_str(), nullptr, 10);
    if (value < minimum || value > maximum)
        return std::nullopt;
    return static_cast<uint32_t>(value);
}

// Keeps empty pieces: "a,,b" gives "a", "" and "b", and "a," ends with "". ParseArgs relies on
// this to refuse a stray comma.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        pieces.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return pieces;
        start = end + 1;
    }
}

// Reads the arguments; false with a message for anything it cannot take.
bool ParseArgs(const std::vector<std::string>& args, COptions& options, std::ostream& err)
{
    if (args.empty()) {
        err << kUsage << "\n";
        return false;
    }
    options.output = args[0];
    std::set<std::string> names;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--format") {
            // The index is checked first, so an option at the end of the line becomes a missing
            // value instead of a read past the arguments.
            const auto value = i + 1 < args.size() ? ParseNumber(args[i + 1], 0, 1000) : std::nullopt;
            if (!value) {
                err << "sprbuild: --format needs an image format number\n" << kUsage << "\n";
                return false;
            }
            options.format = *value;
            // Steps over the value; the loop's own increment steps over the option.
            i += 1;
            continue;
        }
        if (arg == "--page") {
            const auto w = i + 1 < args.size() ? ParseNumber(args[i + 1], 1, 16384) : std::nullopt;
            const auto h = i + 2 < args.size() ? ParseNumber(args[i + 2], 1, 16384) : std::nullopt;
            if (!w || !h) {
                err << "sprbuild: --page needs a width and a height from 1 to 16384\n" << kUsage << "\n";
                return false;
            }
            options.pageWidth = *w;
            options.pageHeight = *h;
            i += 2;
            continue;
        }
        const size_t equals = arg.find('=');
        // The split is at the first '=', so an image path may itself contain one. The "--" test
        // keeps a mistyped option such as "--pages=3" from becoming a sprite.
        if (equals == std::string::npos || equals == 0 || equals + 1 == arg.size() || arg.rfind("--", 0) == 0) {
            err << "sprbuild: bad argument '" << arg << "'\n" << kUsage << "\n";
            return false;
        }
        CSpriteArg sprite;
        sprite.name = arg.substr(0, equals);
        sprite.images = Split(arg.substr(equals + 1), ',');
        for (const std::string& image : sprite.images)
            if (image.empty()) {
                err << "sprbuild: empty image name in '" << arg << "'\n";
                return false;
            }
        if (!names.insert(sprite.name).second) {
            err << "sprbuild: sprite '" << sprite.name << "' is given twice\n";
            return false;
        }
        options.sprites.push_back(std::move(sprite));
    }
    // Catches a line with options but no sprites, such as "out.spr --page 256 256".
    if (options.output.empty() || options.sprites.empty()) {
        err << kUsage << "\n";
        return false;
    }
    return true;
}

bool LoadImage(const std::string& path, Engine::Graphics::CImageBuffer& image)
{
    FILE* file = Engine::OpenFileUtf8(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    Engine::Graphics::CImageFileStream stream(file);
    Engine::Graphics::CImageLoadOptions options;
    options.m_DefaultAlpha = 255;
    const bool loaded = Engine::Graphics::CBitmapIO::Load(stream, image, options);
    std::fclose(file);
    // Pixels in another layout count as a failed load, so the caller sees only R8G8B8A8 images.
    return loaded && image.m_pPixels != nullptr && image.m_Format == Engine::Graphics::CPixelFormat::R8G8B8A8;
}

void WriteSpr(SprSDK::CSprFile& file, const std::string& path)
{
    CMirroredTmpFile out;
    if (!out.Create(path.c_str()))
        throw Engine::CException("Can't create '%s'", path.c_str());
    try {
        // The archive lives only inside the try block, so it is destroyed before Commit or Discard
        // acts on the file beneath it.
        CArchive archive(&out, true);
        Content::WriteSpr(archive, file);
    } catch (...) {
        // An exception from Discard is swallowed so that the rethrow below still carries the
        // original write error.
        try {
            out.Discard();
        } catch (const Engine::CException&) {
        }
        throw;
    }
    out.Commit();
}

}  // namespace

int RunSprBuild(const std::vector<std::string>& args, std::ostream& err)
{
    COptions options;
    if (!ParseArgs(args, options, err))
        return 1;
    try {
        SprSDK::CSprDocument document;
        SprSDK::CSprProfile* pProfile = document.AddProfile("Default Profile");
        if (options.format)
            pProfile->m_ImageFormat = *options.format;
        pProfile->m_PageWidth = options.pageWidth;
        pProfile->m_PageHeight = options.pageHeight;
        for (const CSpriteArg& arg : options.sprites) {
            SprSDK::CSprDocumentSprite* pSprite = document.AddSprite(arg.name.c_str());
            for (const std::string& path : arg.images) {
                Engine::Graphics::CImageBuffer image;
                if (!LoadImage(path, image)) {
                    err << "sprbuild: can't read image '" << path << "'\n";
                    return 1;
                }
                if (pSprite->AddFrame(image, path.c_str()) == nullptr) {
                    err << "sprbuild: can't keep image '" << path << "'\n";
                    return 1;
                }
            }
        }
        SprSDK::CSprFile file;
        int64_t estimate = 0;
        document.BuildPages(estimate, file);
        // Must be set before WriteSpr, which is handed this same object.
        file.m_bCompressOnThreads = true;
        WriteSpr(file, options.output);
    } catch (const Engine::CException& e) {
        err << "sprbuild: " << e.GetMessage().CStr() << "\n";
        return 1;
    } catch (const std::exception& e) {
        err << "sprbuild: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace Tools
