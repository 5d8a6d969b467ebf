// Writes the seed corpora of the fuzz harnesses: one small valid file of each kind, made by the engine's own
// writers, so fuzzing starts from what the readers really meet.
//   qv_fuzz_seeds <repo>/fuzz/corpus

#include "fuzz/harnesses/ArchiveLayout.h"
#include "fuzz/harnesses/ConfigLayout.h"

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
#include "tests/support/ByteWriter.h"
#include "tools/pak/PakWriter.h"

#include <zlib.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

bool g_ok = true;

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

void Save(const fs::path& folder, const std::string& name, const std::string& bytes)
{
    Save(folder, name, bytes.data(), bytes.size());
}

void Save(const fs::path& folder, const std::string& name, CMemFile& file)
{
    Save(folder, name, file.GetData(), static_cast<size_t>(file.GetSize()));
}

void WritePak(const fs::path& folder, const std::string& name, bool scramble, bool withEntries)
{
    Tools::CPakWriter writer;
    writer.SetScramble(scramble);
    if (withEntries) {
        writer.AddData("xml/game.xml", "<game fly_to_inventory_time=\"0.5\"/>");
        writer.AddData("Place/Chapter1/Location1.place", std::string(40, '\x7f'));
        writer.AddData("sounds\\click.ogg", std::string("OggS\0\0", 6));
        writer.AddData("empty.txt", "");
    }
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
    CMemFile file;
    CArchive archive(&file, true);
    archive.BeginChunk(kListChunk, 1);
    archive.BeginChunk(kTextChunk, 1);
    archive.WriteString("");
    archive.WriteString("Chapter 1");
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
    archive.WriteUInt32(3);
    archive.WriteBytes("abc", 3);
    archive.EndChunk();
    archive.BeginChunk(kListChunk, 1);
    archive.BeginChunk(kTextChunk, 1);
    archive.WriteString("nested");
    archive.EndChunk();
    archive.EndChunk();
    archive.BeginChunk(kCountChunk, 1);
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
    Save(folder, "utf16.xml", std::string("\xff\xfe<\0r\0/\0>\0", 10));
}

class CSeedProfiles : public CStdGamePlayerProfiles {
public:
    Engine::CStdGamePlayerProfile* CreateProfile() override { return new Engine::CStdGamePlayerProfile; }
};

// The payload the configuration harness reads with Serialize, and the whole stored file.
void WriteConfig(const fs::path& folder)
{
    CSeedProfiles profiles;
    profiles.AddProfile("Anna");
    profiles.SetActiveProfile(profiles.AddProfile("Bob the Brave"));
    // The counter's keys come from the clock: a fixed one keeps the seeds the same from run to run.
    CConfigFile::SetKeyClock([] { return uint64_t{0x0123456789}; });
    CConfigFile config(Fuzz::kConfigFileId, Fuzz::kConfigVersion);
    config.SetProfiles(&profiles);
    config.SetVolume(1, 0.25f);
    CMemFile payload;
    CArchive archive(&payload, true);
    config.Serialize(archive, Fuzz::kConfigVersion);
    Save(folder, "payload.bin", payload);
    CMemFile stored;
    config.SaveToMemory(stored);
    Save(folder, "stored.cfg", stored);
}

// A locale document with strings and fonts in two languages, and its binary form from the manager's writer.
void WriteLocale(const fs::path& folder)
{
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
    Save(folder, "locales.xml", xml);
    try {
        Engine::CLocaleManager manager;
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
    image.Clear();
    image.m_pPixels = Engine::Graphics::AllocatePixels(static_cast<uint64_t>(w) * h * 4);
    image.m_Width = w;
    image.m_Height = h;
    image.m_Format = Engine::Graphics::CPixelFormat::R8G8B8A8;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* p = image.m_pPixels + (static_cast<size_t>(y) * w + x) * 4;
            p[0] = static_cast<uint8_t>(x * 255 / (w > 1 ? w - 1 : 1));
            p[1] = static_cast<uint8_t>(y * 255 / (h > 1 ? h - 1 : 1));
            p[2] = static_cast<uint8_t>((x + y) * 16);
            p[3] = withAlpha ? static_cast<uint8_t>(255 - x * 8) : 255;
        }
}

// Saves what a memory encoder made; a refusal is reported.
void SaveEncoded(const fs::path& folder, const std::string& name, const std::function<uint8_t*(size_t&)>& encode)
{
    size_t size = 0;
    uint8_t* bytes = encode(size);
    if (bytes == nullptr) {
        std::fprintf(stderr, "qv_fuzz_seeds: the writer refused %s\n", name.c_str());
        g_ok = false;
        return;
    }
    Save(folder, name, bytes, size);
    std::free(bytes);
}

