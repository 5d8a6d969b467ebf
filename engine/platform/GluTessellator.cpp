/*
 * Drives a GLU tessellator and passes its callbacks on to a C++ listener. The caller sets any
 * properties, then goes through BeginPolygon, BeginContour, Vertex, EndContour and EndPolygon, and
 * the listener receives the resulting primitives by vertex index. An exception must not cross
 * GLU's C code, so the callbacks store the first one in the tessellator and EndPolygon rethrows
 * it. Error codes take the same route and come back as its return value.
 */
#include "engine/platform/GluTessellator.h"

#include <GL/glu.h>

#include <cstdint>
#include <new>

namespace Platform {

namespace {

// GLU treats a null vertex datum as "no data", so indices travel shifted by one.
void* IndexToData(int nIndex)
{
    // Index 0 becomes the pointer value 1, and -1 would become null. The pointer is only a number
    // in disguise and must never be dereferenced.
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(nIndex) + 1);
}

int DataToIndex(void* pData)
{
    return pData ? static_cast<int>(reinterpret_cast<std::intptr_t>(pData) - 1) : -1;
}

// GLU passes a null polygon datum when it opens a polygon on its own (a contour begun without a polygon), so the
// callbacks fall back on the tessellator whose call is running on this thread.
thread_local CGluTessellator* t_pActive = nullptr;

} // namespace

// The callbacks live in a nested type so that they can reach the private members of the
// tessellator while GLU's types stay out of the header.
struct CGluTessellator::CGlu
{
    GLUtesselator* pTess = nullptr;

    static CGluTessellator* Owner(void* pPolygonData)
    {
        return pPolygonData ? static_cast<CGluTessellator*>(pPolygonData) : t_pActive;
    }

    static void GLAPIENTRY Begin(GLenum eType, void* pPolygonData)
    {
        CGluTessellator* pOwner = Owner(pPolygonData);
        // After one failure the listener hears nothing more until EndPolygon has cleared it, so it
        // may miss the end of a primitive that it saw begin.
        if (!pOwner || pOwner->m_pListenerFailure)
            return;
        try {
            pOwner->m_Listener.OnTessBegin(static_cast<int>(eType));
        } catch (...) {
            pOwner->m_pListenerFailure = std::current_exception();
        }
    }

    static void GLAPIENTRY VertexCb(void* pVertexData, void* pPolygonData)
    {
        CGluTessellator* pOwner = Owner(pPolygonData);
        if (!pOwner || pOwner->m_pListenerFailure)
            return;
        try {
            pOwner->m_Listener.OnTessVertex(DataToIndex(pVertexData));
        } catch (...) {
            pOwner->m_pListenerFailure = std::current_exception();
        }
    }

    static void GLAPIENTRY Combine(GLdouble adCoords[3], void* apData[4], GLfloat afWeights[4], void** ppOut,
                                   void* pPolygonData)
    {
        // GLU needs a datum back whatever happens; a neighbour that exists is always a safe answer.
        *ppOut = apData[0];
        CGluTessellator* pOwner = Owner(pPolygonData);
        if (!pOwner || pOwner->m_pListenerFailure)
            return;
        try {
            // Missing neighbours arrive as null and turn into -1 here.
            const int anNeighbours[4] = {DataToIndex(apData[0]), DataToIndex(apData[1]), DataToIndex(apData[2]),
                                         DataToIndex(apData[3])};
            const float afW[4] = {afWeights[0], afWeights[1], afWeights[2], afWeights[3]};
            const int nIndex = pOwner->m_Listener.OnTessCombine(adCoords, anNeighbours, afW);
            // A negative answer from the listener keeps the first neighbour set above, so the new
            // crossing is then reported under that vertex's index.
            if (nIndex >= 0)
                *ppOut = IndexToData(nIndex);
        } catch (...) {
            pOwner->m_pListenerFailure = std::current_exception();
        }
    }

    static void GLAPIENTRY End(void* pPolygonData)
    {
        CGluTessellator* pOwner = Owner(pPolygonData);
        if (!pOwner || pOwner->m_pListenerFailure)
            return;
        try {
            pOwner->m_Listener.OnTessEnd();
        } catch (...) {
            pOwner->m_pListenerFailure = std::current_exception();
        }
    }

    static void GLAPIENTRY Error(GLenum eCode, void* pPolygonData)
    {
        // Errors are recorded even after a listener failure, since this path does not call the
        // listener.
        if (CGluTessellator* pOwner = Owner(pPolygonData))
            pOwner->RecordError(static_cast<int>(eCode));
    }
};

