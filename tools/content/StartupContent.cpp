/*
 * Builds sprite, picture and place files in memory from plain descriptions, and writes the
 * start-up set of a game's content with them. SpriteFileBytes puts frames into a sprite document,
 * has it build pages and returns the serialized file. PlaceFileBytes works in a fixed order: it
 * gathers the sprites in use, registers them with the document, creates layers and objects,
 * connects cameras to layers, adds sub-scenes and then serializes. WriteGameData and
 * WriteLoadingPlace pass such bytes to WriteContentFile, which throws when a file can't be
 * written.
 */
#include "tools/content/StartupContent.h"

#include "engine/core/Archive.h"
#include "engine/core/MemFile.h"
#include "engine/core/Spline.h"
#include "engine/graphics/image/BitmapIO.h"
#include "engine/graphics/image/ImageBuffer.h"
#include "engine/graphics/image/ImageMemoryStream.h"
#include "engine/graphics/sprites/SprDocument.h"
#include "engine/graphics/sprites/SprFile.h"
#include "engine/graphics/sprites/SprProfile.h"
#include "engine/reflection/Holders.h"
#include "engine/scene/ArenaAllocator.h"
#include "engine/scene/Scene.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceMeshObject.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlacePropertyType.h"
#include "sdk/place/PlacePropertyValue.h"
#include "sdk/place/modifiers/PlaceEditableMeshModifier.h"
#include "tools/content/PlaceFileWriter.h"
#include "tools/content/SprFileWriter.h"

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <map>
#include <stdexcept>

