#include "engine/core/Color.h"

namespace Engine {

namespace {

uint32_t PackComponent(float fValue) {
    // The product is exact in double (a float times 255.5), and clamping before the conversion keeps NaN and huge
    // values away from an undefined float-to-integer conversion.
    const double fScaled = static_cast<double>(fValue) * 255.5;
    if (!(fScaled > 0.0))
        return 0;
    if (fScaled >= 255.0)
        return 255;
    return static_cast<uint32_t>(fScaled);
}

float ClampUnit(float fValue) {
    if (fValue < 0.0f)
        return 0.0f;
    if (fValue > 1.0f)
        return 1.0f;
    return fValue;
}

struct CTableHolder {
    MultiplyByteTable aTable;
};

// Built by the compiler: no start-up order to worry about for static initialisers that modulate colours.
constexpr CTableHolder MakeMultiplyTable() {
    CTableHolder holder{};
    for (int i = 0; i < 256; ++i)
        for (int j = 0; j < 256; ++j)
            holder.aTable[i][j] = static_cast<uint8_t>(i * j / 255);
    return holder;
}

constexpr CTableHolder s_multiplyTable = MakeMultiplyTable();

}  // namespace

uint32_t CColor::Pack(const CColor& color) {
    return PackComponent(color.r) | (PackComponent(color.g) << 8) | (PackComponent(color.b) << 16) |
           (PackComponent(color.a) << 24);
}

CColor CColor::Unpack(uint32_t nPacked) {
    return CColor(static_cast<float>((nPacked & 0xFF) / 255.0), static_cast<float>(((nPacked >> 8) & 0xFF) / 255.0),
                  static_cast<float>(((nPacked >> 16) & 0xFF) / 255.0),
                  static_cast<float>(((nPacked >> 24) & 0xFF) / 255.0));
}

uint32_t CColor::WhiteWithAlpha(float fAlpha) { return 0x00FFFFFFu | (PackComponent(fAlpha) << 24); }

void CColor::Clamp() {
    r = ClampUnit(r);
    g = ClampUnit(g);
    b = ClampUnit(b);
    a = ClampUnit(a);
}

const MultiplyByteTable& GetMultiplyByteTable() { return s_multiplyTable.aTable; }

uint32_t ModulateColor(uint32_t nFirst, uint32_t nSecond) {
    uint32_t nResult = 0;
    for (int nShift = 0; nShift < 32; nShift += 8) {
        const uint32_t nA = (nFirst >> nShift) & 0xFF;
        const uint32_t nB = (nSecond >> nShift) & 0xFF;
        nResult |= static_cast<uint32_t>(s_multiplyTable.aTable[nB][nA]) << nShift;
    }
    return nResult;
}

}  // namespace Engine
