#include "engine/core/Thread.h"

#include <system_error>

#include "engine/core/Exception.h"

namespace Engine {

CThread::~CThread() {
    // Dropping the record must not end the program: the thread finishes unobserved, as a closed handle would.
    if (m_thread.joinable())
        m_thread.detach();
}

void CThread::Create(Callback pCallback, void* pArgument) {
    if (m_thread.joinable())
        m_thread.detach();
    try {
        m_thread = std::thread([pCallback, pArgument] { pCallback(pArgument); });
    } catch (const std::system_error&) {
        throw CException("Engine::CThread::Create(...) : FAILED");
    }
    m_threadId = m_thread.get_id();
    m_bRunning = true;
}

void CThread::Wait() {
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

}  // namespace Engine
