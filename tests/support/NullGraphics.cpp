#include "tests/support/NullGraphics.h"

#include "engine/graphics/Bitmap.h"

#include <algorithm>
#include <cstring>

namespace TestSupport {

namespace {

CNullGraphics* s_pLast = nullptr;
int s_nCreated = 0;

}  // namespace

CNullGraphics::SScript& CNullGraphics::Script() {
    static SScript s_script;
    return s_script;
}

CNullGraphics::CNullGraphics(Engine::CInput* pInput) : CGraphics(pInput), m_script(Script()) {
    s_pLast = this;
    ++s_nCreated;
}

CNullGraphics::~CNullGraphics() {
    if (s_pLast == this)
        s_pLast = nullptr;
}

Engine::CGraphicsDriver* CNullGraphics::Factory(Engine::CInput* pInput) { return new CNullGraphics(pInput); }
CNullGraphics* CNullGraphics::Last() { return s_pLast; }
int CNullGraphics::CreatedCount() { return s_nCreated; }
void CNullGraphics::ResetCounts() { s_nCreated = 0; }

int CNullGraphics::Count(const std::string& call) const {
    return static_cast<int>(std::count(m_calls.begin(), m_calls.end(), call));
}

bool CNullGraphics::CreateWindowFor(const Engine::CString&, const Engine::Graphics::CVideoMode&) {
    m_calls.push_back("CreateWindow");
    return true;
}

bool CNullGraphics::CreateDevice(const Engine::Graphics::CVideoMode&) {
    m_calls.push_back("CreateDevice");
    return !m_script.createFails;
}

bool CNullGraphics::BeginFrame() {
    m_calls.push_back("BeginFrame");
    if (m_script.beginFrameFailures > 0) {
        --m_script.beginFrameFailures;
        return false;
    }
    return true;
}

bool CNullGraphics::ProcessMessages(bool /*bWait*/, int32_t nValue) {
    ++m_nPumps;
    if (m_script.quitAtPump > 0 && m_nPumps >= m_script.quitAtPump)
        m_bQuit = true;
    // Never block: the test's window messages are all queued before the pump runs.
    return CGraphics::ProcessMessages(false, nValue);
}

void CNullGraphics::GetBackBufferBitmap(Engine::CReferenced* pBitmap) {
    m_calls.push_back("GetBackBufferBitmap");
    auto* pImage = dynamic_cast<Engine::Graphics::CBitmap*>(pBitmap);
    if (!pImage)
        return;
    const int32_t w = m_videoMode.m_nWidth > 0 ? m_videoMode.m_nWidth : 1;
    const int32_t h = m_videoMode.m_nHeight > 0 ? m_videoMode.m_nHeight : 1;
    pImage->m_Format = Engine::Graphics::CPixelFormat::R8G8B8A8;
    if (!pImage->Create(w, h) || !pImage->m_pPixels)
        return;
    const uint32_t colour = m_script.backBufferColour;
    for (int32_t i = 0; i < w * h; ++i)
        std::memcpy(pImage->m_pPixels + static_cast<size_t>(i) * 4, &colour, 4);
}

}  // namespace TestSupport
