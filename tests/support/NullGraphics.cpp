/*
 * Keeps buffers, textures and targets in plain memory and turns draw and state calls into a list
 * that tests read back. The driver gives most of its objects a serial number and a share in one
 * block of counters, which they raise as they are made, invalidated and restored. A draw copies
 * the vertex bytes it uses at that moment, so the record stays right when the buffer is refilled,
 * and DrawnQuads later works from these copies. Several overrides record first and then call
 * CGraphics, so the base's own state keeps up. The script is copied when a driver is made, so it
 * has to be filled in before that.
 */
#include "tests/support/NullGraphics.h"

#include "engine/core/Exception.h"
#include "engine/graphics/Bitmap.h"

#include <algorithm>
#include <cstring>

namespace TestSupport {

using namespace Engine;
using namespace Engine::Graphics;

namespace {

// A plain pointer that owns nothing; the constructor sets it and the destructor clears it.
CGraphics_Null* s_pLast = nullptr;
int s_nCreated = 0;

// Vertices a draw of count primitives of the type uses.
int64_t VerticesOf(int32_t nType, int32_t nCount) {
    // Zero or negative counts use no vertices, so the byte length worked out in gDrawPrimitive
    // cannot become negative. Each case widens to 64 bits before it calculates, so large counts do
    // not overflow. Two triangles take 6 vertices as a list but 4 as a strip.
    if (nCount <= 0)
        return 0;
    switch (nType) {
    case PRIMITIVE_POINTS: return nCount;
    case PRIMITIVE_LINES: return 2 * int64_t(nCount);
    case PRIMITIVE_LINE_STRIP: return int64_t(nCount) + 1;
    case PRIMITIVE_TRIANGLES: return 3 * int64_t(nCount);
    case PRIMITIVE_TRIANGLE_STRIP:
    case PRIMITIVE_TRIANGLE_FAN: return int64_t(nCount) + 2;
    case PRIMITIVE_QUADS: return 4 * int64_t(nCount);
    // An unknown type counts as no vertices, so its draw is still recorded but without vertex
    // bytes.
    default: return 0;
    }
}

// Where the first primitive starts, in vertices.
int64_t FirstVertexOf(int32_t nType, int32_t nFirst) {
    // Only separate lines, triangles and quads scale the start: quad 3 begins at vertex 12. For
    // points, strips and fans the number already is a vertex index.
    switch (nType) {
    case PRIMITIVE_LINES: return 2 * int64_t(nFirst);
    case PRIMITIVE_TRIANGLES: return 3 * int64_t(nFirst);
    case PRIMITIVE_QUADS: return 4 * int64_t(nFirst);
    default: return nFirst;
    }
}

}  // namespace

bool CScriptedMessageSource::Take(Platform::SWindowMessage& message, bool bWait) {
    // Noted before the queue is looked at, so a Take that finds nothing is on record too. In that
    // case the message is left untouched.
    m_takes.push_back(bWait);
    if (m_queue.empty())
        return false;
    message = m_queue.front();
    m_queue.pop_front();
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Device objects

CNullVertexBuffer::CNullVertexBuffer(CGraphics* pOwner, std::shared_ptr<SNullDeviceStats> pStats, int serial,
                                     int32_t nVertices, int32_t nVertexSize, uint32_t nFormat, bool bDynamic)
    : CVertexBuffer(pOwner, &pOwner->GetDeviceObjectManager(), nVertices, nVertexSize, nFormat, bDynamic),
      m_nSerial(serial), m_pStats(std::move(pStats)) {
    // Negative sizes count as 0 and give an empty buffer, which Lock then refuses.
    m_data.assign(static_cast<size_t>(std::max(nVertices, 0)) * static_cast<size_t>(std::max(nVertexSize, 0)), 0);
    m_nVideoMemory = static_cast<uint32_t>(m_data.size());
    ++m_pStats->vertexBuffersCreated;
    // Room for the locks of a busy frame: the record grows only past it, so the tests that count a frame's heap
    // allocations count the program's and not the record's.
    m_locks.reserve(256);
}

int32_t CNullVertexBuffer::Lock(uint32_t nOffset, uint32_t nSize, bool bDiscard) {
    // Recorded before the checks, so refused locks appear here as well, with the size as asked for
    // and not as worked out below.
    m_locks.push_back({nOffset, nSize, bDiscard});
    // Size 0 means from the offset to the end: in a buffer of 100 bytes, offset 40 gives 60. The
    // min keeps the unsigned subtraction from wrapping when the offset lies past the end; offset
    // 120 gives size 0 and the check below refuses it.
    const size_t size = nSize == 0 ? m_data.size() - std::min<size_t>(nOffset, m_data.size()) : nSize;
    if (m_bFailLock || m_data.empty() || static_cast<size_t>(nOffset) + size > m_data.size()) {
        m_pLocked = nullptr;
        return 0;
    }
    m_pLocked = m_data.data() + nOffset;
    return 1;
}

void CNullVertexBuffer::Invalidate(bool /*bLost*/) {
    ++m_pStats->buffersInvalidated;
    // With the bytes gone, Lock answers 0 until Restore gives the buffer its size back. A static
    // buffer keeps its contents and can still be locked.
    if (m_bDynamic)
        m_data.clear();
}

void CNullVertexBuffer::Restore() {
    ++m_pStats->buffersRestored;
    // A buffer that was cleared comes back filled with zeros, while one that kept its bytes at
    // this size is left as it was.
    m_data.resize(static_cast<size_t>(std::max(m_nVertexCount, 0)) * static_cast<size_t>(std::max(m_nVertexSize, 0)));
}

CNullIndexBuffer::CNullIndexBuffer(CGraphics* pOwner, std::shared_ptr<SNullDeviceStats> pStats, int serial,
                                   int32_t nIndexSize, int32_t nIndices, bool bDynamic)
    : CIndexBuffer(pOwner, &pOwner->GetDeviceObjectManager(), nIndices, nIndexSize, bDynamic), m_nSerial(serial),
      m_pStats(std::move(pStats)) {
    // The width of an index comes from GetIndexBytes, here and in Restore, so the buffer returns
    // at the same size.
    m_data.assign(static_cast<size_t>(std::max(nIndices, 0)) * static_cast<size_t>(GetIndexBytes()), 0);
    m_nVideoMemory = static_cast<uint32_t>(m_data.size());
    ++m_pStats->indexBuffersCreated;
}

// Follows the vertex buffer's rules for size 0 and for ranges past the end, but keeps no record of
// the locks.
int32_t CNullIndexBuffer::Lock(uint32_t nOffset, uint32_t nSize, bool /*bDiscard*/) {
    const size_t size = nSize == 0 ? m_data.size() - std::min<size_t>(nOffset, m_data.size()) : nSize;
    if (m_data.empty() || static_cast<size_t>(nOffset) + size > m_data.size()) {
        m_pLocked = nullptr;
        return 0;
    }
    m_pLocked = m_data.data() + nOffset;
    return 1;
}

void CNullIndexBuffer::Invalidate(bool /*bLost*/) {
    ++m_pStats->buffersInvalidated;
    if (m_bDynamic)
        m_data.clear();
}

void CNullIndexBuffer::Restore() {
    ++m_pStats->buffersRestored;
    m_data.resize(static_cast<size_t>(std::max(m_nIndexCount, 0)) * static_cast<size_t>(GetIndexBytes()));
}

CNullHardwareTexture::CNullHardwareTexture(CGraphics* pOwner, std::shared_ptr<SNullDeviceStats> pStats, int serial)
    : CHardwareTexture(pOwner, &pOwner->GetDeviceObjectManager()), m_nSerial(serial), m_pStats(std::move(pStats)) {}

CNullHardwareTexture::~CNullHardwareTexture() { ++m_pStats->texturesReleased; }

bool CNullHardwareTexture::Create(const CHardwareTextureDesc& desc) {
    ++m_pStats->texturesCreated;
    // The size is taken before the base's Create runs, because Restore sizes the pixels from it.
    // Without a source bitmap both sides stay as they were, 0 in a new texture.
    if (desc.m_pSource) {
        m_nWidth = desc.m_pSource->m_Width;
        m_nHeight = desc.m_pSource->m_Height;
    }
    return CHardwareTexture::Create(desc);
}

void CNullHardwareTexture::Invalidate(bool /*bLost*/) {
    ++m_pStats->texturesInvalidated;
    // The pixels stay in memory, but Lock and GetNativeHandle answer null and 0 until the next
    // Restore.
    m_bCreated = false;
    m_bContentsLost = true;
}

void CNullHardwareTexture::Restore() {
    ++m_pStats->texturesRestored;
    m_bCreated = true;
    // The cast requires the owner to be a CGraphics_Null. Format and lockability are read at each
    // Restore, so a change to the driver's fields reaches an existing texture when it is next
    // restored.
    m_PixelFormat = static_cast<CGraphics_Null*>(m_pOwner)->m_textureFormat;
    m_bLockable = static_cast<CGraphics_Null*>(m_pOwner)->m_bLockableTextures;
    // Four bytes a pixel whatever format is reported: 64 x 32 gives 8192 bytes. Earlier contents
    // are overwritten with zeros.
    m_pixels.assign(static_cast<size_t>(std::max(m_nWidth, 0)) * static_cast<size_t>(std::max(m_nHeight, 0)) * 4u, 0);
    m_nVideoMemory = static_cast<uint32_t>(std::max(m_nWidth, 0)) * static_cast<uint32_t>(std::max(m_nHeight, 0)) * 4u;
}

void CNullHardwareTexture::UpdateFromBitmap(const Geometry::CIntRect& rect, bool /*bDiscard*/) {
    // Only the rectangle is noted; no pixels are copied, so m_pixels does not show the bitmap.
    ++m_nUpdates;
    m_updateRects.push_back(rect);
}

void* CNullHardwareTexture::Lock(int32_t& nPitch, const Geometry::CIntRect* /*pRect*/, bool /*bDiscard*/) {
    // A refused lock is not counted and leaves nPitch unset, so callers must test the pointer
    // first.
    if (!m_bLockable || !m_bCreated)
        return nullptr;
    ++m_nLocks;
    nPitch = m_nWidth * 4;
    // The start of the whole texture, even when a rectangle was asked for; the caller has to add
    // the rectangle's offset itself.
    return m_pixels.data();
}

CNullHardwareVideoTexture::CNullHardwareVideoTexture(CGraphics* pOwner, int32_t nWidth, int32_t nHeight)
    : CHardwareVideoTexture(pOwner, &pOwner->GetDeviceObjectManager()) {
    m_nPictureWidth = nWidth;
    m_nPictureHeight = nHeight;
    // The longer side decides for both: a 320 x 240 picture gets a square of 512, and the store
    // below takes 512 x 512 x 3 / 2 = 393216 bytes.
    m_nWidth = m_nHeight = NextPowerOfTwo(std::max(nWidth, nHeight));
    m_pixels.assign(static_cast<size_t>(m_nWidth) * static_cast<size_t>(m_nHeight) * 3 / 2, 0);
}

void* CNullHardwareVideoTexture::Lock(const Geometry::CIntRect& /*rect*/, int32_t& nPitch) {
    ++m_nLocks;
    // One byte for each pixel of the side. As with the hardware texture, the rectangle does not
    // move the returned pointer.
    nPitch = m_nWidth;
    return m_pixels.data();
}

void CNullHardwareVideoTexture::Invalidate(bool /*bLost*/) { m_bContentsLost = true; }

CNullRenderTarget::CNullRenderTarget(CGraphics* pOwner, std::shared_ptr<SNullDeviceStats> pStats, int serial)
    : CRenderTarget(pOwner, &pOwner->GetDeviceObjectManager()), m_nSerial(serial), m_pStats(std::move(pStats)) {}

bool CNullRenderTarget::Create(int32_t nWidth, int32_t nHeight, CRefPtr<CReferenced> /*pFormat*/) {
    ++m_pStats->renderTargetsCreated;
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    // One side length serves both directions, so the texture is square while width and height keep
    // the size asked for. No pixel memory stands behind a target.
    m_nTextureWidth = m_nTextureHeight = TextureSideFor(nWidth, nHeight);
    m_bCreated = true;
    return true;
}

void CNullRenderTarget::Invalidate(bool /*bLost*/) { m_bCreated = false; }

void CNullRenderTarget::Restore() { m_bCreated = true; }

// ---------------------------------------------------------------------------------------------------------------
// The driver

CGraphics_Null::SScript& CGraphics_Null::Script() {
    // One script for the whole process: what a test sets here stays for later drivers until it is
    // set back.
    static SScript s_script;
    return s_script;
}

CGraphics_Null::CGraphics_Null(CInput* pInput)
    : CGraphics(pInput), m_script(Script()), m_pStats(std::make_shared<SNullDeviceStats>()) {
    // Cleared by hand so that GetProjectionMatrix answers zeros, not stray values, before the
    // first SetProjectionMatrix.
    for (auto& row : m_projection.m)
        for (float& v : row)
            v = 0.0f;
    s_pLast = this;
    ++s_nCreated;
}

CGraphics_Null::~CGraphics_Null() {
    m_pDefaultTarget = nullptr;
    // Deleting an older driver leaves Last() on the newer one. Deleting the newest makes it null,
    // even if an older one is still alive.
    if (s_pLast == this)
        s_pLast = nullptr;
}

CGraphicsDriver* CGraphics_Null::Factory(CInput* pInput) { return new CGraphics_Null(pInput); }
CGraphics_Null* CGraphics_Null::Last() { return s_pLast; }
int CGraphics_Null::CreatedCount() { return s_nCreated; }
// Only the count starts again; Last() keeps its driver.
void CGraphics_Null::ResetCounts() { s_nCreated = 0; }

void CGraphics_Null::Record(const char* pName, std::initializer_list<double> args, const void* pObject) {
    if (m_bRecording)
        m_calls.push_back({pName, std::vector<double>(args), pObject, {}});
}

void CGraphics_Null::Record(const char* pName, std::vector<double> args, const void* pObject) {
    if (m_bRecording)
        m_calls.push_back({pName, std::move(args), pObject, {}});
}

int CGraphics_Null::Count(const std::string& name) const {
    return static_cast<int>(
        std::count_if(m_calls.begin(), m_calls.end(), [&](const SGraphicsCall& c) { return c.name == name; }));
}

std::vector<Engine::Graphics::CQuadVertex> VerticesOf(const SGraphicsCall& draw) {
    // The bytes are read as CQuadVertex whatever layout the buffer had, so this suits only draws
    // from buffers of that vertex type. The division drops an incomplete vertex at the end.
    std::vector<Engine::Graphics::CQuadVertex> out(draw.vertices.size() / sizeof(Engine::Graphics::CQuadVertex));
    if (!out.empty())
        std::memcpy(out.data(), draw.vertices.data(), out.size() * sizeof(Engine::Graphics::CQuadVertex));
    return out;
}

std::vector<SDrawnQuad> CGraphics_Null::DrawnQuads() const {
    std::vector<SDrawnQuad> quads;
    for (const SGraphicsCall& call : m_calls) {
        if (call.name != "gDrawPrimitive")
            continue;
        const std::vector<Engine::Graphics::CQuadVertex> v = VerticesOf(call);
        // Takes the vertices in fours without looking at the primitive type, so the result means
        // something only for draws whose every four vertices form one quad. Of 10 vertices it
        // makes two quads and skips the last two.
        for (size_t i = 0; i + 4 <= v.size(); i += 4) {
            // The box starts as the first corner alone and grows over all four, so the order of
            // the corners does not matter: (50,60), (10,60), (10,20), (50,20) gives 10, 20, 50,
            // 60.
            SDrawnQuad quad{v[i].x, v[i].y, v[i].x, v[i].y, v[i].color};
            for (size_t k = i; k < i + 4; ++k) {
                quad.left = std::min(quad.left, v[k].x);
                quad.top = std::min(quad.top, v[k].y);
                quad.right = std::max(quad.right, v[k].x);
                quad.bottom = std::max(quad.bottom, v[k].y);
            }
            quads.push_back(quad);
        }
    }
    return quads;
}

std::vector<SGraphicsCall> CGraphics_Null::CallsNamed(const std::string& name) const {
    std::vector<SGraphicsCall> out;
    for (const SGraphicsCall& c : m_calls)
        if (c.name == name)
            out.push_back(c);
    return out;
}

bool CGraphics_Null::CreateWindowFor(const CString&, const CVideoMode&) {
    Record("CreateWindow");
    return true;
}

bool CGraphics_Null::CreateDevice(const CVideoMode&) {
    // Recorded ahead of the scripted failure, so attempts that fail can be counted too.
    Record("CreateDevice");
    if (m_script.createFails)
        return false;
    // As every device does, a made device offers at least the 8-bit RGBA texture format.
    if (m_textureFormats.empty())
        m_textureFormats = {Engine::Graphics::CPixelFormat::R8G8B8A8};
    return true;
}

bool CGraphics_Null::BeginFrame() {
    Record("BeginFrame");
    if (m_script.beginFrameFailures > 0) {
        // Counts down in this driver's own copy of the script: with 2, the first two frames fail
        // and the third begins.
        --m_script.beginFrameFailures;
        return false;
    }
    return true;
}

// As the drivers do: the bars go last over the frame, then whatever is still committed.
void CGraphics_Null::EndFrame() {
    Record("EndFrame");
    DrawLetterboxBars();
    GetQuadBatch().Flush();
}

bool CGraphics_Null::ProcessMessages(bool bWait, int32_t nValue) {
    // Holds the wait flag as the caller gave it, before it may be turned off below.
    Record("ProcessMessages", {bWait ? 1.0 : 0.0, double(nValue)});
    ++m_nPumps;
    // With 3, pumps 1 and 2 run as usual and the third sets the flag, as does each one after it.
    if (m_script.quitAtPump > 0 && m_nPumps >= m_script.quitAtPump)
        m_bQuit = true;
    // The platform queue is never waited on: the test's window messages are all queued before the pump runs.
    if (!m_pMessageSource)
        bWait = false;
    return CGraphics::ProcessMessages(bWait, nValue);
}

void CGraphics_Null::GetBackBufferBitmap(CReferenced* pBitmap) {
    Record("GetBackBufferBitmap");
    auto* pImage = dynamic_cast<CBitmap*>(pBitmap);
    // A null pointer or an object that is not a CBitmap is left alone; the call is on record all
    // the same.
    if (!pImage)
        return;
    // A side that is not set yet counts as 1, so the bitmap is never asked for with an empty or
    // negative size.
    const int32_t w = m_videoMode.m_nWidth > 0 ? m_videoMode.m_nWidth : 1;
    const int32_t h = m_videoMode.m_nHeight > 0 ? m_videoMode.m_nHeight : 1;
    // Set before Create, since the fill below writes four bytes for each pixel.
    pImage->m_Format = CPixelFormat::R8G8B8A8;
    if (!pImage->Create(w, h) || !pImage->m_pPixels)
        return;
    const uint32_t colour = m_script.backBufferColour;
    // Copies the number as it lies in memory, so on a little-endian machine 0xFF336699 becomes the
    // bytes 99 66 33 FF, with 99 as red. The rows are filled as one run with no gaps between them.
    for (int32_t i = 0; i < w * h; ++i)
        std::memcpy(pImage->m_pPixels + static_cast<size_t>(i) * 4, &colour, 4);
}

CRefPtr<CVertexBuffer> CGraphics_Null::CreateVertexBuffer(int32_t nVertices, int32_t nVertexSize, int32_t nFormat,
                                                          bool bDynamic) {
    Record("CreateVertexBuffer", {double(nVertices), double(nVertexSize), double(nFormat), bDynamic ? 1.0 : 0.0});
    // Buffers, textures and targets draw their serials from one counter. It is raised before use,
    // so the first is 1 and 0 is free to mean no buffer in a recorded draw.
    return CRefPtr<CVertexBuffer>(new CNullVertexBuffer(this, m_pStats, ++m_nSerial, nVertices, nVertexSize,
                                                        static_cast<uint32_t>(nFormat), bDynamic));
}

CRefPtr<CIndexBuffer> CGraphics_Null::CreateIndexBuffer(int32_t nIndexSize, int32_t nIndices, bool bDynamic) {
    Record("CreateIndexBuffer", {double(nIndexSize), double(nIndices), bDynamic ? 1.0 : 0.0});
    return CRefPtr<CIndexBuffer>(new CNullIndexBuffer(this, m_pStats, ++m_nSerial, nIndexSize, nIndices, bDynamic));
}

CRefPtr<CHardwareTexture> CGraphics_Null::CreateHardwareTexture(const CHardwareTextureDesc& desc) {
    // Creation is not put into the call list; it shows in Stats() instead. The serial doubles as
    // the native handle while the texture is created.
    CRefPtr<CNullHardwareTexture> pTexture(new CNullHardwareTexture(this, m_pStats, ++m_nSerial));
    pTexture->Create(desc);
    return CRefPtr<CHardwareTexture>(pTexture.Get());
}

CRefPtr<CHardwareVideoTexture> CGraphics_Null::CreateHardwareVideoTexture(CRefPtr<CReferenced> pFormat,
                                                                          int32_t nWidth, int32_t nHeight) {
    // Refusals by the base are not recorded, so the call list holds only video textures that were
    // really made.
    if (!m_bVideoTextures)
        return CGraphics::CreateHardwareVideoTexture(pFormat, nWidth, nHeight);
    Record("CreateHardwareVideoTexture", {double(nWidth), double(nHeight)});
    return CRefPtr<CHardwareVideoTexture>(new CNullHardwareVideoTexture(this, nWidth, nHeight));
}

CRefPtr<CRenderTarget> CGraphics_Null::CreateRenderTarget(int32_t nWidth, int32_t nHeight, const CPixelFormat&) {
    Record("CreateRenderTarget", {double(nWidth), double(nHeight)});
    CRefPtr<CNullRenderTarget> pTarget(new CNullRenderTarget(this, m_pStats, ++m_nSerial));
    pTarget->Create(nWidth, nHeight, nullptr);
    return CRefPtr<CRenderTarget>(pTarget.Get());
}

CRefPtr<CReferenced> CGraphics_Null::CreatePixelShader() {
    // Shaders have no counterpart in memory, so asking for one throws; it does not return null.
    throw CException("Engine::Graphics::CPixelShader_Null : FAILED : NOT IMPLEMENTED");
}

CRefPtr<CReferenced> CGraphics_Null::CreateVertexShader() {
    throw CException("Engine::Graphics::CVertexShader_Null : FAILED : NOT IMPLEMENTED");
}

void CGraphics_Null::InvalidateDeviceObjects(bool bLost) {
    // Recorded first, so this entry stands ahead of calls the base's work may add.
    Record("InvalidateDeviceObjects", {bLost ? 1.0 : 0.0});
    CGraphics::InvalidateDeviceObjects(bLost);
}

void CGraphics_Null::RestoreDeviceObjects() {
    Record("RestoreDeviceObjects");
    CGraphics::RestoreDeviceObjects();
}

void CGraphics_Null::SetRenderTarget(CRefPtr<CRenderTarget> pTarget) {
    // The record keeps the bare address and no reference. Compare it with a known target, but do
    // not follow it, as the target may be gone by then.
    Record("SetRenderTarget", {}, pTarget.Get());
    CGraphics::SetRenderTarget(pTarget);
}

CRefPtr<CRenderTarget> CGraphics_Null::GetDefaultRenderTarget() const {
    // Made on first use and then kept, so its size is that of the video mode at that moment. The
    // const_cast is needed because the getter is const.
    if (!m_pDefaultTarget) {
        auto* self = const_cast<CGraphics_Null*>(this);
        CRefPtr<CNullRenderTarget> pTarget(new CNullRenderTarget(self, m_pStats, ++self->m_nSerial));
        // Each side takes the screen size when it is set and the mode's own size otherwise.
        const int32_t w = m_videoMode.m_nScreenWidth > 0 ? m_videoMode.m_nScreenWidth : m_videoMode.m_nWidth;
        const int32_t h = m_videoMode.m_nScreenHeight > 0 ? m_videoMode.m_nScreenHeight : m_videoMode.m_nHeight;
        // The sides are written directly and Create is not called, so this target does not raise
        // renderTargetsCreated.
        pTarget->m_nWidth = w;
        pTarget->m_nHeight = h;
        self->m_pDefaultTarget = CRefPtr<CRenderTarget>(pTarget.Get());
    }
    return m_pDefaultTarget;
}

void CGraphics_Null::gDrawPrimitive(CDrawPrimitive draw) {
    // Done even while recording is off, and ahead of the draw's own entry, so state calls that
    // come from it stand before the draw they apply to.
    ApplyRenderState();
    if (!m_bRecording)
        return;
    // A missing buffer or one of another class gives serial 0 and no vertex bytes.
    auto* pBuffer = dynamic_cast<CNullVertexBuffer*>(draw.m_pVertexBuffer.Get());
    SGraphicsCall call{"gDrawPrimitive",
                       {double(draw.m_nType), double(pBuffer ? pBuffer->m_nSerial : 0), double(draw.m_nFirst),
                        double(draw.m_nCount)},
                       draw.m_pVertexBuffer.Get(),
                       {}};
    if (pBuffer && pBuffer->m_nVertexSize > 0) {
        // Turns primitives into a byte range: quads from 1, two of them, at 24 bytes a vertex
        // start at 4 x 24 = 96 and run for 8 x 24 = 192 bytes, up to 288.
        const int64_t first = FirstVertexOf(draw.m_nType, draw.m_nFirst) * pBuffer->m_nVertexSize;
        const int64_t bytes = VerticesOf(draw.m_nType, draw.m_nCount) * pBuffer->m_nVertexSize;
        const int64_t size = static_cast<int64_t>(pBuffer->m_data.size());
        // A start outside the buffer leaves the vertices empty, and an end past it is cut off: in
        // 240 bytes the range 96 to 288 keeps 144. Nothing outside m_data is read.
        if (first >= 0 && first < size)
            call.vertices.assign(pBuffer->m_data.begin() + first,
                                 pBuffer->m_data.begin() + std::min(size, first + bytes));
    }
    m_calls.push_back(std::move(call));
}

void CGraphics_Null::gSetTextureMatrix(int32_t nStage, const Geometry::CMatrix& matrix) {
    // The stage comes first, then the matrix row by row.
    std::vector<double> args{double(nStage)};
    for (const auto& row : matrix.m)
        for (float v : row)
            args.push_back(v);
    Record("gSetTextureMatrix", std::move(args));
}

void CGraphics_Null::gSetTextureStage(int32_t nStage, int32_t nOperation, int32_t nChannel, int32_t nSource1,
                                      const float* pConstant1, int32_t nSource2, const float* pConstant2) {
    // Only the first float of each constant is kept, at args 4 and 6. A null constant is stored as
    // 0, so it looks the same as one that starts with 0.
    Record("gSetTextureStage", {double(nStage), double(nOperation), double(nChannel), double(nSource1),
                                pConstant1 ? double(pConstant1[0]) : 0.0, double(nSource2),
                                pConstant2 ? double(pConstant2[0]) : 0.0});
}

void CGraphics_Null::SetProjectionMatrix(const Geometry::CMatrix44& projection) {
    Record("SetProjectionMatrix");
    // Kept here for GetProjectionMatrix and not passed to the base; the recorded call carries no
    // values.
    m_projection = projection;
}

void CGraphics_Null::SetViewMatrix(const Geometry::CMatrix& view) {
    // The record shows only that a view was set. The matrix itself goes to the base, as it does
    // for the world matrix below.
    Record("SetViewMatrix");
    CGraphics::SetViewMatrix(view);
}

void CGraphics_Null::SetWorldMatrix(const Geometry::CMatrix& world) {
    Record("SetWorldMatrix");
    CGraphics::SetWorldMatrix(world);
}

void CGraphics_Null::SetOrtho2D(int32_t nWidth, int32_t nHeight, float fNear, float fFar) {
    Record("SetOrtho2D", {double(nWidth), double(nHeight), fNear, fFar});
    CGraphics::SetOrtho2D(nWidth, nHeight, fNear, fFar);
}

}  // namespace TestSupport
