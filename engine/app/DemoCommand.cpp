/*
 * Turns the records of a demo into actions on the running application. FindDemoCommandFactory maps
 * a stored kind to a factory, the factory builds an empty command in the arena, Serialize fills it
 * from the archive, and Execute replays it through the player's owner. The same Serialize also
 * writes, so the field order in each one is the file format. Input commands share one running
 * snapshot that each of them updates, so they must be serialized in file order, with none skipped.
 */
#include "engine/app/DemoCommand.h"

#include "engine/app/Application.h"
#include "engine/app/DemoPlayer.h"
#include "engine/core/Archive.h"
#include "engine/core/BlockList.h"
#include "engine/core/Exception.h"
#include "engine/core/Random.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace Engine {

namespace {

// The static belongs to the template instantiation, so each command class gets its own node
// although TCommand is not used in the body. Nodes are told apart by address.
template <class TCommand>
ClassTypeNode* CommandNode()
{
    static ClassTypeNode s_node{CDemoCommand::GetStaticType()};
    return &s_node;
}

// Placement new builds the command in memory owned by the arena, so it must not be passed to
// delete. Members that own heap memory, such as the vectors of an input record, are released only
// if the destructor is called explicitly.
template <class TCommand>
CDemoCommand* MakeCommand(CBlockList& arena)
{
    return new (arena.Allocate(sizeof(TCommand))) TCommand();
}

}  // namespace

CDemoCommand::~CDemoCommand() = default;

// The root of the command nodes. As a function static it is built on first use, so it exists
// whenever CommandNode takes its address, whatever the order of initialisation.
ClassTypeNode* CDemoCommand::GetStaticType()
{
    static ClassTypeNode s_node{};
    return &s_node;
}

ClassTypeNode* CDemoCommand::GetType() const { return GetStaticType(); }

// --- Step

ClassTypeNode* CDemoCommandStep::GetStaticType() { return CommandNode<CDemoCommandStep>(); }
ClassTypeNode* CDemoCommandStep::GetType() const { return GetStaticType(); }

void CDemoCommandStep::Serialize(CDemoInputSnapshot&, CArchive& archive, uint32_t nVersion)
{
    SerializeDouble(archive, m_fTime);
    SerializeDouble(archive, m_fStep);
    // The version is tested before the direction, so a file written at an older version, such as
    // 0x4000, leaves the flag out as well and stays readable by the same rule.
    if (nVersion < DemoFile::kFirstLastStepVersion) {
        // Older files did not record it: every step counted as the last.
        m_bLastStep = true;
    } else if (archive.IsWriting()) {
        archive.WriteBool(m_bLastStep);
    } else {
        m_bLastStep = archive.ReadBool();
    }
}

// The desktop ticks before the application steps, and both flags are set before StepUpdate so that
// they already describe this step while it runs.
void CDemoCommandStep::Execute(CDemoPlayer& player)
{
    CApplication* pApp = player.GetOwner();
    if (IControlsDesktop* pDesktop = pApp->GetDesktop())
        pDesktop->Tick(m_fTime, m_fStep);
    pApp->SetLastStep(m_bLastStep);
    pApp->SetStepWithoutTime(m_fStep == 0.0);
    pApp->StepUpdate(m_fTime, m_fStep);
}

// --- Update

ClassTypeNode* CDemoCommandUpdate::GetStaticType() { return CommandNode<CDemoCommandUpdate>(); }
ClassTypeNode* CDemoCommandUpdate::GetType() const { return GetStaticType(); }

void CDemoCommandUpdate::Serialize(CDemoInputSnapshot&, CArchive& archive, uint32_t)
{
    SerializeDouble(archive, m_fTime);
    SerializeDouble(archive, m_fElapsed);
}

void CDemoCommandUpdate::Execute(CDemoPlayer& player)
{
    // Pacing comes first, so the update runs only after the player has dealt with the recorded
    // time.
    player.SyncTime(m_fTime);
    player.GetOwner()->Update(m_fTime, m_fElapsed);
}

// --- End of steps

