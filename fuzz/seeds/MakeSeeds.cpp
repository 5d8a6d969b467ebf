// Writes the seed corpora of the fuzz harnesses: one small valid file of each kind, made by the engine's own
// writers, so fuzzing starts from what the readers really meet.
//   qv_fuzz_seeds <repo>/fuzz/corpus

#include "fuzz/harnesses/ArchiveLayout.h"
#include "fuzz/harnesses/ConfigLayout.h"
#include "fuzz/harnesses/ScenePlace.h"

#include "engine/app/DemoCommand.h"
#include "engine/app/DemoFile.h"
#include "engine/app/DemoPlayer.h"
#include "engine/graphics/fonts/FontLayout.h"
#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/ConfigFile.h"
#include "engine/core/LocaleManager.h"
#include "engine/core/PlayerProfile.h"
#include "engine/core/MemFile.h"
#include "engine/core/String.h"
#include "engine/graphics/PixelMemory.h"
#include "engine/graphics/image/BitmapIO.h"
#include "engine/graphics/image/ImageBuffer.h"
#include "engine/graphics/image/ImageMemoryStream.h"
#include "engine/graphics/image/PVRFile.h"
#include "engine/graphics/sprites/AnimBitmap.h"
#include "engine/graphics/sprites/AnimSpriteData.h"
#include "engine/graphics/sprites/SprFile.h"
#include "engine/graphics/sprites/SprProfile.h"
#include "engine/scene/ArenaAllocator.h"
#include "engine/scene/BezierController.h"
#include "engine/scene/FloatControllers.h"
#include "engine/scene/RotationController.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneSerialize.h"
#include "engine/scene/ValueControllers.h"
#include "engine/sound/tests/OggTone.h"
#include "tools/content/IvfWriter.h"
#include "sdk/logic/LogicDocument.h"
#include "sdk/particles/GlimLibrary.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceCustomProperties.h"
#include "sdk/place/PlaceGlimObject.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlacePropertyType.h"
#include "sdk/place/PlacePropertyValue.h"
#include "sdk/place/modifiers/PlaceEditableMeshModifier.h"
#include "sdk/place/modifiers/PlaceMeshHotelFlagModifier.h"
#include "sdk/place/modifiers/PlaceMeshMorphModifier.h"
#include "sdk/place/modifiers/PlaceMeshRippleModifier.h"
#include "sdk/place/modifiers/PlaceMeshSplineHighlightModifier.h"
#include "sdk/place/modifiers/PlaceMeshSplineNoiseModifier.h"
#include "sdk/place/modifiers/PlaceMeshSplineRayModifier.h"
#include "sdk/place/modifiers/PlaceMeshWrapModifier.h"
#include "sdk/place/PlaceSceneHolder.h"
#include "tests/support/ByteWriter.h"
#include "tools/content/GlimBuilder.h"
#include "tests/support/GlimFakes.h"
#include "tests/support/LogicFileBuilder.h"
#include "tests/support/PlaceBuilder.h"
#include "tests/support/SprWriter.h"
#include "tools/content/WavWriter.h"
#include "tools/pak/PakWriter.h"

#include <zlib.h>

#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <limits>
#include <utility>
#include <vector>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

namespace {

namespace fs = std::filesystem;

// Shared verdict of the whole run. Writers and checks clear it when something fails and nothing
// sets it back, so one bad seed does not stop the others from being written, and main turns the
// flag into the exit code at the end.
bool g_ok = true;

// The other two overloads end here. The folder is created on demand and an existing file is
// truncated, so a second run replaces the seeds of the first. A stream that could not be opened
// stays failed through the write, so the single test after it reports that case as well as a
// failed write.
void Save(const fs::path& folder, const std::string& name, const void* data, size_t size)
{
    fs::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) {
        std::fprintf(stderr, "qv_fuzz_seeds: cannot write %s\n", (folder / name).c_str());
        g_ok = false;
    }
}

// Saves by the string's length, not up to a terminator, so NUL bytes inside a seed survive. A
// plain literal also lands here through its conversion to std::string, and that conversion stops
// at the first NUL: seeds holding zeros must be built with an explicit length.
void Save(const fs::path& folder, const std::string& name, const std::string& bytes)
{
    Save(folder, name, bytes.data(), bytes.size());
}

// Takes the bytes a writing CArchive has left in a memory file, from its start to its size. The
// caller must have ended the open chunks first, since what is in memory at this moment is what
// becomes the seed.
void Save(const fs::path& folder, const std::string& name, CMemFile& file)
{
    Save(folder, name, file.GetData(), static_cast<size_t>(file.GetSize()));
}

// Builds one archive with the pak tool's own writer. The entries differ in what a reader has to
// cope with: a forward-slash path, a path with capitals, one with a backslash, and an entry of no
// bytes at all. Without withEntries the archive has no entries, which is a case of its own.
void WritePak(const fs::path& folder, const std::string& name, bool scramble, bool withEntries)
{
    Tools::CPakWriter writer;
    writer.SetScramble(scramble);
    if (withEntries) {
        writer.AddData("xml/game.xml", "<game fly_to_inventory_time=\"0.5\"/>");
        writer.AddData("Place/Chapter1/Location1.place", std::string(40, '\x7f'));
        // The length 6 is given because the data ends in two NUL bytes; built from the literal
        // alone the string would stop after the four letters.
        writer.AddData("sounds\\click.ogg", std::string("OggS\0\0", 6));
        writer.AddData("empty.txt", "");
    }
    // The pak writer opens its file by path and does not pass through Save, so the folder has to
    // be made here.
    fs::create_directories(folder);
    std::string error;
    if (!writer.Write((folder / name).string(), error)) {
        std::fprintf(stderr, "qv_fuzz_seeds: %s: %s\n", name.c_str(), error.c_str());
        g_ok = false;
    }
}

void WriteArchives(const fs::path& folder)
{
    using namespace Fuzz;
    // One outer list chunk holds everything up to the last EndChunk: a text chunk, a value chunk,
    // a nested list, a counted chunk and a chunk with its own id. BeginChunk and EndChunk must
    // stay paired, because an EndChunk closes the innermost open chunk and a lost one would shift
    // the nesting of all that follows.
    CMemFile file;
    CArchive archive(&file, true);
    archive.BeginChunk(kListChunk, 1);
    archive.BeginChunk(kTextChunk, 1);
    archive.WriteString("");
    archive.WriteString("Chapter 1");
    // The three strings are empty, short and 300 bytes long; the last is longer than a single
    // length byte can count (255), so it needs a wider length prefix than the other two.
    archive.WriteString(Engine::CString(std::string(300, 's').c_str()));
    archive.EndChunk();
    archive.BeginChunk(kValueChunk, 2);
    archive.WriteInt32(-7);
    archive.WriteUInt32(0xCAFEu);
    archive.WriteInt16(-300);
    archive.WriteInt8(5);
    archive.WriteFloat(1.5f);
    archive.WriteBool(true);
    archive.WriteBoolAsInt(false);
    archive.WritePair32(3, 4);
    archive.WriteVector2(0.25f, -2.0f);
    // This 3 is the length of the raw bytes on the next line. The bytes carry no length of their
    // own, so the two calls must change together.
    archive.WriteUInt32(3);
    archive.WriteBytes("abc", 3);
    archive.EndChunk();
    archive.BeginChunk(kListChunk, 1);
    archive.BeginChunk(kTextChunk, 1);
    archive.WriteString("nested");
    archive.EndChunk();
    archive.EndChunk();
    archive.BeginChunk(kCountChunk, 1);
    // The count comes first and must equal the number of values the loop writes: 3, then 10, -20
    // and 30.
    archive.WriteInt32(3);
    for (int32_t value : {10, -20, 30})
        archive.WriteInt32(value);
    archive.EndChunk();
    archive.BeginChunk(ChunkId('S', 'K', 'I', 'P'), 9);
    archive.WriteInt32(1);
    archive.EndChunk();
    archive.EndChunk();
    Save(folder, "chunks.bin", file);

    // The widest length prefix (7 bytes) needs a string of 65534 bytes or more.
    CMemFile wide;
    CArchive wideArchive(&wide, true);
    wideArchive.BeginChunk(kTextChunk, 1);
    wideArchive.WriteString(Engine::CString(std::string(65534, 'w').c_str()));
    wideArchive.EndChunk();
    Save(folder, "wide_string.bin", wide);
}

void WriteXml(const fs::path& folder)
{
    // The attribute values sit at the edges of the typed getters: a number with a leading space,
    // 4294967295 as the largest 32-bit unsigned value, 99999999999 which no 32-bit integer holds,
    // and 1e39 which is beyond a float but not a double. The two item siblings share a name and
    // differ in their attribute, so a lookup by name has more than one candidate.
    Save(folder, "settings.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!-- tunables -->\n"
         "<game version=\"3\">\n"
         "  <value name=\"fly_to_inventory_time\" type=\"float\" value=\"0.75\"/>\n"
         "  <value name=\"hint_charge_time\" type=\"int\" value=\" -42\" unsigned=\"4294967295\"/>\n"
         "  <value name=\"windowed\" type=\"bool\" value=\"Yes\" other=\"off\"/>\n"
         "  <value name=\"huge\" value=\"99999999999\" exp=\"1e39\" d=\"-2.5e-3\"/>\n"
         "  <text id=\"hello\">Gr&#252;&#223;e &amp; <![CDATA[<raw>]]> \xc3\xa9t\xc3\xa9</text>\n"
         "  <group><item a=\"1\"/><item a=\"2\"/><empty/></group>\n"
         "</game>\n");
    // Ten bytes of little-endian UTF-16: the two-byte order mark, then the four characters of an
    // empty element r, two bytes each. The explicit length is needed since every second byte of
    // the text is zero.
    Save(folder, "utf16.xml", std::string("\xff\xfe<\0r\0/\0>\0", 10));
}

// Gives the profile list a plain engine profile whenever it asks for a new one, so WriteConfig can
// add players without any class of the game. The new object is handed over by raw pointer and the
// caller takes it from there.
class CSeedProfiles : public CStdGamePlayerProfiles {
public:
    Engine::CStdGamePlayerProfile* CreateProfile() override { return new Engine::CStdGamePlayerProfile; }
};

// The payload the configuration harness reads with Serialize, and the whole stored file.
void WriteConfig(const fs::path& folder)
{
    CSeedProfiles profiles;
    profiles.AddProfile("Anna");
    // The second profile is made the active one, so the stored choice is not simply the first
    // entry of the list.
    profiles.SetActiveProfile(profiles.AddProfile("Bob the Brave"));
    // The counter's keys come from the clock: a fixed one keeps the seeds the same from run to run.
    CConfigFile::SetKeyClock([] { return uint64_t{0x0123456789}; });
    // The configuration is given the address of the profile list, so the list must outlive it; it
    // is declared first and therefore destroyed last. The key clock is replaced before this point
    // so that nothing the configuration does can still read the real time.
    CConfigFile config(Fuzz::kConfigFileId, Fuzz::kConfigVersion);
    config.SetProfiles(&profiles);
    config.SetVolume(1, 0.25f);
    CMemFile payload;
    CArchive archive(&payload, true);
    config.Serialize(archive, Fuzz::kConfigVersion);
    Save(folder, "payload.bin", payload);
    // SaveToMemory makes the complete stored file from the same configuration, while the payload
    // above is only what Serialize writes. The two seeds thus describe the same settings, once
    // bare and once in their stored form.
    CMemFile stored;
    config.SaveToMemory(stored);
    Save(folder, "stored.cfg", stored);
}