namespace Content {

namespace {

// Region objects are plain rectangles; sprite objects show a sprite.
constexpr uint32_t kRegionType = 5;
constexpr uint32_t kSpriteType = 1;
constexpr uint32_t kCameraType = 7;
constexpr uint32_t kMeshType = 8;

// The place library adds sprite files to a document only by reading its list chunk, so the list is written with the
// archive's own chunk and string writers and read back: the same bytes a place file would carry.
void AddSpriteFiles(PlaceSDK::CPlaceDocument& document,
                    const std::vector<std::pair<std::string, std::vector<std::string>>>& files) {
    // The chunk opens with the number of sprites over all files, then the number of files: one
    // file with two sprites and another with one give 3 and 2. The total is therefore counted
    // before anything is written.
    uint32_t nTotal = 0;
    for (const auto& file : files)
        nTotal += static_cast<uint32_t>(file.second.size());
    CMemFile memory;
    {
        // The inner block ends the writing archive before the memory is read back.
        CArchive writer(&memory, true);
        writer.BeginChunk(0x9090, 4099);
        writer.WriteUInt32(nTotal);
        writer.WriteUInt32(static_cast<uint32_t>(files.size()));
        // Keys start at 1 and run on across files instead of restarting in each: two sprites in
        // the first file take 1 and 2, the next file's first sprite takes 3.
        uint32_t nKey = 1;
        for (const auto& [name, sprites] : files) {
            writer.WriteString(Engine::CString(name.c_str()));
            writer.WriteUInt32(static_cast<uint32_t>(sprites.size()));
            for (const std::string& sprite : sprites) {
                writer.BeginChunk(0x2020, 257);
                writer.WriteUInt32(nKey++);
                writer.WriteString(Engine::CString(sprite.c_str()));
                writer.WriteUInt32(0);
                writer.WriteUInt32(0);
                writer.WriteInt32(-1);
                writer.WriteInt32(-1);
                writer.WriteUInt32(0);
                writer.WriteUInt32(0);
                writer.EndChunk();
            }
        }
        writer.EndChunk();
    }
    // Reads over the bytes just written, and memory stays alive until Serialize is done.
    CMemFile reading(memory.GetData(), static_cast<int>(memory.GetSize()));
    CArchive reader(&reading, false);
    document.GetSpriteFiles().Serialize(reader);
}

// The picture's pixels as the engine's image buffer, which leaves them the picture's.
void View(const SImage& image, Engine::Graphics::CImageBuffer& view) {
    view.m_Width = image.width;
    view.m_Height = image.height;
    view.m_Format = Engine::Graphics::CPixelFormat::R8G8B8A8;
    // No pixels are copied: the view points into the picture's vector, so the picture must outlive
    // the view and its pixels must not be resized meanwhile. The cast is there because the
    // engine's field is not const.
    view.m_pPixels = const_cast<uint8_t*>(image.pixels.data());
    // Without this flag the buffer would count as the owner of memory that belongs to the vector.
    view.m_bPixelsNotOwned = true;
}

}  // namespace

void WriteContentFile(const std::string& folder, const std::string& relative, const std::string& bytes) {
    const std::filesystem::path path = std::filesystem::path(folder) / relative;
    // With an error code the call doesn't throw. If the folders can't be made, the stream fails to
    // open and the check below reports it with the path.
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing here brings out failures of buffered writes while they can still be reported; the
    // destructor would swallow them. A failed open ends up here too.
    if (!out.flush())
        throw std::runtime_error("can't write '" + path.string() + "'");
}

// Copies by range, so zero bytes inside the data are kept. The result is binary in a string; use
// its size, not its C string.
std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The colour is unpacked from its lowest byte up, in the order red, green, blue, alpha: 0xFF406080
// is stored as 80 60 40 FF, which is red 0x80, green 0x60, blue 0x40 and opaque. The width is
// widened before the multiplication so that the byte count is not computed in 32 bits.
SImage::SImage(int32_t nWidth, int32_t nHeight, uint32_t color)
    : width(nWidth), height(nHeight), pixels(static_cast<size_t>(nWidth) * nHeight * 4) {
    for (size_t i = 0; i < pixels.size(); i += 4)
        for (size_t c = 0; c < 4; ++c)
            pixels[i + c] = static_cast<uint8_t>(color >> (8 * c));
}

std::string SpriteFileBytes(const std::vector<SSprite>& sprites, int32_t nPageSize) {
    SprSDK::CSprDocument document;
    SprSDK::CSprProfile* pProfile = document.AddProfile("Default Profile");
    pProfile->m_PageWidth = static_cast<uint32_t>(nPageSize);
    pProfile->m_PageHeight = static_cast<uint32_t>(nPageSize);
    // PNG with alpha: cursors and glyphs are all edges, which a lossy format would smear.
    pProfile->m_ImageFormat = 6;
    pProfile->m_ImageQuality = 100;
    for (const SSprite& sprite : sprites) {
        SprSDK::CSprDocumentSprite* pSprite = document.AddSprite(sprite.name.c_str());
        pSprite->m_bAutoCrop = false;
        pSprite->m_bFreeAfterCreate = false;
        pSprite->m_Scale = sprite.scale;
        for (size_t i = 0; i < sprite.frames.size(); ++i) {
            Engine::Graphics::CImageBuffer view;
            View(sprite.frames[i], view);
            // Frames are named by their index, "0", "1" and so on. A refused frame stops the whole
            // file, so no sprite comes out with frames missing.
            if (pSprite->AddFrame(view, std::to_string(i).c_str()) == nullptr)
                throw std::runtime_error("sprite '" + sprite.name + "': a frame was refused");
        }
    }
    SprSDK::CSprFile file;
    int64_t nEstimate = 0;
    // Packs the frames of the whole document into the file's pages, so it has to follow the last
    // AddFrame and precede the writing.
    document.BuildPages(nEstimate, file);
    return Text(WriteSprBytes(file));
}

std::string PngBytes(const SImage& image) {
    Engine::Graphics::CImageBuffer view;
    View(image, view);
    Engine::Graphics::CImageMemoryStream stream;
    if (!Engine::Graphics::CBitmapIO::WritePNG(view, stream, false, -1))
        throw std::runtime_error("a PNG picture could not be encoded");
    // Copied out with an explicit length: the stream dies on return, and PNG data contains zero
    // bytes.
    return std::string(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetSize()));
}

std::string PlaceFileBytes(const std::vector<SPlaceLayer>& layers) { return PlaceFileBytes(layers, {}); }

// Sub-scenes made this way have a name and a length but no intervals.
std::string PlaceFileBytes(const std::vector<SPlaceLayer>& layers,
                           const std::vector<std::pair<std::string, double>>& subScenes) {
    return PlaceFileBytes(layers, subScenes, {});
}

