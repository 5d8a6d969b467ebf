#pragma once
// ".glim" particle files built in memory, for content and tests. The system never writes the format, so this writer
// is the only one: every record is described by a struct whose defaults are a new effect's, and the writer puts out
// the fields the file's version holds, in file order, through CByteWriter. Curves are given by their field names; a
// curve not given gets a default that makes a plain, visible effect.

#include "tools/content/ByteWriter.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Content {

struct SGlimCurve {
    // (time, value) pairs; each key is written with five further words of 0.
    std::vector<std::pair<float, float>> keys;
    bool smooth = false;
    // Written in place of the number of keys, for broken files.
    std::optional<uint32_t> storedCount;
};

// A curve of one key at time 0.
SGlimCurve GlimConstant(float value);

struct SGlimColorKey {
    float time, red, green, blue, alpha;
};

struct SGlimColorCurve {
    std::vector<SGlimColorKey> keys{{0.0f, 1.0f, 1.0f, 1.0f, 1.0f}};
    uint32_t repeat = 1;
    bool randomPick = false;
};

struct SGlimEmitter;

struct SGlimMeshChoice {
    uint32_t meshShapeId = 0;
    uint32_t weight = 1;
    float scale = 1.0f;
    bool randomAxis = false;
};

struct SGlimLayer {
    // The shape linked to, none when not set.
    std::optional<uint32_t> shapeId;
    std::string name = "Layer";
    bool additive = true;
    uint32_t angleMode = 0;
    int32_t angle = 0;
    bool flipU = false;
    bool flipV = false;
    // Bit 0 burst, 1 immortal, 2 random spin sign, 4 random orbit sign, 5 separate size y.
    uint32_t flags = 0;
    SGlimColorCurve color;
    std::map<std::string, SGlimCurve> curves;
    float followEmitter = 0.0f;
    bool oldOnTop = false;
    std::vector<SGlimEmitter> subEmitters;
    uint32_t orientationMode = 1;
    std::array<float, 3> rotation{};
    std::vector<SGlimMeshChoice> meshChoices;
    bool useSourceAlpha = true;
    uint32_t burstCount = 1;
    float pivotX = 0.0f;
    float pivotY = 0.0f;
};

struct SGlimEmitter {
    std::map<std::string, SGlimCurve> curves;
    float forceX = 0.0f;
    float forceY = 0.0f;
    std::vector<SGlimLayer> layers;
    std::string name = "Emitter";
    std::array<float, 4> tint{0.5f, 0.5f, 0.5f, 1.0f};
    bool uniformPoints = false;
    uint32_t pointsX = 1;
    uint32_t pointsY = 1;
    bool twoSided1 = false;
    bool twoSided2 = true;
    uint32_t shapeType = 0;
    // Bit 0: 3D.
    uint32_t flags = 0;
    uint32_t spawnAt = 0;
    float userValue = 100.0f;
};

struct SGlimFrame {
    // An encoded image file, or anything for tests that never decode it.
    std::string bytes = "img";
    float width = 64.0f;
    float height = 64.0f;
};

struct SGlimShape {
    std::string name = "Shape";
    uint32_t id = 1;
    // Images supplied by the host's shape provider (files of 0x28000 on).
    bool external = false;
    std::string sourceName;
    std::vector<SGlimFrame> frames{SGlimFrame{}};
    uint32_t loopCount = 0;
    float framesPerSecond = 5.0f;
    bool reverse = false;
    bool pingPong = false;
    bool randomStartFrame = false;
};

struct SGlimMeshBitmap {
    uint32_t id = 1;
    std::string name = "Bitmap";
    std::string bytes;
};

struct SGlimMeshMaterial {
    uint32_t id = 1;
    // The bitmap ids of the first and second maps, when the material has them.
    std::optional<uint32_t> firstMap;
    std::optional<uint32_t> secondMap;
};

struct SGlimMeshChannel {
    std::vector<std::array<float, 2>> textureVertices;
    std::vector<std::array<uint32_t, 3>> textureFaces;
};

struct SGlimMeshObject {
    // 1 is the only type there is.
    uint32_t type = 1;
    uint32_t id = 1;
    std::string name = "Object";
    std::array<float, 12> matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    std::vector<std::array<float, 3>> vertices;
    std::vector<std::array<uint32_t, 3>> faces;
    std::vector<SGlimMeshChannel> channels;
    uint32_t materialId = 0;
};

struct SGlimMeshShape {
    uint32_t id = 1;
    uint32_t objectId = 1;
    std::array<float, 3> scale{1.0f, 1.0f, 1.0f};
};

struct SGlimMeshLibrary {
    std::vector<SGlimMeshBitmap> bitmaps;
    std::vector<SGlimMeshMaterial> materials;
    std::vector<SGlimMeshObject> objects;
    std::vector<SGlimMeshShape> shapes;
};

struct SGlimFile {
    std::string magic = "GLIM";
    uint32_t version = 0x28000;
    SGlimMeshLibrary meshes;
    std::vector<SGlimShape> shapes;
    std::vector<SGlimEmitter> emitters;
};

// A two-triangle square of side 1 with texture coordinates on its corners, for the mesh library.
SGlimMeshObject GlimSquareObject(uint32_t id);

class CGlimBuilder {
public:
    // The whole file.
    static std::vector<uint8_t> Build(const SGlimFile& file);

    // The records one by one, for tests that cut or patch a file.
    explicit CGlimBuilder(uint32_t version) : m_version(version) {}
    CGlimBuilder& File(const SGlimFile& file);
    CGlimBuilder& MeshLibrary(const SGlimMeshLibrary& meshes);
    CGlimBuilder& Shape(const SGlimShape& shape);
    CGlimBuilder& Emitter(const SGlimEmitter& emitter);
    CGlimBuilder& Layer(const SGlimLayer& layer);
    CGlimBuilder& Curve(const SGlimCurve& curve);
    CGlimBuilder& ColorCurve(const SGlimColorCurve& curve);
    // The reserved word and block that end a file.
    CGlimBuilder& Trailer();

    CByteWriter& Writer() { return m_out; }
    const std::vector<uint8_t>& Data() const { return m_out.Data(); }

    // The curve field names in file order, of every version.
    static const std::vector<std::string>& EmitterCurveNames();
    static const std::vector<std::string>& LayerCurveNames();

private:
    // Writes the named curves of a record, the given one or the field's default; names not in the list throw
    // std::invalid_argument, so that a misspelt name cannot pass unnoticed.
    void NamedCurves(const std::map<std::string, SGlimCurve>& curves, std::initializer_list<const char*> names);
    static void CheckNames(const std::map<std::string, SGlimCurve>& curves, const std::vector<std::string>& names);

    uint32_t m_version;
    CByteWriter m_out;
};

}  // namespace Content
