/*
 * Writes the main loop's calls to a file as they happen, then passes them on to the plain
 * pass-through. Open puts down the header and seeds the shared random generator; afterwards each
 * hook fills a command object and hands it to WriteCommand. The input record of the frame before
 * is state shared by all these writes, and the order of the writes is the order in which a replay
 * runs them.
 */
#include "engine/app/DemoRecorder.h"

#include "engine/app/Application.h"
#include "engine/app/DemoCommand.h"
#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/Logger.h"
#include "engine/core/OpenFileUtf8.h"
#include "engine/core/Random.h"
#include "engine/core/StdioFileStream.h"

#include <chrono>

namespace Engine {

namespace {

// Built on first use, so a seed source can be set from another file's static initialiser.
CDemoRecorder::SeedSource& SeedSlot()
{
    static CDemoRecorder::SeedSource s_source;
    return s_source;
}

uint32_t NextSeed()
{
    if (SeedSlot())
        return SeedSlot()();
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // Only the low 32 bits of the millisecond count are kept, so the values come round again after
    // about 49.7 days.
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace

CDemoRecorder::CDemoRecorder(CApplication* pOwner) : CDemoPassThrough(pOwner), m_nVersion(DemoFile::kVersion) {}

CDemoRecorder::~CDemoRecorder()
{
    if (m_pFile)
        std::fclose(m_pFile);
}

ClassTypeNode* CDemoRecorder::GetStaticType()
{
    static ClassTypeNode s_node{CDemoPassThrough::GetStaticType()};
    return &s_node;
}

ClassTypeNode* CDemoRecorder::GetType() const { return GetStaticType(); }

void CDemoRecorder::SetSeedSource(SeedSource source) { SeedSlot() = std::move(source); }

CDemoInputSnapshot& CDemoRecorder::GetPreviousInput()
{
    if (!m_pPreviousInput)
        m_pPreviousInput = std::make_shared<CDemoInputSnapshot>();
    return *static_cast<CDemoInputSnapshot*>(m_pPreviousInput.get());
}

bool CDemoRecorder::Open(const CString& path)
{
    if (m_pFile) {
        std::fclose(m_pFile);
        m_pFile = nullptr;
    }
    m_pFile = OpenFileUtf8(path.CStr(), "wb");
    if (!m_pFile) {
        CLogger::GetInstance().Printf("CDemoRecorder::Open(...) : FAILED : Can't create file '%s'", path.CStr());
        return false;
    }
    m_nSeed = NextSeed();
    // The stream does not own the file: it goes at the end of the function while m_pFile stays
    // open for the commands.
    CStdioFileStream stream(m_pFile, false);
    CArchive archive(&stream, true);
    archive.WriteUInt32(DemoFile::kMagic);
    archive.WriteUInt32(m_nVersion);
    archive.WriteUInt32(m_nSeed);
    std::fflush(m_pFile);
    m_pPreviousInput.reset();
    GetGlobalRandom().Seed(m_nSeed);
    return true;
}

void CDemoRecorder::WriteCommand(uint32_t nKind, CDemoCommand& command)
{
    // Without an open file nothing is written, but the hooks still forward, so the application
    // runs on.
    if (!m_pFile)
        return;
    CStdioFileStream stream(m_pFile, false);
    CArchive archive(&stream, true);
    // The kind goes before the payload because the player picks the command class from it.
    DemoFile::WriteSmallWord(archive, nKind, m_nVersion);
    command.Serialize(GetPreviousInput(), archive, m_nVersion);
    if (std::fflush(m_pFile) != 0)
        throw CException("CDemoRecorder::WriteCommand(...) : FAILED : Can't write the demo file");
}

void CDemoRecorder::OnInputPolled()
{
    CDemoCommandInput command;
    command.m_snapshot.CaptureFrom(*m_pOwner->GetInput());
    WriteCommand(DemoFile::KIND_INPUT, command);
}

void CDemoRecorder::OnFrameBegin()
{
    CDemoCommandFrame command;
    WriteCommand(DemoFile::KIND_FRAME, command);
}

void CDemoRecorder::Step(double fTime, double fStep)
{
    CDemoCommandStep command;
    command.m_fTime = fTime;
    command.m_fStep = fStep;
    command.m_bLastStep = m_pOwner->IsLastStep();
    // Written before the step runs, so a crash inside it leaves the step in the file for the
    // replay to reach.
    WriteCommand(DemoFile::KIND_STEP, command);
    CDemoPassThrough::Step(fTime, fStep);
}

void CDemoRecorder::Update(double fTime, double fElapsed)
{
    CDemoCommandSyncRandom sync;
    // Taken before the update draws any numbers, so the count covers exactly what came before this
    // command.
    sync.m_nCount = GetGlobalRandom().GetCalls();
    WriteCommand(DemoFile::KIND_SYNC_RANDOM, sync);
    CDemoCommandUpdate command;
    command.m_fTime = fTime;
    command.m_fElapsed = fElapsed;
    WriteCommand(DemoFile::KIND_UPDATE, command);
    CDemoPassThrough::Update(fTime, fElapsed);
}

void CDemoRecorder::EndSteps(double fTime, double fElapsed)
{
    CDemoCommandEndSteps command;
    command.m_fTime = fTime;
    command.m_fElapsed = fElapsed;
    WriteCommand(DemoFile::KIND_END_STEPS, command);
    CDemoPassThrough::EndSteps(fTime, fElapsed);
}

void CDemoRecorder::OnVideoMode(CGraphicsDriver* pGraphics)
{
    CDemoCommandVideoMode command;
    // Without a driver the command still goes out, with its default values.
    if (pGraphics) {
        const Graphics::CVideoMode& mode = pGraphics->m_videoMode;
        command.m_nWidth = mode.m_nWidth;
        command.m_nHeight = mode.m_nHeight;
        command.m_nWindowWidth = mode.m_nScreenWidth;
        command.m_nWindowHeight = mode.m_nScreenHeight;
        // A 32-bit mode sets the true-colour flag, a 16-bit one does not.
        command.m_nFlags = (mode.m_bFullscreen ? CDemoCommandVideoMode::FLAG_FULLSCREEN : 0) |
                           (mode.m_nBitsPerPixel > 16 ? CDemoCommandVideoMode::FLAG_TRUE_COLOUR : 0);
    }
    WriteCommand(DemoFile::KIND_VIDEO_MODE, command);
    CDemoPassThrough::OnVideoMode(pGraphics);
}

bool CDemoRecorder::Draw()
{
    CDemoCommandDraw command;
    WriteCommand(DemoFile::KIND_DRAW, command);
    return CDemoPassThrough::Draw();
}

bool StartDemoRecording(CApplication& app, const CString& path)
{
    auto pRecorder = std::make_unique<CDemoRecorder>(&app);
    // On failure Open returns before it seeds the generator, so normal play is untouched.
    if (!pRecorder->Open(path))
        return false;
    app.SetDemoPassThrough(std::move(pRecorder));
    return true;
}

}  // namespace Engine
