#pragma once
// The demo recorder: sits in the application's pass-through slot and writes one command to the demo file for every
// call of the main loop (frame, input, random count, update, steps, end of steps, draw, video mode) before doing
// what the plain pass-through does. Every command is flushed at once, so a run that ends abruptly leaves a file
// that replays up to that point.

#include "engine/app/DemoPassThrough.h"
#include "engine/core/String.h"

#include <cstdint>
#include <cstdio>
#include <functional>

namespace Engine {

class CDemoCommand;
class CDemoInputSnapshot;

class CDemoRecorder : public CDemoPassThrough {
public:
    // Where the recording seed comes from; the wall clock unless set.
    using SeedSource = std::function<uint32_t()>;

    explicit CDemoRecorder(CApplication* pOwner);
    // Closes the file.
    ~CDemoRecorder() override;

    ClassTypeNode* GetType() const override;
    void OnInputPolled() override;
    void OnFrameBegin() override;
    void Step(double fTime, double fStep) override;
    void Update(double fTime, double fElapsed) override;
    void EndSteps(double fTime, double fElapsed) override;
    void OnVideoMode(CGraphicsDriver* pGraphics) override;
    bool Draw() override;

    static ClassTypeNode* GetStaticType();

    // Creates the file, writes the header and seeds the program-wide random generator with the recording's seed;
    // false when the file cannot be created.
    bool Open(const CString& path);
    // Writes one command: its kind, its payload, then flushes. A failed write throws.
    void WriteCommand(uint32_t nKind, CDemoCommand& command);

    static void SetSeedSource(SeedSource source);
    uint32_t GetSeed() const { return m_nSeed; }

private:
    CDemoInputSnapshot& GetPreviousInput();

    FILE* m_pFile = nullptr;
    uint32_t m_nVersion;
    uint32_t m_nSeed = 0;
};

// Creates a recorder for the application and opens the demo file; on success it takes the application's
// pass-through slot. False (no recording) when the file cannot be created.
bool StartDemoRecording(CApplication& app, const CString& path);

}  // namespace Engine