// A w x h PSD document of 8-bit planes, raw (0), PackBits (1) or deflated (2), with a transparency plane when
// channels is 4.
std::vector<uint8_t> MakePsd(uint32_t w, uint32_t h, uint16_t channels, uint16_t compression)
{
    TestSupport::CByteWriter out;
    out.Tag("8BPS").U16BE(1).Fill(0, 6).U16BE(channels).U32BE(h).U32BE(w).U16BE(8).U16BE(3);
    out.U32BE(0).U32BE(0).U32BE(0);
    out.U16BE(compression);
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
        for (const auto& plane : planes)
            for (uint32_t y = 0; y < h; ++y)
                out.U8(static_cast<uint8_t>(w - 1)).Bytes(plane.data() + y * w, w);
    } else {
        for (const auto& plane : planes) {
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
    return std::string{static_cast<char>(variant), static_cast<char>(w - 1), static_cast<char>(h - 1)} + blocks;
}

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
    for (uint16_t compression = 0; compression < 3; ++compression) {
        const std::vector<uint8_t> psd = MakePsd(5, 3, compression == 1 ? 3 : 4, compression);
        Save(root / "psd", "rgb" + std::to_string(compression) + ".psd", psd.data(), psd.size());
    }
    for (int32_t variant : {0, 2, 4})
        SaveEncoded(root / "dds", "dxt" + std::to_string(variant + 1) + ".dds",
                    [&](size_t& n) { return CBitmapIO::EncodeDDS(alpha, variant, n); });
    SaveEncoded(root / "dds", "etc1.dds", [&](size_t& n) { return CBitmapIO::EncodeETC(opaque, n); });
    // No PVRTC encoder exists here: an 8 x 8 file of either depth through the header's own writer, with blocks of
    // every byte value (any bits are valid PVRTC data). Both need 2 x 2 blocks of 8 bytes.
    std::string pvrtcBlocks;
    for (int i = 0; i < 32; ++i)
        pvrtcBlocks.push_back(static_cast<char>(i * 73 + 5));
    using Engine::Graphics::CPVRHeader;
    for (bool four : {true, false}) {
        CPVRHeader header;
        header.m_Width = 8;
        header.m_Height = 8;
        header.m_PixelFormatFlags = four ? CPVRHeader::PIXEL_PVRTC4 : CPVRHeader::PIXEL_PVRTC2;
        header.m_BitsPerPixel = four ? 4 : 2;
        header.m_DataSize = static_cast<uint32_t>(pvrtcBlocks.size());
        Engine::Graphics::CImageMemoryStream stream;
        header.Write(stream);
        stream.Write(pvrtcBlocks.data(), pvrtcBlocks.size());
        Save(root / "pvr", four ? "pvrtc4.pvr" : "pvrtc2.pvr", stream.GetData(), static_cast<size_t>(stream.GetSize()));
        Save(root / "pvrtc", four ? "pvrtc4.bin" : "pvrtc2.bin", DecoderInput(four ? 0 : 1, 8, 8, pvrtcBlocks));
    }
    SaveEncoded(root / "fimg", "rgba.fimg", [&](size_t& n) { return CBitmapIO::EncodeFIMG(alpha, n); });

    // Blocks for the decoders, from the containers above (their headers are 128 and 52 bytes).
    for (int32_t variant : {0, 2, 4}) {
        const std::string dds = Encode([&](size_t& n) { return CBitmapIO::EncodeDDS(alpha, variant, n); });
        if (dds.size() > 128)
            Save(root / "dxt", "dxt" + std::to_string(variant + 1) + ".bin",
                 DecoderInput(static_cast<uint8_t>(variant), 9, 6, dds.substr(128)));
    }
    const std::string etc = Encode([&](size_t& n) { return CBitmapIO::EncodeETC(opaque, n); });
    if (etc.size() > 128)
        Save(root / "etc", "etc1.bin", DecoderInput(0, 12, 7, etc.substr(128)));
    // No ATC writer exists here: blocks of every byte value stand in.
    std::string atc;
    for (int i = 0; i < 48; ++i)
        atc.push_back(static_cast<char>(i * 37 + 11));
    Save(root / "atc", "rgb.bin", DecoderInput(0, 8, 4, atc.substr(0, 16)));
    Save(root / "atc", "alpha.bin", DecoderInput(2, 8, 4, atc.substr(0, 32)));
}

// Reads an image seed with the reader of its folder (the containers decoded).
bool Loads(const std::string& reader, const std::string& bytes)
{
    using Engine::Graphics::CImageMemoryStream;
    CImageBuffer image;
    CImageMemoryStream stream(bytes.data(), bytes.size());
    bool ok = false;
    if (reader == "dds") {
        ok = CBitmapIO::ReadDDS(image, stream, true, nullptr);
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
    for (const char* reader : {"png", "jpeg", "jpeg2000", "tga", "psd", "dds", "pvr", "fimg"}) {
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

}  // namespace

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
    CheckImageSeeds(root);
    return g_ok ? 0 : 1;
}