std::string PlaceFileBytes(const std::vector<SPlaceLayer>& layers,
                           const std::vector<std::pair<std::string, double>>& subScenes,
                           const std::vector<SSubSceneInterval>& intervals) {
    // Sprite files in order of first use, each with its sprites listed once. That order also
    // decides the keys AddSpriteFiles gives out.
    std::vector<std::pair<std::string, std::vector<std::string>>> files;
    // Lists an object's sprite unless it is there already. Objects showing "button" of
    // "spr/game.spr", "loading_bar" of "spr/common.spr" and "button" again give two files with one
    // sprite each. An object without a sprite adds nothing.
    const auto addSprite = [&files](const SPlaceObject& object) {
        if (object.sprite.empty())
            return;
        auto file = std::find_if(files.begin(), files.end(), [&](const auto& f) { return f.first == object.sprFile; });
        if (file == files.end())
            file = files.emplace(files.end(), object.sprFile, std::vector<std::string>());
        if (std::find(file->second.begin(), file->second.end(), object.sprite) == file->second.end())
            file->second.push_back(object.sprite);
    };
    for (const SPlaceLayer& layer : layers)
        for (const SPlaceObject& object : layer.objects) {
            addSprite(object);
            for (const SPlaceObject& member : object.children)
                addSprite(member);
        }

    Engine::CRefPtr<PlaceSDK::CPlaceFile> pFile(new PlaceSDK::CPlaceFile());
    PlaceSDK::CPlaceDocument& document = pFile->GetDocument();
    // Must come before the objects are made: they look up their sprite by file and name in this
    // list and use the found entry without a check.
    AddSpriteFiles(document, files);
    PlaceSDK::CPlaceSpriteFileList& sprites = document.GetSpriteFiles();
    // Cameras wait here with pointers to their layer names until all layers exist. The pointers
    // lead into the caller's layers, which outlive this function's work.
    std::vector<std::pair<PlaceSDK::CPlaceCameraObject*, const std::vector<std::string>*>> cameras;
    for (const SPlaceLayer& source : layers) {
        PlaceSDK::CPlaceLayer* pLayer = pFile->CreateLayer(document);
        pLayer->SetName(source.name.c_str());
        pFile->AddLayer(document, pLayer, -1);
        // Creates one object in the current layer and returns it. It is a std::function because it
        // calls itself for the members of a group, which a plain lambda can't do by its own name.
        const std::function<PlaceSDK::CPlaceObject*(const SPlaceObject&)> addObject = [&](const SPlaceObject& object) {
            // A mesh with a picture is a mesh object too, its sprite on the editable mesh's quad.
            const bool bSprite = !object.sprite.empty() && !object.mesh;
            // A spline takes only its name and points from the description and returns early:
            // position, size, properties, links, mask and the hidden flag are not applied to it. A
            // sprite on a non-mesh object takes precedence over its points.
            if (!bSprite && !object.spline.empty()) {
                auto* pSpline = static_cast<PlaceSDK::CPlaceSplineObject*>(pFile->CreateSplineObject(document));
                // The creating call takes no type id, so it is set here; groups get theirs the
                // same way below.
                pSpline->SetTypeId(PlaceSDK::CPlaceObject::TYPE_SPLINE);
                pSpline->SetName(object.name.c_str());
                for (const auto& [x, y] : object.spline) {
                    Engine::Geometry::CSpline::CKeyPoint key;
                    key.position = {x, y, 0.0f};
                    pSpline->GetSpline().AddKey(key);
                }
                // Called once all keys are in; the loop gives the keys positions only.
                pSpline->GetSpline().UpdateHandles();
                pLayer->AddObject(pSpline);
                return static_cast<PlaceSDK::CPlaceObject*>(pSpline);
            }
            // The flag allows a group without members. Being a group is decided first, then come
            // sprite, camera, mesh and, for the rest, the plain rectangle. An object with both a
            // mesh flag and a sprite has bSprite false and so becomes a mesh.
            const bool bGroup = !object.children.empty() || object.group;
            PlaceSDK::CPlaceObject* pObject =
                bGroup ? pFile->CreateGroupObject(document)
                       : PlaceSDK::CPlaceDocument::CreateObjectByType(
                             document, bSprite          ? kSpriteType
                                       : object.camera ? kCameraType
                                       : object.mesh   ? kMeshType
                                                       : kRegionType);
            if (bGroup)
                pObject->SetTypeId(PlaceSDK::CPlaceObject::TYPE_GROUP);
            pObject->SetName(object.name.c_str());
            PlaceSDK::CPlaceTransform& t = pObject->GetTransform();
            t.position = {object.x, object.y, 0.0f};
            t.size = {object.width, object.height, 0.0f};
            t.pivot = {object.pivotX, object.pivotY, 0.0f};
            t.angle = object.angle;
            // Control points have no setter of their own like the strings and numbers below, so
            // each is boxed as a vector and stored as a custom property under the control point
            // type.
            for (const auto& [name, x, y] : object.controlPoints) {
                Engine::Reflection::CValue point;
                Engine::Reflection::Box(point, Engine::Geometry::CVector2{x, y});
                pObject->GetCustomProperties().SetValue(
                    name.c_str(), PlaceSDK::GetPropertyTypeById(PlaceSDK::PROPERTY_CONTROL_POINT), point);
            }
            for (const auto& [name, value] : object.strings)
                pObject->SetStringProperty(name.c_str(), Engine::CString(value.c_str()));
            for (const auto& [name, value] : object.ints)
                pObject->SetIntProperty(name.c_str(), value);
            for (const auto& [name, value] : object.floats)
                pObject->SetFloatProperty(name.c_str(), value);
            for (const auto& [name, value] : object.bools)
                pObject->SetBoolProperty(name.c_str(), value);
            // A link is stored as a path of file, layer and exactly one object name, boxed under
            // the place object type.
            for (const SPlaceObject::SObjectLink& link : object.links) {
                PlaceSDK::CPlaceObjectPath path;
                path.m_sFile = link.file.c_str();
                path.m_sLayer = link.layer.c_str();
                path.m_names.emplace_back(link.object.c_str());
                Engine::Reflection::CValue boxed;
                Engine::Reflection::Box(boxed, path);
                pObject->GetCustomProperties().SetValue(
                    Engine::CString(link.name.c_str()),
                    PlaceSDK::GetPropertyTypeById(PlaceSDK::PROPERTY_PLACE_OBJECT), boxed);
            }
            if (!object.mask.empty()) {
                Engine::Geometry::CSpline& mask = pObject->EnsureMask();
                for (const auto& [x, y] : object.mask) {
                    Engine::Geometry::CSpline::CKeyPoint key;
                    key.position = {x, y, 0.0f};
                    // Both handles sit on the corner itself, where the spline objects above leave
                    // theirs to UpdateHandles.
                    key.inHandle = key.outHandle = key.position;
                    mask.AddKey(key);
                }
                // Closing joins the last corner to the first, so the description lists each corner
                // once and does not repeat the first at the end.
                mask.SetClosed(true);
            }
            pObject->SetFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN, object.hidden);
            pLayer->AddObject(pObject);
            // Relies on the sprite having been gathered and registered at the start; both names
            // must match the list exactly.
            if (bSprite)
                Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(pObject)->SetSprite(
                    sprites.FindSpriteFile(object.sprFile.c_str())->FindReference(object.sprite.c_str()));
            // The cast gives null for objects of other kinds. A mesh without a sprite is left
            // without the quad.
            if (auto* pMesh = Engine::DynamicCast<PlaceSDK::CPlaceMeshObject>(pObject); pMesh && !object.sprite.empty()) {
                PlaceSDK::IPlaceObjectFactory& factory = document.GetFactory();
                auto* pQuad = static_cast<PlaceSDK::CPlaceEditableMeshModifier*>(factory.CreateModifier(
                    Engine::Reflection::DescriptorOf<PlaceSDK::CPlaceEditableMeshModifier>(), *pMesh));
                // The object's unit square, its picture over it: two triangles.
                for (const auto& [x, y] : {std::pair{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}}) {
                    PlaceSDK::CPlaceMeshVertex vertex;
                    // Position and texture coordinates are the same numbers, so the picture covers
                    // the square exactly once: the corner (1, 0) shows the picture's point (1, 0).
                    vertex.x = vertex.u = x;
                    vertex.y = vertex.v = y;
                    pQuad->m_vertices.push_back(vertex);
                }
                // The triangles are (0,0) (1,0) (1,1) and (0,0) (1,1) (0,1), sharing the diagonal
                // between corners 0 and 2.
                pQuad->m_indices = {0, 1, 2, 0, 2, 3};
                pQuad->SetSprite(sprites.FindSpriteFile(object.sprFile.c_str())->FindReference(object.sprite.c_str()));
                factory.AttachModifier(*pMesh, pQuad);
            }
            // Only noted here; the names are matched after the last layer is made. A name that
            // fits no layer adds nothing, and one that fits several adds them all.
            if (auto* pCamera = Engine::DynamicCast<PlaceSDK::CPlaceCameraObject>(pObject))
                cameras.emplace_back(pCamera, &object.cameraLayers);
            // The inner call first adds the member to the layer like any object, then the move
            // puts it into this group. Members that are groups themselves are built by the same
            // recursion.
            for (const SPlaceObject& member : object.children)
                pFile->MoveToGroup(*Engine::DynamicCast<PlaceSDK::CPlaceGroupObject>(pObject), addObject(member), -1);
            return pObject;
        };
        for (const SPlaceObject& object : source.objects)
            addObject(object);
    }
    // A camera shows layers that may come after its own.
    for (const auto& [pCamera, pNames] : cameras)
        for (const std::string& name : *pNames)
            for (int32_t i = 0; i < pFile->GetLayerCount(); ++i)
                if (pFile->GetLayer(i)->GetName().Equals(name.c_str()))
                    pCamera->m_layers.push_back(pFile->GetLayer(i));
    // The length is passed on in scene units, so callers convert seconds themselves.
    for (const auto& [name, dLength] : subScenes) {
        Engine::Scene::CObjectArena& arena = pFile->GetSceneHolder().GetArena();
        Engine::Scene::CArenaAllocator allocator(&arena);
        // The sub-scene is constructed in memory from the scene holder's arena rather than on the
        // heap, so that memory belongs to the place file, which is held until the function
        // returns.
        Engine::CRefPtr<Engine::Scene::CSubScene> pSubScene(new (allocator.Allocate(sizeof(Engine::Scene::CSubScene)))
                                                                Engine::Scene::CSubScene({&arena, nullptr}));
        pSubScene->SetSceneName(name.c_str());
        pSubScene->SetLength(dLength);
        // Intervals come in one list for all sub-scenes and are picked by name; one that names no
        // sub-scene given here is left out silently.
        for (const SSubSceneInterval& interval : intervals)
            if (interval.subScene == name)
                pSubScene->GetIntervals().push_back(
                    {Engine::CString(interval.name.c_str()), interval.dStart, interval.dEnd, false});
        pFile->GetScene()->AddSubScene(pSubScene.Get());
    }
    // Serializes the finished document and scene, so whatever is to be in the file must be added
    // above. The bytes are copied into the string before the place file is released.
    return Text(WritePlaceBytes(document, *pFile->GetScene()));
}

