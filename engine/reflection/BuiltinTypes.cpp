#include "engine/reflection/BuiltinTypes.h"

namespace Engine::Reflection {

// The holders of the built-in types and of their pointer and const pointer types, built once here.
#define QV_BUILTIN_HOLDERS(T)                      \
    template class CTypedValueHolder<T>;           \
    template class CPointerHolder<T*>;             \
    template class CPointerHolder<const T*>;

QV_BUILTIN_HOLDERS(char)
QV_BUILTIN_HOLDERS(signed char)
QV_BUILTIN_HOLDERS(unsigned char)
QV_BUILTIN_HOLDERS(int)
QV_BUILTIN_HOLDERS(unsigned int)
QV_BUILTIN_HOLDERS(CLongInt)
QV_BUILTIN_HOLDERS(long long)
QV_BUILTIN_HOLDERS(CULongInt)
QV_BUILTIN_HOLDERS(unsigned long long)
QV_BUILTIN_HOLDERS(short)
QV_BUILTIN_HOLDERS(unsigned short)
QV_BUILTIN_HOLDERS(bool)
QV_BUILTIN_HOLDERS(float)
QV_BUILTIN_HOLDERS(double)
QV_BUILTIN_HOLDERS(CLongDouble)
QV_BUILTIN_HOLDERS(std::string)
QV_BUILTIN_HOLDERS(CString)
QV_BUILTIN_HOLDERS(CColor)

#undef QV_BUILTIN_HOLDERS

template class CPointerHolder<CReferenced*>;
template class CPointerHolder<const CReferenced*>;

}  // namespace Engine::Reflection
