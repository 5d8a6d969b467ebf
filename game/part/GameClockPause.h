#pragma once
// Keeps the time a scope takes out of the game clock, also when the scope throws.

#include "engine/core/Timer.h"

class CGameClockPause {
public:
    explicit CGameClockPause(Engine::CTimer* pTimer) : m_mark(Engine::CTimer::MarkPause(pTimer)) {}
    ~CGameClockPause() { Engine::CTimer::ResumeFromMark(m_mark); }
    CGameClockPause(const CGameClockPause&) = delete;
    CGameClockPause& operator=(const CGameClockPause&) = delete;

private:
    Engine::CTimer::CPauseMark m_mark;
};