const std::vector<std::string>& CursorSprites() {
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid. Both content writers give each name a 16 by 16 sprite in "spr/common.spr".
    static const std::vector<std::string> names = {
        "system_cursor_arrow",    "system_cursor_finger",    "system_cursor_location",    "system_cursor_talk",
        "system_cursor_active",   "system_cursor_zoom",      "system_cursor_hand",        "system_cursor_chalk",
        "system_cursor_brush",    "system_cursor_back",      "system_cursor_left",        "system_cursor_right",
        "system_cursor_top_left", "system_cursor_top_right", "system_cursor_bottom_left", "system_cursor_bottom_right"};
    return names;
}

bool IsPuzzleButtonClass(const std::string& className) {
    // An exact, case-sensitive match against three names; a new button class has to be added here
    // to be recognised.
    return className == "CPuzzleButton" || className == "CPuzzleHintButton" || className == "CPuzzleAnimatedButton";
}

void AddShownButtonWords(SPlaceObject& object) {
    // Appends without looking for existing entries. PlaceFileBytes sets properties in list order,
    // so these are applied after an earlier entry of the same name.
    for (const char* pWord : {"visible", "tabstop", "focus_on_hover"})
        object.bools.emplace_back(pWord, true);
}

const std::vector<std::string>& StartupFonts() {
    static const std::vector<std::string> names = {"loading_chapter", "titles_thank_you", "titles_incumbency",
                                                   "titles_names"};
    return names;
}

