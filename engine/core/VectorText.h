#pragma once

#include "engine/core/Point.h"
#include "engine/core/String.h"
#include "engine/core/Vector.h"

// The text forms of the geometry values, as content and the reflection converters read and write them.

namespace Engine::Geometry {

// "x, y" with six decimals each ("%f, %f"); the wider vectors and the rotation likewise, the angle first.
CString Vector2ToText(const CVector2& v);
CString Vector3ToText(const CVector3& v);
CString Vector4ToText(const CVector4& v);
CString AXYZToText(const CAXYZ& r);
// The two integers in decimal, separated by a comma and one blank.
CString PointToText(const CPoint& p);

// Reads "number, number" with optional blanks (space, tab, CR, LF) around each part and nothing else. A place
// without digits reads as 0, so ",5" gives (0, 5), while "3," fails. On failure out is left unchanged.
bool TryVector2FromText(const CString& text, CVector2& out);

} // namespace Engine::Geometry
