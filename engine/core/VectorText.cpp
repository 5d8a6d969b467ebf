/*
 * Formats geometry values as comma-separated text and reads the two-number form back. The reader
 * moves one cursor through the text, with blanks skipped before and after each number.
 */
#include "engine/core/VectorText.h"

namespace Engine::Geometry {

namespace {

void SkipBlanks(const CString& text, int32_t& cursor)
{
    const char* chars = text.CStr();
    const int32_t length = text.GetLength();
    while (cursor < length &&
           (chars[cursor] == ' ' || chars[cursor] == '\t' || chars[cursor] == '\r' || chars[cursor] == '\n'))
        ++cursor;
}

}  // namespace

// Six decimals limit what survives a round trip: 0.0000001 is written as 0.000000.
CString Vector2ToText(const CVector2& v) { return CString::Format("%f, %f", v.x, v.y); }

CString Vector3ToText(const CVector3& v) { return CString::Format("%f, %f, %f", v.x, v.y, v.z); }

CString Vector4ToText(const CVector4& v) { return CString::Format("%f, %f, %f, %f", v.x, v.y, v.z, v.w); }

CString AXYZToText(const CAXYZ& r) { return CString::Format("%f, %f, %f, %f", r.angle, r.x, r.y, r.z); }

CString PointToText(const CPoint& p) { return CString::Format("%d, %d", p.x, p.y); }

bool TryVector2FromText(const CString& text, CVector2& out)
{
    int32_t cursor = 0;
    // Numbers are collected here and copied to out only after the whole text has matched.
    CVector2 v;
    SkipBlanks(text, cursor);
    if (!ParseNumberToken(text, cursor, v.x))
        return false;
    SkipBlanks(text, cursor);
    if (cursor >= text.GetLength() || text.CStr()[cursor] != ',')
        return false;
    ++cursor;
    SkipBlanks(text, cursor);
    if (!ParseNumberToken(text, cursor, v.y))
        return false;
    SkipBlanks(text, cursor);
    // Anything left over fails the whole text: "1, 2, 3" stops here at its second comma.
    if (cursor != text.GetLength())
        return false;
    out = v;
    return true;
}

}  // namespace Engine::Geometry
