#pragma once
// The one exception type of the engine: a formatted message and nothing else. Messages follow the pattern
// "<qualified operation>(...) : FAILED : <reason>".

#include "engine/core/String.h"

namespace Engine {

class CException {
public:
    // The message is formatted printf-style.
    explicit CException(const char* format, ...) __attribute__((format(printf, 2, 3)));
    CException(const CException& other) = default;
    CException& operator=(const CException& other) = default;
    virtual ~CException();

    const CString& GetMessage() const { return m_message; }

protected:
    // For derived exceptions that build their message themselves.
    CException() = default;
    void SetMessage(const CString& message) { m_message = message; }

private:
    CString m_message;
};

}  // namespace Engine
