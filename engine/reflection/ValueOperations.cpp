/*
 * Gives the four value-operation interfaces their out-of-line virtual destructors, all defaulted.
 */
#include "engine/reflection/ValueOperations.h"

namespace Engine::Reflection {

CComparer::~CComparer() = default;
CCalculator::~CCalculator() = default;
CFormatter::~CFormatter() = default;
CParser::~CParser() = default;

}  // namespace Engine::Reflection
