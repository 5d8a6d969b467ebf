#pragma once
// The particle library's exception. It is an engine exception, so the application's guard reports its message like
// any other failure.

#include "engine/core/Exception.h"
#include "engine/core/String.h"

namespace GlimParticles {

class CGlimException : public Engine::CException {
public:
    explicit CGlimException(const Engine::CString& message) { SetMessage(message); }
};

}  // namespace GlimParticles
