#pragma once

#include <exception>

// The system's polygon tessellator behind a plain C++ interface, so that only the platform layer sees GLU.
// Vertices are named by the caller's own non-negative indices; the listener receives GLU's primitives by those
// indices and names the vertices GLU creates at crossings. Nothing is ever thrown through GLU's C frames: a listener
// exception is held and rethrown once the polygon has ended, and GLU's error codes are recorded, not raised.

namespace Platform {

// Receives what the tessellator produces while a polygon ends (called only from inside EndPolygon and friends).
class IGluTessListener
{
public:
    virtual ~IGluTessListener() = default;

    // A primitive begins: 4 (triangles), 5 (triangle strip) or 6 (triangle fan).
    virtual void OnTessBegin(int nType) = 0;
    // The next vertex of the current primitive.
    virtual void OnTessVertex(int nIndex) = 0;
    // GLU made a vertex where edges cross or points merge; neighbours that do not exist are -1 with weight 0.
    virtual int OnTessCombine(const double adCoords[3], const int anNeighbours[4], const float afWeights[4]) = 0;
    // The current primitive ends.
    virtual void OnTessEnd() = 0;
};

class CGluTessellator
{
public:
    enum EWindingRule
    {
        WINDING_ODD,
        WINDING_NONZERO,
        WINDING_POSITIVE,
        WINDING_NEGATIVE,
        WINDING_ABS_GEQ_TWO,
    };

    // Throws std::bad_alloc when GLU cannot create its tessellator.
    explicit CGluTessellator(IGluTessListener& listener);
    ~CGluTessellator();
    CGluTessellator(const CGluTessellator&) = delete;
    CGluTessellator& operator=(const CGluTessellator&) = delete;

    void SetWindingRule(EWindingRule eRule);
    void SetBoundaryOnly(bool bBoundaryOnly);
    void SetNormal(double dX, double dY, double dZ);

    void BeginPolygon();
    void BeginContour();
    // nIndex is the caller's name for the vertex (0 or more); it comes back through the listener.
    void Vertex(double dX, double dY, double dZ, int nIndex);
    void EndContour();
    // Runs the tessellation. Returns the first GLU error code seen since the previous EndPolygon (0 when none) and
    // forgets it; rethrows the first exception a listener call raised in that time.
    int EndPolygon();

private:
    struct CGlu;
    struct CActiveScope;

    void RecordError(int nCode);

    IGluTessListener& m_Listener;
    CGlu* m_pGlu;
    int m_nFirstError = 0;
    std::exception_ptr m_pListenerFailure;
};

} // namespace Platform
