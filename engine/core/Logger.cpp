/*
 * Turns formatted messages into log lines and appends them to one text file. Printf and its
 * variants format their arguments, deal with any pending fragment and pass through WriteLine,
 * which adds the time and indentation, to WriteRaw, which puts the line into the file. The path
 * has to be set before Open, and m_closeAfterWrite decides whether the handle stays open between
 * lines or is reopened for each one. The lock guards the handle while it is opened, written or
 * closed.
 */
#include "engine/core/Logger.h"

#include <cstdarg>
#include <ctime>

#include "engine/core/OpenFileUtf8.h"

namespace Engine {

namespace {

const char kByteOrderMark[] = "\xEF\xBB\xBF";

CString FormatArgs(const char* format, va_list args)
{
    CString text;
    text.AssignFormatV(format, args);
    return text;
}

}  // namespace

CLogger::CLogger()
{
    m_blocks.reserve(16);
}

// The file is left open: the application closes it in its orderly shut-down.
CLogger::~CLogger() = default;

CLogger& CLogger::GetInstance()
{
    // Never destroyed, so static destructors that run late may still log.
    static CLogger* instance = new CLogger();
    return *instance;
}

bool CLogger::Open(bool append)
{
    std::lock_guard<CMutex> guard(m_lock);
    if (m_file != nullptr) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    m_file = OpenFileUtf8(m_path.GetCStrOrNull(), append ? "at" : "wt");
    if (m_file != nullptr) {
        if (!append) {
            std::fwrite(kByteOrderMark, 1, 3, m_file);
        }
        // With this mode on, a truncating open still has its effect: the file is emptied and
        // marked, then the handle is dropped and WriteRaw appends line by line.
        if (m_closeAfterWrite) {
            std::fclose(m_file);
            m_file = nullptr;
        }
    }
    return true;
}

void CLogger::Close()
{
    m_blocks.clear();
    std::lock_guard<CMutex> guard(m_lock);
    if (m_file != nullptr) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

void CLogger::FlushPending()
{
    if (!m_pending.IsEmpty()) {
        // WriteLine rather than Printf: the fragment is already formatted, so a percent sign in it
        // must not be read as a format again, and Printf would call back into this method.
        WriteLine(m_pending.CStr());
        m_pending.Clear();
    }
}

void CLogger::Printf(const char* format, ...)
{
    if (m_disabled) {
        return;
    }
    va_list args;
    va_start(args, format);
    CString text = FormatArgs(format, args);
    va_end(args);
    FlushPending();
    WriteLine(text.CStr());
}

void CLogger::PrintfPartial(const char* format, ...)
{
    if (m_disabled) {
        return;
    }
    va_list args;
    va_start(args, format);
    CString text = FormatArgs(format, args);
    va_end(args);
    FlushPending();
    m_pending = text;
}

void CLogger::PrintfContinue(const char* format, ...)
{
    if (m_disabled) {
        return;
    }
    va_list args;
    va_start(args, format);
    CString text = FormatArgs(format, args);
    va_end(args);
    m_pending += text;
}

void CLogger::PrintfAppend(const char* format, ...)
{
    if (m_disabled) {
        return;
    }
    va_list args;
    va_start(args, format);
    CString text = FormatArgs(format, args);
    va_end(args);
    // FlushPending is not called here, as it would write the fragment as a line of its own. A
    // partial "Load ", a continue "a " and an append "ok" give the single entry "Load a ok".
    CString line = m_pending + text;
    m_pending.Clear();
    WriteLine(line.CStr());
}

void CLogger::BeginBlock(const char* name)
{
    if (m_disabled) {
        return;
    }
    // Written before the push, so the begin line has the indentation of the surrounding block;
    // EndBlock pops first to match it.
    Printf("[%s begin]", name != nullptr ? name : "");
    m_blocks.push_back(CString(name));
}

void CLogger::EndBlock()
{
    if (m_disabled || m_blocks.empty()) {
        return;
    }
    CString name = m_blocks.back();
    m_blocks.pop_back();
    Printf("[%s end]", name.CStr());
}

void CLogger::SurveyInt(const char* name, int value)
{
    if (m_surveyLogging) {
        Printf("SURVEY: %s = %d", name != nullptr ? name : "", value);
    }
}

void CLogger::SurveyFloat(const char* name, float value)
{
    if (m_surveyLogging) {
        Printf("SURVEY: %s = %f", name != nullptr ? name : "", static_cast<double>(value));
    }
}

void CLogger::SurveyStartSession()
{
    if (m_surveyLogging) {
        Printf("SURVEY: START_SESSION");
    }
}

void CLogger::WriteLine(const char* text)
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    CString line = CString::Format("[%02d:%02d:%02d] ", local.tm_hour, local.tm_min, local.tm_sec);
    // At depth 2, a text logged at 09:05:03 starts with "[09:05:03] " and eight spaces.
    for (size_t i = 0; i < m_blocks.size(); ++i) {
        line.AppendCStr("    ");
    }
    line.AppendCStr(text);
    WriteRaw(line.CStr());
}

void CLogger::WriteRaw(const char* text)
{
    std::lock_guard<CMutex> guard(m_lock);
    if (m_file == nullptr) {
        if (!m_closeAfterWrite) {
            return;
        }
        // Append mode keeps the earlier lines, since this open is repeated for each line.
        m_file = OpenFileUtf8(m_path.GetCStrOrNull(), "at");
        if (m_file == nullptr) {
            return;
        }
    }
    std::fputs(text != nullptr ? text : "", m_file);
    std::fputs("\n", m_file);
    if (m_closeAfterWrite) {
        std::fclose(m_file);
        m_file = nullptr;
    } else {
        std::fflush(m_file);
    }
}

bool CLogger::WritesToFile() const
{
    std::lock_guard<CMutex> guard(m_lock);
    return !m_disabled && (m_file != nullptr || (m_closeAfterWrite && !m_path.IsEmpty()));
}

void CLogger::SetPath(const char* path)
{
    m_path = path;
}

}  // namespace Engine
