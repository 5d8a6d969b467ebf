#pragma once
// Coloured lines and points in screen space (outlines of splines and regions, rectangles, debug overlays), collected
// in the renderer's line buffer and drawn as a line list or a point list.

#include "engine/core/Vector.h"

#include <cstdint>

namespace Engine::Graphics {
class CDrawContext;
class CLineBatch;
}  // namespace Engine::Graphics

namespace PlaceSDK {

class CLineBatch {
public:
    // How AddVertex joins points; one mode is shared by all batches.
    enum EMode : int32_t { MODE_NONE, MODE_STRIP, MODE_LOOP, MODE_POINTS, MODE_PAIRS };

    explicit CLineBatch(Engine::Graphics::CDrawContext& context);

    // The renderer's buffer of 1024 vertices (made again when it exists).
    static void CreateBuffer(Engine::Graphics::CDrawContext& context);
    static void SetMode(EMode mode) { s_mode = mode; }
    static EMode GetMode() { return s_mode; }

    // A point of the current primitive, joined by the mode.
    void AddVertex(uint32_t nColour, float x, float y, float z);
    void AddPoint(const Engine::Geometry::CVector3& point, uint32_t nColour);
    void AddSegment(const Engine::Geometry::CVector3& a, const Engine::Geometry::CVector3& b, uint32_t nColourA,
                    uint32_t nColourB);
    // Closes a loop and ends the primitive.
    void End();
    void DrawRect(uint32_t nColour, float fLeft, float fTop, float fRight, float fBottom);
    // Cuts the segment to the clip rectangle; false when it lies wholly outside.
    bool ClipSegment(Engine::Geometry::CVector3& a, Engine::Geometry::CVector3& b) const;
    // Draws what was collected and empties the buffer.
    void DrawPending();

    // Pairs are drawn as lines unless set, then every vertex as a point.
    bool m_bPointMode = false;
    // Added to every vertex drawn.
    Engine::Geometry::CVector3 m_offset;
    bool m_bClip = false;
    float m_fClipX = 0.0f;
    float m_fClipY = 0.0f;
    float m_fClipWidth = 0.0f;
    float m_fClipHeight = 0.0f;

private:
    Engine::Graphics::CLineBatch& Buffer() const;
    void Append(const Engine::Geometry::CVector3& point, uint32_t nColour);
    bool InsideClip(const Engine::Geometry::CVector3& point) const;

    Engine::Graphics::CDrawContext* m_pContext;
    static EMode s_mode;
};

}  // namespace PlaceSDK