namespace {

std::string LoadingPlace(const SGameData& data) {
    // The backdrop and the fill both take the size of the bar's frames and differ only in
    // position.
    const float w = static_cast<float>(data.nBarWidth), h = static_cast<float>(data.nBarHeight);
    return PlaceFileBytes({{"bg",
                            {{"workspace", data.workspace[0], data.workspace[1], data.workspace[2], data.workspace[3],
                              "", ""},
                             // A picture of the place under the bar, of the bar's sprite.
                             {"backdrop", data.backdrop[0], data.backdrop[1], w, h, "spr/common.spr", "loading_bar"},
                             {"fill", data.bar[0], data.bar[1], w, h, "spr/common.spr", "loading_bar"}}}});
}

}  // namespace

void WriteGameData(const std::string& root, const SGameData& data) {
    // Joined to the paths as plain text, so the folder must end with its slash.
    const std::string& f = data.folder;
    WriteContentFile(root, f + "xml/sound.xml",
                     "<sounds><parts><part name=\"common\"/><part name=\"menu\"/></parts></sounds>");
    std::vector<SSprite> common;
    for (const std::string& cursor : CursorSprites())
        common.push_back({cursor, {SImage(16, 16)}});
    // All frames of the bar are copies of one picture; only their number and size come from the
    // data.
    common.push_back({"loading_bar", std::vector<SImage>(static_cast<size_t>(data.nBarFrames),
                                                         SImage(data.nBarWidth, data.nBarHeight))});
    WriteContentFile(root, f + "spr/common.spr", SpriteFileBytes(common));
    // The sprite "s" is the one the font elements of GameLocaleFonts refer to.
    WriteContentFile(root, f + "spr/fonts.spr", SpriteFileBytes({{"s", {SImage(8, 2)}}}));
    // The first screen's pictures.
    WriteContentFile(root, f + "spr/splash.spr", SpriteFileBytes({{"splash", {SImage(64, 48)}}}));
    // Leaving the place out lets a caller do without it or write it elsewhere with
    // WriteLoadingPlace.
    if (data.bLoadingPlace)
        WriteContentFile(root, f + "place/global_loading.place", LoadingPlace(data));
}

