#pragma once
// A window [start, start + size) over a parent stream: an archive entry read in place. Positions and sizes it
// reports are relative to the window.

#include "engine/core/Stream.h"

class CInFile : public CStream {
public:
    // A negative size takes everything from start to the parent's end. reseek: put the parent back at the window's
    // position before every read, so several windows can share one parent. ownsParent: the window deletes the
    // parent, also when this constructor throws. Throws Engine::CException when the parent does not hold the window.
    CInFile(CStream* parent, bool reseek, int start, int size, bool ownsParent);
    ~CInFile() override;
    CInFile(const CInFile&) = delete;
    CInFile& operator=(const CInFile&) = delete;

    int Read(void* buffer, int count) override;
    int Write(const void* buffer, int count) override;
    int Seek(int offset, int origin) override;
    int Tell() override;
    int GetSize() override { return m_size; }

private:
    int m_start;
    int m_size;
    CStream* m_parent;
    int m_position;
    bool m_ownsParent;
    bool m_reseek;
};
