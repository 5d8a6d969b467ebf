/*
 * Displaces a flat grid by a circular sine wave, either in its positions or in its texture
 * coordinates. Apply builds the grid afresh from the segment counts and the sprite's frame, then
 * walks its vertices row by row, so displacements do not add up from call to call. The property
 * setters only store values, which take effect at the next Apply.
 */
#include "sdk/place/modifiers/PlaceMeshRippleModifier.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "sdk/place/modifiers/ModifierChunk.h"
#include "sdk/place/modifiers/PlaceModifierRegistration.h"

#include <algorithm>
#include <cmath>

namespace PlaceSDK {
namespace {

constexpr float kPercent = 100.0f;
constexpr float kTwoPi = 6.2831855f;
// Keeps the direction finite at the centre, where the vertex does not move.
constexpr float kCentreRadius = 0.01f;

const bool s_bMeshRippleModifierRegistered = [] {
    using T = CPlaceMeshRippleModifier;
    CModifierRegistration<T>("PlaceSDK::CPlaceMeshRippleModifier", "Ripple Modifier")
        .SpriteProperty<&T::SetSprite, &T::GetSprite>("Sprite")
        .Property<&T::SetSegments, &T::GetSegments>("Segments")
        .Property<&T::SetPosition, &T::GetPosition>("Position").DisplayScale(kPercent)
        .Property<&T::SetWaveAmp, &T::GetWaveAmp>("WaveAmp").DisplayScale(kPercent)
        .Property<&T::SetLength, &T::GetLength>("Length").DisplayScale(kPercent)
        .Property<&T::SetPhase, &T::GetPhase>("Phase").DisplayScale(kPercent)
        .Property<&T::SetDecay, &T::GetDecay>("Decay")
        .Property<&T::SetTexture, &T::GetTexture>("Texture");
    return true;
}();

[[noreturn]] void RippleModifierFailChunk() { throw Engine::CException("Can't read modifier chunk"); }

// Within the frame's range, whichever way round its ends are.
float ClampBetween(float fValue, float fA, float fB)
{
    // A mirrored frame has its ends reversed: with ends 0.8 and 0.2 a value of 0.9 still becomes
    // 0.8.
    return std::max(std::min(fA, fB), std::min(std::max(fA, fB), fValue));
}

}  // namespace

void CPlaceMeshRippleModifier::Serialize(CArchive& ar, int32_t)
{
    if (ar.IsWriting()) {
        ar.BeginChunk(kChunkId, kChunkVersion);
        SerializeSpriteKey(ar, *GetMeshObject(), m_pSprite);
        ar.WritePair32(m_segments.x, m_segments.y);
        ar.WriteVector2(m_position.x, m_position.y);
        // Amplitude, phase, decay, length is the order of the stored chunk; the reads below must
        // follow it.
        ar.WriteFloat(m_fWaveAmp);
        ar.WriteFloat(m_fPhase);
        ar.WriteFloat(m_fDecay);
        ar.WriteFloat(m_fLength);
        ar.EndChunk();
        return;
    }
    if (ar.ReadChunkHeader().id != kChunkId)
        RippleModifierFailChunk();
    CPlaceSpriteRef* pSprite = nullptr;
    SerializeSpriteKey(ar, *GetMeshObject(), pSprite);
    Engine::Geometry::CPoint segments;
    Engine::Geometry::CVector2 position;
    ar.ReadPair32(segments.x, segments.y);
    ar.ReadPair32(position.x, position.y);
    const float fWaveAmp = ar.ReadFloat();
    const float fPhase = ar.ReadFloat();
    const float fDecay = ar.ReadFloat();
    const float fLength = ar.ReadFloat();
    // The members change only after the last read, so a read that throws leaves the ripple as it
    // was.
    m_pSprite = pSprite;
    m_segments = segments;
    m_position = position;
    m_fWaveAmp = fWaveAmp;
    m_fPhase = fPhase;
    m_fDecay = fDecay;
    m_fLength = fLength;
}

void CPlaceMeshRippleModifier::Apply(double, double)
{
    CPlaceMeshObject& mesh = *GetMeshObject();
    // Part 0 must exist before SetPartSprite addresses it and before its triangle count is set.
    mesh.GetParts().resize(1);
    const CPlaceTexRect frame = SetPartSprite(*this, 0, m_pSprite);
    CPlaceMeshGeometry& geometry = mesh.GetGeometry();
    BuildGrid(geometry, 1.0f, 1.0f, m_segments.x, m_segments.y, 0.0f, 0.0f, frame.u0, frame.v0, frame.u1, frame.v1);
    mesh.GetParts()[0].nTriangles = static_cast<int32_t>(geometry.indices.size() / 3);

    const float fInverse = 1.0f / m_fLength;
    const CPlaceTransform& transform = mesh.GetTransform();
    const float fWidth = transform.size.x * transform.scale.x;
    const float fHeight = transform.size.y * transform.scale.y;
    // Turns a distance in y into widths of the object: at 200 by 100 the aspect is 0.5, so the
    // full height counts as half a width.
    const float fAspect = fHeight / fWidth;
    // An empty grid (one the 16-bit indices cannot reach), a wavelength of 0 or an object without width leaves the
    // grid as built rather than filling it with infinities.
    if (m_segments.x == 0 || m_segments.y == 0 || geometry.vertices.empty() || !std::isfinite(fInverse) ||
        !std::isfinite(fAspect))
        return;
    const float dx = 1.0f / static_cast<float>(m_segments.x);
    const float dy = 1.0f / static_cast<float>(m_segments.y);
    CPlaceMeshVertex* pVertex = geometry.vertices.data();
    float y = 0.0f;
    // Both loops include their end, as 10 segments have 11 vertices: a 10 by 10 grid has 121. The
    // pointer moves on once per vertex, so the grid must be laid out in rows with x running
    // fastest.
    for (int32_t r = 0; r <= m_segments.y; ++r, y += dy) {
        float x = 0.0f;
        for (int32_t c = 0; c <= m_segments.x; ++c, x += dx, ++pVertex) {
            const float px = x - m_position.x;
            const float py = (y - m_position.y) * fAspect;
            const float d2 = px * px + py * py;
            // The added radius also softens the push near the centre: at a distance of 0.01 the
            // direction has only half its length.
            const float fRadius = std::sqrt(d2) + kCentreRadius;
            const float nx = px / fRadius;
            const float ny = py / fRadius;
            // Radius over wavelength counts periods. With length 0.2, phase 0 and radius 0.25 that
            // is 1.25 periods, a crest, so the push is the full amplitude. Raising the phase moves
            // the rings outward, and a whole step of 1 gives the same picture again.
            float a = m_fWaveAmp * std::sin((fRadius * fInverse - m_fPhase) * kTwoPi);
            // Uses the squared distance without the added radius: decay 10 at distance 0.3 leaves
            // exp(-0.9), about 0.41 of the amplitude.
            if (m_fDecay != 0.0f)
                a *= std::exp(-m_fDecay * d2);
            if (m_bTexture) {
                // The push is scaled to the frame's extent, and the clamp keeps the lookup from
                // running into whatever lies beside the frame in the texture.
                pVertex->u = ClampBetween(pVertex->u + a * nx * (frame.u1 - frame.u0), frame.u0, frame.u1);
                pVertex->v = ClampBetween(pVertex->v + a * ny * (frame.v1 - frame.v0), frame.v0, frame.v1);
            } else {
                pVertex->x += a * nx;
                pVertex->y += a * ny;
            }
        }
    }
}

Engine::CRefPtr<CPlaceAnimObject> CPlaceMeshRippleModifier::CreateAnimObject()
{
    return CreateModifierAnimObject(ANIM_RIPPLE_MODIFIER, *this);
}

}  // namespace PlaceSDK
