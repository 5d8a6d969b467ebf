/*
 * Animates a textured grid as a waving flag. Apply rebuilds the flat grid on every update, derives
 * each vertex's displacement from the time and its position in the place, and overwrites the
 * vertex with its projected position. No wave state is carried between updates, so the shape
 * follows from the settings, the world matrix and the time passed in. Serialize stores the
 * settings in a chunk that has grown with its version.
 */
#include "sdk/place/modifiers/PlaceMeshHotelFlagModifier.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/Matrix.h"
#include "sdk/place/modifiers/ModifierChunk.h"
#include "sdk/place/modifiers/PlaceModifierRegistration.h"

#include <cmath>

namespace PlaceSDK {
namespace {

using Engine::Geometry::CMatrix;
using Engine::Geometry::CVector3;

// The angles are kept in radians and only displayed in degrees: -1.5707964 shows as -90.
constexpr float kDegreesPerRadian = 57.29578f;

const bool s_bMeshHotelFlagModifierRegistered = [] {
    using T = CPlaceMeshHotelFlagModifier;
    CModifierRegistration<T>("PlaceSDK::CPlaceMeshHotelFlagModifier", "Hotel Flag Modifier")
        .SpriteProperty<&T::SetSprite, &T::GetSprite>("Sprite")
        .Property<&T::SetFixTop, &T::GetFixTop>("FixTop")
        .Property<&T::SetFixLeft, &T::GetFixLeft>("FixLeft")
        .Property<&T::SetFixRight, &T::GetFixRight>("FixRight")
        .Property<&T::SetFixBottom, &T::GetFixBottom>("FixBottom")
        .Property<&T::SetSpeed, &T::GetSpeed>("Speed")
        .Property<&T::SetWaveAmp, &T::GetWaveAmp>("WaveAmp")
        .Property<&T::SetXAngle, &T::GetXAngle>("XAngle").DisplayScale(kDegreesPerRadian)
        .Property<&T::SetYAngle, &T::GetYAngle>("YAngle").DisplayScale(kDegreesPerRadian)
        .Property<&T::SetWaveDir, &T::GetWaveDir>("WaveDir")
        .Property<&T::SetSegments, &T::GetSegments>("Segments")
        .Property<&T::SetSize, &T::GetSize>("Size")
        .Property<&T::SetStart, &T::GetStart>("Start");
    return true;
}();

[[noreturn]] void HotelFlagModifierFailChunk() { throw Engine::CException("Can't read modifier chunk"); }

// (X, Y, Z) to (X - Y, (X + Y) / 2 - Z, 0): the flag's plane seen from the place's fixed viewpoint.
CMatrix IsometricProjection()
{
    // The empty third row makes every projected z 0, so depth survives only as a shift in x and y:
    // (2, 1, 1) becomes (1, 0.5, 0).
    return {{{1.0f, -1.0f, 0.0f, 0.0f}, {0.5f, 0.5f, -1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}}};
}

CMatrix RotationY(float fAngle)
{
    // A positive angle turns the Z axis towards X; a quarter turn takes (0, 0, 1) to (1, 0, 0).
    const float c = std::cos(fAngle);
    const float s = std::sin(fAngle);
    return {{{c, 0.0f, s, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {-s, 0.0f, c, 0.0f}}};
}

}  // namespace

void CPlaceMeshHotelFlagModifier::Serialize(CArchive& ar, int32_t)
{
    if (ar.IsWriting()) {
        ar.BeginChunk(kChunkId, kChunkVersion);
        SerializeSpriteKey(ar, *GetMeshObject(), m_pSprite);
        ar.WritePair32(m_segments.x, m_segments.y);
        ar.WriteVector2(m_fXAngle, m_fYAngle);
        ar.WriteVector2(m_size.x, m_size.y);
        ar.WriteVector2(m_start.x, m_start.y);
        ar.WriteFloat(m_fWaveAmp);
        ar.WriteVector2(m_waveDir.x, m_waveDir.y);
        // Packs the four switches into one word: left and top together give 1 + 4 = 5.
        ar.WriteUInt32((m_bFixLeft ? kFixLeft : 0) | (m_bFixRight ? kFixRight : 0) | (m_bFixTop ? kFixTop : 0) |
                       (m_bFixBottom ? kFixBottom : 0));
        ar.WriteFloat(m_fSpeed);
        ar.EndChunk();
        return;
    }
    const CArchive::SChunkHeader header = ar.ReadChunkHeader();
    if (header.id != kChunkId)
        HotelFlagModifierFailChunk();
    SerializeSpriteKey(ar, *GetMeshObject(), m_pSprite);
    ar.ReadPair32(m_segments.x, m_segments.y);
    ar.ReadPair32(m_fXAngle, m_fYAngle);
    ar.ReadPair32(m_size.x, m_size.y);
    ar.ReadPair32(m_start.x, m_start.y);
    // Older chunks end early, so each later group is read only from the version that has it: wave
    // and edge flags from 257, speed from 258. A new field must go at the end with a higher
    // kChunkVersion, or older chunks would be read out of step.
    if (header.version >= 257) {
        m_fWaveAmp = ar.ReadFloat();
        ar.ReadPair32(m_waveDir.x, m_waveDir.y);
        const uint32_t nFlags = ar.ReadUInt32();
        m_bFixLeft = (nFlags & kFixLeft) != 0;
        m_bFixRight = (nFlags & kFixRight) != 0;
        m_bFixTop = (nFlags & kFixTop) != 0;
        m_bFixBottom = (nFlags & kFixBottom) != 0;
    }
    if (header.version >= 258)
        m_fSpeed = ar.ReadFloat();
}

void CPlaceMeshHotelFlagModifier::Apply(double dTime, double)
{
    CPlaceMeshObject& mesh = *GetMeshObject();
    mesh.GetParts().resize(1);
    const CPlaceTexRect frame = SetPartSprite(*this, 0, m_pSprite);
    CPlaceMeshGeometry& geometry = mesh.GetGeometry();
    BuildGrid(geometry, m_size.x, m_size.y, m_segments.x, m_segments.y, m_start.x, m_start.y, frame.u0, frame.v0,
              frame.u1, frame.v1);
    // Taken from the index array, so it must follow BuildGrid.
    mesh.GetParts()[0].nTriangles = static_cast<int32_t>(geometry.indices.size() / 3);

    const CMatrix projection = IsometricProjection();
    const CMatrix tilt =
        CMatrix::Multiply(projection, CMatrix::Multiply(CMatrix::RotationX(m_fXAngle), RotationY(m_fYAngle)));
    // Used for the phase alone. Since it includes the object's world matrix, flags at different
    // positions show different parts of the wave.
    const CMatrix world = CMatrix::Multiply(mesh.GetWorldMatrix(), projection);
    for (CPlaceMeshVertex& vertex : geometry.vertices) {
        const CVector3 placed = world.TransformPoint(CVector3{vertex.x, vertex.y, vertex.z});
        float fAmp = m_fWaveAmp;
        // Each fixed edge scales the amplitude by the distance from it, so the factor is 0 at the
        // edge and grows across the flag without being normalized: with an amplitude of 0.03, a
        // vertex at y = 50 swings by 1.5. Several fixed edges multiply their factors.
        if (m_bFixTop)
            fAmp *= vertex.y;
        if (m_bFixLeft)
            fAmp *= vertex.x;
        if (m_bFixRight)
            fAmp *= m_size.x - vertex.x;
        if (m_bFixBottom)
            fAmp *= m_size.y - vertex.y;
        // The phase is in radians, so speed is radians per unit of time. At time 0 with the
        // default direction (0.08, 0.04), a point placed at (100, 50) has the phase 8 + 2 = 10.
        // Time is added, so a positive speed moves the crests against m_waveDir.
        const float fPhase = static_cast<float>(m_waveDir.x * placed.x + m_fSpeed * dTime + m_waveDir.y * placed.y);
        const float d = std::sin(fPhase) * fAmp;
        // x and y must still be the flat grid coordinates here; they are overwritten only after
        // the displacement and the projection have used them.
        const CVector3 projected = tilt.TransformPoint(CVector3{vertex.x, vertex.y, d});
        vertex.x = projected.x;
        vertex.y = projected.y;
        vertex.z = projected.z;
    }
}

Engine::CRefPtr<CPlaceAnimObject> CPlaceMeshHotelFlagModifier::CreateAnimObject()
{
    return CreateModifierAnimObject(ANIM_HOTEL_FLAG_MODIFIER, *this);
}

}  // namespace PlaceSDK
