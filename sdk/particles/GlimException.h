#pragma once
// The particle library's exceptions. They are engine exceptions, so the application's guard reports their message
// like any other failure; hosts outside the engine read the text through GetExceptionMessage.

#include "engine/core/Exception.h"
#include "engine/core/String.h"

#include <cstdint>

namespace GlimParticles {

class CGlimException : public Engine::CException {
public:
    // No text.
    CGlimException();
    CGlimException(const CGlimException& other);
    CGlimException& operator=(const CGlimException& other) = default;
    // The message is formatted printf-style.
    explicit CGlimException(const char* format, ...) __attribute__((format(printf, 2, 3)));
    ~CGlimException() override;

    // The message text; "" for an exception made without one.
    const char* GetExceptionMessage() const;
};

// Throws "Invalid or corrupted .glim file ", the reader's answer to data that cannot be what the editor wrote.
[[noreturn]] void ThrowInvalidGlimFile();

namespace GlimGraphics {

// A failure of the host's graphics, or of the library's own use of it, with the failed call's result code (-1 where
// the library detected the failure itself).
class CGlimGraphicsException : public CGlimException {
public:
    CGlimGraphicsException(int32_t nResultCode, const char* format, ...) __attribute__((format(printf, 3, 4)));

    int32_t GetResultCode() const { return m_nResultCode; }

private:
    int32_t m_nResultCode;
};

}  // namespace GlimGraphics

}  // namespace GlimParticles