// A locale document with strings and fonts in two languages, and its binary form from the manager's writer.
void WriteLocale(const fs::path& folder)
{
    // The lists of a font run in parallel and must keep equal lengths: the symbols "abc" go with
    // three x offsets, three y offsets and three advances, and the kerning pairs "ab" and "bc"
    // with two amounts, so a-b gets -1 and b-c gets 0.5. Both languages carry the same three
    // string ids, but only the first has fonts.
    const std::string xml =
        "<locales>"
        "<locale lang=\"EN\"><strings><string id=\"Z\">zed</string>"
        "<string id=\"HELLO\">Hello, \xc3\x9cn\xc3\xaf</string>"
        "<string id=\"EMPTY\"/></strings><fonts>"
        "<font id=\"main\" ascent=\"12\" height=\"16\" sprite=\"fonts/main\" external_leading=\"3\" "
        "texture_padding_left=\"1\" texture_padding_top=\"2\" texture_padding_right=\"3\" "
        "texture_padding_bottom=\"4\" letter_padding_left=\"5\" letter_padding_top=\"6\" "
        "letter_padding_right=\"7\" letter_padding_bottom=\"8\">"
        "<chars symbol=\"abc\" bitmap_offset_x=\"1 -2 3\" bitmap_offset_y=\"0 4 0\" horz_advance=\"5 5.5 -6\"/>"
        "<kern_pairs first=\"ab\" second=\"bc\" amount=\"-1 0.5\"/></font>"
        "<font id=\"aux\" ascent=\"1\" sprite=\"aux\"/></fonts></locale>"
        "<locale lang=\"DE\"><strings><string id=\"HELLO\">Hallo</string><string id=\"Z\">zett</string>"
        "<string id=\"EMPTY\"/></strings></locale>"
        "</locales>";
    // The text form is saved before the manager tries to load it, so the document is on disk to
    // look at even if the conversion below fails.
    Save(folder, "locales.xml", xml);
    try {
        Engine::CLocaleManager manager;
        // The binary seed is made by loading the text just saved and serializing the manager, so
        // both seeds hold the same strings and fonts. The stream reads out of xml, which has to
        // stay alive and unchanged during the load.
        CMemFile source(xml.data(), static_cast<int>(xml.size()));
        manager.LoadFromStream(source, Engine::CString(), nullptr);
        CMemFile binary;
        CArchive archive(&binary, true);
        manager.Serialize(archive);
        Save(folder, "locales.locl", binary);
    } catch (const Engine::CException& e) {
        std::fprintf(stderr, "qv_fuzz_seeds: the locale seed does not load: %s\n", e.GetMessage().CStr());
        g_ok = false;
    }
}

using Engine::Graphics::CBitmapIO;
using Engine::Graphics::CImageBuffer;

// A w x h R8G8B8A8 picture with gradients in every channel; opaque unless withAlpha.
void MakePicture(CImageBuffer& image, int32_t w, int32_t h, bool withAlpha)
{
    // The fields below are overwritten without a look at their old values, so whatever the buffer
    // held is dropped first.
    image.Clear();
    // Four bytes for each pixel. The cast makes the multiplication 64 bits wide from the first
    // factor on, so large sizes do not overflow a 32-bit product.
    image.m_pPixels = Engine::Graphics::AllocatePixels(static_cast<uint64_t>(w) * h * 4);
    image.m_Width = w;
    image.m_Height = h;
    image.m_Format = Engine::Graphics::CPixelFormat::R8G8B8A8;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* p = image.m_pPixels + (static_cast<size_t>(y) * w + x) * 4;
            // Spreads 0 to 255 over the width: with w = 12, x = 0 gives 0, x = 1 gives 23 and x =
            // 11 gives 255. A picture one pixel wide divides by 1 instead of 0; the next line
            // treats the height the same way.
            p[0] = static_cast<uint8_t>(x * 255 / (w > 1 ? w - 1 : 1));
            p[1] = static_cast<uint8_t>(y * 255 / (h > 1 ? h - 1 : 1));
            // Blue wraps around at 256, as at x = 11, y = 5, where 16 * 16 becomes 0, so the
            // picture also has hard edges besides its smooth gradients. Alpha falls by 8 for each
            // column and would wrap only from x = 32 on.
            p[2] = static_cast<uint8_t>((x + y) * 16);
            p[3] = withAlpha ? static_cast<uint8_t>(255 - x * 8) : 255;
        }
}

// Saves what a memory encoder made; a refusal is reported.
void SaveEncoded(const fs::path& folder, const std::string& name, const std::function<uint8_t*(size_t&)>& encode)
{
    // The encoder returns its buffer and sets the size through the reference. Null means that it
    // refused the picture: nothing is saved then, and the run is marked as failed.
    size_t size = 0;
    uint8_t* bytes = encode(size);
    if (bytes == nullptr) {
        std::fprintf(stderr, "qv_fuzz_seeds: the writer refused %s\n", name.c_str());
        g_ok = false;
        return;
    }
    Save(folder, name, bytes, size);
    // The buffers of the memory encoders are released with free, not delete, and belong to whoever
    // called the encoder. Save has already copied the bytes to disk at this point.
    std::free(bytes);
}

// A w x h PSD document of 8-bit planes, raw (0), PackBits (1) or deflated (2), with a transparency plane when
// channels is 4.
std::vector<uint8_t> MakePsd(uint32_t w, uint32_t h, uint16_t channels, uint16_t compression)
{
    // The document is written front to back with no seeking. The fixed header stores the height
    // before the width, then 8 bits for each sample and colour mode 3, which is RGB.
    Content::CByteWriter out;
    out.Tag("8BPS").U16BE(1).Fill(0, 6).U16BE(channels).U32BE(h).U32BE(w).U16BE(8).U16BE(3);
    // Three empty sections, each just a length of zero: colour mode data, image resources, and
    // layers. The merged picture follows them directly.
    out.U32BE(0).U32BE(0).U32BE(0);
    out.U16BE(compression);
    // A PSD stores whole planes one after another, not interleaved pixels. Each plane gets its own
    // step and start, i * (c + 3) + c * 40 modulo 256, so planes read in the wrong order would
    // show.
    std::vector<std::vector<uint8_t>> planes(channels, std::vector<uint8_t>(static_cast<size_t>(w) * h));
    for (uint16_t c = 0; c < channels; ++c)
        for (size_t i = 0; i < planes[c].size(); ++i)
            planes[c][i] = static_cast<uint8_t>(i * (c + 3) + c * 40);
    if (compression == 0) {
        for (const auto& plane : planes)
            out.Bytes(plane.data(), plane.size());
    } else if (compression == 1) {
        // Every row one literal packet (w <= 128).
        for (uint16_t c = 0; c < channels; ++c)
            for (uint32_t y = 0; y < h; ++y)
                out.U16BE(static_cast<uint16_t>(w + 1));
        // In PackBits a leading byte n below 128 announces n + 1 literal bytes, hence w - 1. For w
        // = 5 a row is the byte 4 and five samples, six bytes in all, which is the w + 1 entered
        // for that row in the length table. The table covers all rows of all planes and must come
        // before the first row.
        for (const auto& plane : planes)
            for (uint32_t y = 0; y < h; ++y)
                out.U8(static_cast<uint8_t>(w - 1)).Bytes(plane.data() + y * w, w);
    } else {
        for (const auto& plane : planes) {
            // compressBound gives the largest size the deflated plane can need, so the buffer is
            // big enough for any content. compress then overwrites packedSize with the real
            // length, and only that many bytes go into the document.
            uLongf packedSize = compressBound(static_cast<uLong>(plane.size()));
            std::vector<uint8_t> packed(packedSize);
            compress(packed.data(), &packedSize, plane.data(), static_cast<uLong>(plane.size()));
            out.Bytes(packed.data(), packedSize);
        }
    }
    return out.Data();
}

// Decoder inputs: variant, width - 1, height - 1, then the blocks (here cut from a container the writer made).
std::string DecoderInput(uint8_t variant, uint8_t w, uint8_t h, const std::string& blocks)
{
    // Sizes are stored minus one, so that a byte of 0 still means one pixel: variant 4 at 9 x 6
    // begins with the bytes 4, 8, 5. A size of 0 must not be passed, since it would wrap to 255
    // and mean 256.
    return std::string{static_cast<char>(variant), static_cast<char>(w - 1), static_cast<char>(h - 1)} + blocks;
}

// The counterpart of SaveEncoded for callers that cut the result up. A refusal gives an empty
// string and is not reported here: WriteImages makes the same encoder calls through SaveEncoded
// earlier, and those report it.
std::string Encode(const std::function<uint8_t*(size_t&)>& encode)
{
    size_t size = 0;
    uint8_t* bytes = encode(size);
    std::string out(reinterpret_cast<const char*>(bytes), bytes ? size : 0);
    std::free(bytes);
    return out;
}

