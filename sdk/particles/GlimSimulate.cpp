// Emission and simulation of live emitters: Move creates particles and ages them, Simulate moves them. Every random
// value comes from the program-wide generator in a fixed order, so a seeded run repeats exactly.

#include "engine/core/Noise.h"
#include "engine/core/Random.h"
#include "sdk/particles/GlimEmitter.h"
#include "sdk/particles/GlimMesh.h"
#include "sdk/particles/GlimParticle.h"
#include "sdk/particles/GlimShape.h"

#include <cmath>
#include <limits>

namespace GlimParticles {

// The layer curves of one emission, evaluated at the emitter's time and multiplied by the emitter curves.
struct SGlimEmitValues {
    // Each value is paired with the variation later used to spread it per particle. Only the
    // values are multiplied by the emitter curves; the variations keep what the layer curves gave.
    // Life is in ticks, like the birth time it is compared with.
    float fLife, fLifeVariation;
    float fOpacity, fOpacityVariation;
    float fSpin, fSpinVariation;
    float fMeshSpin, fMeshSpinVariation;
    float fSize, fSizeVariation;
    float fSizeY, fSizeYVariation;
    float fVelocity, fVelocityVariation;
    float fMotionRandom, fMotionRandomVariation;
    float fWeight, fWeightVariation;
    float fForceResponse, fForceResponseVariation;
    // The unscaled Orbit and Attraction values vary their own products.
    float fOrbit, fOrbitRaw;
    float fAttraction, fAttractionRaw;
    float fReserved, fReservedVariation;
    // Radians measured from the +z axis. SpawnParticle sorts the two, so either may be the larger.
    float fElevationMin, fElevationMax;
};

namespace {

constexpr float kQuarterTurn = 1.57075f;
constexpr float kDegree = 0.0174533f;
constexpr float kFullTurn = 6.283185307179586f;
// A deflector pair can keep reporting hits at no time spent; a particle gives up the rest of its step after this
// many hits in one step.
constexpr int32_t kMaxDeflectorHits = 32;
// A dead particle keeps its sub-emitters at least this long (seconds), so that they get to emit.
constexpr float kSubEmitterGrace = 0.1f;

// The emitter's direction is always +x, so its direction matrix is fixed.
constexpr std::array<float, 9> kDirectionMatrix{0, -1, 0, 0, 0, 1, -1, 0, 0};

float Value(const CGlimCurve& curve, float x)
{
    // A constant curve skips the key search and reads its first key, so a curve that reports
    // itself constant must hold at least one key.
    return curve.IsConstant() ? curve.m_keys.front().m_fValue : curve.Evaluate(x);
}

float NextUnit()
{
    return Engine::GetGlobalRandom().NextFloat();
}

float NextSigned()
{
    // Maps 0 to -1, 0.5 to 0 and 1 to 1, at the cost of one draw.
    return NextUnit() * 2.0f - 1.0f;
}

uint32_t Next()
{
    return Engine::GetGlobalRandom().Next();
}

// Particles to emit from n = rate × dt + carry: n truncated toward zero; a count no int holds (or NaN) emits none
// and drops the carry.
int32_t TakeWhole(float n, float& fCarry)
{
    // The test is negated because every comparison with NaN is false, which sends NaN into this
    // branch too. The limit becomes 2^31 as a float, so whatever passes fits the cast below.
    if (!(std::fabs(n) < static_cast<float>(std::numeric_limits<int32_t>::max()))) {
        fCarry = 0.0f;
        return 0;
    }
    const auto nCount = static_cast<int32_t>(n);
    // The fraction waits for the next step, so low rates still emit. A rate of 50 with a step of
    // 0.05 gives 2.5: two particles and a carry of 0.5. The next step reaches 3.0 and emits three.
    fCarry = n - static_cast<float>(nCount);
    return nCount;
}

}  // namespace

// Runs one step of emission and ageing for this emitter and, through UpdateLayer, for the
// sub-emitters of its particles. Position and curves are set before the layers are visited because
// births read both. It leaves existing particles where they are; Simulate moves them afterwards
// with the values prepared here.
int32_t CGlimEmitter::Move(float fTime, float fDt, float x, float y, float z, int32_t nEmit)
{
    // Only the root clears the count. Sub-emitters are moved from inside the root's Move and add
    // to the same count, so clearing it there would lift the limit for the whole tree.
    if (!m_pParent)
        m_nMadeThisStep = 0;
    m_position = {x, y, z};
    m_directionMatrix = kDirectionMatrix;
    EvaluateCurves(fTime * kGlimTicksPerSecond);
    for (const std::unique_ptr<CGlimLayer>& pLayer : m_layers)
        EmitLayer(*pLayer, fTime, fDt, nEmit);
    return 0;
}

// Emits when the layer is allowed to, then updates the layer in either case, so living particles
// go on ageing after emission stops or a burst is spent. Particles born here pass through that
// update at age 0, which gives them their current size, speed and colour before Simulate reads
// them.
void CGlimEmitter::EmitLayer(CGlimLayer& layer, float fTime, float fDt, int32_t nEmit)
{
    if (GetRoot()->Is3D())
        layer.RefreshOrientation();
    const CGlimLayerTemplate& t = *layer.m_pTemplate;
    if (m_bEmitting && !(t.Burst && layer.m_bBurstDone)) {
        const float fTicks = fTime * kGlimTicksPerSecond;
        SGlimEmitValues v{};
        v.fLife = Value(t.Life, fTicks);
        v.fLifeVariation = Value(t.LifeVariation, fTicks);
        float fNumber = Value(t.Number, fTicks);
        const float fNumberVariation = Value(t.NumberVariation, fTicks);
        v.fOpacity = Value(t.Opacity, fTicks);
        v.fOpacityVariation = Value(t.OpacityVariation, fTicks);
        v.fSpin = Value(t.Spin, fTicks);
        v.fSpinVariation = Value(t.SpinVariation, fTicks);
        v.fMeshSpin = Value(t.MeshSpin, fTicks);
        v.fMeshSpinVariation = Value(t.MeshSpinVariation, fTicks);
        v.fSize = Value(t.Size, fTicks);
        v.fSizeVariation = Value(t.SizeVariation, fTicks);
        v.fSizeY = Value(t.SizeY, fTicks);
        v.fSizeYVariation = Value(t.SizeYVariation, fTicks);
        v.fVelocity = Value(t.Velocity, fTicks);
        v.fVelocityVariation = Value(t.VelocityVariation, fTicks);
        v.fMotionRandom = Value(t.MotionRandom, fTicks);
        v.fMotionRandomVariation = Value(t.MotionRandomVariation, fTicks);
        v.fWeight = Value(t.Weight, fTicks);
        v.fWeightVariation = Value(t.WeightVariation, fTicks);
        v.fForceResponse = Value(t.ForceResponse, fTicks);
        v.fForceResponseVariation = Value(t.ForceResponseVariation, fTicks);
        v.fOrbitRaw = Value(t.Orbit, fTicks);
        v.fAttractionRaw = Value(t.Attraction, fTicks);
        v.fReserved = Value(t.Reserved, fTicks);
        v.fReservedVariation = Value(t.ReservedVariation, fTicks);
        v.fElevationMin = Value(t.ElevationMin, fTicks);
        v.fElevationMax = Value(t.ElevationMax, fTicks);
        // The raw values stay as the curves gave them, while these copies take the random sign and
        // the emitter scale below.
        v.fOrbit = v.fOrbitRaw;
        v.fAttraction = v.fAttractionRaw;

        // One sign per step: every particle born now turns the same way.
        if (t.RandomSpinSign)
            v.fSpin = GlimRandomSign(v.fSpin);
        if (t.RandomOrbitSign)
            v.fOrbit = GlimRandomSign(v.fOrbit);

        v.fLife *= GetCurveValue(kCurveLifeScale);
        fNumber *= GetCurveValue(kCurveNumberScale);
        v.fOpacity *= GetCurveValue(kCurveOpacityScale);
        v.fSpin *= GetCurveValue(kCurveSpinScale);
        v.fMeshSpin *= GetCurveValue(kCurveMeshSpinScale);
        v.fVelocity *= GetCurveValue(kCurveVelocityScale);
        v.fWeight *= GetCurveValue(kCurveWeightScale);
        v.fReserved *= GetCurveValue(kCurveReservedScale);
        v.fSize *= GetCurveValue(kCurveSizeScale);
        // Width and height share one emitter scale, so it resizes a particle without changing its
        // proportions.
        v.fSizeY *= GetCurveValue(kCurveSizeScale);
        v.fMotionRandom *= GetCurveValue(kCurveMotionRandomScale);
        v.fForceResponse *= GetCurveValue(kCurveForceResponseScale);
        v.fOrbit *= GetCurveValue(kCurveOrbitScale);
        v.fAttraction *= GetCurveValue(kCurveAttractionScale);

        int32_t nCount;
        if (t.Burst) {
            // The burst is spent here even if nEmit or a zero life then prevents any birth, so it
            // does not come later. The count is limited because the template's unsigned value may
            // exceed what an int32_t holds.
            layer.m_bBurstDone = true;
            nCount = static_cast<int32_t>(std::min<uint32_t>(t.BurstCount, std::numeric_limits<int32_t>::max()));
        } else {
            // A random number is drawn only when there is a variation. An extra draw here would
            // shift every later random value of a seeded run.
            const float fRate = fNumberVariation != 0.0f ? GlimRandomVary(fNumber, fNumberVariation) : fNumber;
            nCount = TakeWhole(fRate * fDt + layer.m_fEmissionCarry, layer.m_fEmissionCarry);
        }

        // The carry has already been taken by this point, so a step with nEmit 0 drops its whole
        // particles instead of saving them up.
        if (nEmit != 0 && (v.fLife != 0.0f || v.fLifeVariation != 0.0f) && nCount > 0) {
            const int32_t nPoints = m_pTemplate->GetPointCount();
            int32_t& nMade = GetRoot()->m_nMadeThisStep;
            // The count applies to each point: 3 with 4 points makes 12 particles. Both loops stop
            // at the limit shared by the whole emitter tree, and births beyond it are dropped, not
            // carried over.
            for (int32_t n = 0; n < nCount && nMade < kMaxParticlesPerStep; ++n)
                for (int32_t i = 0; i < nPoints && nMade < kMaxParticlesPerStep; ++i, ++nMade)
                    CreateParticle(layer, i, fTime, v);
        }
    }
    UpdateLayer(layer, fTime, fDt);
}

// Works out where a particle is born, which way it heads and its picture angle, and writes them to
// info. The emitter position in info is left to the caller. The heading s gathers the turns of the
// shape first, so the angle and direction must be computed after the switch.
void CGlimEmitter::SpawnParticle(const CGlimLayer& layer, int32_t nPoint, const SGlimEmitValues& values,
                                 CGlimSpawnInfo& info)
{
    const CGlimEmitterTemplate& e = *m_pTemplate;
    const CGlimLayerTemplate& t = *layer.m_pTemplate;
    // Spread is the full width of the fan: a spread of 1 radian turns the heading by up to 0.5 to
    // either side.
    float s = GetCurveValue(kCurveDirection) + GetCurveValue(kCurveSpread) * 0.5f * NextSigned();

    bool bFlip = false;
    if (e.ShapeType != kShapePoint && e.ShapeType != kShapeRectangle && e.TwoSidedFlag1 && e.TwoSidedFlag2) {
        // With uniform points each place has two indices, one per side: 6 and 7 both become point
        // 3, and 7 is the flipped one. Without them the side is a coin toss.
        if (e.UniformPoints) {
            bFlip = (nPoint & 1) != 0;
            nPoint /= 2;
        } else {
            bFlip = (Next() & 1u) != 0;
        }
    }

    const float A = GetCurveValue(kCurveShapeAngle);
    const float W = GetCurveValue(kCurveShapeWidth);
    const float H = GetCurveValue(kCurveShapeHeight);
    const float cosA = std::cos(A);
    const float sinA = std::sin(A);
    // Points per row, never 0 for the divisions below (no point exists when it is 0).
    const auto nRow = static_cast<int32_t>(std::max<uint32_t>(1, std::min<uint32_t>(e.PointsX, INT32_MAX)));
    float px = 0.0f;
    float py = 0.0f;
    switch (e.ShapeType) {
    case kShapePoint:
        break;
    case kShapeRectangle: {
        float a;
        float b;
        if (e.UniformPoints) {
            // Dividing by one less than the count puts the outer points on the edges: three
            // columns give 0, 0.5 and 1. A single column or row would divide by zero, so it takes
            // 0, which is an edge and not the middle. In rows of three, point 4 is column 1 of row
            // 1.
            a = e.PointsX < 2 ? 0.0f : static_cast<float>(nPoint % nRow) / static_cast<float>(e.PointsX - 1);
            b = e.PointsY < 2 ? 0.0f : static_cast<float>(nPoint / nRow) / static_cast<float>(e.PointsY - 1);
        } else {
            a = NextUnit();
            b = NextUnit();
        }
        const float p = (a - 0.5f) * W;
        const float q = (b - 0.5f) * H;
        // The offset is centred on the emitter first and then turned by the shape angle, so the
        // rectangle rotates about its own middle.
        px = p * cosA - q * sinA;
        py = p * sinA + q * cosA;
        s += A + kQuarterTurn;
        break;
    }
    case kShapeLine: {
        float f;
        if (e.UniformPoints)
            f = e.PointsX > 1 ? static_cast<float>(nPoint) / static_cast<float>(e.PointsX - 1) : 0.0f;
        else
            f = NextUnit();
        px = (f - 0.5f) * W * cosA;
        py = (f - 0.5f) * W * sinA;
        // Particles leave at right angles to the line, to which the direction curve and the spread
        // have already been added.
        s += A + kQuarterTurn;
        break;
    }
    default: {
        // A closed outline divides by the full count, since its ends meet: four points fall at 0,
        // 0.25, 0.5 and 0.75 of a turn. On outer rings the index runs past one row, which only
        // adds whole turns.
        const float f = e.UniformPoints ? static_cast<float>(nPoint) / static_cast<float>(nRow) : NextUnit();
        float a = W * 0.5f;
        float b = H * 0.5f;
        if (e.ShapeType == kShapeRings) {
            // Uniform rings run from the inside out, the last at full size: with 4 points per row
            // and 2 rings, point 5 is on ring 2 of 2. For random points the square root evens out
            // the density; a plain random radius would crowd them at the centre.
            const float r = e.UniformPoints ? static_cast<float>(nPoint / nRow + 1) / static_cast<float>(e.PointsY)
                                            : std::sqrt(NextUnit());
            a *= r;
            b *= r;
        }
        const float o = f * 6.283f;
        const float p = a * std::cos(o);
        const float q = b * std::sin(o);
        px = p * cosA - q * sinA;
        py = p * sinA + q * cosA;
        s += o + A;
        break;
    }
    }
    info.m_fX = m_position[0] + px;
    info.m_fY = m_position[1] + py;
    info.m_fZ = m_position[2];

    // Mode 0 aligns the picture with the heading plus a fixed angle in degrees, mode 2 uses the
    // fixed angle alone, and other modes pick a random angle. Only the last takes a draw.
    if (t.AngleMode == 0)
        info.m_fAngle = s + static_cast<float>(t.Angle) * kDegree;
    else if (t.AngleMode == 2)
        info.m_fAngle = static_cast<float>(t.Angle) * kDegree;
    else
        info.m_fAngle = NextUnit() * kFullTurn;

    if (GetRoot()->Is3D()) {
        const float lo = std::min(values.fElevationMin, values.fElevationMax);
        const float hi = std::max(values.fElevationMin, values.fElevationMax);
        // An elevation of 0 makes B about half a turn, so the direction points along +z; a quarter
        // turn of elevation lies in the xy plane. The resulting vector has length 1 for every B
        // and s.
        const float B = 3.1415f - (lo + (hi - lo) * NextUnit());
        info.m_fDirectionX = std::cos(s) * std::sin(B);
        info.m_fDirectionY = std::sin(s) * std::sin(B);
        info.m_fDirectionZ = -std::cos(B);
    } else {
        info.m_fDirectionX = std::cos(s);
        info.m_fDirectionY = std::sin(s);
        info.m_fDirectionZ = 0.0f;
    }
    // Done last so that it covers both the flat and the 3D direction. The picture angle set above
    // is not turned.
    if (bFlip) {
        info.m_fDirectionX = -info.m_fDirectionX;
        info.m_fDirectionY = -info.m_fDirectionY;
        info.m_fDirectionZ = -info.m_fDirectionZ;
    }
}

// Takes a particle from the pool, links it into the layer and fills in its birth values. The
// factors set here stay fixed for its life; UpdateLayer multiplies them by the over-life curves.
// The sub-emitter array and its count are not set here, so they must already be valid when
// Allocate returns.
void CGlimEmitter::CreateParticle(CGlimLayer& layer, int32_t nPoint, float fTime, const SGlimEmitValues& v)
{
    const CGlimLayerTemplate& t = *layer.m_pTemplate;
    CGlimParticle& p = *GlimParticlePool::Allocate();
    layer.AddNewest(&p);

    CGlimSpawnInfo info{};
    SpawnParticle(layer, nPoint, v, info);
    info.m_fEmitterX = m_position[0];
    info.m_fEmitterY = m_position[1];
    info.m_fEmitterZ = m_position[2];
    // The callback runs before info is copied, so it can change the position, direction, angle and
    // emitter position the particle gets.
    if (m_pSpawnCallback)
        m_pSpawnCallback(&info, m_pSpawnUserData);

    p.m_aPosition[0] = info.m_fX;
    p.m_aPosition[1] = info.m_fY;
    p.m_aPosition[2] = info.m_fZ;
    p.m_bFirstDeath = true;
    p.m_bColorPicked = false;
    p.m_aOffset[0] = info.m_fX - m_position[0];
    p.m_aOffset[1] = info.m_fY - m_position[1];
    p.m_aOffset[2] = info.m_fZ - m_position[2];
    // This is the centre that orbit and attraction work around. It is fixed at birth and does not
    // follow the emitter when that moves later.
    p.m_aEmitterPosition[0] = info.m_fEmitterX;
    p.m_aEmitterPosition[1] = info.m_fEmitterY;
    p.m_aEmitterPosition[2] = info.m_fEmitterZ;
    p.m_aDirection[0] = info.m_fDirectionX;
    p.m_aDirection[1] = info.m_fDirectionY;
    p.m_aDirection[2] = info.m_fDirectionZ;
    p.m_fAngle = info.m_fAngle;
    p.m_fZoom = GetCurveValue(kCurveZoom);
    // Starts each particle at its own place in the noise, between 0 and about 4692, so that
    // neighbours do not wander in step.
    p.m_fNoisePhase = static_cast<float>(Next() & 0x7FFFu) * 0.1432f;
    p.m_aTint[0] = m_tint.m_fRed;
    p.m_aTint[1] = m_tint.m_fGreen;
    p.m_aTint[2] = m_tint.m_fBlue;
    p.m_aTint[3] = m_tint.m_fAlpha;
    p.m_fTintStrength = GetCurveValue(kCurveTintStrength);

    p.m_fLifetime = GlimRandomVary(v.fLife, v.fLifeVariation);
    // Particle birth times are in ticks, while sub-emitter birth times are in seconds. Mixing the
    // two gives wrong ages.
    p.m_fBirthTime = fTime * kGlimTicksPerSecond;

    p.m_fSpinFactor = t.RandomSpinSign ? GlimRandomVarySigned(v.fSpin, v.fSpinVariation)
                                       : GlimRandomVary(v.fSpin, v.fSpinVariation);
    // Variation can only lower the opacity: 0.8 with a variation of 0.5 and a draw of 0.5 gives
    // 0.8 × 0.75 = 0.6.
    p.m_fOpacityFactor =
        v.fOpacityVariation != 0.0f ? v.fOpacity * (1.0f - v.fOpacityVariation * NextUnit()) : v.fOpacity;
    p.m_fMeshSpinFactor = GlimRandomVary(v.fMeshSpin, v.fMeshSpinVariation);
    p.m_fWidthFactor = GlimRandomVary(v.fSize, v.fSizeVariation);
    // Without a separate height the width factor is reused, not drawn again, so the picture keeps
    // its proportions.
    p.m_fHeightFactor = t.SeparateSizeY ? GlimRandomVary(v.fSizeY, v.fSizeYVariation) : p.m_fWidthFactor;
    p.m_fSpeedFactor = GlimRandomVary(v.fVelocity, v.fVelocityVariation);
    p.m_fMotionRandomFactor = GlimRandomVary(v.fMotionRandom, v.fMotionRandomVariation);
    p.m_fWeightFactor = GlimRandomVary(v.fWeight, v.fWeightVariation);
    p.m_fForceResponseFactor = GlimRandomVary(v.fForceResponse, v.fForceResponseVariation);
    p.m_fOrbitFactor = t.RandomOrbitSign ? GlimRandomVarySigned(v.fOrbit, v.fOrbitRaw)
                                         : GlimRandomVary(v.fOrbit, v.fOrbitRaw);
    p.m_fAttractionFactor = GlimRandomVary(v.fAttraction, v.fAttractionRaw);
    p.m_fReservedFactor = GlimRandomVary(v.fReserved, v.fReservedVariation);

    p.m_pMesh = nullptr;
    p.m_aMeshAxis[0] = 0.0f;
    p.m_aMeshAxis[1] = 0.0f;
    p.m_aMeshAxis[2] = 1.0f;
    p.m_fMeshAngle = 0.0f;
    p.m_fMeshScale = 1.0f;
    if (!t.m_meshChoices.empty()) {
        const SGlimMeshChoice* pChoice = &t.m_meshChoices.front();
        if (t.m_meshChoices.size() > 1) {
            if (t.m_nMeshWeightTotal != 0) {
                // Weighted pick: with weights 1 and 3 the draw is 0 to 3; 0 takes the first
                // choice, and 1 to 3 become 0 to 2 after the subtraction and take the second. The
                // last choice stands if the weights add up to less than the total.
                uint64_t r = Next() % t.m_nMeshWeightTotal;
                pChoice = &t.m_meshChoices.back();
                for (const SGlimMeshChoice& choice : t.m_meshChoices) {
                    if (r < choice.m_nWeight) {
                        pChoice = &choice;
                        break;
                    }
                    r -= choice.m_nWeight;
                }
            } else {
                // When all weights are 0 there is nothing to divide by, so each choice is equally
                // likely.
                pChoice = &t.m_meshChoices[Next() % t.m_meshChoices.size()];
            }
        }
        p.m_pMesh = pChoice->m_pMeshShape;
        p.m_fMeshScale = pChoice->m_fScale;
        if (pChoice->m_bRandomAxis) {
            float x;
            float y;
            float z;
            float fLengthSquared;
            // Repeats until the vector is long enough to divide by its length without trouble near
            // zero. Each try takes three draws, so the number used varies.
            do {
                x = NextSigned();
                y = NextSigned();
                z = NextSigned();
                fLengthSquared = x * x + y * y + z * z;
            } while (fLengthSquared < 0.1f);
            const float fLength = std::sqrt(fLengthSquared);
            p.m_aMeshAxis[0] = x / fLength;
            p.m_aMeshAxis[1] = y / fLength;
            p.m_aMeshAxis[2] = z / fLength;
            p.m_fMeshAngle = NextUnit() * kFullTurn;
        }
    }

    const CGlimShape* pShape = t.m_pShape;
    // The frame count is checked before the draw because a remainder by 0 is undefined, and an
    // external shape may have no frames.
    p.m_nStartFrame = pShape && pShape->m_bRandomStartFrame && pShape->GetFrameCount() > 0
                          ? static_cast<int32_t>(Next() % static_cast<uint32_t>(pShape->GetFrameCount()))
                          : 0;

    // Starts the sub-emitters marked for birth (0). Those marked for death (1) wait for
    // UpdateLayer.
    StartSubEmitters(layer, p, 0, fTime);
}

// Appends an emitter for each template whose SpawnAt matches, and keeps those the particle already
// has. They are created here but first run when UpdateLayer calls their Move.
void CGlimEmitter::StartSubEmitters(const CGlimLayer& layer, CGlimParticle& particle, uint32_t nSpawnAt, float fTime)
{
    const auto& templates = layer.m_pTemplate->m_subEmitters;
    int32_t nStarting = 0;
    for (const std::unique_ptr<CGlimEmitterTemplate>& pSub : templates)
        if (pSub->SpawnAt == nSpawnAt)
            ++nStarting;
    if (nStarting == 0)
        return;
    auto* pArray = new SGlimSubEmitter[static_cast<size_t>(particle.m_nSubEmitterCount + nStarting)];
    for (int32_t i = 0; i < particle.m_nSubEmitterCount; ++i)
        pArray[i] = particle.m_pSubEmitters[i];
    // Only the old array goes; the emitters it pointed to now belong to the copied entries and
    // must not be deleted with it.
    delete[] particle.m_pSubEmitters;
    particle.m_pSubEmitters = pArray;
    for (const std::unique_ptr<CGlimEmitterTemplate>& pSub : templates)
        if (pSub->SpawnAt == nSpawnAt)
            pArray[particle.m_nSubEmitterCount++] = {fTime, new CGlimEmitter(pSub.get(), this)};
}

// Ages the particles, retires the dead and works out each one's current values from its birth
// factors. SimulateParticle reads those values, so this has to run first in a step.
void CGlimEmitter::UpdateLayer(CGlimLayer& layer, float fTime, float fDt)
{
    const CGlimLayerTemplate& t = *layer.m_pTemplate;
    const float fTicks = fTime * kGlimTicksPerSecond;
    const float fTickStep = fDt * kGlimTicksPerSecond;
    const bool b3D = GetRoot()->Is3D();
    const CGlimShape* pShape = t.m_pShape;
    CGlimParticle* pNext = nullptr;
    for (CGlimParticle* pParticle = layer.m_pNewest; pParticle; pParticle = pNext) {
        // Read before the body because Remove may take this particle out of the list.
        pNext = pParticle->m_pNext;
        CGlimParticle& p = *pParticle;
        const float fAge = fTicks - p.m_fBirthTime;
        // A lifetime of 0 or less would give an infinite or NaN fraction: such a particle is past its life.
        const float fAgeFraction = p.m_fLifetime > 0.0f ? fAge / p.m_fLifetime : 1.0f;
        // An immortal particle stays at the start of its over-life curves and never enters the
        // death branch. Its colour below still follows the real age.
        const float l = t.Immortal ? 0.0f : fAgeFraction;

        if (l >= 1.0f) {
            // The first step past its life only starts the death sub-emitters. Removal is
            // considered from the next step on, so even a particle without sub-emitters lasts one
            // update longer.
            if (p.m_bFirstDeath) {
                for (int32_t i = 0; i < p.m_nSubEmitterCount; ++i)
                    p.m_pSubEmitters[i].m_pEmitter->m_bEmitting = true;
                StartSubEmitters(layer, p, 1, fTime);
                p.m_bFirstDeath = false;
            } else {
                bool bKeep = false;
                for (int32_t i = 0; i < p.m_nSubEmitterCount && !bKeep; ++i) {
                    const SGlimSubEmitter& sub = p.m_pSubEmitters[i];
                    // A sub-emitter born at 2.00 holds the particle at 2.05 whatever it has made;
                    // at 2.15 it does so only while it has particles.
                    bKeep = fTime - sub.m_fBirthTime < kSubEmitterGrace || sub.m_pEmitter->HasParticles();
                }
                if (!bKeep) {
                    layer.Remove(pParticle);
                    continue;
                }
            }
        }

        p.m_fSpeed = Value(t.VelocityOverLife, l) * p.m_fSpeedFactor;
        p.m_fSpin = Value(t.SpinOverLife, l) * p.m_fSpinFactor;
        p.m_fMeshSpin = Value(t.MeshSpinOverLife, l) * p.m_fMeshSpinFactor;
        p.m_fWidth = Value(t.SizeOverLife, l) * p.m_fWidthFactor;
        p.m_fHeight = Value(t.SeparateSizeY ? t.SizeYOverLife : t.SizeOverLife, l) * p.m_fHeightFactor;
        p.m_fMotionRandom = Value(t.MotionRandomOverLife, l) * p.m_fMotionRandomFactor;
        p.m_fForceResponse = Value(t.ForceResponseOverLife, l) * p.m_fForceResponseFactor;
        p.m_fOrbit = Value(t.OrbitOverLife, l) * p.m_fOrbitFactor;
        p.m_fAttraction = Value(t.AttractionOverLife, l) * p.m_fAttractionFactor;
        p.m_fOpacity = Value(t.OpacityOverLife, l) * p.m_fOpacityFactor;

        // A random colour is drawn once and then kept; drawing it each step would make the
        // particle flicker. Otherwise the colour follows the age.
        if (!(t.Color.m_bRandomPick && p.m_bColorPicked)) {
            p.m_bColorPicked = true;
            const SGlimColor color = t.Color.Evaluate(t.Color.m_bRandomPick ? NextUnit() : fAgeFraction);
            p.m_aColor[0] = color.m_fRed;
            p.m_aColor[1] = color.m_fGreen;
            p.m_aColor[2] = color.m_fBlue;
            p.m_aColor[3] = color.m_fAlpha;
        }

        p.m_nFrame = pShape && pShape->GetFrameCount() > 1
                         ? pShape->GetFrameAt(fAge / kGlimTicksPerSecond, p.m_nStartFrame)
                         : 0;

        // Width and height were computed afresh above, so the zoom does not build up from step to
        // step.
        p.m_fWidth *= p.m_fZoom;
        p.m_fHeight *= p.m_fZoom;

        // Weight bends the direction, which then no longer has length 1, and the pull adds up over
        // the steps. As the direction is multiplied by speed when moving, a particle with speed 0
        // does not fall. Down is -z in 3D and +y in 2D.
        const float g = Value(t.WeightOverLife, l) * p.m_fWeightFactor * 25.0f * fTickStep;
        if (b3D)
            p.m_aDirection[2] -= g;
        else
            p.m_aDirection[1] += g;

        for (int32_t i = 0; i < p.m_nSubEmitterCount; ++i) {
            const SGlimSubEmitter& sub = p.m_pSubEmitters[i];
            // Sub-emitters run on their own clock: at 3.0, one born at 2.5 gets 0.5. They emit
            // from where the particle stands before this step's Simulate, and the fixed 1 lets
            // them emit even when the parent was given nEmit 0.
            sub.m_pEmitter->Move(fTime - sub.m_fBirthTime, fDt, p.m_aPosition[0], p.m_aPosition[1],
                                 p.m_aPosition[2], 1);
        }
    }
}

void CGlimEmitter::Simulate(float fTime, float fDt)
{
    for (const std::unique_ptr<CGlimLayer>& pLayer : m_layers) {
        int32_t nIndex = 0;
        for (CGlimParticle* p = pLayer->m_pNewest; p; p = p->m_pNext)
            SimulateParticle(*pLayer, *p, nIndex++, fTime, fDt);
    }
}

// Moves one particle through a step: noise and force shape the motion, deflectors may break it up,
// then orbit and attraction adjust the result about the birth centre. The position is stored
// before the sub-emitters are simulated.
void CGlimEmitter::SimulateParticle(CGlimLayer& layer, CGlimParticle& p, int32_t nIndex, float fTime, float fDt)
{
    const float fTicks = fTime * kGlimTicksPerSecond;
    const float fTickStep = fDt * kGlimTicksPerSecond;
    const bool b3D = GetRoot()->Is3D();

    float noise[3] = {0.0f, 0.0f, 0.0f};
    if (p.m_fMotionRandom != 0.0f) {
        const float fAmplitude = p.m_fMotionRandom * 0.01f;
        const float h = p.m_fNoisePhase + fTicks * 0.05f;
        const float d = fTickStep * 0.05f;
        // Integrating the noise over the step makes adjoining steps cover adjoining stretches, so
        // the total does not depend on how time is divided. The offsets on the other axes read
        // distant stretches, so that the axes do not move alike.
        noise[0] = Engine::Geometry::NoiseIntegral1D(h, h + d) * fAmplitude;
        noise[1] = Engine::Geometry::NoiseIntegral1D(h + 450.0f, h + 450.0f + d) * fAmplitude;
        if (b3D)
            noise[2] = Engine::Geometry::NoiseIntegral1D(h + 940.0f, h + 940.0f + d) * fAmplitude;
    }

    float velocity[3];
    for (int axis = 0; axis < 3; ++axis)
        velocity[axis] = p.m_fSpeed * p.m_aDirection[axis] + m_force[static_cast<size_t>(axis)] * p.m_fForceResponse;

    float position[3] = {p.m_aPosition[0], p.m_aPosition[1], p.m_aPosition[2]};
    if (m_deflectors.empty()) {
        // Noise acts as extra time along the velocity, so an axis without velocity gets none of
        // it.
        for (int axis = 0; axis < 3; ++axis)
            position[axis] += (fDt + noise[axis]) * p.m_fZoom * velocity[axis];
    } else {
        float direction[3] = {p.m_aDirection[0], p.m_aDirection[1], p.m_aDirection[2]};
        // Zoom is applied up front here because the deflectors need the real velocity to find
        // their impacts. Noise plays no part on this path.
        for (float& component : velocity)
            component *= p.m_fZoom;
        float fRemaining = fDt;
        float fNow = fTime;
        const IGlimDeflector* pLastHit = nullptr;
        int32_t nHits = 0;
        // Each pass jumps to the earliest impact and goes on with the time left. With 0.10
        // remaining and hits at 0.04 and 0.07, the particle moves to the first and 0.06 remains
        // for the next pass.
        while (fRemaining > 0.0f) {
            const IGlimDeflector* pHit = nullptr;
            SGlimImpact best;
            for (IGlimDeflector* pDeflector : m_deflectors) {
                // The particle now sits on this deflector's surface and could hit it again at once
                // without moving on.
                if (pDeflector == pLastHit)
                    continue;
                SGlimImpact impact;
                if (pDeflector->Collide(fRemaining, position, velocity, direction, fNow, p.m_fWidth, p.m_nReserved,
                                        nIndex, impact) != 0 &&
                    (!pHit || impact.m_fTime < best.m_fTime)) {
                    pHit = pDeflector;
                    best = impact;
                }
            }
            if (!pHit)
                break;
            for (int axis = 0; axis < 3; ++axis) {
                position[axis] = best.m_aPosition[axis];
                velocity[axis] = best.m_aVelocity[axis];
                direction[axis] = best.m_aDirection[axis];
            }
            fNow += best.m_fTime;
            fRemaining -= best.m_fTime;
            pLastHit = pHit;
            // Clearing the time ends the loop and also skips the free movement below, so the
            // particle stays at its last impact point.
            if (++nHits >= kMaxDeflectorHits)
                fRemaining = 0.0f;
        }
        if (fRemaining > 0.0f)
            for (int axis = 0; axis < 3; ++axis)
                position[axis] += fRemaining * velocity[axis];
        // The deflected direction is kept for later steps, while the velocity is rebuilt from it
        // each time.
        for (int axis = 0; axis < 3; ++axis)
            p.m_aDirection[axis] = direction[axis];
    }

    if (p.m_fOrbit != 0.0f || p.m_fAttraction != 0.0f) {
        // Only x and y are taken, so the orbit turns about an axis along z and attraction leaves
        // the height alone, in 3D too.
        float x = position[0] - p.m_aEmitterPosition[0];
        float y = position[1] - p.m_aEmitterPosition[1];
        if (p.m_fOrbit != 0.0f) {
            const float w = fDt * p.m_fOrbit;
            const float c = std::cos(w);
            const float s = std::sin(w);
            const float fTurnedX = x * c - y * s;
            y = x * s + y * c;
            x = fTurnedX;
            if (layer.m_pTemplate->OrientationMode != 1)
                p.m_fAngle += w;
        }
        if (p.m_fAttraction != 0.0f) {
            // At a distance of 10, an attraction of 2 over 0.1 seconds keeps 0.8 of the offset,
            // leaving 8. A negative attraction pushes outward.
            const float fKeep = 1.0f - fDt * p.m_fAttraction;
            x *= fKeep;
            y *= fKeep;
        }
        position[0] = p.m_aEmitterPosition[0] + x;
        position[1] = p.m_aEmitterPosition[1] + y;
    }

    for (int axis = 0; axis < 3; ++axis)
        p.m_aPosition[axis] = position[axis];
    // Spin is in radians per second, and the angle is not brought back into one turn.
    p.m_fAngle += fDt * p.m_fSpin;
    p.m_fMeshAngle += fDt * p.m_fMeshSpin;

    for (int32_t i = 0; i < p.m_nSubEmitterCount; ++i) {
        const SGlimSubEmitter& sub = p.m_pSubEmitters[i];
        sub.m_pEmitter->Simulate(fTime - sub.m_fBirthTime, fDt);
    }
}

}  // namespace GlimParticles
