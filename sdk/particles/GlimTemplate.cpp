/*
 * Builds the tree of emitter and layer templates from an archive and answers queries on it.
 * Reading is mutually recursive: an emitter reads its layers, and a layer reads its sub-emitters
 * one level deeper, until the depth limit throws. The order of the reads is the file format, and
 * the least-size functions count the same fields, so the two must change together. Fields that an
 * older version lacks are filled from ones already read or from constants. Read appends to lists
 * and adds to a total, so it belongs on a freshly made object.
 */
#include "sdk/particles/GlimTemplate.h"

#include "engine/core/Archive.h"
#include "sdk/particles/GlimFile.h"
#include "sdk/particles/GlimMesh.h"

#include <algorithm>
#include <initializer_list>
#include <limits>

namespace GlimParticles {

namespace {

// Versions that added fields: the shape height and points in y (0x25000), the separate height curves (0x26000) and
// the opacity variation (0x27000).
constexpr uint32_t kVersionShapeHeight = 0x25000;
constexpr uint32_t kVersionSizeY = 0x26000;
constexpr uint32_t kVersionOpacityVariation = 0x27000;

// A curve without keys: its count and its smooth flag.
constexpr int kCurveLeastSize = 4 + 4;
// A colour curve without keys: count, repeat and random pick.
constexpr int kColorCurveLeastSize = 4 + 4 + 4;
// Id, weight, scale and random-axis flag, as the mesh choice loop in CGlimLayerTemplate::Read
// takes them.
constexpr int kMeshChoiceSize = 4 + 4 + 4 + 4;

constexpr uint32_t kLayerBurst = 0x1;
constexpr uint32_t kLayerImmortal = 0x2;
constexpr uint32_t kLayerRandomSpinSign = 0x4;
constexpr uint32_t kLayerRandomOrbitSign = 0x10;
constexpr uint32_t kLayerSeparateSizeY = 0x20;

// Least sizes of the records behind each count, so that a count the rest of the file cannot hold is refused before
// anything is sized by it.
}  // namespace

// Adds up what Read takes when the curves have no keys, there are no layers and the name fills one
// byte: 213 bytes before kVersionShapeHeight, 225 from it on. Too large a figure would refuse
// valid files.
int CGlimEmitterTemplate::GetLeastSize(uint32_t nVersion)
{
    const bool bNew = nVersion >= kVersionShapeHeight;
    // The twentieth curve is ShapeHeight.
    const int nCurves = bNew ? 20 : 19;
    // In reading order: force, layer count, name, tint, UniformPoints, PointsX, PointsY in newer
    // files, the two-sided flags, then shape type, emitter flags, SpawnAt and UserValue.
    const int nFields = 2 * 4 + 4 + 1 + 4 * 4 + 4 + 4 + (bNew ? 4 : 0) + 2 * 4 + 4 + 4 + 4 + 4;
    return nCurves * kCurveLeastSize + nFields;
}

namespace {

// Counts a layer without shape, sub-emitters or mesh choices. The shape id is left out because it
// follows only a set shape flag. The sum is 393 bytes for the oldest layout, 417 with the three
// SizeY curves and 425 with OpacityVariation.
int LayerLeastSize(uint32_t nVersion)
{
    int nCurves = 38;
    if (nVersion >= kVersionSizeY)
        nCurves += 3;
    if (nVersion >= kVersionOpacityVariation)
        nCurves += 1;
    const int nFields = 4 + 1 + 4 + 4 + 4 + 2 * 4 + 4 + 4 + 4 + 4 + 4 + 3 * 4 + 4 + 4 + 4 + 2 * 4;
    return nCurves * kCurveLeastSize + kColorCurveLeastSize + nFields;
}

// Reads in list order, so the order of the names in a call is the order in the file; swapping two
// of them puts each one's keys into the other.
void ReadCurves(CArchive& archive, std::initializer_list<CGlimCurve*> curves)
{
    for (CGlimCurve* pCurve : curves)
        pCurve->Read(archive);
}

}  // namespace

// Constructor and destructor are defined here because m_subEmitters holds unique_ptrs to
// CGlimEmitterTemplate, which the header has only declared at that point; destroying them needs
// the full type.
CGlimLayerTemplate::CGlimLayerTemplate() = default;

CGlimLayerTemplate::~CGlimLayerTemplate() = default;

// Needs m_pEmitter set beforehand, since the sub-emitters made here take their parent from it. The
// depth is that of the owning emitter.
void CGlimLayerTemplate::Read(const SGlimReadContext& context, int32_t nDepth)
{
    CArchive& archive = context.archive;
    m_bHasShape = archive.ReadUInt32() != 0;
    // The id is in the file only when the flag is set; reading it regardless would shift every
    // later field by four bytes.
    if (m_bHasShape) {
        m_nShapeId = archive.ReadUInt32();
        m_pShape = context.pFile->FindShape(m_nShapeId);
    }
    archive.ReadString(Name);
    Additive = archive.ReadBoolAsInt();
    AngleMode = archive.ReadUInt32();
    Angle = archive.ReadInt32();
    FlipU = archive.ReadBoolAsInt();
    FlipV = archive.ReadBoolAsInt();
    // One word packs five switches: 0x21 sets Burst and SeparateSizeY. Bits without a constant
    // here, such as 0x8, are dropped.
    const uint32_t nFlags = archive.ReadUInt32();
    Burst = (nFlags & kLayerBurst) != 0;
    Immortal = (nFlags & kLayerImmortal) != 0;
    RandomSpinSign = (nFlags & kLayerRandomSpinSign) != 0;
    RandomOrbitSign = (nFlags & kLayerRandomOrbitSign) != 0;
    SeparateSizeY = (nFlags & kLayerSeparateSizeY) != 0;
    Color.Read(archive);

    ReadCurves(archive, {&Life, &Size, &Spin, &Velocity, &Number, &Opacity, &MotionRandom, &LifeVariation,
                         &SizeVariation, &NumberVariation, &MotionRandomVariation, &VelocityVariation, &SizeOverLife,
                         &MotionRandomOverLife, &VelocityOverLife, &SpinOverLife});
    if (context.nVersion >= kVersionSizeY) {
        ReadCurves(archive, {&SizeY, &SizeYVariation, &SizeYOverLife});
    } else {
        // The copies rely on the width curves having been read just above; they make the height
        // follow the width in older files.
        SizeY = Size;
        SizeYVariation = SizeVariation;
        SizeYOverLife = SizeOverLife;
    }
    ReadCurves(archive, {&Weight, &WeightOverLife, &WeightVariation, &ForceResponse, &ForceResponseVariation,
                         &ForceResponseOverLife, &OpacityOverLife});
    if (context.nVersion >= kVersionOpacityVariation) {
        OpacityVariation.Read(archive);
    } else {
        // A single key of zero stands in for the missing curve, so older files get no opacity
        // variation.
        OpacityVariation.m_keys = {{0.0f, 0.0f}};
        OpacityVariation.m_bSmooth = false;
    }
    FollowEmitter = archive.ReadFloat();
    OldOnTop = archive.ReadBoolAsInt();
    ReadCurves(archive, {&Reserved, &ReservedVariation, &ReservedC});

    // The least size is that of a whole emitter record of this version: with 1000 bytes left and
    // 225 per record, at most four sub-emitters can fit.
    const int32_t nSubEmitters = archive.ReadCount(CGlimEmitterTemplate::GetLeastSize(context.nVersion));
    for (int32_t i = 0; i < nSubEmitters; ++i) {
        m_subEmitters.push_back(std::make_unique<CGlimEmitterTemplate>(context.pFile, this));
        // This is the one place where the depth grows; the new emitter checks it before reading
        // anything.
        m_subEmitters.back()->Read(context, nDepth + 1);
    }

    OrientationMode = archive.ReadUInt32();
    archive.ReadTriple32(RotationX, RotationY, RotationZ);
    ReadCurves(archive, {&ElevationMin, &ElevationMax, &Orbit, &Attraction, &ReservedA, &ReservedB, &OrbitOverLife,
                         &AttractionOverLife, &SpinVariation});

    // The count is bounded by the bytes left before resize allocates for it.
    m_meshChoices.resize(static_cast<size_t>(archive.ReadCount(kMeshChoiceSize)));
    for (SGlimMeshChoice& choice : m_meshChoices) {
        choice.m_nMeshShapeId = archive.ReadUInt32();
        choice.m_pMeshShape = context.pFile->GetMeshLibrary().FindShape(choice.m_nMeshShapeId);
        choice.m_nWeight = archive.ReadUInt32();
        choice.m_fScale = archive.ReadFloat();
        choice.m_bRandomAxis = archive.ReadBoolAsInt();
        // Summed in 64 bits, since two 32-bit weights can already exceed 32 bits: 3,000,000,000
        // twice makes 6,000,000,000.
        m_nMeshWeightTotal += choice.m_nWeight;
    }
    UseSourceAlpha = archive.ReadBoolAsInt();
    BurstCount = archive.ReadUInt32();
    ReadCurves(archive, {&MeshSpin, &MeshSpinVariation, &MeshSpinOverLife});
    archive.ReadPair32(PivotX, PivotY);
}

// The parent is the emitter that holds the owner layer, and null for a template without one. It is
// taken once, here, so the layer must already know its emitter.
CGlimEmitterTemplate::CGlimEmitterTemplate(CGlimFile* pFile, CGlimLayerTemplate* pOwnerLayer)
    : m_pFile(pFile), m_pOwnerLayer(pOwnerLayer), m_pParent(pOwnerLayer ? pOwnerLayer->m_pEmitter : nullptr)
{
}

CGlimEmitterTemplate::~CGlimEmitterTemplate() = default;

void CGlimEmitterTemplate::Read(const SGlimReadContext& context, int32_t nDepth)
{
    // Depths 0 to 16 pass and 17 throws, which bounds the recursion for a file with endlessly
    // nested records.
    if (nDepth > kMaxSubEmitterDepth)
        ThrowInvalidGlimFile();
    CArchive& archive = context.archive;
    ReadCurves(archive, {&LifeScale, &SizeScale, &NumberScale, &SpinScale, &VelocityScale, &OpacityScale,
                         &MotionRandomScale, &Direction, &Spread, &WeightScale, &Zoom, &ShapeAngle, &ShapeWidth});
    if (context.nVersion >= kVersionShapeHeight) {
        ShapeHeight.Read(archive);
    } else {
        // Older editors stored the radius; the width is a diameter, and the height did not exist yet.
        for (CGlimCurve::SKey& key : ShapeWidth.m_keys)
            key.m_fValue *= 2.0f;
        // Copied after the doubling, so the height is a diameter too: a stored radius of 30 gives
        // 60 for both.
        ShapeHeight = ShapeWidth;
    }
    ReadCurves(archive, {&TintStrength, &ForceResponseScale});
    archive.ReadPair32(ForceX, ForceY);
    ReservedScale.Read(archive);

    const int32_t nLayers = archive.ReadCount(LayerLeastSize(context.nVersion));
    for (int32_t i = 0; i < nLayers; ++i) {
        m_layers.push_back(std::make_unique<CGlimLayerTemplate>());
        // Must come before Read, which creates sub-emitters that copy this pointer as their
        // parent; set later, they would count as roots and Is3D would stop at them.
        m_layers.back()->m_pEmitter = this;
        m_layers.back()->Read(context, nDepth);
    }

    archive.ReadString(Name);
    archive.ReadQuad32(TintColor.m_fRed, TintColor.m_fGreen, TintColor.m_fBlue, TintColor.m_fAlpha);
    UniformPoints = archive.ReadBoolAsInt();
    PointsX = archive.ReadUInt32();
    // Older files hold one count, used for both directions: a rectangle with 5 becomes 5 by 5.
    PointsY = context.nVersion >= kVersionShapeHeight ? archive.ReadUInt32() : PointsX;
    TwoSidedFlag1 = archive.ReadBoolAsInt();
    TwoSidedFlag2 = archive.ReadBoolAsInt();
    ShapeType = archive.ReadUInt32();
    m_nEmitterFlags = archive.ReadUInt32();
    ReadCurves(archive, {&OrbitScale, &AttractionScale, &MeshSpinScale});
    SpawnAt = archive.ReadUInt32();
    UserValue = archive.ReadFloat();
}

// With PointsX 4 and PointsY 3, a line or ellipse gives 4 points, or 8 when both two-sided flags
// are set; a rectangle gives 12 whatever the flags; rings, and any unknown shape type, give 12 or
// 24.
int32_t CGlimEmitterTemplate::GetPointCount() const
{
    if (ShapeType == kShapePoint || !UniformPoints)
        return 1;
    const uint64_t nSides = TwoSidedFlag1 && TwoSidedFlag2 ? 2 : 1;
    uint64_t nCount;
    if (ShapeType == kShapeLine || ShapeType == kShapeEllipse)
        nCount = uint64_t{PointsX} * nSides;
    else if (ShapeType == kShapeRectangle)
        nCount = uint64_t{PointsX} * PointsY;
    else
        nCount = uint64_t{PointsX} * PointsY * nSides;
    // Clamped to fit the return type: a rectangle of 70,000 by 70,000 points makes 4,900,000,000
    // and returns 2,147,483,647.
    return static_cast<int32_t>(std::min<uint64_t>(nCount, std::numeric_limits<int32_t>::max()));
}

// Looks the member up in a table whose rows must stay in the order of EGlimEmitterCurve. The index
// is not checked, so it must lie below kEmitterCurveCount.
const CGlimCurve& CGlimEmitterTemplate::GetCurve(EGlimEmitterCurve eCurve) const
{
    static constexpr CGlimCurve CGlimEmitterTemplate::*kCurves[kEmitterCurveCount] = {
        &CGlimEmitterTemplate::LifeScale,     &CGlimEmitterTemplate::SizeScale,
        &CGlimEmitterTemplate::NumberScale,   &CGlimEmitterTemplate::SpinScale,
        &CGlimEmitterTemplate::VelocityScale, &CGlimEmitterTemplate::OpacityScale,
        &CGlimEmitterTemplate::MotionRandomScale, &CGlimEmitterTemplate::Direction,
        &CGlimEmitterTemplate::Spread,        &CGlimEmitterTemplate::WeightScale,
        &CGlimEmitterTemplate::Zoom,          &CGlimEmitterTemplate::ShapeAngle,
        &CGlimEmitterTemplate::ShapeWidth,    &CGlimEmitterTemplate::ShapeHeight,
        &CGlimEmitterTemplate::TintStrength,  &CGlimEmitterTemplate::ForceResponseScale,
        &CGlimEmitterTemplate::ReservedScale, &CGlimEmitterTemplate::OrbitScale,
        &CGlimEmitterTemplate::AttractionScale, &CGlimEmitterTemplate::MeshSpinScale,
    };
    return this->*kCurves[eCurve];
}

CGlimCurve& CGlimEmitterTemplate::GetCurve(EGlimEmitterCurve eCurve)
{
    // Casting const away is allowed because this overload runs on a non-const template.
    return const_cast<CGlimCurve&>(static_cast<const CGlimEmitterTemplate*>(this)->GetCurve(eCurve));
}

CGlimLibrary* CGlimEmitterTemplate::GetLibrary() const
{
    return m_pFile ? m_pFile->GetLibrary() : nullptr;
}

// The root emitter decides for its whole tree; a sub-emitter's own bit has no say here.
bool CGlimEmitterTemplate::Is3D()
{
    const CGlimEmitterTemplate* pRoot = this;
    while (pRoot->m_pParent)
        pRoot = pRoot->m_pParent;
    return pRoot->IsOwn3D();
}

// Null, not an empty string, stands for a template without a name, so callers must test the
// result.
const char* CGlimEmitterTemplate::GetName()
{
    return Name.IsEmpty() ? nullptr : Name.CStr();
}

void CGlimEmitterTemplate::SetForce(float x, float y, float z)
{
    ForceX = x;
    ForceY = y;
    // Read fills just x and y from the file, so z stays 0 until it is set here.
    m_fForceZ = z;
}

void CGlimEmitterTemplate::GetForce(float& x, float& y, float& z)
{
    x = ForceX;
    y = ForceY;
    z = m_fForceZ;
}

void CGlimEmitterTemplate::SetTint(float r, float g, float b, float a)
{
    TintColor = {r, g, b, a};
}

void CGlimEmitterTemplate::GetTint(float& r, float& g, float& b, float& a)
{
    r = TintColor.m_fRed;
    g = TintColor.m_fGreen;
    b = TintColor.m_fBlue;
    a = TintColor.m_fAlpha;
}

// Looks at this emitter's own layers; immortal layers inside sub-emitters do not count.
bool CGlimEmitterTemplate::HasImmortalLayer()
{
    for (const std::unique_ptr<CGlimLayerTemplate>& pLayer : m_layers)
        if (pLayer->Immortal)
            return true;
    return false;
}

float CGlimEmitterTemplate::GetTimeScale()
{
    return kGlimTicksPerSecond;
}

}  // namespace GlimParticles