void WriteImages(const fs::path& root)
{
    CImageBuffer opaque;
    CImageBuffer alpha;
    // Neither picture is a whole number of 4 x 4 blocks in both directions (12 x 7 and 9 x 6), so
    // the block formats have to deal with partly filled blocks at the edges.
    MakePicture(opaque, 12, 7, false);
    MakePicture(alpha, 9, 6, true);
    SaveEncoded(root / "png", "rgba.png", [&](size_t& n) { return CBitmapIO::EncodePNG(alpha, true, -1, n); });
    SaveEncoded(root / "png", "rgb.png", [&](size_t& n) { return CBitmapIO::EncodePNG(opaque, false, -1, n); });
    SaveEncoded(root / "png", "grey.png", [&](size_t& n) { return CBitmapIO::EncodePNG(opaque, false, 1, n); });
    SaveEncoded(root / "jpeg", "rgb.jpg", [&](size_t& n) { return CBitmapIO::EncodeJPEG(opaque, 80, -1, n); });
    SaveEncoded(root / "jpeg", "grey.jpg", [&](size_t& n) { return CBitmapIO::EncodeJPEG(opaque, 50, 0, n); });
    SaveEncoded(root / "jpeg2000", "rgb.jp2",
                [&](size_t& n) { return CBitmapIO::EncodeJPEG2000(opaque, 0.0f, -1, n); });
    SaveEncoded(root / "jpeg2000", "grey.jp2",
                [&](size_t& n) { return CBitmapIO::EncodeJPEG2000(opaque, 20.0f, 2, n); });
    SaveEncoded(root / "tga", "rgba.tga", [&](size_t& n) { return CBitmapIO::EncodeTGA(alpha, n); });
    // The three PSD seeds cover the three ways MakePsd stores its planes. The PackBits one has
    // three channels, the raw and the deflated one four, so transparency planes occur both plain
    // and compressed.
    for (uint16_t compression = 0; compression < 3; ++compression) {
        const std::vector<uint8_t> psd = MakePsd(5, 3, compression == 1 ? 3 : 4, compression);
        Save(root / "psd", "rgb" + std::to_string(compression) + ".psd", psd.data(), psd.size());
    }
    // The variants 0, 2 and 4 give the file names dxt1, dxt3 and dxt5; the same numbers go into
    // the first byte of the decoder inputs made further down.
    for (int32_t variant : {0, 2, 4})
        SaveEncoded(root / "dds", "dxt" + std::to_string(variant + 1) + ".dds",
                    [&](size_t& n) { return CBitmapIO::EncodeDDS(alpha, variant, n); });
    SaveEncoded(root / "dds", "etc1.dds", [&](size_t& n) { return CBitmapIO::EncodeETC(opaque, n); });
    // No PVRTC encoder exists here: an 8 x 8 file of either depth through the header's own writer, with blocks of
    // every byte value (any bits are valid PVRTC data). Both need 2 x 2 blocks of 8 bytes.
    std::string pvrtcBlocks;
    // 32 bytes, four blocks of 8, from a simple sequence: 5, 78, 151, 224, then 297 which is cut
    // to 41. The sequence is fixed, so the seed is the same on each run.
    for (int i = 0; i < 32; ++i)
        pvrtcBlocks.push_back(static_cast<char>(i * 73 + 5));
    using Engine::Graphics::CPVRHeader;
    // Both depths can share the 32 bytes. At 4 bits per pixel an 8 x 8 picture is 2 x 2 blocks of
    // 4 x 4 pixels. At 2 bits a block covers 8 x 4 pixels, which would make 1 x 2 blocks, but the
    // least PVRTC allows is 2 x 2, so the size is the same.
    for (bool four : {true, false}) {
        CPVRHeader header;
        header.m_Width = 8;
        header.m_Height = 8;
        header.m_PixelFormatFlags = four ? CPVRHeader::PIXEL_PVRTC4 : CPVRHeader::PIXEL_PVRTC2;
        header.m_BitsPerPixel = four ? 4 : 2;
        header.m_DataSize = static_cast<uint32_t>(pvrtcBlocks.size());
        Engine::Graphics::CImageMemoryStream stream;
        // The header has to be complete before it is written, data size included, because the
        // blocks are appended right behind it in the same stream.
        header.Write(stream);
        stream.Write(pvrtcBlocks.data(), pvrtcBlocks.size());
        Save(root / "pvr", four ? "pvrtc4.pvr" : "pvrtc2.pvr", stream.GetData(), static_cast<size_t>(stream.GetSize()));
        // The same blocks without the container, for the harness that calls the block decoder
        // directly; here the depth is told by the variant byte, 0 for four bits and 1 for two.
        Save(root / "pvrtc", four ? "pvrtc4.bin" : "pvrtc2.bin", DecoderInput(four ? 0 : 1, 8, 8, pvrtcBlocks));
    }
    SaveEncoded(root / "fimg", "rgba.fimg", [&](size_t& n) { return CBitmapIO::EncodeFIMG(alpha, n); });

    // Blocks for the decoders, from the containers above (their headers are 128 and 52 bytes).
    for (int32_t variant : {0, 2, 4}) {
        const std::string dds = Encode([&](size_t& n) { return CBitmapIO::EncodeDDS(alpha, variant, n); });
        // The test keeps substr within the string, which would throw if it were shorter than 128
        // bytes, and passes over the empty string of a refused encoding. At 9 x 6 the picture
        // needs 3 x 2 blocks: 48 bytes at 8 bytes a block for dxt1, 96 at 16 for the other two.
        if (dds.size() > 128)
            Save(root / "dxt", "dxt" + std::to_string(variant + 1) + ".bin",
                 DecoderInput(static_cast<uint8_t>(variant), 9, 6, dds.substr(128)));
    }
    // The ETC container is cut at byte 128 too. Its picture is 12 x 7, so 3 x 2 blocks of 8 bytes
    // are needed, and the size passed to DecoderInput must stay that of the picture encoded here.
    const std::string etc = Encode([&](size_t& n) { return CBitmapIO::EncodeETC(opaque, n); });
    if (etc.size() > 128)
        Save(root / "etc", "etc1.bin", DecoderInput(0, 12, 7, etc.substr(128)));
    // No ATC writer exists here: blocks of every byte value stand in.
    std::string atc;
    for (int i = 0; i < 48; ++i)
        atc.push_back(static_cast<char>(i * 37 + 11));
    // A picture of 8 x 4 pixels is two blocks. Without alpha a block takes 8 bytes, so 16 are cut
    // from the sequence; with alpha it takes 16, so 32 are.
    Save(root / "atc", "rgb.bin", DecoderInput(0, 8, 4, atc.substr(0, 16)));
    Save(root / "atc", "alpha.bin", DecoderInput(2, 8, 4, atc.substr(0, 32)));
}

// Reads an image seed with the reader of its folder (the containers decoded).
bool Loads(const std::string& reader, const std::string& bytes)
{
    using Engine::Graphics::CImageMemoryStream;
    // The folder name chooses the reader: the three container formats go to their own readers and
    // the remaining folders to the general Load. Success also needs pixels in the image, so a
    // reader that accepts a file but leaves it empty counts as a failure.
    CImageBuffer image;
    CImageMemoryStream stream(bytes.data(), bytes.size());
    bool ok = false;
    if (reader == "dds") {
        ok = CBitmapIO::ReadDDS(image, stream, true, nullptr);
        // The dds folder also holds the ETC seed. ReadDDS may have moved its stream before
        // refusing the file, so ReadETC gets a second stream that starts at byte 0 again; it is
        // only asked when ReadDDS said no.
        CImageMemoryStream again(bytes.data(), bytes.size());
        ok = ok || CBitmapIO::ReadETC(image, again, true, nullptr);
    } else if (reader == "pvr") {
        ok = CBitmapIO::ReadPVR(image, stream, true, nullptr);
    } else if (reader == "fimg") {
        ok = CBitmapIO::ReadFIMG(image, stream, true, nullptr);
    } else {
        Engine::Graphics::CImageLoadOptions options;
        ok = CBitmapIO::Load(stream, image, options);
    }
    return ok && image.m_pPixels != nullptr;
}

// Every image seed must load, or fuzzing would start from a refused file.
void CheckImageSeeds(const fs::path& root)
{
    // Only folders with complete image files are listed; the bare block inputs for the decoders
    // have no reader in Loads. These folders must already exist, as a directory_iterator throws on
    // an absent one, so WriteImages has to run first.
    for (const char* reader : {"png", "jpeg", "jpeg2000", "tga", "psd", "dds", "pvr", "fimg"}) {
        // Goes through whatever lies in the folder, not just the names written by this run. A file
        // left there by an earlier run or put there by hand is read too, and makes the run fail if
        // it does not load.
        for (const fs::directory_entry& entry : fs::directory_iterator(root / reader)) {
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (!Loads(reader, bytes)) {
                std::fprintf(stderr, "qv_fuzz_seeds: %s does not load\n", entry.path().c_str());
                g_ok = false;
            }
        }
    }
}

// A recorded session through the demo commands' own serializers: the video mode, then two frames of input, steps,
// draws and a random check, in the current format and in the oldest (four-byte kinds, no last-step flag).
void WriteDemo(const fs::path& folder, const std::string& name, uint32_t version)
{
    using namespace Engine;
    // The file begins with the magic, the version and one further number, and after that it is a
    // plain row of commands. The same version value steers the header, the width of the command
    // kinds and each command's own fields, so it must reach all three.
    CMemFile file;
    CArchive archive(&file, true);
    archive.WriteUInt32(DemoFile::kMagic);
    archive.WriteUInt32(version);
    archive.WriteUInt32(0x1234567u);
    // One snapshot is passed to the Serialize of every command, and each input command starts as a
    // copy of it. The order of the put calls is therefore part of the format and must be that of a
    // session.
    CDemoInputSnapshot previous;
    // Writes a command as its kind followed by its body. Using this one lambda for all of them
    // keeps the kind and the body together; the kind must match the class of the command, since it
    // is all the file says about what comes next.
    const auto put = [&](uint32_t kind, CDemoCommand& command) {
        DemoFile::WriteSmallWord(archive, kind, version);
        command.Serialize(previous, archive, version);
    };
    CDemoCommandVideoMode mode;
    mode.m_nWidth = 1024;
    mode.m_nHeight = 768;
    mode.m_nWindowWidth = 800;
    mode.m_nWindowHeight = 600;
    mode.m_nFlags = CDemoCommandVideoMode::FLAG_TRUE_COLOUR;
    put(DemoFile::KIND_VIDEO_MODE, mode);
    // Each pass writes seven commands: frame, input, update, step, end of steps, random check and
    // draw. With the video mode in front that makes 1 + 2 * 7 = 15, the count CheckOtherSeeds
    // expects; a command added here must be added there.
    for (int frame = 0; frame < 2; ++frame) {
        CDemoCommandFrame start;
        put(DemoFile::KIND_FRAME, start);
        CDemoCommandInput input;
        input.m_snapshot = previous;
        input.m_snapshot.m_nWidth = 1024;
        input.m_snapshot.m_nHeight = 768;
        // The position and the movement agree with each other: x is 100 with dx 0 in the first
        // frame, and 107 with dx 7 in the second. Key 30 is down in the first frame and up again
        // in the second, so both changes of a key are recorded.
        input.m_snapshot.m_x = 100 + frame * 7;
        input.m_snapshot.m_y = 50;
        input.m_snapshot.m_dx = frame * 7;
        input.m_snapshot.m_nWheel = frame;
        input.m_snapshot.m_buttons[0] = static_cast<uint8_t>(frame);
        input.m_snapshot.m_keys[30] = static_cast<uint8_t>(frame == 0 ? 0x80 : 0);
        // The snapshot was copied from the shared one, so its lists are emptied first. Otherwise
        // events and touches it already held would be written again in front of the new ones.
        input.m_snapshot.m_events.clear();
        input.m_snapshot.m_events.push_back({CKeyEvent::KEY_DOWN, 30, 0});
        input.m_snapshot.m_events.push_back({CKeyEvent::CHARACTER, 0, u'a'});
        input.m_snapshot.m_touches.clear();
        CTouchPoint touch;
        touch.m_x = 3;
        touch.m_y = 4;
        input.m_snapshot.m_touches.push_back(touch);
        put(DemoFile::KIND_INPUT, input);
        CDemoCommandUpdate update;
        update.m_fTime = 0.5 + frame / 60.0;
        update.m_fElapsed = 1 / 60.0;
        put(DemoFile::KIND_UPDATE, update);
        CDemoCommandStep step;
        // The step and the end of steps take the time of the update they belong to: 0.5 in the
        // first frame, a sixtieth of a second more in the second.
        step.m_fTime = update.m_fTime;
        step.m_fStep = 0.01;
        step.m_bLastStep = true;
        put(DemoFile::KIND_STEP, step);
        CDemoCommandEndSteps end;
        end.m_fTime = update.m_fTime;
        put(DemoFile::KIND_END_STEPS, end);
        CDemoCommandSyncRandom sync;
        sync.m_nCount = 17u + static_cast<uint32_t>(frame);
        put(DemoFile::KIND_SYNC_RANDOM, sync);
        CDemoCommandDraw draw;
        put(DemoFile::KIND_DRAW, draw);
    }
    Save(folder, name, file);
}

