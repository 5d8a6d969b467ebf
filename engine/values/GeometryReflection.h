#pragma once
// The geometry value types as the reflection registry knows them: "Engine::Geometry::CAXYZ", "CVector2",
// "CVector3", "CVector4" and "CPoint" (all in scope "Engine::Geometry"), with their typed casts and the boxing
// helpers other subsystems use. Their comparers test equality only; their calculators add and subtract.

#include "engine/core/ClassTypeNode.h"
#include "engine/core/Point.h"
#include "engine/core/String.h"
#include "engine/core/Vector.h"
#include "engine/reflection/Holders.h"
#include "engine/reflection/Registrar.h"

namespace Engine::Geometry {

// The registrations, each run once by its static initialiser (in this order); they return the registrar.
Reflection::CRegistrar& RegisterAXYZ(const CString& fullName);
Reflection::CRegistrar& RegisterVector2(const CString& fullName);
Reflection::CRegistrar& RegisterVector3(const CString& fullName);
Reflection::CRegistrar& RegisterVector4(const CString& fullName);
Reflection::CRegistrar& RegisterPoint(const CString& fullName);

}  // namespace Engine::Geometry

namespace Engine::Reflection {

// Exact-type casts: a copy of the boxed value; CException "Unable to convert" for any other type.
Geometry::CAXYZ UnboxAXYZ(const CValue& value);
Geometry::CVector2 UnboxVector2(const CValue& value);
Geometry::CVector3 UnboxVector3(const CValue& value);
Geometry::CVector4 UnboxVector4(const CValue& value);
Geometry::CPoint UnboxPoint(const CValue& value);
// The address held by a boxed const pointer of exactly that type.
const Geometry::CAXYZ* UnboxConstAXYZPointer(const CValue& value);
const Geometry::CVector2* UnboxConstVector2Pointer(const CValue& value);
const Geometry::CVector3* UnboxConstVector3Pointer(const CValue& value);
const Geometry::CVector4* UnboxConstVector4Pointer(const CValue& value);
const Geometry::CPoint* UnboxConstPointPointer(const CValue& value);

// Boxing into an out value (in its room), releasing what it held.
CValue& BoxVector2(CValue& out, float x, float y);
CValue& BoxAXYZ(CValue& out, float angle, float x, float y, float z);
CValue& BoxVector4(CValue& out, float x, float y, float z, float w);

// The class node that keys a geometry type in property registrations elsewhere.
template <class T>
ClassTypeNode* TypeKey()
{
    return TypeNodeOf<T>();
}

}  // namespace Engine::Reflection
