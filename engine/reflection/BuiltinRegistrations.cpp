// The built-in value types and the root of counted objects, registered before the entry point in this order. All
// live in this one file so that their static initialisers run in a fixed order.

#include <string>
#include <type_traits>

#include "engine/core/Color.h"
#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "engine/reflection/BuiltinConverters.h"
#include "engine/reflection/BuiltinOperations.h"
#include "engine/reflection/BuiltinTypes.h"
#include "engine/reflection/Registrar.h"

namespace Engine::Reflection {

namespace {

// The integer calculator picks its working type from the signedness of char. With signed char 127
// + 1 wraps to -128; an unsigned char would give 128, so such a build stops here.
static_assert(std::is_signed_v<char>, "\"char\" is a signed 8-bit integer");

// The operations and text forms a built-in type carries; void where it has none.
template <class TComparer, class TCalculator, class TFormatter = void, class TParser = void>
struct COperations {
    using Comparer = TComparer;
    using Calculator = TCalculator;
    using Formatter = TFormatter;
    using Parser = TParser;
};

// Turns the four slots of TOperations into calls on one registration object. A comparer and a
// calculator are required; a void formatter or parser leaves that slot unset.
template <class T, class TOperations>
CRegistrar& RegisterBuiltinType(const CString& name)
{
    CValueTypeRegistration<T> registration(name);
    registration.template Comparer<typename TOperations::Comparer>()
        .template Calculator<typename TOperations::Calculator>();
    // The test must be if constexpr: the discarded branch is not instantiated, so Formatter is
    // never asked to work with void.
    if constexpr (!std::is_void_v<typename TOperations::Formatter>)
        registration.template Formatter<typename TOperations::Formatter>();
    if constexpr (!std::is_void_v<typename TOperations::Parser>)
        registration.template Parser<typename TOperations::Parser>();
    registration.DefaultConstructor();
    return registration.GetRegistrar();
}

// For integer types without text forms: the formatter and parser slots keep their void defaults.
template <class T>
using IntegerOperations = COperations<CNumberComparer<T>, CIntegerCalculator<T>>;
template <class T>
using FloatOperations = COperations<CNumberComparer<T>, CFloatCalculator<T>>;

// The result is always true and only gives a namespace-scope constant something to hold, so that
// its initialiser runs the registration. An exception leaving such an initialiser ends the program
// before the entry point.
template <class T, class TOperations>
bool Register(const char* pName)
{
    const CString name(pName);
    RegisterBuiltinType<T, TOperations>(name);
    return true;
}

// The abstract root of counted objects: only its name and its two pointer types.
bool RegisterReferenced(const char* pName)
{
    const CString name(pName);
    RegistrarBegin<CReferenced>(name, true);
    return true;
}

// clang-format off
const bool s_bChar = Register<char, IntegerOperations<char>>("char");
// To C++ this is a type apart from char despite the equal range, so a boxed char does not unbox as
// signed char.
const bool s_bSignedChar = Register<signed char, IntegerOperations<signed char>>("signed char");
// Computed in 32 bits and cut to 8: 200 + 100 is 300, stored as 44.
const bool s_bUnsignedChar = Register<unsigned char, IntegerOperations<unsigned char>>("unsigned char");
const bool s_bInt = Register<int, COperations<CNumberComparer<int>, CIntegerCalculator<int>, CIntFormatter,
                                              CIntParser>>("int");
const bool s_bUnsignedInt = Register<unsigned int, IntegerOperations<unsigned int>>("unsigned int");
// Registered through the wrapper type, since a plain int32_t would share its holder and node with
// "int".
const bool s_bLongInt = Register<CLongInt, IntegerOperations<CLongInt>>("long int");
const bool s_bLongLongInt = Register<long long, IntegerOperations<long long>>("long long int");
const bool s_bULongInt = Register<CULongInt, IntegerOperations<CULongInt>>("unsigned long int");
const bool s_bULongLongInt = Register<unsigned long long, IntegerOperations<unsigned long long>>(
    "unsigned long long int");
const bool s_bShort = Register<short, IntegerOperations<short>>("short int");
// Computing in uint32_t matters here: 65535 * 65535 would overflow a promoted int, but as unsigned
// it is 4294836225, whose low 16 bits give 1.
const bool s_bUnsignedShort = Register<unsigned short, IntegerOperations<unsigned short>>("unsigned short int");
// The number comparer accepts bool and orders false before true, but CIntegerCalculator rejects
// bool at compile time, hence the calculator of its own.
const bool s_bBool = Register<bool, COperations<CNumberComparer<bool>, CBoolCalculator, CBoolFormatter,
                                                CBoolParser>>("bool");
const bool s_bFloat = Register<float, COperations<CNumberComparer<float>, CFloatCalculator<float>, CFloatFormatter,
                                                  CFloatParser>>("float");
// Has a formatter but no parser, so unlike "float" it can be written as text but not read back.
const bool s_bDouble = Register<double, COperations<CNumberComparer<double>, CFloatCalculator<double>,
                                                    CDoubleFormatter>>("double");
const bool s_bLongDouble = Register<CLongDouble, FloatOperations<CLongDouble>>("long double");
// Can be compared, but its calculator refuses every operation after checking the operand types.
const bool s_bStdString = Register<std::string, COperations<CStdStringComparer, CStringCalculator<std::string>>>(
    "std::string");
const bool s_bCString = Register<CString, COperations<CEngineStringComparer, CStringCalculator<CString>,
                                                      CEngineStringFormatter, CEngineStringParser>>("Engine::CString");
const bool s_bReferenced = RegisterReferenced("Engine::CReferenced");
// The parser slot is filled with one that always refuses, so reading a colour raises
// CTypeFormatException; the text its formatter writes cannot be read back.
const bool s_bColor = Register<CColor, COperations<CColorComparer, CColorCalculator, CColorFormatter,
                                                   CNotParsableParser>>("Engine::CColor");
// clang-format on

}  // namespace

}  // namespace Engine::Reflection