// Gives a page w x h pixels of a pattern with a graded alpha.
AnimSDK::CAnimBitmap* AddPage(SprSDK::CSprFile& file, SprSDK::CSprProfile* pProfile, int32_t w, int32_t h,
                              uint8_t seed)
{
    AnimSDK::CAnimBitmap* pImage = file.CreateImage();
    CImageBuffer& image = *pImage;
    image.Clear();
    image.m_pPixels = Engine::Graphics::AllocatePixels(static_cast<uint64_t>(w) * h * 4);
    // The pixels were allocated for this image, so it must be marked as their owner. With the flag
    // set they would count as borrowed memory.
    image.m_bPixelsNotOwned = false;
    image.m_Width = w;
    image.m_Height = h;
    image.m_Format = Engine::Graphics::CPixelFormat::R8G8B8A8;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* p = image.m_pPixels + (static_cast<size_t>(y) * w + x) * 4;
            // The seed shifts the red channel and fills the blue one, so the pages can be told
            // apart. The widest page has 16 columns, so red reaches at most 15 * 16 + 1 = 241 and
            // does not wrap.
            p[0] = static_cast<uint8_t>(x * 16 + seed);
            p[1] = static_cast<uint8_t>(y * 16);
            p[2] = seed;
            p[3] = static_cast<uint8_t>(255 - x * 8);
        }
    // The profile says how the page is stored, so it is set before the file receives the image. It
    // was created by the same file, which must therefore outlive the use of this pointer.
    pImage->m_pProfile = pProfile;
    file.AddImage(pImage);
    return pImage;
}

// A sprite file from the engine's body writer: pages in PNG, JPEG with an alpha block, and raw pixels, and two
// sprites whose frame parts cut them. Every image's blocks also become an input of the image decoder harness.
void WriteSprites(const fs::path& sprFolder, const fs::path& imageFolder)
{
    using namespace SprSDK;
    CSprFile file;
    // Each profile fixes the storage of one page: PNG, JPEG with a separate alpha format, and raw
    // pixels. The numbers are the format codes of the sprite file and are stored in it, so
    // changing one changes which decoder the seed reaches.
    CSprProfile* pPng = file.AddProfile();
    pPng->m_ImageFormat = 6;
    pPng->m_Name = "png";
    CSprProfile* pJpeg = file.AddProfile();
    pJpeg->m_ImageFormat = 2;
    pJpeg->m_AlphaFormat = 8;
    CSprProfile* pRaw = file.AddProfile();
    pRaw->m_ImageFormat = 17;
    pRaw->m_RawPixelFormat = 0;
    // The order of these calls fixes the indices in m_Images: 0 is the PNG page of 16 x 8, 1 the
    // JPEG page of 8 x 8, 2 the raw page of 4 x 4. The sprite parts below and the names page0.bin
    // to page2.bin rely on it.
    AddPage(file, pPng, 16, 8, 1);
    AddPage(file, pJpeg, 8, 8, 2);
    AddPage(file, pRaw, 4, 4, 3);

    CAnimSpriteData* pWalk = file.CreateSprite();
    pWalk->m_Name = "walk";
    pWalk->m_Animation.m_FrameRate = 24.0f;
    pWalk->m_Animation.m_bPingPong = true;
    pWalk->SetScale(512);
    CSprFrame& frame = pWalk->m_Frames.emplace_back(pWalk);
    frame.m_Width = 30;
    frame.m_Height = 20;
    CSprFramePart& rotated = frame.m_Parts.emplace_back();
    // This part cuts 8 x 6 pixels out of the 8 x 8 JPEG page, with an offset, a rotation and a
    // mesh of its own. Each vertex is a position followed by a texture position, and the three
    // indices join them to one triangle.
    rotated.m_pImage = file.m_Images[1];
    rotated.m_Right = 8;
    rotated.m_Bottom = 6;
    rotated.m_OffsetX = 5;
    rotated.m_bRotated = true;
    rotated.m_MeshVertices = {{0, 0, 0.25f, 0.5f}, {10, 0, 0.75f, 0.5f}, {0, 4, 0.25f, 1.0f}};
    rotated.m_MeshIndices = {0, 1, 2};
    // Adding a second part may move the first one in memory, so everything set through the
    // reference rotated has to be set before this line.
    CSprFramePart& plain = frame.m_Parts.emplace_back();
    plain.m_pImage = file.m_Images[0];
    plain.m_Right = 16;
    plain.m_Bottom = 8;
    file.AddSprite(pWalk);
    CAnimSpriteData* pIdle = file.CreateSprite();
    pIdle->m_Name = "idle";
    // The shortest sprite possible here: one frame with one part, of which only the page is set.
    // The part keeps its default rectangle, unlike the two parts of the other sprite.
    pIdle->m_Frames.emplace_back(pIdle).m_Parts.emplace_back().m_pImage = file.m_Images[2];
    file.AddSprite(pIdle);
    try {
        const std::vector<uint8_t> bytes = TestSupport::WriteSprBytes(file);
        Save(sprFolder, "pages.spr", bytes.data(), bytes.size());
        // A file with no profiles, images or sprites goes through the same writer, so the reader
        // also gets to see all of its counts at zero.
        CSprFile empty;
        const std::vector<uint8_t> none = TestSupport::WriteSprBytes(empty);
        Save(sprFolder, "empty.spr", none.data(), none.size());
        for (size_t i = 0; i < file.m_Images.size(); ++i) {
            AnimSDK::CEncodedImage record;
            file.m_Images[i]->Serialize(record);
            Content::CByteWriter out;
            // The image block is preceded by its length and the alpha block follows with none:
            // whatever remains after the image is the alpha. Only a page whose record has an alpha
            // block gets that tail.
            out.U32(static_cast<uint32_t>(record.m_ImageSize));
            out.Bytes(record.m_pImage, record.m_ImageSize);
            if (record.m_pAlpha)
                out.Bytes(record.m_pAlpha, record.m_AlphaSize);
            Save(imageFolder, "page" + std::to_string(i) + ".bin", out.Data().data(), out.Size());
        }
    } catch (const Engine::CException& e) {
        std::fprintf(stderr, "qv_fuzz_seeds: the sprite writer failed: %s\n", e.GetMessage().CStr());
        g_ok = false;
    }
}

// Kerning tables as fonts store them, big-endian; byte 0 of each input picks the parser (0 'kern', 1 'GPOS').
// No font writer exists here, so they are laid out field by field. The glyphs are those the harness wants:
// 10 + n for the letter 'A' + n.
void WriteFontTables(const fs::path& folder)
{
    Content::CByteWriter kern;
    kern.U8(0);
    // Left glyph, right glyph and a signed 16-bit adjustment: A and V by 0xFFB0 = -80, T and A by
    // 0xFFC4 = -60, K with itself by 12. The letters follow from glyph minus 10, so 31 is the 22nd
    // letter, V.
    const uint16_t pairs[][3] = {{10, 31, 0xFFB0}, {29, 10, 0xFFC4}, {20, 20, 12}};
    kern.U16BE(0).U16BE(1);
    // The length is the 14 bytes of this subtable header plus 6 for each of the three pairs, 32 in
    // all. The three numbers after the pair count depend on it: the largest power of two not above
    // 3 is 2, so 2 * 6 = 12, its exponent 1, and the remainder 18 - 12 = 6.
    kern.U16BE(0).U16BE(14 + 6 * 3).U16BE(0x0001).U16BE(3).U16BE(12).U16BE(1).U16BE(6);
    for (const auto& pair : pairs)
        kern.U16BE(pair[0]).U16BE(pair[1]).U16BE(pair[2]);
    Save(folder, "kern.bin", kern.Data().data(), kern.Size());

    // One "kern" feature with one pair-adjustment lookup of two subtables: glyph pairs (format 1) and class pairs
    // (format 2).
    Content::CByteWriter pairPos1;
    // Offsets count from the start of the subtable. These six fields take 12 bytes, so the
    // coverage is at 12; it takes 6 bytes, so the pair set is at 18. The value format 0x0004 means
    // that each pair stores just one number, the change of the horizontal advance.
    pairPos1.U16BE(1).U16BE(12).U16BE(0x0004).U16BE(0).U16BE(1).U16BE(18);
    pairPos1.U16BE(1).U16BE(1).U16BE(10);                      // coverage: glyph 10
    // Two pairs with glyph 10 on the left: A and B by 0xFFCE = -50, and A and V by 0xFFF6 = -10.
    // Together with its count the set takes 10 bytes, which makes the subtable 28 bytes long.
    pairPos1.U16BE(2).U16BE(11).U16BE(0xFFCE).U16BE(31).U16BE(0xFFF6);  // pair set of two
    Content::CByteWriter pairPos2;
    // Eight fields take 16 bytes and the 2 x 2 values another 8, so the coverage is at 24. It is 8
    // bytes long, which puts the first classes at 32, and these take 10 bytes, which puts the
    // second classes at 42. Any field added must move the offsets behind it.
    pairPos2.U16BE(2).U16BE(24).U16BE(0x0004).U16BE(0).U16BE(32).U16BE(42).U16BE(2).U16BE(2);
    // One value for each first class and each second class, row by row, so the last one belongs to
    // class 1 with class 1. Glyphs 12 and 13 on the left and 10 and 11 on the right have that
    // class, which gives 2 * 2 = 4 pairs.
    pairPos2.U16BE(0).U16BE(0).U16BE(0).U16BE(0xFFEC);         // class 1 x class 1 = -20
    pairPos2.U16BE(1).U16BE(2).U16BE(12).U16BE(13);             // coverage: glyphs 12, 13
    pairPos2.U16BE(1).U16BE(12).U16BE(2).U16BE(1).U16BE(1);     // first classes from glyph 12
    pairPos2.U16BE(2).U16BE(1).U16BE(10).U16BE(11).U16BE(1);    // second classes: glyphs 10-11 in class 1
    Content::CByteWriter lookup;
    // The lookup header has five fields, 10 bytes, so the first subtable starts at 10 and the
    // second right behind it at 10 + 28 = 38. The second offset is computed from the size, so the
    // first subtable may grow without an edit here.
    lookup.U16BE(2).U16BE(0).U16BE(2).U16BE(10).U16BE(static_cast<uint16_t>(10 + pairPos1.Size()));
    lookup.Bytes(pairPos1.Data().data(), pairPos1.Size()).Bytes(pairPos2.Data().data(), pairPos2.Size());
    Content::CByteWriter gpos;
    gpos.U8(1);
    // The offsets count from this version field, not from the selector byte in front of it. The
    // header takes 10 bytes, the script list 2 and the feature list 14, so the lists start at 10,
    // 12 and 26.
    gpos.U32BE(0x00010000).U16BE(10).U16BE(12).U16BE(26);
    gpos.U16BE(0);                                                // an empty script list
    gpos.U16BE(1).Tag("kern").U16BE(8).U16BE(0).U16BE(1).U16BE(0);  // feature list
    gpos.U16BE(1).U16BE(4);                                       // lookup list
    gpos.Bytes(lookup.Data().data(), lookup.Size());
    Save(folder, "gpos.bin", gpos.Data().data(), gpos.Size());
}

