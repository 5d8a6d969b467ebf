#include "sdk/particles/GlimShape.h"

#include "engine/core/Archive.h"

#include <algorithm>
#include <cmath>

namespace GlimParticles {

namespace {

constexpr int kFrameLeastSize = 4 + 2 * 4;
constexpr uint32_t kShapeExternal = 0x1;

// The first version whose shapes carry the random start frame, and the first with shape flags (and external
// shapes), whose frame count follows the id instead of leading the record.
constexpr uint32_t kVersionRandomStart = 0x25000;
constexpr uint32_t kVersionShapeFlags = 0x28000;

}  // namespace

const char* NoneWhenEmpty(const Engine::CString& text)
{
    return text.IsEmpty() ? nullptr : text.CStr();
}

CGlimShapeFrame::~CGlimShapeFrame()
{
    ReleaseTexture();
    delete m_pBitmap;
}

void CGlimShapeFrame::ReleaseTexture()
{
    if (m_pTexture) {
        m_pTexture->Release();
        m_pTexture = nullptr;
    }
}

CGlimShape::~CGlimShape()
{
    m_frames.clear();
    if (m_pSource && m_pProvider)
        m_pProvider->CloseShape(m_pSource);
}

void CGlimShape::Read(CArchive& archive, uint32_t nVersion, IGlimShapeProvider* pProvider)
{
    int32_t nFrames = 0;
    if (nVersion < kVersionShapeFlags)
        nFrames = archive.ReadCount(kFrameLeastSize);
    archive.ReadString(m_name);
    m_nId = archive.ReadUInt32();
    if (nVersion >= kVersionShapeFlags) {
        m_bExternal = (archive.ReadUInt32() & kShapeExternal) != 0;
        if (m_bExternal)
            archive.ReadString(m_sourceName);
        else
            nFrames = archive.ReadCount(kFrameLeastSize);
    }

    if (m_bExternal) {
        m_pProvider = pProvider;
        if (pProvider)
            m_pSource = pProvider->OpenShape(NoneWhenEmpty(m_sourceName), NoneWhenEmpty(m_name));
        const int32_t nSourceFrames = m_pSource ? m_pSource->GetFrameCount(NoneWhenEmpty(m_name)) : 0;
        for (int32_t i = 0; i < nSourceFrames; ++i) {
            m_frames.push_back(std::make_unique<CGlimShapeFrame>());
            m_frames.back()->m_pShape = this;
        }
    } else {
        for (int32_t i = 0; i < nFrames; ++i) {
            auto pFrame = std::make_unique<CGlimShapeFrame>();
            pFrame->m_pShape = this;
            pFrame->m_bytes.resize(static_cast<size_t>(archive.ReadCount(1)));
            archive.ReadBytes(pFrame->m_bytes.data(), static_cast<int>(pFrame->m_bytes.size()));
            archive.ReadPair32(pFrame->m_fWidth, pFrame->m_fHeight);
            m_frames.push_back(std::move(pFrame));
        }
    }

    m_nLoopCount = archive.ReadUInt32();
    m_fFramesPerSecond = archive.ReadFloat();
    m_bReverse = archive.ReadBool();
    m_bPingPong = archive.ReadBool();
    m_bRandomStartFrame = nVersion >= kVersionRandomStart && archive.ReadBool();
}

int CGlimShape::GetLeastSize(uint32_t nVersion)
{
    // Name, id, loop count, speed, reverse and ping-pong; then the frame count, or the flags with an empty source
    // name; and the random start frame.
    const int nCommon = 1 + 4 + 4 + 4 + 1 + 1;
    const int nLayout = nVersion >= kVersionShapeFlags ? 4 + 1 : 4;
    return nCommon + nLayout + (nVersion >= kVersionRandomStart ? 1 : 0);
}

int32_t CGlimShape::GetFrameAt(float fAge, int32_t nStartFrame) const
{
    const int32_t n = GetFrameCount();
    if (n <= 1)
        return 0;
    const int32_t s = std::clamp(nStartFrame, 0, n - 1);
    if (m_fFramesPerSecond == 0.0f)
        return s;
    const int32_t period = m_bPingPong ? n - 1 : n;
    // Frames stepped, kept within range so that no age or speed gives a frame outside the shape.
    const float fRaw = m_fFramesPerSecond * fAge;
    const float fSteps = std::isnan(fRaw) ? 0.0f : std::clamp(fRaw, -1.0e9f, 1.0e9f);
    const int64_t k = s + static_cast<int64_t>(fSteps);
    int64_t cycle = k / period;
    int64_t index = k % period;
    if (index < 0) {
        index += period;
        --cycle;
    }
    const bool bBackward = m_bPingPong && (cycle & 1) != 0;
    if (m_bPingPong)
        cycle /= 2;
    if (m_nLoopCount > 0 && cycle >= m_nLoopCount)
        return 0;
    if (bBackward)
        index = n - index - 1;
    if (m_bReverse)
        index = n - index - 1;
    return static_cast<int32_t>(index);
}

}  // namespace GlimParticles
