/*
 * Joins coloured points into line segments and draws them in bulk. AddVertex turns points into
 * vertex pairs by the current mode, the pairs collect in the renderer's buffer, and DrawPending
 * copies them to the device with offset, clipping and global alpha applied. A primitive runs from
 * SetMode through AddVertex to End, which does not draw: what is left in the buffer waits for
 * DrawPending. The mode is static, and the vertices and point count live in the renderer's buffer,
 * so batches on the same renderer share them, while offset, clip and point mode belong to one
 * batch and take effect only at drawing.
 */
#include "sdk/place/PlaceLineBatch.h"

#include "engine/core/Color.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/LineBatch.h"

#include <algorithm>

namespace PlaceSDK {

using Engine::Geometry::CVector3;
using Engine::Graphics::CLineVertex;

CLineBatch::EMode CLineBatch::s_mode = CLineBatch::MODE_NONE;

namespace {

constexpr int32_t kBufferVertices = 1024;

CLineVertex Vertex(const CVector3& p, uint32_t nColour) { return {p.x, p.y, p.z, nColour}; }

CVector3 Position(const CLineVertex& v) { return {v.x, v.y, v.z}; }

}  // namespace

CLineBatch::CLineBatch(Engine::Graphics::CDrawContext& context) : m_pContext(&context) {}

void CLineBatch::CreateBuffer(Engine::Graphics::CDrawContext& context)
{
    context.m_pGraphics->GetLineBatch().Init(*context.m_pGraphics, kBufferVertices);
}

Engine::Graphics::CLineBatch& CLineBatch::Buffer() const { return m_pContext->m_pGraphics->GetLineBatch(); }

// Drops the vertex when the buffer was never created. It does not check for a full buffer, so
// callers must see to the room first.
void CLineBatch::Append(const CVector3& point, uint32_t nColour)
{
    Engine::Graphics::CLineBatch& buffer = Buffer();
    if (buffer.GetCapacity() <= 0)
        return;
    buffer.GetLineVertices()[buffer.m_nVertexCount++] = Vertex(point, nColour);
}

void CLineBatch::AddVertex(uint32_t nColour, float x, float y, float z)
{
    Engine::Graphics::CLineBatch& buffer = Buffer();
    const CLineVertex point{x, y, z, nColour};
    switch (s_mode) {
    case MODE_STRIP:
        // The first point only becomes the last point; each later one adds a segment from it, so
        // three points give two segments.
        if (buffer.m_nPointCount > 0)
            AddSegment(Position(buffer.m_lastPoint), Position(point), buffer.m_lastPoint.colour, nColour);
        buffer.m_lastPoint = point;
        break;
    case MODE_LOOP:
        if (buffer.m_nPointCount == 0)
            buffer.m_firstPoint = point;
        else
            AddSegment(Position(buffer.m_lastPoint), Position(point), buffer.m_lastPoint.colour, nColour);
        buffer.m_lastPoint = point;
        break;
    case MODE_POINTS:
        AddPoint(Position(point), nColour);
        break;
    case MODE_PAIRS:
        // An odd count means the pair's first point is already stored: of four points, 0 joins 1
        // and 2 joins 3, with nothing between 1 and 2.
        if (buffer.m_nPointCount % 2 == 1)
            AddSegment(Position(buffer.m_lastPoint), Position(point), buffer.m_lastPoint.colour, nColour);
        else
            buffer.m_lastPoint = point;
        break;
    default:
        break;
    }
    ++buffer.m_nPointCount;
}

void CLineBatch::AddPoint(const CVector3& point, uint32_t nColour)
{
    Append(point, nColour);
    // Draws as soon as the buffer is full, because Append does not look for room.
    if (Buffer().m_nVertexCount >= Buffer().GetCapacity())
        DrawPending();
}

void CLineBatch::AddSegment(const CVector3& a, const CVector3& b, uint32_t nColourA, uint32_t nColourB)
{
    // Both ends must fit: a pair split across two draws would join the wrong vertices.
    if (Buffer().m_nVertexCount + 2 > Buffer().GetCapacity())
        DrawPending();
    // A buffer that cannot hold a whole pair, or was never created, takes no segments at all.
    if (Buffer().GetCapacity() < 2)
        return;
    Append(a, nColourA);
    Append(b, nColourB);
    if (Buffer().m_nVertexCount >= Buffer().GetCapacity())
        DrawPending();
}

// Closes a loop from the last point back to the first: four points give three segments in
// AddVertex and the fourth here. Clearing the point count is what keeps the next primitive from
// being joined to this one.
void CLineBatch::End()
{
    Engine::Graphics::CLineBatch& buffer = Buffer();
    // A single point has no outline to close.
    if (s_mode == MODE_LOOP && buffer.m_nPointCount > 1)
        AddSegment(Position(buffer.m_lastPoint), Position(buffer.m_firstPoint), buffer.m_lastPoint.colour,
                   buffer.m_firstPoint.colour);
    buffer.m_nPointCount = 0;
    s_mode = MODE_NONE;
}

void CLineBatch::DrawRect(uint32_t nColour, float fLeft, float fTop, float fRight, float fBottom)
{
    // Points already collected must go out while point mode is still on; once it is cleared they
    // would be paired up as lines. A primitive still open has to be ended before this call, or its
    // last point is joined to the rectangle's first corner.
    if (m_bPointMode)
        DrawPending();
    s_mode = MODE_LOOP;
    m_bPointMode = false;
    AddVertex(nColour, fLeft, fTop, 0.0f);
    AddVertex(nColour, fRight, fTop, 0.0f);
    AddVertex(nColour, fRight, fBottom, 0.0f);
    AddVertex(nColour, fLeft, fBottom, 0.0f);
    End();
}

bool CLineBatch::InsideClip(const CVector3& p) const
{
    return p.x >= m_fClipX && p.x <= m_fClipX + m_fClipWidth && p.y >= m_fClipY && p.y <= m_fClipY + m_fClipHeight;
}

bool CLineBatch::ClipSegment(CVector3& a, CVector3& b) const
{
    const float fLeft = m_fClipX;
    const float fRight = m_fClipX + m_fClipWidth;
    const float fTop = m_fClipY;
    const float fBottom = m_fClipY + m_fClipHeight;
    if (std::max(a.x, b.x) < fLeft || std::min(a.x, b.x) > fRight || std::max(a.y, b.y) < fTop ||
        std::min(a.y, b.y) > fBottom)
        return false;
    // Moves p along the segment from q onto the line where coordinate axis equals the edge.
    const auto onto = [](CVector3& p, const CVector3& q, bool bX, float fEdge) {
        const float fFrom = bX ? p.x : p.y;
        const float fTo = bX ? q.x : q.y;
        // With no difference along this axis there is no crossing to find, and the division below
        // would be by zero.
        if (fTo == fFrom)
            return;
        // With the left edge at 0, moving (-50, 0) towards (50, 100) gives t = 50 / 100 = 0.5 and
        // the point (0, 50). The coordinate is then set to the edge itself, so that rounding
        // cannot leave it slightly off.
        const float t = (fEdge - fFrom) / (fTo - fFrom);
        p = {p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, p.z + (q.z - p.z) * t};
        (bX ? p.x : p.y) = fEdge;
    };
    for (CVector3* p : {&a, &b}) {
        const CVector3& q = p == &a ? b : a;
        if (p->x < fLeft)
            onto(*p, q, true, fLeft);
        else if (p->x > fRight)
            onto(*p, q, true, fRight);
    }
    // Works on the ends as the horizontal pass left them, since moving an end sideways changes its
    // y as well.
    for (CVector3* p : {&a, &b}) {
        const CVector3& q = p == &a ? b : a;
        if (p->y < fTop)
            onto(*p, q, false, fTop);
        else if (p->y > fBottom)
            onto(*p, q, false, fBottom);
    }
    return true;
}

void CLineBatch::DrawPending()
{
    Engine::Graphics::CGraphics& graphics = *m_pContext->m_pGraphics;
    Engine::Graphics::CLineBatch& buffer = graphics.GetLineBatch();
    const int32_t nCount = buffer.m_nVertexCount;
    if (nCount <= 0 || !buffer.GetVertexBuffer())
        return;
    // Emptied before the lock, so vertices are dropped rather than kept for another try when the
    // device gives no memory.
    buffer.m_nVertexCount = 0;
    // Alpha as a fraction of 256: full opacity gives 256 and leaves 255 unchanged, a half gives
    // 128 and turns 255 into 255 * 128 >> 8 = 127.
    const int32_t k = static_cast<int32_t>(graphics.GetGlobalAlpha() * 256.0f);
    Engine::Graphics::CVertexBuffer& device = *buffer.GetVertexBuffer();
    device.Lock(0, 0, true);
    auto* pOut = static_cast<CLineVertex*>(device.GetData());
    if (!pOut) {
        device.Unlock();
        return;
    }
    const CLineVertex* pIn = buffer.GetLineVertices();
    int32_t nWritten = 0;
    const auto write = [&](CLineVertex v) {
        v.x += m_offset.x;
        v.y += m_offset.y;
        v.z += m_offset.z;
        uint32_t c = v.colour;
        if (!graphics.m_bVertexColorRGBA)
            c = Engine::SwapRedBlue(c);
        const uint32_t nAlpha = static_cast<uint32_t>((static_cast<int32_t>(c >> 24) * k) >> 8) & 0xFFu;
        v.colour = (c & 0x00FFFFFFu) | (nAlpha << 24);
        pOut[nWritten++] = v;
    };
    if (m_bPointMode) {
        for (int32_t i = 0; i < nCount; ++i) {
            if (!m_bClip || InsideClip(Position(pIn[i])))
                write(pIn[i]);
        }
    } else {
        // Steps by whole pairs; a single vertex left at the end is ignored.
        for (int32_t i = 0; i + 1 < nCount; i += 2) {
            CLineVertex a = pIn[i];
            CLineVertex b = pIn[i + 1];
            if (m_bClip) {
                CVector3 pa = Position(a);
                CVector3 pb = Position(b);
                if (!ClipSegment(pa, pb))
                    continue;
                // A cut end keeps the colour of the original end, so the colour gradient is
                // squeezed into the visible piece.
                a = Vertex(pa, a.colour);
                b = Vertex(pb, b.colour);
            }
            write(a);
            write(b);
        }
    }
    device.Unlock();
    // Clipping may have removed everything, and then there is nothing to draw.
    if (nWritten == 0)
        return;
    Engine::Graphics::CDrawPrimitive draw;
    draw.m_pVertexBuffer = buffer.GetVertexBuffer();
    draw.m_nFirst = 0;
    if (m_bPointMode) {
        draw.m_nType = Engine::Graphics::PRIMITIVE_POINTS;
        draw.m_nCount = nWritten;
    } else {
        draw.m_nType = Engine::Graphics::PRIMITIVE_LINES;
        // The count is in lines, not vertices: a rectangle's 8 vertices make 4.
        draw.m_nCount = nWritten / 2;
    }
    graphics.gDrawPrimitive(draw);
}

}  // namespace PlaceSDK