// Sound files: PCM of 8 and 16 bits, mono and stereo, IMA ADPCM of both channel counts, and Ogg Vorbis tones; a
// fraction of a second each.
void WriteSounds(const fs::path& folder)
{
    using namespace TestSupport;
    using namespace Content;
    // A saw wave between -15000 and 14999, well within 16 bits: it rises by 157 for each sample
    // and falls back at i = 192, where 30144 wraps to 144 and gives -14856. The sudden drop gives
    // the ADPCM encoder a step it cannot follow at once.
    std::vector<int16_t> ramp(400);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<int16_t>(static_cast<int>(i * 157 % 30000) - 15000);
    Save(folder, "pcm16_mono.wav", WriteWav(PcmWav(1, 16, 22050, Pcm16(ramp))).Str());
    Save(folder, "pcm16_stereo.wav", WriteWav(PcmWav(2, 16, 44100, Pcm16(ramp))).Str());
    std::string bytes8(300, '\0');
    for (size_t i = 0; i < bytes8.size(); ++i)
        bytes8[i] = static_cast<char>(i * 7);
    SWavFile pcm8 = PcmWav(2, 8, 11025, bytes8);
    // Adds a chunk that is neither the format nor the sample data, so a reader that expects only
    // those two has to step over it.
    pcm8.between.push_back({"LIST", "info"});
    Save(folder, "pcm8_stereo_list.wav", WriteWav(pcm8).Str());
    // The block size, 36 or 40, is given twice and must be the same in both: the encoder cuts the
    // samples into such blocks and the header tells the reader their size. A mono block has a
    // 4-byte header and 32 bytes of data, a stereo block a 4-byte header for each channel and the
    // same 32 bytes.
    Save(folder, "ima_mono.wav", WriteWav(ImaAdpcmWav(1, 36, 22050, EncodeImaAdpcm(ramp, 1, 36))).Str());
    Save(folder, "ima_stereo.wav", WriteWav(ImaAdpcmWav(2, 40, 22050, EncodeImaAdpcm(ramp, 2, 40))).Str());
    Save(folder, "tone_mono.ogg", MakeOggTone(1, 8000, 600));
    Save(folder, "tone_stereo.ogg", MakeOggTone(2, 11025, 1200));
}

// The sample bank in the shapes of "xml/sound.xml": root settings, parts with effects and music using every
// attribute, value lists with ranges and several pairs.
void WriteSoundBank(const fs::path& folder)
{
    // Number pairs are written with a comma as well as with a slash, switches as yes, no, off and
    // 1, and channels as 3 and as 0. The second part has a sample with just an id and a file, so
    // the defaults of all other attributes are taken too. The sounds themselves are only named.
    Save(folder, "sound.xml",
         "<sounds music_fade_duration=\"1.5\" music_cross_fade=\"off\" file_prefix=\"snd/\">\n"
         " <parts>\n"
         "  <part name=\"menu\">\n"
         "   <sample id=\"click\" file=\"click\" volume=\"80,100\" pan=\"-50/50\" channels=\"3\" delay=\"0.1\"\n"
         "           post_delay=\"0,0.2\" music_fade_depth=\"40\" music_fade_out_duration=\"0.5\"\n"
         "           music_fade_in_duration=\"1\" music_fade_duration=\"2\" loop=\"no\" pause_during_loading=\"yes\"/>\n"
         "   <sample id=\"loop\" file=\"wind\" channels=\"0\" loop=\"yes\" music_fade_volume=\"30\"/>\n"
         "   <music id=\"music\" file=\"theme\" start_time=\"2.5\" preload=\"1\" volume=\"90\"/>\n"
         "   <music id=\"rain\" file=\"rain\" loop=\"no\"/>\n"
         "  </part>\n"
         "  <part name=\"level\"><sample id=\"door\" file=\"door\"/></part>\n"
         " </parts>\n"
         "</sounds>\n");
}

