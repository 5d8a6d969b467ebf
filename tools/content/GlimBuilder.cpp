/*
 * Turns a tree of plain structs into the bytes of a particle file, in one pass from front to back.
 * Build makes a builder and calls File, which writes the header, mesh library, shapes, emitters
 * and trailer; Emitter and Layer call each other for nested effects. The record methods append to
 * one shared buffer, m_out, so the order of the calls is the layout of the file. m_version decides
 * which fields go in and where some of them stand. Curves are looked up by name, with a default
 * where the caller gave none.
 */
#include "tools/content/GlimBuilder.h"

#include <algorithm>
#include <stdexcept>

namespace Content {

namespace {

// The field's value when a test gives none: scales and over-life factors of 1, a life of 50 ticks (one second), ten
// particles a second, full opacity and size 1; everything else 0.
float DefaultCurveValue(const std::string& name)
{
    static const std::map<std::string, float> defaults = {
        {"LifeScale", 1.0f},     {"SizeScale", 1.0f},         {"NumberScale", 1.0f},
        {"SpinScale", 1.0f},     {"VelocityScale", 1.0f},     {"OpacityScale", 1.0f},
        {"MotionRandomScale", 1.0f}, {"WeightScale", 1.0f},   {"Zoom", 1.0f},
        {"ForceResponseScale", 1.0f}, {"ReservedScale", 1.0f}, {"OrbitScale", 1.0f},
        {"AttractionScale", 1.0f}, {"MeshSpinScale", 1.0f},   {"Life", 50.0f},
        {"Size", 1.0f},          {"Number", 10.0f},           {"Opacity", 1.0f},
        {"SizeY", 1.0f},         {"SizeOverLife", 1.0f},      {"MotionRandomOverLife", 1.0f},
        {"VelocityOverLife", 1.0f}, {"SpinOverLife", 1.0f},   {"SizeYOverLife", 1.0f},
        {"WeightOverLife", 1.0f}, {"ForceResponseOverLife", 1.0f}, {"OpacityOverLife", 1.0f},
        {"OrbitOverLife", 1.0f}, {"AttractionOverLife", 1.0f}, {"MeshSpinOverLife", 1.0f},
    };
    // A name missing from the table gives 0, so a new field whose neutral value is not 0 needs an
    // entry: a scale left out would be written as 0.
    const auto it = defaults.find(name);
    return it == defaults.end() ? 0.0f : it->second;
}

// The length goes first, in one of three forms: 5 characters give the byte 5; 300 give 0xFF and
// then 300 in 16 bits; 70000 give 0xFF, 0xFFFF and then 32 bits. 0xFF and 0xFFFF mark the next
// longer form, so they cannot stand for lengths themselves.
void String(CByteWriter& out, const std::string& text)
{
    if (text.size() < 0xFF) {
        out.U8(static_cast<uint8_t>(text.size()));
    } else if (text.size() <= 0xFFFD) {
        out.U8(0xFF).U16(static_cast<uint16_t>(text.size()));
    } else {
        out.U8(0xFF).U16(0xFFFF).U32(static_cast<uint32_t>(text.size()));
    }
    out.Bytes(text);
}

// Takes a whole 32-bit word; a shape's reverse, pingPong and randomStartFrame are single bytes and
// go through U8 instead.
void Flag(CByteWriter& out, bool value)
{
    out.U32(value ? 1 : 0);
}

void IndexTriples(CByteWriter& out, const std::vector<std::array<uint32_t, 3>>& triples)
{
    out.U32(static_cast<uint32_t>(triples.size()));
    for (const std::array<uint32_t, 3>& triple : triples)
        out.U32(triple[0]).U32(triple[1]).U32(triple[2]);
}

}  // namespace

SGlimCurve GlimConstant(float value)
{
    SGlimCurve curve;
    curve.keys = {{0.0f, value}};
    return curve;
}

SGlimMeshObject GlimSquareObject(uint32_t id)
{
    SGlimMeshObject object;
    object.id = id;
    object.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    object.faces = {{0, 1, 2}, {0, 2, 3}};
    SGlimMeshChannel channel;
    channel.textureVertices = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    channel.textureFaces = {{0, 1, 2}, {0, 2, 3}};
    object.channels = {channel};
    return object;
}

std::vector<uint8_t> CGlimBuilder::Build(const SGlimFile& file)
{
    // The version is used twice, by the builder for the layout and by File for the header. Taking
    // both from the file keeps them equal; a builder made by hand with another version writes
    // records that do not match its header.
    CGlimBuilder builder(file.version);
    builder.File(file);
    return builder.Data();
}

// Serves CheckNames as the list of allowed names; what is written is decided by the calls in
// Emitter. A new curve belongs in both places: without its name here, setting it throws.
const std::vector<std::string>& CGlimBuilder::EmitterCurveNames()
{
    static const std::vector<std::string> names = {
        "LifeScale", "SizeScale", "NumberScale", "SpinScale", "VelocityScale", "OpacityScale", "MotionRandomScale",
        "Direction", "Spread", "WeightScale", "Zoom", "ShapeAngle", "ShapeWidth", "ShapeHeight", "TintStrength",
        "ForceResponseScale", "ReservedScale", "OrbitScale", "AttractionScale", "MeshSpinScale"};
    return names;
}

const std::vector<std::string>& CGlimBuilder::LayerCurveNames()
{
    static const std::vector<std::string> names = {
        "Life", "Size", "Spin", "Velocity", "Number", "Opacity", "MotionRandom", "LifeVariation", "SizeVariation",
        "NumberVariation", "MotionRandomVariation", "VelocityVariation", "SizeOverLife", "MotionRandomOverLife",
        "VelocityOverLife", "SpinOverLife", "SizeY", "SizeYVariation", "SizeYOverLife", "Weight", "WeightOverLife",
        "WeightVariation", "ForceResponse", "ForceResponseVariation", "ForceResponseOverLife", "OpacityOverLife",
        "OpacityVariation", "Reserved", "ReservedVariation", "ReservedC", "ElevationMin", "ElevationMax", "Orbit",
        "Attraction", "ReservedA", "ReservedB", "OrbitOverLife", "AttractionOverLife", "SpinVariation", "MeshSpin",
        "MeshSpinVariation", "MeshSpinOverLife"};
    return names;
}

// Runs before its record writes anything, so a wrong name leaves no part of that record behind;
// what came before it is already in the buffer.
void CGlimBuilder::CheckNames(const std::map<std::string, SGlimCurve>& curves, const std::vector<std::string>& names)
{
    for (const auto& [name, curve] : curves)
        if (std::find(names.begin(), names.end(), name) == names.end())
            throw std::invalid_argument("no curve field named " + name);
}

void CGlimBuilder::NamedCurves(const std::map<std::string, SGlimCurve>& curves,
                               std::initializer_list<const char*> names)
{
    // The order in the file is that of the names passed in; the map is sorted by name and cannot
    // give it.
    for (const char* name : names) {
        const auto it = curves.find(name);
        // A curve given with no keys counts as given and is written empty; the default steps in
        // only when the name is absent.
        Curve(it != curves.end() ? it->second : GlimConstant(DefaultCurveValue(name)));
    }
}

CGlimBuilder& CGlimBuilder::File(const SGlimFile& file)
{
    m_out.Tag(file.magic).U32(file.version);
    MeshLibrary(file.meshes);
    m_out.U32(static_cast<uint32_t>(file.shapes.size()));
    for (const SGlimShape& shape : file.shapes)
        Shape(shape);
    m_out.U32(static_cast<uint32_t>(file.emitters.size()));
    for (const SGlimEmitter& emitter : file.emitters)
        Emitter(emitter);
    return Trailer();
}

CGlimBuilder& CGlimBuilder::MeshLibrary(const SGlimMeshLibrary& meshes)
{
    // Four lists follow, each a count and its records, so an empty library still takes four words
    // of 0.
    m_out.U32(static_cast<uint32_t>(meshes.bitmaps.size()));
    for (const SGlimMeshBitmap& bitmap : meshes.bitmaps) {
        m_out.U32(bitmap.id);
        String(m_out, bitmap.name);
        m_out.U32(static_cast<uint32_t>(bitmap.bytes.size())).Bytes(bitmap.bytes);
    }
    m_out.U32(static_cast<uint32_t>(meshes.materials.size()));
    for (const SGlimMeshMaterial& material : meshes.materials) {
        m_out.U32(material.id).Fill(0, 12 * 4);
        // A missing map is one word of 0; a present one is a word of 1, 20 bytes of 0 and the
        // bitmap's id, 28 bytes in all.
        for (const std::optional<uint32_t>& map : {material.firstMap, material.secondMap}) {
            Flag(m_out, map.has_value());
            if (map)
                m_out.Fill(0, 5 * 4).U32(*map);
        }
    }
    m_out.U32(static_cast<uint32_t>(meshes.objects.size()));
    for (const SGlimMeshObject& object : meshes.objects) {
        m_out.U32(object.type).U32(object.id);
        String(m_out, object.name);
        for (float value : object.matrix)
            m_out.F32(value);
        m_out.U32(static_cast<uint32_t>(object.vertices.size()));
        for (const std::array<float, 3>& vertex : object.vertices)
            m_out.F32(vertex[0]).F32(vertex[1]).F32(vertex[2]);
        IndexTriples(m_out, object.faces);
        m_out.U32(static_cast<uint32_t>(object.channels.size()));
        for (const SGlimMeshChannel& channel : object.channels) {
            m_out.U32(static_cast<uint32_t>(channel.textureVertices.size()));
            for (const std::array<float, 2>& uv : channel.textureVertices)
                m_out.F32(uv[0]).F32(uv[1]);
            IndexTriples(m_out, channel.textureFaces);
        }
        m_out.U32(object.materialId);
    }
    m_out.U32(static_cast<uint32_t>(meshes.shapes.size()));
    for (const SGlimMeshShape& shape : meshes.shapes)
        m_out.U32(shape.id).U32(shape.objectId).F32(shape.scale[0]).F32(shape.scale[1]).F32(shape.scale[2]);
    return *this;
}

CGlimBuilder& CGlimBuilder::Shape(const SGlimShape& shape)
{
    const bool bFlags = m_version >= 0x28000;
    // Before 0x28000 the frame count stands ahead of the name; from then on it comes after the
    // external flag, and only for a shape with frames of its own.
    if (!bFlags)
        m_out.U32(static_cast<uint32_t>(shape.frames.size()));
    String(m_out, shape.name);
    m_out.U32(shape.id);
    // Below 0x28000 there is no such flag, so a shape marked external is written with its frames
    // like any other.
    const bool bExternal = bFlags && shape.external;
    if (bFlags) {
        m_out.U32(bExternal ? 1 : 0);
        if (bExternal)
            String(m_out, shape.sourceName);
        else
            m_out.U32(static_cast<uint32_t>(shape.frames.size()));
    }
    if (!bExternal)
        for (const SGlimFrame& frame : shape.frames) {
            m_out.U32(static_cast<uint32_t>(frame.bytes.size())).Bytes(frame.bytes);
            m_out.F32(frame.width).F32(frame.height);
        }
    m_out.U32(shape.loopCount).F32(shape.framesPerSecond);
    m_out.U8(shape.reverse ? 1 : 0).U8(shape.pingPong ? 1 : 0);
    if (m_version >= 0x25000)
        m_out.U8(shape.randomStartFrame ? 1 : 0);
    return *this;
}

CGlimBuilder& CGlimBuilder::Emitter(const SGlimEmitter& emitter)
{
    // The list covers all versions, so a ShapeHeight given for a file below 0x25000 passes the
    // check and is then left out.
    CheckNames(emitter.curves, EmitterCurveNames());
    const bool bNew = m_version >= 0x25000;
    NamedCurves(emitter.curves, {"LifeScale", "SizeScale", "NumberScale", "SpinScale", "VelocityScale",
                                 "OpacityScale", "MotionRandomScale", "Direction", "Spread", "WeightScale", "Zoom",
                                 "ShapeAngle", "ShapeWidth"});
    if (bNew)
        NamedCurves(emitter.curves, {"ShapeHeight"});
    // Kept apart from the calls around it because a version-bound curve and plain numbers stand
    // between them; merging the calls would move fields.
    NamedCurves(emitter.curves, {"TintStrength", "ForceResponseScale"});
    m_out.F32(emitter.forceX).F32(emitter.forceY);
    NamedCurves(emitter.curves, {"ReservedScale"});
    // The layers stand whole in the middle of the record, sub-emitters included, ahead of the
    // emitter's own name.
    m_out.U32(static_cast<uint32_t>(emitter.layers.size()));
    for (const SGlimLayer& layer : emitter.layers)
        Layer(layer);
    String(m_out, emitter.name);
    for (float component : emitter.tint)
        m_out.F32(component);
    Flag(m_out, emitter.uniformPoints);
    m_out.U32(emitter.pointsX);
    if (bNew)
        m_out.U32(emitter.pointsY);
    Flag(m_out, emitter.twoSided1);
    Flag(m_out, emitter.twoSided2);
    m_out.U32(emitter.shapeType).U32(emitter.flags);
    NamedCurves(emitter.curves, {"OrbitScale", "AttractionScale", "MeshSpinScale"});
    m_out.U32(emitter.spawnAt).F32(emitter.userValue);
    return *this;
}

CGlimBuilder& CGlimBuilder::Layer(const SGlimLayer& layer)
{
    CheckNames(layer.curves, LayerCurveNames());
    Flag(m_out, layer.shapeId.has_value());
    if (layer.shapeId)
        m_out.U32(*layer.shapeId);
    String(m_out, layer.name);
    Flag(m_out, layer.additive);
    m_out.U32(layer.angleMode).I32(layer.angle);
    Flag(m_out, layer.flipU);
    Flag(m_out, layer.flipV);
    m_out.U32(layer.flags);
    ColorCurve(layer.color);
    NamedCurves(layer.curves, {"Life", "Size", "Spin", "Velocity", "Number", "Opacity", "MotionRandom",
                               "LifeVariation", "SizeVariation", "NumberVariation", "MotionRandomVariation",
                               "VelocityVariation", "SizeOverLife", "MotionRandomOverLife", "VelocityOverLife",
                               "SpinOverLife"});
    // From 0x26000 on three curves stand here, and from 0x27000 on one more follows
    // OpacityOverLife. A 0x25000 file has neither, and its fields close up without a gap.
    if (m_version >= 0x26000)
        NamedCurves(layer.curves, {"SizeY", "SizeYVariation", "SizeYOverLife"});
    NamedCurves(layer.curves, {"Weight", "WeightOverLife", "WeightVariation", "ForceResponse",
                               "ForceResponseVariation", "ForceResponseOverLife", "OpacityOverLife"});
    if (m_version >= 0x27000)
        NamedCurves(layer.curves, {"OpacityVariation"});
    m_out.F32(layer.followEmitter);
    Flag(m_out, layer.oldOnTop);
    NamedCurves(layer.curves, {"Reserved", "ReservedVariation", "ReservedC"});
    // Sub-emitters are full emitter records, written by going back into Emitter; the nesting ends
    // at layers whose list is empty, which write just the count 0.
    m_out.U32(static_cast<uint32_t>(layer.subEmitters.size()));
    for (const SGlimEmitter& sub : layer.subEmitters)
        Emitter(sub);
    m_out.U32(layer.orientationMode);
    m_out.F32(layer.rotation[0]).F32(layer.rotation[1]).F32(layer.rotation[2]);
    NamedCurves(layer.curves, {"ElevationMin", "ElevationMax", "Orbit", "Attraction", "ReservedA", "ReservedB",
                               "OrbitOverLife", "AttractionOverLife", "SpinVariation"});
    m_out.U32(static_cast<uint32_t>(layer.meshChoices.size()));
    for (const SGlimMeshChoice& choice : layer.meshChoices) {
        m_out.U32(choice.meshShapeId).U32(choice.weight).F32(choice.scale);
        Flag(m_out, choice.randomAxis);
    }
    Flag(m_out, layer.useSourceAlpha);
    m_out.U32(layer.burstCount);
    NamedCurves(layer.curves, {"MeshSpin", "MeshSpinVariation", "MeshSpinOverLife"});
    m_out.F32(layer.pivotX).F32(layer.pivotY);
    return *this;
}

CGlimBuilder& CGlimBuilder::Curve(const SGlimCurve& curve)
{
    // A stored count changes this one word: two keys with a stored count of 5 give a 5 and still
    // two keys.
    m_out.U32(curve.storedCount.value_or(static_cast<uint32_t>(curve.keys.size())));
    // A key takes 28 bytes, so a constant curve comes to 36 with its count and flag.
    for (const auto& [time, value] : curve.keys)
        m_out.F32(time).F32(value).Fill(0, 5 * 4);
    Flag(m_out, curve.smooth);
    return *this;
}

// Unlike the keys of Curve, these have no padding: five floats, 20 bytes a key.
CGlimBuilder& CGlimBuilder::ColorCurve(const SGlimColorCurve& curve)
{
    m_out.U32(static_cast<uint32_t>(curve.keys.size()));
    for (const SGlimColorKey& key : curve.keys)
        m_out.F32(key.time).F32(key.red).F32(key.green).F32(key.blue).F32(key.alpha);
    m_out.U32(curve.repeat);
    Flag(m_out, curve.randomPick);
    return *this;
}

CGlimBuilder& CGlimBuilder::Trailer()
{
    m_out.U32(0).Fill(0, 12 * 4);
    return *this;
}

}  // namespace Content
