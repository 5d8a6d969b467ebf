#include "engine/core/Exception.h"

#include <cstdarg>

namespace Engine {

CException::CException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    m_message.AssignFormatV(format, args);
    va_end(args);
}

CException::~CException() = default;

void CException::NameFile(const CString& path)
{
    if (m_file.IsEmpty())
        m_file = path;
}

CString CException::GetReport() const
{
    if (m_file.IsEmpty())
        return m_message;
    if (m_message.IsEmpty())
        return CString::Format("Invalid or corrupted file '%s'", m_file.CStr());
    if (m_message.Find(CString::Format("'%s'", m_file.CStr()).CStr()) >= 0)
        return m_message;
    return CString::Format("%s (file '%s')", m_message.CStr(), m_file.CStr());
}

}  // namespace Engine