// Two VP8 clips from libvpx's encoder: a few frames of 32 x 24, and one of an odd size.
void WriteVideos(const fs::path& folder)
{
    // std::exception is caught here, not just the engine's own type, since the encoder is not part
    // of the engine. At 17 x 9 the picture has odd sides, so its chroma planes must be rounded up
    // to 9 x 5, which an even size would not test.
    try {
        Save(folder, "clip.ivf", Content::WriteIvf(Content::EncodeClip(32, 24, 4)).Str());
        Save(folder, "odd.ivf", Content::WriteIvf(Content::EncodeClip(17, 9, 2)).Str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qv_fuzz_seeds: the VP8 encoder failed: %s\n", e.what());
        g_ok = false;
    }
}

// Constructs a T inside memory taken from the arena, and tells the object which arena it lives in.
// The memory belongs to the arena, so the result must not be deleted with delete. Callers hold it
// in a CRefPtr or hand it straight to an owner.
template <class T>
T* NewIn(Engine::Scene::CObjectArena& arena)
{
    Engine::Scene::CArenaAllocator allocator(&arena);
    return new (allocator.Allocate(sizeof(T))) T(Engine::Scene::CCreationParams{&arena, nullptr});
}

// A scene with two sub-scenes: intervals, every value controller (a motion path with key points among them), an
// ease and a multiplier curve list, and one controller shared by both sub-scenes.
void WriteScene(const fs::path& folder)
{
    using namespace Engine::Scene;
    // The holder detaches the objects from each other before its arena goes; the pointers below go first.
    PlaceSDK::CPlaceSceneHolder holder;
    // The objects below come from this holder's arena and go into this holder's scene, so both
    // share one lifetime. CreateScene has to come before the scene is taken, since GetScene is
    // dereferenced right away.
    holder.CreateScene();
    CObjectArena& arena = holder.GetArena();
    CScene& scene = *holder.GetScene();
    scene.SetSceneName("Main");
    scene.GetTime().dEnd = 12.5;
    Engine::CRefPtr<CSubScene> first(NewIn<CSubScene>(arena));
    first->SetSceneName("Intro");
    first->GetIntervals().push_back({"start", 0.0, 2.0});
    first->GetIntervals().push_back({"loop", 2.0, 6.0});
    first->SetLength(6.0);
    Engine::CRefPtr<CSubScene> second(NewIn<CSubScene>(arena));
    second->SetSceneName("Outro");
    // An inactive sub-scene here and a disabled controller further down make sure that both flags
    // are also stored with the value a scene does not usually have.
    second->SetActive(false);
    // The same object is added to both sub-scenes, not two equal ones. The file therefore has to
    // refer to one object from two places, and a reader must give both sub-scenes the same one
    // back.
    Engine::CRefPtr<CVector2Controller> shared(NewIn<CVector2Controller>(arena));
    shared->SetTypedValue({3.0f, 4.0f});
    first->AddObject(shared.Get());
    second->AddObject(shared.Get());
    Engine::CRefPtr<CRGBAController> color(NewIn<CRGBAController>(arena));
    first->AddObject(color.Get());
    Engine::CRefPtr<CEuler3Controller> angles(NewIn<CEuler3Controller>(arena));
    angles->SetEnabled(false);
    first->AddObject(angles.Get());
    Engine::CRefPtr<CVector3Controller> vector3(NewIn<CVector3Controller>(arena));
    second->AddObject(vector3.Get());
    Engine::CRefPtr<CSplineMotionController> path(NewIn<CSplineMotionController>(arena));
    path->SetAmount(25.0f);
    // Three keys along a straight line: (0, 0), (10, 5) and (20, 10). Their handles lie one unit
    // to each side in x, at height 0.
    for (float x : {0.0f, 10.0f, 20.0f}) {
        Engine::Geometry::CSpline::CKeyPoint key;
        key.position = {x, x * 0.5f, 0.0f};
        key.inHandle = {x - 1.0f, 0.0f, 0.0f};
        key.outHandle = {x + 1.0f, 0.0f, 0.0f};
        path->GetSpline().GetSpline().AddKey(key);
    }
    path->GetSpline().SetName("path");
    first->AddObject(path.Get());
    Engine::CRefPtr<CEaseCurveList> ease(NewIn<CEaseCurveList>(arena));
    // An ease curve gives the eased time: a float.
    ease->AddCurve(NewIn<CLinearFloatCtrl>(arena));
    first->AddObject(ease.Get());
    Engine::CRefPtr<CMultCurveList> mult(NewIn<CMultCurveList>(arena));
    // The multiplier curve is a controller of four components, where the ease curve above is a
    // plain float, so the two curve lists hold different kinds.
    mult->AddCurve(NewIn<CVector4Controller>(arena));
    second->AddObject(mult.Get());
    scene.AddSubScene(first.Get());
    scene.AddSubScene(second.Get());
    CMemFile file;
    {
        CArchive archive(&file, true);
        SerializeScene(archive, scene);
    }
    Save(folder, "scene.bin", file);
    // The second seed is a scene as CreateScene leaves it, with nothing added. It has a holder of
    // its own, so no objects of the full scene can get into it.
    PlaceSDK::CPlaceSceneHolder emptyHolder;
    emptyHolder.CreateScene();
    CMemFile emptyFile;
    {
        CArchive archive(&emptyFile, true);
        SerializeScene(archive, *emptyHolder.GetScene());
    }
    Save(folder, "empty.bin", emptyFile);
    holder.ReleaseScene();
    emptyHolder.ReleaseScene();
}

// A new controller of class T holding keys (time, value) in the arena; nobody owns it yet.
template <class T>
T* KeyedIn(Engine::Scene::CObjectArena& arena, std::initializer_list<std::pair<double, float>> keys)
{
    // The keys a new controller may start with are removed first, so the table holds just the
    // listed ones. They are appended in the order given, and each caller lists its times in rising
    // order.
    T* pController = NewIn<T>(arena);
    pController->RemoveKeys(0);
    for (const auto& [dTime, fValue] : keys) {
        Engine::Scene::CFloatKey key;
        key.dTime = dTime;
        key.fValue = fValue;
        pController->AddKeyRecord(key);
    }
    return pController;
}

// Scenes of the scene harness's place (fuzz/harnesses/ScenePlace.h): the point object's wrapper with a colour
// controller whose channels are keyed, a Bezier angle, a rotation table and a position whose x is an eased key
// table; the mesh's wrapper with its modifier list, the morph modifier's wrapper and its targets' keyed weights.
// Then scenes in older layouts: a sub-scene whose objects are stored the older way (parameters first, then the
// object), and a version-259 scene whose sub-scene is stored without a reference.
void WriteAnimationSeeds(const fs::path& root)
{
    using namespace Engine::Scene;
    try {
        QVFuzz::CScenePlace place = QVFuzz::MakeScenePlace();
        CScene& scene = *place.file->GetScene();
        // The controllers must come from the arena of the place's own scene holder, because they
        // are attached to a scene which that holder owns. Another arena could be gone before the
        // scene is.
        CObjectArena& arena = place.file->GetSceneHolder().GetArena();
        Engine::CRefPtr<CSubScene> sub(NewIn<CSubScene>(arena));
        sub->SetSceneName("Glow");
        sub->GetIntervals().push_back({"pulse", 0.0, 4.0});
        sub->SetLength(4.0);
        scene.AddSubScene(sub.Get());

        Engine::CRefPtr<CAnimatable> lamp(place.pPoint->EnsureAnimObject(&arena).Get());
        // Finds the parameter by its name. An unknown name throws and ends in the handler below,
        // so a renamed parameter makes the run fail and cannot quietly leave a seed without its
        // animation.
        auto attach = [](CAnimatable& object, const char* pName, CAnimatable* pController) {
            const int nIndex = object.FindParamIndex(pName);
            if (nIndex < 0)
                throw Engine::CException("no parameter '%s'", pName);
            object.AttachParamController(nIndex, pController);
        };
        CRGBAController* pColor = NewIn<CRGBAController>(arena);
        // Channel i starts at 25 * i, so at 0, 25, 50 and 75, and all four reach 100 at time 4:
        // four tables with different first keys.
        for (int i = 0; i < 4; ++i)
            pColor->AttachParamController(
                i, KeyedIn<CLinearFloatCtrl>(arena, {{0.0, 25.0f * static_cast<float>(i)}, {4.0, 100.0f}}));
        attach(*lamp, "Color", pColor);
        CBezierFloatCtrl* pAngle = KeyedIn<CBezierFloatCtrl>(arena, {{0.0, 0.0f}, {1.5, 90.0f}, {4.0, 45.0f}});
        pAngle->SetORT(kOrtRelativeRepeat, kOrtAfter);
        attach(*lamp, "Angle", pAngle);
        CLinearRotationCtrl* pRotation = NewIn<CLinearRotationCtrl>(arena);
        pRotation->AddKey(2.0, 0);
        pRotation->SetKeyRotation(1, 1.5f, 0.0f, 0.0f, 1.0f);
        attach(*lamp, "Rotation3D", pRotation);
        CVector2Controller* pPosition = NewIn<CVector2Controller>(arena);
        CStepFloatCtrl* pX = KeyedIn<CStepFloatCtrl>(arena, {{0.0, 10.0f}, {1.0, 20.0f}, {3.0, 5.0f}});
        // The ease table maps the times 0 to 4 onto 0 to 2. At time 4 the step table is thus read
        // at 2, between its keys at 1 and 3, so a reader that loses the ease curve would play
        // other values.
        pX->AddEaseCurve(KeyedIn<CLinearFloatCtrl>(arena, {{0.0, 0.0f}, {4.0, 2.0f}}));
        pX->SetORT(kOrtPingPong, kOrtBefore);
        pPosition->AttachParamController(0, pX);
        pPosition->AttachParamController(1, KeyedIn<CLinearFloatCtrl>(arena, {{0.0, -5.0f}, {2.0, 5.0f}}));
        attach(*lamp, "Position", pPosition);
        sub->AddObject(lamp.Get());

        Engine::CRefPtr<CAnimatable> mesh(place.pMesh->EnsureAnimObject(&arena).Get());
        place.pMorph->SetAnimObject();
        // Each of the two targets gets a wrapper of its own and a weight keyed from 0 to 100. The
        // wrapper must exist before a controller can be attached, so SetAnimObject comes before
        // GetAnimObject.
        for (PlaceSDK::CPlaceMeshMorphTarget* pTarget : place.pMorph->GetTargets()) {
            pTarget->SetAnimObject();
            Engine::CRefPtr<PlaceSDK::CPlaceAnimObject> target = pTarget->GetAnimObject();
            attach(*target, "Weight", KeyedIn<CLinearFloatCtrl>(arena, {{0.0, 0.0f}, {4.0, 100.0f}}));
        }
        sub->AddObject(mesh.Get());

        CMemFile file;
        {
            CArchive archive(&file, true);
            SerializeScene(archive, scene);
        }
        Save(root / "scene", "animation.bin", file);
    } catch (const Engine::CException& e) {
        std::fprintf(stderr, "qv_fuzz_seeds: the animation scene failed: %s\n", e.GetMessage().CStr());
        g_ok = false;
    }

    // Chunk sizes of the hand-written layouts below are patched by the archive; readers of these layouts do not
    // need them.
    PlaceSDK::CPlaceSceneHolder holder;
    // This part has its own holder and stands outside the try block above, so the two older
    // layouts are written even when the animated scene failed.
    holder.CreateScene();
    CObjectArena& arena = holder.GetArena();
    auto writeSubSceneAnimatable = [](CArchive& ar) {
        ar.BeginChunk(kChunkAnimatable, 258);
        ar.WriteUInt32(0);
        ar.WriteString("Engine::Scene::CSubScene");
        ar.WriteUInt32(0);
        ar.EndChunk();
    };
    auto writeTime = [](CArchive& ar) {
        ar.BeginChunk(kChunkSceneTime, 257);
        // SerializeDouble works in both directions and takes its value by reference, so even
        // constants need a variable. The same holds for dLength in the layouts below.
        double dStart = 0.0, dEnd = 8.0;
        SerializeDouble(ar, dStart);
        SerializeDouble(ar, dEnd);
        ar.WriteFloat(1.0f);
        ar.WriteUInt32(0);
        ar.WriteBoolAsInt(false);
        ar.EndChunk();
    };
    // One curve serves both files: it is written as the "X" parameter in the first and as the only
    // object of the sub-scene in the second. It is in no scene, so this function itself has to
    // dispose of it at the end.
    Engine::CRefPtr<CLinearFloatCtrl> curve(KeyedIn<CLinearFloatCtrl>(arena, {{0.0, 1.0f}, {2.0, 3.0f}}));
    {
        CMemFile file;
        CArchive ar(&file, true);
        ar.BeginChunk(kChunkScene, kSceneVersion);
        ar.WriteString("Old");
        writeTime(ar);
        ar.WriteUInt32(0);
        ar.WriteUInt32(1);
        // In this layout the sub-scene is announced by its class name and a number, 1000, before
        // its chunks. Its object further down does the same with 1001; the numbers must differ, as
        // they stand for different objects.
        ar.WriteString("Engine::Scene::CSubScene");
        ar.WriteUInt32(1000);
        writeSubSceneAnimatable(ar);
        ar.BeginChunk(kChunkSubScene, 261);
        ar.WriteString("Older");
        ar.WriteUInt32(1);
        double dLength = 8.0;
        SerializeDouble(ar, dLength);
        ar.WriteUInt32(1);
        // One vector controller of the older object layout: its "X" parameter first, then its own chunks.
        ar.WriteString("Engine::Scene::CVector2Controller");
        ar.WriteUInt32(1001);
        // The older object is made of two such chunks. This first one, version 257, carries only
        // the parameters: a count of 1, the name, the curve and an empty end chunk. The next one,
        // version 258, describes the object itself, and the controller's chunk with its two range
        // types comes after it.
        ar.BeginChunk(kChunkAnimatable, 257);
        ar.WriteUInt32(0);
        ar.BeginChunk(kChunkOldParams, 1);
        ar.WriteInt8(1);
        ar.WriteString("Engine::Scene::CVector2Controller");
        ar.WriteUInt32(1);
        ar.WriteString("X");
        curve->Serialize(ar, kSceneVersion);
        ar.BeginChunk(kChunkOldObjectEnd, 1);
        ar.EndChunk();
        ar.EndChunk();
        ar.EndChunk();
        ar.BeginChunk(kChunkAnimatable, 258);
        ar.WriteUInt32(0);
        ar.WriteString("Engine::Scene::CVector2Controller");
        ar.WriteUInt32(0);
        ar.EndChunk();
        ar.BeginChunk(kChunkController, 1);
        ar.WriteUInt32(kOrtLoop);
        ar.WriteUInt32(kOrtPingPong);
        ar.EndChunk();
        ar.EndChunk();
        ar.EndChunk();
        Save(root / "scene", "old_layout.bin", file);
    }
    // Done between the two files and again after the second, so nothing the arena noted while
    // writing one file reaches the next. The curve outlives the call: it is serialized again below
    // and deleted only at the end.
    arena.ClearObjects();
    {
        CMemFile file;
        CArchive ar(&file, true);
        ar.BeginChunk(kChunkScene, 259);
        ar.WriteString("Older");
        writeTime(ar);
        ar.WriteUInt32(0);
        ar.WriteUInt32(1);
        // Here the sub-scene chunk follows its count directly, with no class name or number before
        // it, and the object chunk lies inside the sub-scene chunk, ahead of the name. In the file
        // above it stood in front of that chunk.
        ar.BeginChunk(kChunkSubScene, 262);
        writeSubSceneAnimatable(ar);
        ar.WriteString("Direct");
        ar.WriteUInt32(1);
        double dLength = 2.0;
        SerializeDouble(ar, dLength);
        ar.WriteUInt32(1);
        curve->Serialize(ar, 259);
        ar.EndChunk();
        ar.EndChunk();
        Save(root / "scene", "version259.bin", file);
    }
    arena.ClearObjects();
    // The curve is deleted and its pointer cleared while the holder, whose arena gave it its
    // memory, is still there. The scene is released last.
    curve->DeleteMe();
    curve.Reset();
    holder.ReleaseScene();
}

// Place files from the tests' place writer: objects with a transform, a parent, sprite frames and custom properties of
// every stored kind; and a bare place of no layers.
void WritePlaces(const fs::path& folder)
{
    try {
        TestSupport::CPlaceBuilder place;
        place.Object("door").At(10, 20).Size(64, 32).Sprite(3).Int("count", 4).Bool("open", true)
            .Float("speed", 1.5f).String("label", "Door");
        // Parent takes the index of an object already added, 0 being the door, so the order of the
        // Object calls matters. The text property is a locale string, a different kind from the
        // door's plain string label.
        place.Object("knob").Parent(0).Scale(2, 2).Pivot(0.5f, 0.5f).LocaleString("text", "DOOR_NAME");
        place.Object("logo-center").Region(2).Define("unused", 1);
        std::vector<uint8_t> bytes = TestSupport::WritePlaceBytes(place.Document(), *place.File()->GetScene());
        Save(folder, "objects.place", bytes.data(), bytes.size());
        Engine::CRefPtr<PlaceSDK::CPlaceFile> pEmpty(new PlaceSDK::CPlaceFile());
        bytes = TestSupport::WritePlaceBytes(pEmpty->GetDocument(), *pEmpty->GetScene());
        Save(folder, "empty.place", bytes.data(), bytes.size());
    } catch (const Engine::CException& e) {
        std::fprintf(stderr, "qv_fuzz_seeds: the place writer failed: %s\n", e.GetMessage().CStr());
        g_ok = false;
    }
}

// A place of three layers: a mesh carrying every modifier kind over a closed spline mask (the morph modifier with two
// targets), point objects parented across the layers, and properties of the number, text and id-set kinds on the
// objects, a layer and the place.
void WriteModifierPlaces(const fs::path& folder)
{
    using namespace PlaceSDK;
    try {
        Engine::CRefPtr<CPlaceFile> pFile(new CPlaceFile());
        CPlaceDocument& document = pFile->GetDocument();
        std::vector<CPlaceLayer*> layers;
        for (const char* sName : {"back", "middle", "front"}) {
            layers.push_back(pFile->CreateLayer(document));
            layers.back()->SetName(sName);
            pFile->AddLayer(document, layers.back(), -1);
        }
        auto* pMesh = Engine::DynamicCast<CPlaceMeshObject>(
            CPlaceDocument::CreateObjectByType(document, CPlaceObject::TYPE_MESH));
        pMesh->SetName("mesh");
        pMesh->GetTransform().size = {100.0f, 80.0f, 0.0f};
        layers[1]->AddObject(pMesh);
        // The outline has five points between 0 and 1. Both handles of each point are placed on
        // the point itself, so no curve is added between the points, and closing the spline joins
        // the last one to the first.
        Engine::Geometry::CSpline& mask = pMesh->EnsureMask();
        for (const auto& [x, y] : std::vector<std::pair<float, float>>{{0.1f, 0.1f}, {0.5f, 0.1f}, {0.9f, 0.2f},
                                                                        {0.8f, 0.9f}, {0.2f, 0.8f}}) {
            Engine::Geometry::CSpline::CKeyPoint key;
            key.position = Engine::Geometry::CVector3{x, y, 0.0f};
            key.inHandle = key.outHandle = key.position;
            mask.AddKey(key);
        }
        mask.SetClosed(true);

        auto* pEditable = new CPlaceEditableMeshModifier(pMesh);
        pEditable->m_vertices = {{0, 0, 0, 0xFFFFFFFFu, 0, 0}, {1, 0, 0, 0xFF00FF00u, 1, 0}, {0, 1, 0, 0x80FFFFFFu, 0, 1}};
        pEditable->m_indices = {0, 1, 2};
        auto* pMorph = new CPlaceMeshMorphModifier(pMesh);
        // The morph modifier has three vertices and each target three positions. The counts must
        // agree, since a target's position belongs to the vertex of the same index. The target
        // with weight 3 is also three times the size of the other.
        pMorph->m_vertices.resize(3);
        pMorph->m_indices = {0, 1, 2};
        for (const float fWeight : {1.0f, 3.0f}) {
            CPlaceMeshMorphTarget* pTarget = pMorph->AddTarget();
            pTarget->m_fWeight = fWeight;
            pTarget->m_positions = {{0, 0, 0}, {fWeight, 0, 0}, {0, fWeight, 0}};
        }
        auto* pRipple = new CPlaceMeshRippleModifier(pMesh);
        pRipple->SetSegments({4, 3});
        auto* pWrap = new CPlaceMeshWrapModifier(pMesh);
        pWrap->SetSegmentsX(2);
        pWrap->SetSegmentsY(2);
        auto* pFlag = new CPlaceMeshHotelFlagModifier(pMesh);
        pFlag->SetSegments({3, 2});
        auto* pNoise = new CPlaceMeshSplineNoiseModifier(pMesh);
        pNoise->SetMeshRefinements(1);
        auto* pRay = new CPlaceMeshSplineRayModifier(pMesh);
        pRay->SetShowParticle(true);
        auto* pHighlight = new CPlaceMeshSplineHighlightModifier(pMesh);
        pHighlight->SetSegments(6);
        // The whole list is set in one step, in the order in which the modifiers are to be stored.
        // Each was created for this mesh with plain new and reaches it only by this assignment, so
        // a modifier left out of the list would not be in the file.
        pMesh->GetModifiers() = {pEditable, pMorph, pRipple, pWrap, pFlag, pNoise, pRay, pHighlight};

        // Object i sits on layer i % 3; each but the first has the one before it for its transform parent.
        std::vector<CPlaceObject*> points;
        for (int i = 0; i < 6; ++i) {
            CPlaceObject* pPoint = CPlaceDocument::CreateObjectByType(document, CPlaceObject::TYPE_POINT);
            pPoint->SetName(Engine::CString::Format("point%d", i));
            pPoint->GetTransform().position = {static_cast<float>(10 * i), 5.0f, 0.0f};
            layers[static_cast<size_t>(i % 3)]->AddObject(pPoint);
            if (!points.empty())
                CPlaceObject::SetTransformParent(points.back(), pPoint, true);
            points.push_back(pPoint);
        }
        // By the argument order of the loop above, point2 becomes the parent of the mesh. It sits
        // on the front layer and the mesh on the middle one, so this link crosses layers as the
        // chain of points does.
        CPlaceObject::SetTransformParent(points[2], pMesh, true);

        CPlaceLink ids;
        ids.m_nIdentifier = 7;
        ids.m_entries = {3, 1, 4, 15, 9};
        Engine::Reflection::CValue boxed;
        // The id set is boxed once and stored three times, on an object, a layer and the place. It
        // goes through SetValue with a type found by its id, while the number and text properties
        // below use their own setters.
        Engine::Reflection::Box(boxed, ids);
        points[0]->GetCustomProperties().SetValue("ids", GetPropertyTypeById(PROPERTY_LINK), boxed);
        points[1]->SetIntProperty("hits", 3);
        points[1]->SetStringProperty("tag", "door");
        pMesh->SetFloatProperty("speed", 0.5f);
        layers[2]->GetCustomProperties().SetValue("ids", GetPropertyTypeById(PROPERTY_LINK), boxed);
        document.GetCustomProperties().SetValue("ids", GetPropertyTypeById(PROPERTY_LINK), boxed);

        const std::vector<uint8_t> bytes = TestSupport::WritePlaceBytes(document, *pFile->GetScene());
        Save(folder, "modifiers.place", bytes.data(), bytes.size());
    } catch (const Engine::CException& e) {
        std::fprintf(stderr, "qv_fuzz_seeds: the modifier place writer failed: %s\n", e.GetMessage().CStr());
        g_ok = false;
    }
}

// A place of one area emitter object (no effect of its own) whose closed outline has a point that is not a number:
// the outline reaches the triangle list as the place is read.
void WriteNotANumberOutlinePlace(const fs::path& folder)
{
    using namespace PlaceSDK;
    try {
        Engine::CRefPtr<CPlaceFile> pFile(new CPlaceFile());
        CPlaceDocument& document = pFile->GetDocument();
        CPlaceLayer* pLayer = pFile->CreateLayer(document);
        pFile->AddLayer(document, pLayer, -1);
        auto* pEmitter = Engine::DynamicCast<CPlaceGlimObject>(
            CPlaceDocument::CreateObjectByType(document, CPlaceObject::TYPE_EMITTER));
        pEmitter->SetName("area");
        pEmitter->GetTransform().size = {100.0f, 80.0f, 0.0f};
        pEmitter->m_nEmitterFlags = CPlaceGlimObject::EMITTER_ALONG_SPLINE;
        // The area bit is added to the shape flags the object already has, whereas the emitter
        // flags above are replaced as a whole.
        pEmitter->m_nShapeFlags |= CPlaceGlimObject::SHAPE_AREA_MASK;
        pLayer->AddObject(pEmitter);
        Engine::Geometry::CSpline& mask = pEmitter->EnsureMask();
        const float fNaN = std::numeric_limits<float>::quiet_NaN();
        // Four points, of which the third has no valid x. Its handles are copies of the position,
        // so they carry the same value into the file.
        for (const auto& [x, y] : std::vector<std::pair<float, float>>{{0.1f, 0.1f}, {0.9f, 0.1f}, {fNaN, 0.9f},
                                                                        {0.1f, 0.9f}}) {
            Engine::Geometry::CSpline::CKeyPoint key;
            key.position = Engine::Geometry::CVector3{x, y, 0.0f};
            key.inHandle = key.outHandle = key.position;
            mask.AddKey(key);
        }
        mask.SetClosed(true);
        const std::vector<uint8_t> bytes = TestSupport::WritePlaceBytes(document, *pFile->GetScene());
        Save(folder, "nan-outline.place", bytes.data(), bytes.size());
    } catch (const Engine::CException& e) {
        std::fprintf(stderr, "qv_fuzz_seeds: the outline place writer failed: %s\n", e.GetMessage().CStr());
        g_ok = false;
    }
}

// Logic files: a graph of every block kind with links, connectors, an annotation, strings and view state under
// the plain controller; the same kinds under the hidden-object controller, whose blocks carry property sets typed
// by the registry chunk; the oldest layouts from the tests' builder; and a layer of blocks whose every connector
// list claims more connectors than the file holds.
void WriteLogic(const fs::path& folder)
{
    using namespace LogicSDK;
    // Fills whichever document it is given, so both controllers get the same graph. The eleven
    // blocks of the loop come first, then what refers to them: the link to the door block, the
    // connectors between the lists of blocks, and the view with its current layer and selected
    // block.
    const auto build = [](CLogicDocument& document) {
        CLogicLayer* pLayer = document.CreateLayer();
        pLayer->m_sName = "Main";
        document.m_layers.push_back(pLayer);
        CLogicBlock* pAction = document.CreateActionBlock();
        pAction->m_sName = "open door";
        CLogicBlock* pObject = document.CreateObjectBlock();
        pObject->m_sName = "door";
        CLogicBlock* pCounter = document.CreateCounterBlock();
        CLogicBlock* pInit = document.CreateInitBlock();
        CLogicBlock* pMemory = document.CreateMemoryBlock();
        for (CLogicBlock* pBlock : {pAction, pObject, pCounter, pInit, pMemory, document.CreateSummatorBlock(),
                                    document.CreateConditionBlock(), document.CreateMessageBlock(),
                                    document.CreateTerminatorBlock(), document.CreateLocationBlock(),
                                    document.CreateActionObjectBlock()})
            document.InsertBlock(pLayer, pBlock, -1);
        CLogicBlock* pLink = document.CreateBlockLink(pObject);
        document.CreateConnector(pInit->GetList(0), pAction->GetList(0), 0, 0);
        // This connector starts at the link and not at the object block it points to, so the file
        // has a connection that runs through a link.
        document.CreateConnector(pLink->GetList(0), pCounter->GetList(0), 4, 9);
        document.CreateConnector(pAction->GetList(1), pMemory->GetList(0), 1, 2);
        document.CreateAnnotation(pLayer)->m_sName = "note";
        CLogicLayer* pSecond = document.CreateLayer();
        pSecond->m_sName = "Empty";
        document.m_layers.push_back(pSecond);
        document.m_strings = {Engine::CString("first"), Engine::CString("second")};
        document.m_view.m_fZoom = 2.0f;
        document.m_view.m_pCurrentLayer = pLayer;
        document.m_view.Select(pAction);
    };
    const auto save = [&](const std::string& name, CLogicDocument& document) {
        CMemFile file;
        CArchive archive(&file, true);
        document.Serialize(archive);
        Save(folder, name, file);
    };
    try {
        CLogicDocument plain;
        build(plain);
        save("plain.logic", plain);
        CLogicDocument hidden;
        // The controller has to be chosen before build creates any block, because the blocks of
        // this controller carry property sets that those of the plain one do not.
        hidden.SetControllerByName("LogicSDK::CLogicHOController");
        build(hidden);
        save("hidden_object.logic", hidden);
    } catch (const Engine::CException& e) {
        std::fprintf(stderr, "qv_fuzz_seeds: the logic writer failed: %s\n", e.GetMessage().CStr());
        g_ok = false;
    }
    // The names hold the version in decimal, as to_string prints it: 0x3000 gives
    // version_12288.logic and 0x4001 gives version_16385.logic.
    for (uint32_t nVersion : {0x3000u, 0x4001u}) {
        TestSupport::CLogicFileBuilder file(nVersion);
        file.Start(1).Layer("A", 0).End({"s"}, TestSupport::SLogicView{2.0f, 3.0f, 4.0f, 0});
        Save(folder, "version_" + std::to_string(nVersion) + ".logic", file.Data().data(), file.Data().size());
    }
    const std::vector<uint8_t> claiming = TestSupport::CLogicFileBuilder::ListsClaimingTheRest(380);
    Save(folder, "lists_claiming_the_rest.logic", claiming.data(), claiming.size());
}

// Particle files of both versions: a mesh library with a textured square, shapes with frames (one supplied by the
// host), emitters with curves, colour keys, several layers and a sub-emitter.
void WriteGlim(const fs::path& folder)
{
    using namespace TestSupport;
    using namespace Content;
    for (uint32_t version : {0x24000u, 0x28000u}) {
        SGlimFile file;
        file.version = version;
        // The ids form a chain: material 1 uses bitmap 1, the square uses material 1, and the mesh
        // shape uses the square. A changed id has to be changed where it is referred to as well.
        file.meshes.bitmaps.push_back({1, "Bitmap", "img"});
        file.meshes.materials.push_back({1, 1u, std::nullopt});
        SGlimMeshObject square = GlimSquareObject(1);
        square.materialId = 1;
        file.meshes.objects.push_back(square);
        file.meshes.shapes.push_back({1, 1, {1.0f, 2.0f, 1.0f}});
        SGlimShape shape;
        shape.frames.push_back(SGlimFrame{"img2", 32.0f, 16.0f});
        shape.pingPong = true;
        file.shapes.push_back(shape);
        // A shape supplied by the host is added only from version 0x28000 on. The sub-emitter
        // below follows the same test and uses shape 2 there and shape 1 in the older file, so it
        // never names a shape the file lacks.
        if (version >= 0x28000) {
            SGlimShape external;
            external.id = 2;
            external.name = "External";
            external.external = true;
            external.sourceName = "sprites/fx";
            external.frames.clear();
            file.shapes.push_back(external);
        }
        SGlimEmitter emitter;
        emitter.name = "Sparks";
        emitter.curves["NumberScale"] = GlimConstant(2.0f);
        SGlimLayer layer;
        layer.shapeId = 1;
        layer.color.keys.push_back({1.0f, 0.0f, 0.5f, 1.0f, 0.0f});
        layer.curves["Life"] = SGlimCurve{{{0.0f, 10.0f}, {1.0f, 20.0f}}, true, std::nullopt};
        SGlimEmitter sub;
        sub.name = "Trail";
        sub.layers.emplace_back().shapeId = version >= 0x28000 ? 2u : 1u;
        // Each level is copied into the one above it, the sub-emitter into the layer, the layer
        // into the emitter and the emitter into the file. A field set after its push_back would
        // not reach the file.
        layer.subEmitters.push_back(sub);
        emitter.layers.push_back(layer);
        SGlimLayer mesh;
        mesh.shapeId = 1;
        mesh.meshChoices.push_back({1, 2, 0.5f, true});
        mesh.flags = 1;
        emitter.layers.push_back(mesh);
        file.emitters.push_back(emitter);
        SGlimEmitter plain;
        plain.name = "Smoke";
        plain.flags = 1;
        plain.layers.emplace_back();
        file.emitters.push_back(plain);
        const std::vector<uint8_t> bytes = CGlimBuilder::Build(file);
        // The bytes are read back at once by a library with a recording graphics device and a fake
        // source of shapes, both of which must be in place before the load. A plain refusal is
        // turned into an exception, so that both kinds of failure are reported in the same way.
        try {
            CRecordingGlimGraphics graphics;
            CFakeGlimShapeProvider provider;
            GlimParticles::CGlimLibrary library(3);
            library.InitGraphics(&graphics, &provider);
            if (!LoadGlimFromMemory(library, bytes))
                throw Engine::CException("no file");
        } catch (const Engine::CException& e) {
            std::fprintf(stderr, "qv_fuzz_seeds: the particle seed %x does not load: %s\n", version,
                         e.GetMessage().CStr());
            g_ok = false;
        }
        // Shifting the version by 12 bits gives 0x24 and 0x28, so the files are effect_36.glim and
        // effect_40.glim. They are saved even if the load failed; only the exit code tells of it.
        Save(folder, "effect_" + std::to_string(version >> 12) + ".glim", bytes.data(), bytes.size());
    }
}

// Reads in binary mode so that no byte is translated. A file that cannot be opened gives an empty
// string and no error, so the callers judge by what they can read from it.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The demo, sprite and kerning seeds must read whole: every command, every page, pairs from every subtable.
void CheckOtherSeeds(const fs::path& root)
{
    const auto fail = [](const fs::path& path) {
        std::fprintf(stderr, "qv_fuzz_seeds: %s does not read whole\n", path.c_str());
        g_ok = false;
    };
    try {
        for (const char* name : {"current.demo", "oldest.demo"}) {
            // The 15 is the number of commands WriteDemo puts out, one video mode and seven for
            // each of two frames. Comparing the count also catches a reader that stops early
            // without an error.
            Engine::CDemoPlayer player(nullptr);
            if (!player.Load((root / "demo" / name).c_str()) || player.GetCommandCount() != 15)
                fail(root / "demo" / name);
        }
        const std::string spr = ReadAll(root / "spr" / "pages.spr");
        SprSDK::CSprFile file;
        // The stream reads from the string, and the pages are decoded from the same stream after
        // Load, so both must stay alive until the loop is done. Passing null as the base asks for
        // copied pixels.
        CMemFile stream(spr.data(), static_cast<int>(spr.size()));
        CArchive archive(&stream, false);
        file.Load(archive);
        for (AnimSDK::CAnimBitmap* pImage : file.m_Images)
            pImage->LoadImageFromSprFile(stream, nullptr);
        if (file.m_Images.size() != 3 || file.m_Sprites.size() != 2)
            fail(root / "spr" / "pages.spr");
    } catch (const Engine::CException& e) {
        std::fprintf(stderr, "qv_fuzz_seeds: a seed does not read: %s\n", e.GetMessage().CStr());
        g_ok = false;
    }
    // Rebuilds the numbering the tables were written for, A as glyph 10 up to Z as 35, in both
    // directions and as a character list. With any other numbering the glyphs in the seeds would
    // belong to other letters or to none.
    Engine::Graphics::CFontGenerator::CGlyphMap map;
    for (uint32_t i = 0; i < 26; ++i) {
        map.m_CharToGlyph['A' + i] = 10 + i;
        map.m_GlyphChars.emplace(10 + i, 'A' + i);
        map.m_Characters.push_back('A' + i);
    }
    // The kern table was written with three pairs. The GPOS table gives two from its glyph pairs
    // and 2 * 2 from its class pairs, six in all, so the count falls short if either subtable is
    // passed over.
    for (const auto& [name, expected] : {std::pair<const char*, size_t>{"kern.bin", 3}, {"gpos.bin", 6}}) {
        const std::string bytes = ReadAll(root / "fontlayout" / name);
        Engine::Graphics::CFontLayout layout(map);
        try {
            // Byte 0 chooses the parser and is not part of the table, so the table starts one byte
            // later and is one byte shorter. Offsets inside it count from there.
            const auto* pTable = reinterpret_cast<const uint8_t*>(bytes.data()) + 1;
            if (bytes[0] == 0)
                layout.ParseKern(pTable, bytes.size() - 1);
            else
                layout.ParseGPos(pTable, bytes.size() - 1);
        } catch (const Engine::CException& e) {
            std::fprintf(stderr, "qv_fuzz_seeds: %s: %s\n", name, e.GetMessage().CStr());
        }
        if (layout.GetPairs().size() != expected) {
            std::fprintf(stderr, "qv_fuzz_seeds: %s gives %zu pairs\n", name, layout.GetPairs().size());
            g_ok = false;
        }
    }
}

}  // namespace