ClassTypeNode* CDemoCommandEndSteps::GetStaticType() { return CommandNode<CDemoCommandEndSteps>(); }
ClassTypeNode* CDemoCommandEndSteps::GetType() const { return GetStaticType(); }

void CDemoCommandEndSteps::Serialize(CDemoInputSnapshot&, CArchive& archive, uint32_t)
{
    SerializeDouble(archive, m_fTime);
    SerializeDouble(archive, m_fElapsed);
}

void CDemoCommandEndSteps::Execute(CDemoPlayer& player) { player.GetOwner()->EndSteps(m_fTime, m_fElapsed); }

// --- Input

ClassTypeNode* CDemoCommandInput::GetStaticType() { return CommandNode<CDemoCommandInput>(); }
ClassTypeNode* CDemoCommandInput::GetType() const { return GetStaticType(); }

void CDemoCommandInput::Serialize(CDemoInputSnapshot& previous, CArchive& archive, uint32_t nVersion)
{
    if (archive.IsWriting())
        m_snapshot.Write(archive, previous, nVersion);
    else
        m_snapshot.Read(archive, previous, nVersion);
    // The next record is coded as a difference from this one, when writing and when reading alike.
    // If x stays at 100, the next record holds no position and the reader must still have the 100
    // from here.
    previous = m_snapshot;
}

// Overwrites the live mouse, keyboard and touch state with the record, then runs the polling and
// desktop routing on it. The state must be complete before PollInput, since everything after that
// line works from it.
void CDemoCommandInput::Execute(CDemoPlayer& player)
{
    CApplication* pApp = player.GetOwner();
    CInput& input = *pApp->GetInput();
    const CDemoInputSnapshot& s = m_snapshot;

    CMouseState& mouse = input.GetMouse();
    mouse.m_x = s.m_x;
    mouse.m_y = s.m_y;
    mouse.m_nWheelTotal = s.m_nWheelTotal;
    mouse.m_dx = s.m_dx;
    mouse.m_dy = s.m_dy;
    mouse.m_nWheel = s.m_nWheel;
    std::memcpy(mouse.m_buttons, s.m_buttons, sizeof(mouse.m_buttons));
    std::memcpy(mouse.m_prevButtons, s.m_prevButtons, sizeof(mouse.m_prevButtons));
    mouse.m_bSpare = s.m_bSpare;
    mouse.m_bAbsolute = s.m_bAbsolute;
    if (mouse.m_nWidth != s.m_nWidth || mouse.m_nHeight != s.m_nHeight) {
        mouse.m_nWidth = s.m_nWidth;
        mouse.m_nHeight = s.m_nHeight;
    }
    // The recorded position is logical, so it is converted to screen coordinates before the system
    // cursor is moved. Without a graphics driver the cursor stays where it is.
    if (CGraphicsDriver* pGraphics = pApp->GetGraphics()) {
        int32_t sx = 0;
        int32_t sy = 0;
        pGraphics->LogicalToScreen(s.m_x, s.m_y, sx, sy);
        pGraphics->MoveSystemCursor(sx, sy);
    }

    CKeyboardState& keyboard = input.GetKeyboard();
    keyboard.m_events = s.m_events;
    std::memcpy(keyboard.m_keys, s.m_keys, sizeof(keyboard.m_keys));
    std::memcpy(keyboard.m_prevKeys, s.m_prevKeys, sizeof(keyboard.m_prevKeys));

    // The recorded reports are merged as a poll merges the device's.
    CTouchState& touch = input.GetTouch();
    // Points that ended or were cancelled in an earlier record are dropped only now, so the code
    // that ran after that record could still see their final phase.
    touch.m_points.erase(std::remove_if(touch.m_points.begin(), touch.m_points.end(),
                                        [](const CTouchPoint& point) {
                                            return point.m_nPhase == CTouchPoint::PHASE_ENDED ||
                                                   point.m_nPhase == CTouchPoint::PHASE_CANCELLED;
                                        }),
                         touch.m_points.end());
    touch.m_newReports = s.m_touches;
    // A report replaces the live point with the same id, or is appended as a new one. With live
    // points 1 and 2 and reports 2 and 3, the result is 1 unchanged, 2 updated and 3 added.
    for (const CTouchPoint& report : touch.m_newReports) {
        bool bMerged = false;
        for (CTouchPoint& point : touch.m_points) {
            if (point.m_nId == report.m_nId) {
                point = report;
                bMerged = true;
            }
        }
        if (!bMerged)
            touch.m_points.push_back(report);
    }

    pApp->PollInput();
    if (IControlsDesktop* pDesktop = pApp->GetDesktop()) {
        pDesktop->RouteInput(pDesktop->GetInputTransform());
        pDesktop->ProcessPostedMessages();
    }
}

