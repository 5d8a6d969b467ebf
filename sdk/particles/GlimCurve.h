#pragma once
// Keyed curves that drive every particle value, and the random rules that vary them.

#include <cstdint>
#include <vector>

class CArchive;

namespace GlimParticles {

class CGlimCurve {
public:
    struct SKey {
        float m_fTime;
        float m_fValue;
    };

    // The value at x; 0 for a curve without keys.
    float Evaluate(float x) const;
    // One key is a constant curve: callers read its value without evaluating.
    bool IsConstant() const { return m_keys.size() == 1; }

    // Reads {key count, keys of 7 words, smooth flag}; the five trailing words of a key take part in nothing.
    void Read(CArchive& archive);

    std::vector<SKey> m_keys;
    bool m_bSmooth = false;
};

struct SGlimColor {
    float m_fRed = 0.0f;
    float m_fGreen = 0.0f;
    float m_fBlue = 0.0f;
    float m_fAlpha = 0.0f;
};

class CGlimColorCurve {
public:
    struct SKey {
        float m_fTime;
        SGlimColor m_color;
    };

    // The colour at x (a life fraction); 0, 0, 0, 0 for a curve without keys.
    SGlimColor Evaluate(float x) const;

    // Reads {key count, keys of 5 floats, repeat, random-pick flag}.
    void Read(CArchive& archive);

    std::vector<SKey> m_keys;
    // Times the key span repeats over a life; 0 or 1 is once.
    uint32_t m_nRepeat = 1;
    bool m_bRandomPick = false;
};

// b varied by v: within b × (1 ± v) for v up to 1, within 0..2 × v × b above. v = 0 gives b without a draw.
float GlimRandomVary(float b, float v);
// As GlimRandomVary, keeping b's sign.
float GlimRandomVarySigned(float b, float v);
// b, negated when the next random value is odd; 0 stays 0 without a draw.
float GlimRandomSign(float b);

}  // namespace GlimParticles
