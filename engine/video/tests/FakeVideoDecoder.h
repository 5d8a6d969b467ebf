#pragma once
// A video decoder whose frames are solid planes named by their index (Y = index, U = 100 + index, V = 200 + index,
// all mod 256), with a chosen size, length and failing frame, recording the frames asked for.

#include "engine/core/Exception.h"
#include "engine/video/VideoDecoder.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace VideoTests {

class CFakeVideoDecoder : public Engine::Video::CVideoDecoder {
public:
    // What the test reads after the decoder went into a player or buffered decoder that owns it.
    struct SRecord {
        std::mutex mutex;
        std::vector<int32_t> asked;
        bool closed = false;
        // A frame was asked for after Close.
        bool askedAfterClose = false;
        // The last thread that asked for a frame has ended.
        bool threadEnded = false;
    };

    CFakeVideoDecoder(int32_t nWidth, int32_t nHeight, int32_t nFrames)
        : m_nWidth(nWidth), m_nHeight(nHeight), m_nFrames(nFrames), m_pRecord(std::make_shared<SRecord>()) {}

    void GetSize(int32_t& nWidth, int32_t& nHeight) const override {
        nWidth = m_nWidth;
        nHeight = m_nHeight;
    }
    double GetDuration() const override { return m_fFrameRate > 0 ? m_nFrames / m_fFrameRate : 0.0; }
    void Init(CStream* /*pStream*/) override {}
    bool DecodeFrame(Engine::Video::CVideoFrame& frame, int32_t nIndex) override {
        thread_local SThreadWatch watch;
        {
            std::lock_guard<std::mutex> lock(m_pRecord->mutex);
            watch.pRecord = m_pRecord;
            m_pRecord->threadEnded = false;
            m_pRecord->asked.push_back(nIndex);
            if (m_pRecord->closed)
                m_pRecord->askedAfterClose = true;
        }
        if (nIndex <= m_nLast || nIndex >= m_nFrames)
            return false;
        if (nIndex >= m_nThrowAt)
            throw Engine::CException("vpx_codec_decode : FAILED");
        m_nLast = nIndex;
        const int32_t w = m_nPictureWidth ? m_nPictureWidth : m_nWidth;
        const int32_t h = m_nPictureHeight ? m_nPictureHeight : m_nHeight;
        const size_t nChroma = size_t((w + 1) / 2) * size_t((h + 1) / 2);
        m_y.assign(size_t(w) * size_t(h), static_cast<uint8_t>(nIndex));
        m_u.assign(nChroma, static_cast<uint8_t>(100 + nIndex));
        m_v.assign(nChroma, static_cast<uint8_t>(200 + nIndex));
        frame.m_pY = m_y.data();
        frame.m_pU = m_u.data();
        frame.m_pV = m_v.data();
        frame.m_nYStride = w;
        frame.m_nUStride = frame.m_nVStride = (w + 1) / 2;
        frame.m_nWidth = w;
        frame.m_nHeight = h;
        return true;
    }
    double GetFrameRate() const override { return m_fFrameRate; }
    void Close() override {
        std::lock_guard<std::mutex> lock(m_pRecord->mutex);
        m_pRecord->closed = true;
    }

    int32_t m_nWidth, m_nHeight, m_nFrames;
    // Frames from this index on throw the decode error.
    int32_t m_nThrowAt = 1 << 30;
    // A picture size other than the header's; 0 keeps the header's.
    int32_t m_nPictureWidth = 0;
    int32_t m_nPictureHeight = 0;
    double m_fFrameRate = 25.0;
    std::shared_ptr<SRecord> m_pRecord;

private:
    // Marks the record of the frames a thread asked for when that thread ends: its thread-local objects go as it
    // returns, before a join on it does.
    struct SThreadWatch {
        std::shared_ptr<SRecord> pRecord;
        ~SThreadWatch() {
            if (!pRecord)
                return;
            std::lock_guard<std::mutex> lock(pRecord->mutex);
            pRecord->threadEnded = true;
        }
    };

    int32_t m_nLast = -1;
    std::vector<uint8_t> m_y, m_u, m_v;
};

}  // namespace VideoTests
