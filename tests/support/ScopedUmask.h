#pragma once
// Sets the process's file-creation mask for one test and puts the old one back afterwards.

#include <sys/stat.h>

namespace TestSupport {

class CScopedUmask {
public:
    explicit CScopedUmask(mode_t mask) : m_old(umask(mask)) {}
    ~CScopedUmask() { umask(m_old); }
    CScopedUmask(const CScopedUmask&) = delete;
    CScopedUmask& operator=(const CScopedUmask&) = delete;

private:
    mode_t m_old;
};

}  // namespace TestSupport