// --- Draw and frame

ClassTypeNode* CDemoCommandDraw::GetStaticType() { return CommandNode<CDemoCommandDraw>(); }
ClassTypeNode* CDemoCommandDraw::GetType() const { return GetStaticType(); }

void CDemoCommandDraw::Execute(CDemoPlayer& player)
{
    if (player.ShouldDraw())
        player.DrawFrameWithOverlay();
}

ClassTypeNode* CDemoCommandFrame::GetStaticType() { return CommandNode<CDemoCommandFrame>(); }
ClassTypeNode* CDemoCommandFrame::GetType() const { return GetStaticType(); }

void CDemoCommandFrame::Execute(CDemoPlayer& player) { player.WaitActive(); }

// --- Video mode

ClassTypeNode* CDemoCommandVideoMode::GetStaticType() { return CommandNode<CDemoCommandVideoMode>(); }
ClassTypeNode* CDemoCommandVideoMode::GetType() const { return GetStaticType(); }

void CDemoCommandVideoMode::Serialize(CDemoInputSnapshot&, CArchive& archive, uint32_t)
{
    SerializeInt32(archive, m_nWidth);
    SerializeInt32(archive, m_nHeight);
    SerializeInt32(archive, m_nWindowWidth);
    SerializeInt32(archive, m_nWindowHeight);
    SerializeInt32(archive, m_nFlags);
}

// --- Random check

ClassTypeNode* CDemoCommandSyncRandom::GetStaticType() { return CommandNode<CDemoCommandSyncRandom>(); }
ClassTypeNode* CDemoCommandSyncRandom::GetType() const { return GetStaticType(); }

void CDemoCommandSyncRandom::Serialize(CDemoInputSnapshot&, CArchive& archive, uint32_t)
{
    if (archive.IsWriting())
        archive.WriteUInt32(m_nCount);
    else
        m_nCount = archive.ReadUInt32();
}

void CDemoCommandSyncRandom::Execute(CDemoPlayer&)
{
    // Compares the number of draws, not the values. If the recording had drawn 1000 values and
    // playback has drawn 1001, the exception stops the replay here, at the first check after the
    // runs diverged.
    if (GetGlobalRandom().GetCalls() != m_nCount)
        throw CException("CDemoCommandSyncRandom::Execute(...) : FAILED : Random syncronization lost");
}

// --- Kind table

DemoCommandFactory FindDemoCommandFactory(uint32_t nKind)
{
    // Built on the first call and searched linearly. A kind outside the table, such as 9, yields
    // null, so callers must test the result before calling it.
    static const std::vector<std::pair<uint32_t, DemoCommandFactory>> s_table = {
        {DemoFile::KIND_STEP, &MakeCommand<CDemoCommandStep>},
        {DemoFile::KIND_UPDATE, &MakeCommand<CDemoCommandUpdate>},
        {DemoFile::KIND_END_STEPS, &MakeCommand<CDemoCommandEndSteps>},
        {DemoFile::KIND_INPUT, &MakeCommand<CDemoCommandInput>},
        {DemoFile::KIND_DRAW, &MakeCommand<CDemoCommandDraw>},
        {DemoFile::KIND_FRAME, &MakeCommand<CDemoCommandFrame>},
        {DemoFile::KIND_VIDEO_MODE, &MakeCommand<CDemoCommandVideoMode>},
        {DemoFile::KIND_SYNC_RANDOM, &MakeCommand<CDemoCommandSyncRandom>},
    };
    for (const auto& [nTableKind, factory] : s_table)
        if (nTableKind == nKind)
            return factory;
    return nullptr;
}

}  // namespace Engine
