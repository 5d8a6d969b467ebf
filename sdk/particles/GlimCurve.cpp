/*
 * Turns keyed curves into values and varies numbers at random. Evaluation returns the end keys'
 * values outside the key span and otherwise finds the segment around x and blends its two keys.
 * The Read methods fill the keys in stream order, so the order of their calls is the file layout.
 */
#include "sdk/particles/GlimCurve.h"

#include "engine/core/Archive.h"
#include "engine/core/Random.h"

#include <cmath>

namespace GlimParticles {

namespace {

// The key k whose segment [k, k + 1] holds x, and x's place in it (0..1, before easing). x lies strictly between
// the first and the last key's times; a curve whose keys are out of order can still miss, then the last segment
// ends it.
template <class Key>
size_t FindSegment(const std::vector<Key>& keys, float x, float& t)
{
    size_t k = 0;
    // Stopping at the last but one key keeps k + 1 a valid index; callers pass at least two keys.
    // With keys at 0, 2 and 4, x = 3 gives k = 1 and t = (3 - 2) / 2 = 0.5.
    while (k + 2 < keys.size() && !(keys[k + 1].m_fTime >= x))
        ++k;
    t = x - keys[k].m_fTime;
    const float span = keys[k + 1].m_fTime - keys[k].m_fTime;
    if (span != 1.0f)
        t = t / span;
    return k;
}

constexpr int kScalarKeyWords = 7;

}  // namespace

float CGlimCurve::Evaluate(float x) const
{
    if (m_keys.empty())
        return 0.0f;
    if (m_keys.size() == 1 || x <= m_keys.front().m_fTime)
        return m_keys.front().m_fValue;
    if (x >= m_keys.back().m_fTime)
        return m_keys.back().m_fValue;
    float t;
    const size_t k = FindSegment(m_keys, x, t);
    // Eases in and out: 0, 0.5 and 1 stay, while 0.25 becomes (3 - 0.5) × 0.0625 = 0.15625.
    if (m_bSmooth)
        t = (3.0f - 2.0f * t) * t * t;
    return m_keys[k].m_fValue + (m_keys[k + 1].m_fValue - m_keys[k].m_fValue) * t;
}

void CGlimCurve::Read(CArchive& archive)
{
    const int32_t count = archive.ReadCount(kScalarKeyWords * 4);
    m_keys.resize(static_cast<size_t>(count));
    uint32_t unused[kScalarKeyWords - 2];
    for (SKey& key : m_keys) {
        key.m_fTime = archive.ReadFloat();
        key.m_fValue = archive.ReadFloat();
        // Skips 20 bytes, so that the next key starts at its time.
        archive.ReadBytes(unused, sizeof(unused));
    }
    m_bSmooth = archive.ReadBoolAsInt();
}

SGlimColor CGlimColorCurve::Evaluate(float x) const
{
    if (m_keys.empty())
        return {};
    if (m_keys.size() == 1 || x <= m_keys.front().m_fTime)
        return m_keys.front().m_color;
    // With keys from 0 to 1 and a repeat of 2, x = 0.75 becomes fmod(1.5, 1) = 0.5, and x = 1
    // wraps back to the first key.
    if (m_nRepeat > 1)
        x = std::fmod(x * static_cast<float>(m_nRepeat), m_keys.back().m_fTime - m_keys.front().m_fTime) +
            m_keys.front().m_fTime;
    if (x >= m_keys.back().m_fTime)
        return m_keys.back().m_color;
    float t;
    const size_t k = FindSegment(m_keys, x, t);
    const SGlimColor& a = m_keys[k].m_color;
    const SGlimColor& b = m_keys[k + 1].m_color;
    return {a.m_fRed + (b.m_fRed - a.m_fRed) * t, a.m_fGreen + (b.m_fGreen - a.m_fGreen) * t,
            a.m_fBlue + (b.m_fBlue - a.m_fBlue) * t, a.m_fAlpha + (b.m_fAlpha - a.m_fAlpha) * t};
}

void CGlimColorCurve::Read(CArchive& archive)
{
    const int32_t count = archive.ReadCount(5 * 4);
    m_keys.resize(static_cast<size_t>(count));
    for (SKey& key : m_keys) {
        key.m_fTime = archive.ReadFloat();
        archive.ReadQuad32(key.m_color.m_fRed, key.m_color.m_fGreen, key.m_color.m_fBlue, key.m_color.m_fAlpha);
    }
    m_nRepeat = archive.ReadUInt32();
    m_bRandomPick = archive.ReadBoolAsInt();
}

float GlimRandomVary(float b, float v)
{
    if (v == 0.0f)
        return b;
    // Maps the draw to -1..1. The generator is global, so an extra draw here shifts the values
    // later callers get.
    const float f = Engine::GetGlobalRandom().NextFloat() * 2.0f - 1.0f;
    // For b = 2 and v = 3 the result lies in 0..12; for b = 10 and v = 0.5, below, in 5..15.
    if (v > 1.0f)
        return b * v * (1.0f + f);
    return b * (1.0f + v * f);
}

float GlimRandomVarySigned(float b, float v)
{
    if (v == 0.0f)
        return b;
    if (b < 0.0f)
        return -GlimRandomVary(-b, v);
    return GlimRandomVary(b, v);
}

float GlimRandomSign(float b)
{
    if (b != 0.0f && (Engine::GetGlobalRandom().Next() & 1u) != 0)
        return -b;
    return b;
}

}  // namespace GlimParticles
