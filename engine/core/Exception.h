#pragma once
// The one exception type of the engine: a formatted message and nothing else. Messages follow the pattern
// "<qualified operation>(...) : FAILED : <reason>".

#include "engine/core/String.h"

#include <new>

namespace Engine {

class CException {
public:
    // The message is formatted printf-style.
    explicit CException(const char* format, ...) __attribute__((format(printf, 2, 3)));
    CException(const CException& other) = default;
    CException& operator=(const CException& other) = default;
    virtual ~CException();

    const CString& GetMessage() const { return m_message; }

    // The file a reader was reading when it failed; the first reader to name one (the innermost: a place's sprite
    // file, say) keeps it. The message itself stays as the reader wrote it.
    void NameFile(const CString& path);
    // "" when no reader named a file.
    const CString& GetFile() const { return m_file; }
    // What is reported to the user and the log: the message with the file beside it, "<message> (file '<path>')",
    // unless the message names that file already; "Invalid or corrupted file '<path>'" for a reader's failure of no
    // message; the plain message when no file was named. Bytes that are no text are escaped (EscapeForReport).
    CString GetReport() const;

protected:
    // For derived exceptions that build their message themselves.
    CException() = default;
    void SetMessage(const CString& message) { m_message = message; }

private:
    CString m_message;
    CString m_file;
};

// The text with every byte that is neither printable ASCII, a tab or line break, nor part of a well-formed UTF-8
// sequence written as "\xNN" (upper-case hex), for reports of text read from damaged files.
CString EscapeForReport(const CString& text);

// Runs a reader of the file at path and answers what it answers; a CException it throws leaves with the file named
// (CException::NameFile), and memory running out leaves as CException "Out of memory" with the file named. Readers
// call it where they start reading a file, once.
template <class Reader>
decltype(auto) ReadNamingFile(const CString& path, Reader&& reader)
{
    try {
        return reader();
    } catch (CException& error) {
        error.NameFile(path);
        throw;
    } catch (const std::bad_alloc&) {
        // The memory ran out while the file was read: said so, with the file, rather than as a bare bad_alloc.
        CException error("Out of memory");
        error.NameFile(path);
        throw error;
    }
}

}  // namespace Engine
