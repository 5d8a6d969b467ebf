#pragma once
// The commands of a demo file: one class per kind, each reading or writing its own payload and replaying itself on
// the demo player. Commands are made by kind through a table of factories, in the player's arena.

#include "engine/app/DemoFile.h"
#include "engine/core/ClassTypeNode.h"

#include <cstdint>

class CArchive;

namespace Engine {

class CBlockList;
class CDemoPlayer;

class CDemoCommand {
public:
    CDemoCommand() = default;
    CDemoCommand(const CDemoCommand&) = delete;
    CDemoCommand& operator=(const CDemoCommand&) = delete;

    // The class node; the player finds frame boundaries by it.
    virtual ClassTypeNode* GetType() const;
    // Reads or writes the payload by the archive's direction; input records are coded against the previous record
    // of the recorder or player, which they then replace.
    virtual void Serialize(CDemoInputSnapshot& previous, CArchive& archive, uint32_t nVersion) = 0;
    // Replays the command.
    virtual void Execute(CDemoPlayer& player) = 0;
    virtual ~CDemoCommand();

    static ClassTypeNode* GetStaticType();
};

// One update step: the desktop's tick, the last-step flag, the application's per-step update.
class CDemoCommandStep : public CDemoCommand {
public:
    ClassTypeNode* GetType() const override;
    void Serialize(CDemoInputSnapshot& previous, CArchive& archive, uint32_t nVersion) override;
    void Execute(CDemoPlayer& player) override;
    static ClassTypeNode* GetStaticType();

    double m_fTime = 0.0;
    double m_fStep = 0.0;
    bool m_bLastStep = false;
};

// The frame update before the steps; paces playback to the recorded clock.
class CDemoCommandUpdate : public CDemoCommand {
public:
    ClassTypeNode* GetType() const override;
    void Serialize(CDemoInputSnapshot& previous, CArchive& archive, uint32_t nVersion) override;
    void Execute(CDemoPlayer& player) override;
    static ClassTypeNode* GetStaticType();

    double m_fTime = 0.0;
    double m_fElapsed = 0.0;
};

// The update after the steps.
class CDemoCommandEndSteps : public CDemoCommand {
public:
    ClassTypeNode* GetType() const override;
    void Serialize(CDemoInputSnapshot& previous, CArchive& archive, uint32_t nVersion) override;
    void Execute(CDemoPlayer& player) override;
    static ClassTypeNode* GetStaticType();

    double m_fTime = 0.0;
    double m_fElapsed = 0.0;
};

// One frame's input record, put back into the live input.
class CDemoCommandInput : public CDemoCommand {
public:
    ClassTypeNode* GetType() const override;
    void Serialize(CDemoInputSnapshot& previous, CArchive& archive, uint32_t nVersion) override;
    void Execute(CDemoPlayer& player) override;
    static ClassTypeNode* GetStaticType();

    CDemoInputSnapshot m_snapshot;
};

// One drawn frame.
class CDemoCommandDraw : public CDemoCommand {
public:
    ClassTypeNode* GetType() const override;
    void Serialize(CDemoInputSnapshot&, CArchive&, uint32_t) override {}
    void Execute(CDemoPlayer& player) override;
    static ClassTypeNode* GetStaticType();
};

// The start of a recorded frame.
class CDemoCommandFrame : public CDemoCommand {
public:
    ClassTypeNode* GetType() const override;
    void Serialize(CDemoInputSnapshot&, CArchive&, uint32_t) override {}
    void Execute(CDemoPlayer& player) override;
    static ClassTypeNode* GetStaticType();
};

// The video mode the graphics device was made or switched with; replayed as nothing.
class CDemoCommandVideoMode : public CDemoCommand {
public:
    enum EFlags : int32_t { FLAG_FULLSCREEN = 1, FLAG_TRUE_COLOUR = 2 };

    ClassTypeNode* GetType() const override;
    void Serialize(CDemoInputSnapshot& previous, CArchive& archive, uint32_t nVersion) override;
    void Execute(CDemoPlayer&) override {}
    static ClassTypeNode* GetStaticType();

    int32_t m_nWidth = -1;
    int32_t m_nHeight = -1;
    int32_t m_nWindowWidth = -1;
    int32_t m_nWindowHeight = -1;
    int32_t m_nFlags = 0;
};

// How many values the program-wide random generator had drawn; playback checks it is still in step.
class CDemoCommandSyncRandom : public CDemoCommand {
public:
    ClassTypeNode* GetType() const override;
    void Serialize(CDemoInputSnapshot& previous, CArchive& archive, uint32_t nVersion) override;
    void Execute(CDemoPlayer& player) override;
    static ClassTypeNode* GetStaticType();

    uint32_t m_nCount = 0;
};

// Makes a cleared command of one kind in the arena.
using DemoCommandFactory = CDemoCommand* (*)(CBlockList& arena);
// The factory of a kind; null for a kind without one.
DemoCommandFactory FindDemoCommandFactory(uint32_t nKind);

}  // namespace Engine