// Returns 2 for a wrong call, 1 if any seed could not be written or read back, and 0 otherwise.
// Each writer gets the folder of its harness, except those that fill several folders and take the
// root.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: qv_fuzz_seeds <corpus folder>\n");
        return 2;
    }
    const fs::path root = argv[1];
    WritePak(root / "pak", "plain.pak", false, true);
    WritePak(root / "pak", "scrambled.pak", true, true);
    WritePak(root / "pak", "empty.pak", true, false);
    WriteArchives(root / "archive");
    WriteXml(root / "xml");
    WriteConfig(root / "config");
    WriteLocale(root / "locale");
    WriteImages(root);
    // Each check reads files back from disk, so it must come after the writers it depends on: this
    // one after WriteImages, and CheckOtherSeeds after the demo, sprite and font table seeds.
    CheckImageSeeds(root);
    WriteDemo(root / "demo", "current.demo", Engine::DemoFile::kVersion);
    WriteDemo(root / "demo", "oldest.demo", Engine::DemoFile::kLastWideVersion);
    WriteSprites(root / "spr", root / "animbitmap");
    WriteFontTables(root / "fontlayout");
    CheckOtherSeeds(root);
    WriteSounds(root / "sample");
    WriteSoundBank(root / "soundbank");
    WriteVideos(root / "video");
    WriteScene(root / "scene");
    WriteAnimationSeeds(root);
    WritePlaces(root / "place");
    WriteModifierPlaces(root / "place");
    WriteNotANumberOutlinePlace(root / "place");
    WriteLogic(root / "logic");
    WriteGlim(root / "glim");
    return g_ok ? 0 : 1;
}
