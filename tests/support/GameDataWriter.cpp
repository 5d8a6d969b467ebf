/*
 * Builds the start-up content in memory with the engine's own document classes and writes it under
 * the test folder. Sprites go from a list of names and sizes through a sprite document to file
 * bytes; the loading place is assembled from a layer and its objects and turned into bytes the
 * same way. The locale text is only returned, for the test to write. The parts refer to each other
 * by name, so the sprite names here, in the place and in the font records have to agree.
 */
#include "tests/support/GameDataWriter.h"

#include "engine/core/Archive.h"
#include "engine/core/MemFile.h"
#include "engine/graphics/sprites/AnimSpriteData.h"
#include "engine/graphics/PixelMemory.h"
#include "engine/graphics/image/ImageBuffer.h"
#include "engine/graphics/sprites/SprDocument.h"
#include "engine/graphics/sprites/SprFile.h"
#include "engine/graphics/sprites/SprProfile.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "tests/support/ByteWriter.h"
#include "tests/support/PlaceBuilder.h"
#include "tests/support/SprWriter.h"

#include <cstring>
#include <vector>

namespace TestSupport {

namespace {

// WriteGameData makes a sprite of 16 by 16 for each of these names.
const char* const kCursorSprites[] = {"system_cursor_arrow",      "system_cursor_finger",      "system_cursor_location",
                                      "system_cursor_talk",       "system_cursor_active",      "system_cursor_zoom",
                                      "system_cursor_hand",       "system_cursor_chalk",       "system_cursor_brush",
                                      "system_cursor_back",       "system_cursor_left",        "system_cursor_right",
                                      "system_cursor_top_left",   "system_cursor_top_right",   "system_cursor_bottom_left",
                                      "system_cursor_bottom_right"};

// Built from the range, so zero bytes inside the file data are kept.
std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The name is not copied and has to outlive the entry. Entries that leave out the frame count get
// one frame.
struct SSprite {
    const char* pName;
    int32_t nWidth;
    int32_t nHeight;
    int32_t nFrames = 1;
};

// Opaque white frames of the size, kept whole.
void AddSprite(SprSDK::CSprDocument& document, const SSprite& sprite) {
    SprSDK::CSprDocumentSprite* pSprite = document.AddSprite(sprite.pName);
    pSprite->m_bAutoCrop = false;
    // Kept after their textures are made, so that cursors can be made from them.
    pSprite->m_bFreeAfterCreate = false;
    for (int32_t i = 0; i < sprite.nFrames; ++i) {
        Engine::Graphics::CImageBuffer pixels;
        // Four bytes a pixel: a bar frame of 200 by 10 takes 8000 bytes. The cast comes first so
        // that the whole product is worked out as size_t.
        const size_t nBytes = static_cast<size_t>(sprite.nWidth) * sprite.nHeight * 4;
        pixels.m_pPixels = Engine::Graphics::AllocatePixels(nBytes);
        pixels.m_Width = sprite.nWidth;
        pixels.m_Height = sprite.nHeight;
        pixels.m_Format = Engine::Graphics::CPixelFormat::R8G8B8A8;
        std::memset(pixels.m_pPixels, 0xFF, nBytes);
        // Frames are named by their index: "0", "1" and so on.
        pSprite->AddFrame(pixels, std::to_string(i).c_str());
    }
}

// The sprites laid out on 256-pixel PNG pages and written as a sprite file.
std::string SpriteFileOf(const std::vector<SSprite>& sprites) {
    SprSDK::CSprDocument document;
    SprSDK::CSprProfile* pProfile = document.AddProfile("test");
    // The cursors and the default bar of 200 by 10 fit within this size.
    pProfile->m_PageWidth = 256;
    pProfile->m_PageHeight = 256;
    pProfile->m_ImageFormat = 6;
    for (const SSprite& sprite : sprites)
        AddSprite(document, sprite);
    SprSDK::CSprFile file;
    int64_t nEstimate = 0;
    document.BuildPages(nEstimate, file);
    return Text(WriteSprBytes(file));
}

// Returns the object after it has joined the layer, so that the caller can still set what belongs
// to its own type, such as a sprite.
PlaceSDK::CPlaceObject* AddObject(PlaceSDK::CPlaceFile& file, PlaceSDK::CPlaceLayer& layer, uint32_t nType,
                                  const char* pName, float x, float y, float w, float h) {
    PlaceSDK::CPlaceObject* pObject = PlaceSDK::CPlaceDocument::CreateObjectByType(file.GetDocument(), nType);
    pObject->SetName(pName);
    PlaceSDK::CPlaceTransform& t = pObject->GetTransform();
    t.position = {x, y, 0.0f};
    t.size = {w, h, 0.0f};
    // With the pivot at zero the position is the top-left corner, which is how SGameData gives its
    // coordinates.
    t.pivot = {0.0f, 0.0f, 0.0f};
    layer.AddObject(pObject);
    return pObject;
}

std::string LoadingPlace(const SGameData& data) {
    // The document below is a reference into this file, so the file is held until the bytes are
    // written.
    Engine::CRefPtr<PlaceSDK::CPlaceFile> pFile(new PlaceSDK::CPlaceFile());
    PlaceSDK::CPlaceDocument& document = pFile->GetDocument();
    // One sprite file, "spr/common.spr", with one reference, to its sprite "loading_bar".
    const std::vector<uint8_t> sprites = CByteWriter()
                                             .U32(0x9090).U32(4099).U32(0).U32(1).U32(1).U8(14).Bytes("spr/common.spr")
                                             .U32(1)
                                             .U32(0x2020).U32(257).U32(0).U32(5).U8(11).Bytes("loading_bar")
                                             .U32(0).U32(0).I32(-1).I32(-1).U32(0)
                                             .U32(0)
                                             .Data();
    // The sprite references are read from an archive in memory. This has to come before the
    // objects are made, as SetSprite takes the first reference of file 0.
    CMemFile memory(sprites.data(), static_cast<int>(sprites.size()));
    CArchive reader(&memory, false);
    document.GetSpriteFiles().Serialize(reader);

    PlaceSDK::CPlaceLayer* pLayer = pFile->CreateLayer(document);
    pLayer->SetName("bg");
    pFile->AddLayer(document, pLayer, -1);
    AddObject(*pFile, *pLayer, 5, "workspace", data.workspace[0], data.workspace[1], data.workspace[2],
              data.workspace[3]);
    // A picture of the place under the bar, of the bar's sprite.
    auto* pBackdrop = Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(
        AddObject(*pFile, *pLayer, 1, "backdrop", data.backdrop[0], data.backdrop[1],
                  static_cast<float>(data.nBarWidth), static_cast<float>(data.nBarHeight)));
    pBackdrop->SetSprite(document.GetSpriteFiles().GetFile(0)->GetReferences()[0]);
    // Type 1 has to give a sprite object, because the result of the cast is used at once.
    auto* pBar = Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(
        AddObject(*pFile, *pLayer, 1, "fill", data.bar[0], data.bar[1], static_cast<float>(data.nBarWidth),
                  static_cast<float>(data.nBarHeight)));
    pBar->SetSprite(document.GetSpriteFiles().GetFile(0)->GetReferences()[0]);
    return Text(WritePlaceBytes(document, *pFile->GetScene()));
}

}  // namespace

// The folder is put before each path as it stands: "data/" gives "data/xml/sound.xml", while
// "data" would give "dataxml/sound.xml".
void WriteGameData(const CTempDir& dir, const SGameData& data) {
    const std::string& f = data.folder;
    dir.Write(f + "xml/sound.xml", "<sounds><parts><part name=\"common\"/><part name=\"menu\"/></parts></sounds>");
    std::vector<SSprite> common;
    for (const char* pCursor : kCursorSprites)
        common.push_back({pCursor, 16, 16});
    // The bar shares the file with the cursors, since the loading place looks for it in
    // "spr/common.spr".
    common.push_back({"loading_bar", data.nBarWidth, data.nBarHeight, data.nBarFrames});
    dir.Write(f + "spr/common.spr", SpriteFileOf(common));
    // The name and the height of 2 match the sprite and height given in GameLocaleFonts.
    dir.Write(f + "spr/fonts.spr", SpriteFileOf({{"s", 8, 2}}));
    if (data.bLoadingPlace)
        dir.Write(f + "place/global_loading.place", LoadingPlace(data));
}

// The sprite file the place refers to is not written here; it comes from WriteGameData.
void WriteLoadingPlace(const CTempDir& dir, const std::string& path, const SGameData& data) {
    dir.Write(path, LoadingPlace(data));
}

// Without the title the text is still a complete locale, only with no WINDOW_TITLE string.
std::string GameLocaleXml(bool bTitle, const char* pLeaveOutFont) {
    std::string xml = "<locales><locale lang=\"EN\"><strings>";
    if (bTitle)
        xml += "<string id=\"WINDOW_TITLE\">Game Title</string>";
    xml += "<string id=\"ACHIEV_1_FACEBOOK\">{*actor*} found it</string></strings><fonts>";
    return xml + GameLocaleFonts(pLeaveOutFont) + "</fonts></locale></locales>";
}

// Four devices by four fonts give 16 records; leaving one font out drops it for every device and
// gives 12. The empty default matches no font, so nothing is left out. The name must not be null,
// as it is compared as a string.
std::string GameLocaleFonts(const char* pLeaveOut) {
    std::string xml;
    for (const char* pDevice : {"", "3g", "4", "ipad3"})
        for (const char* pFont : {"loading_chapter", "titles_thank_you", "titles_incumbency", "titles_names"})
            if (std::string(pFont) != pLeaveOut)
                xml += std::string("<font id=\"") + pFont + "\" device=\"" + pDevice +
                       "\" ascent=\"1\" height=\"2\" sprite=\"s\"><char symbol=\"A\"/></font>";
    return xml;
}

}  // namespace TestSupport