// Marks this tessellator as the one whose GLU call is running, for callbacks that arrive without polygon data.
struct CGluTessellator::CActiveScope
{
    // Keeping the previous value lets a listener use a second tessellator inside a callback: when
    // the inner call ends, the outer one is active again.
    CGluTessellator* pPrevious;
    explicit CActiveScope(CGluTessellator* pTess) : pPrevious(t_pActive) { t_pActive = pTess; }
    ~CActiveScope() { t_pActive = pPrevious; }
};

CGluTessellator::CGluTessellator(IGluTessListener& listener) : m_Listener(listener), m_pGlu(new CGlu)
{
    m_pGlu->pTess = gluNewTess();
    if (!m_pGlu->pTess) {
        // The destructor does not run when a constructor throws, so the holder has to be freed
        // here.
        delete m_pGlu;
        throw std::bad_alloc();
    }
    GLUtesselator* pTess = m_pGlu->pTess;
    // The _DATA variants of the callbacks also receive the polygon pointer, which is how a static
    // function finds its tessellator.
    gluTessCallback(pTess, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(&CGlu::Begin));
    gluTessCallback(pTess, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(&CGlu::VertexCb));
    gluTessCallback(pTess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(&CGlu::Combine));
    gluTessCallback(pTess, GLU_TESS_END_DATA, reinterpret_cast<_GLUfuncptr>(&CGlu::End));
    gluTessCallback(pTess, GLU_TESS_ERROR_DATA, reinterpret_cast<_GLUfuncptr>(&CGlu::Error));
}

CGluTessellator::~CGluTessellator()
{
    // Deleting in the middle of a polygon can still make GLU report an error, and that callback
    // needs an owner.
    CActiveScope active(this);
    gluDeleteTess(m_pGlu->pTess);
    delete m_pGlu;
}

void CGluTessellator::SetWindingRule(EWindingRule eRule)
{
    // The table is indexed by EWindingRule, so its order must follow the enum exactly.
    static const GLdouble adRules[] = {GLU_TESS_WINDING_ODD, GLU_TESS_WINDING_NONZERO, GLU_TESS_WINDING_POSITIVE,
                                       GLU_TESS_WINDING_NEGATIVE, GLU_TESS_WINDING_ABS_GEQ_TWO};
    CActiveScope active(this);
    gluTessProperty(m_pGlu->pTess, GLU_TESS_WINDING_RULE, adRules[eRule]);
}

void CGluTessellator::SetBoundaryOnly(bool bBoundaryOnly)
{
    CActiveScope active(this);
    gluTessProperty(m_pGlu->pTess, GLU_TESS_BOUNDARY_ONLY, bBoundaryOnly ? GL_TRUE : GL_FALSE);
}

void CGluTessellator::SetNormal(double dX, double dY, double dZ)
{
    CActiveScope active(this);
    gluTessNormal(m_pGlu->pTess, dX, dY, dZ);
}

void CGluTessellator::BeginPolygon()
{
    CActiveScope active(this);
    // This pointer comes back as the polygon data in the callbacks.
    gluTessBeginPolygon(m_pGlu->pTess, this);
}

void CGluTessellator::BeginContour()
{
    CActiveScope active(this);
    gluTessBeginContour(m_pGlu->pTess);
}

void CGluTessellator::Vertex(double dX, double dY, double dZ, int nIndex)
{
    GLdouble adCoords[3] = {dX, dY, dZ};
    CActiveScope active(this);
    // GLU keeps the pointer to the coordinates only until it has copied them, which happens inside this call.
    gluTessVertex(m_pGlu->pTess, adCoords, IndexToData(nIndex));
}

void CGluTessellator::EndContour()
{
    CActiveScope active(this);
    gluTessEndContour(m_pGlu->pTess);
}

int CGluTessellator::EndPolygon()
{
    {
        CActiveScope active(this);
        gluTessEndPolygon(m_pGlu->pTess);
    }
    // Both records are cleared before anything is thrown, so the next polygon starts fresh. If
    // there is an exception as well as an error code, the exception wins and the code is lost.
    const int nError = m_nFirstError;
    m_nFirstError = 0;
    if (m_pListenerFailure) {
        std::exception_ptr pFailure = m_pListenerFailure;
        m_pListenerFailure = nullptr;
        std::rethrow_exception(pFailure);
    }
    return nError;
}

void CGluTessellator::RecordError(int nCode)
{
    // Zero means no error yet; later codes do not replace the first.
    if (m_nFirstError == 0)
        m_nFirstError = nCode;
}

} // namespace Platform
