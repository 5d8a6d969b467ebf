#pragma once
// The byte stream under every file, archive entry and memory buffer the engine reads or writes. Counts, offsets and
// positions are signed 32-bit; a short transfer is reported only through the returned count.

class CStream {
public:
    enum Origin { SeekBegin = 0, SeekCurrent = 1, SeekEnd = 2 };

    virtual ~CStream();
    // Copies up to count bytes into buffer; returns the number copied.
    virtual int Read(void* buffer, int count) = 0;
    // Writes up to count bytes from buffer; returns the number written.
    virtual int Write(const void* buffer, int count) = 0;
    // Moves the position relative to origin (SeekBegin, SeekCurrent, SeekEnd); returns the new position.
    virtual int Seek(int offset, int origin) = 0;
    // The current position.
    virtual int Tell() = 0;
    // The total size; the default finds the end by seeking there and back.
    virtual int GetSize();
};
