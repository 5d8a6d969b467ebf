/*
 * Passes bases, constructors and methods on to the type being registered, dropping methods with
 * repeated signatures.
 */
#include "engine/reflection/Registrar.h"

namespace Engine::Reflection {

void RegistrarAddBase(CRegistrar& registrar, CType* pBase)
{
    registrar.pType->AddBase(pBase);
}

void RegistrarAddConstructor(CRegistrar& registrar, CConstructor* pConstructor)
{
    registrar.pType->AddConstructor(pConstructor);
}

CMethod* RegistrarAddMethod(CRegistrar& registrar, CMethod* pMethod)
{
    for (CMethod* pExisting : registrar.methods) {
        if (CMemberSignature::Equals(*pExisting, *pMethod)) {
            // The first registration wins: the newcomer is destroyed here, so callers must
            // continue with the returned pointer.
            pMethod->GetRegistry()->Destroy(pMethod);
            return pExisting;
        }
    }
    registrar.methods.push_back(pMethod);
    registrar.pType->AddMethod(pMethod);
    return pMethod;
}

}  // namespace Engine::Reflection