void WriteLoadingPlace(const std::string& root, const std::string& path, const SGameData& data) {
    // The path is taken relative to the root as it is; data.folder is not put in front.
    WriteContentFile(root, path, LoadingPlace(data));
}

std::string GameLocaleXml(bool bTitle, const char* pLeaveOutFont) {
    std::string xml = "<locales><locale lang=\"EN\"><strings>";
    // Without the title the rest of the locale stays the same, so a caller can have just that
    // string absent.
    if (bTitle)
        xml += "<string id=\"WINDOW_TITLE\">Game Title</string>";
    xml += "<string id=\"ACHIEV_1_FACEBOOK\">{*actor*} found it</string></strings><fonts>";
    return xml + GameLocaleFonts(pLeaveOutFont) + "</fonts></locale></locales>";
}

std::string GameLocaleFonts(const char* pLeaveOut) {
    std::string xml;
    // Each font is written once per device value: four devices and four fonts make 16 elements,
    // and leaving out one font removes its four, for 12. The name to leave out is compared as a C
    // string, so it must not be null.
    for (const char* pDevice : {"", "3g", "4", "ipad3"})
        for (const std::string& font : StartupFonts())
            if (font != pLeaveOut)
                xml += "<font id=\"" + font + "\" device=\"" + pDevice +
                       "\" ascent=\"1\" height=\"2\" sprite=\"s\"><char symbol=\"A\"/></font>";
    return xml;
}

}  // namespace Content
