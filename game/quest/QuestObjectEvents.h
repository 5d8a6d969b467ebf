#pragma once
// What the widget objects of a location report to the puzzle open there: an event names its class by its type
// node, its sender and its payload. The game part hands its address to the open puzzle, and drops it when none is
// open.

#include "engine/reflection/TypeNode.h"

#include <cstdint>

class CQuestObject;

class CQuestObjectEvent {
    QV_CLASS_TYPE_NODE(CQuestObjectEvent)
public:
    explicit CQuestObjectEvent(CQuestObject* pSender) : m_pSender(pSender) {}
    virtual ~CQuestObjectEvent() = default;
    // The value the game part passes on to the open puzzle.
    intptr_t AsValue() { return reinterpret_cast<intptr_t>(this); }
    // The event a puzzle received, or null for another class of event.
    template <class T>
    static T* Cast(intptr_t nValue)
    {
        return Engine::DynamicCast<T>(reinterpret_cast<CQuestObjectEvent*>(nValue));
    }

    CQuestObject* GetSender() const { return m_pSender; }

private:
    CQuestObject* m_pSender;
};

// The paint object's canvas is done.
class CQuestPaintObjectEvent : public CQuestObjectEvent {
    QV_CLASS_TYPE_NODE(CQuestPaintObjectEvent, CQuestObjectEvent)
public:
    using CQuestObjectEvent::CQuestObjectEvent;
};

// The erasing object's canvas is done.
class CQuestErasingObjectEvent : public CQuestObjectEvent {
    QV_CLASS_TYPE_NODE(CQuestErasingObjectEvent, CQuestObjectEvent)
public:
    using CQuestObjectEvent::CQuestObjectEvent;
};

// A circle settled after a turn.
class CQuestCircleObjectEvent : public CQuestObjectEvent {
    QV_CLASS_TYPE_NODE(CQuestCircleObjectEvent, CQuestObjectEvent)
public:
    CQuestCircleObjectEvent(CQuestObject* pSender, bool bMatched) : CQuestObjectEvent(pSender), m_bMatched(bMatched) {}
    bool IsMatched() const { return m_bMatched; }

private:
    bool m_bMatched;
};

// A lever moved or changed its state.
class CQuestLeverObjectEvent : public CQuestObjectEvent {
    QV_CLASS_TYPE_NODE(CQuestLeverObjectEvent, CQuestObjectEvent)
public:
    CQuestLeverObjectEvent(CQuestObject* pSender, int32_t nPosition, bool bFinished)
        : CQuestObjectEvent(pSender), m_nPosition(nPosition), m_bFinished(bFinished)
    {
    }
    int32_t GetPosition() const { return m_nPosition; }
    // The knob's settle has just ended.
    bool IsFinished() const { return m_bFinished; }

private:
    int32_t m_nPosition;
    bool m_bFinished;
};

// A mirror turned to a picture, or a slider came to rest on a stop: whether it is the expected one.
class CQuestMirrorAnswerEvent : public CQuestObjectEvent {
    QV_CLASS_TYPE_NODE(CQuestMirrorAnswerEvent, CQuestObjectEvent)
public:
    CQuestMirrorAnswerEvent(CQuestObject* pSender, bool bCorrect) : CQuestObjectEvent(pSender), m_bCorrect(bCorrect) {}
    bool IsCorrect() const { return m_bCorrect; }

private:
    bool m_bCorrect;
};

class CQuestSliderEvent : public CQuestObjectEvent {
    QV_CLASS_TYPE_NODE(CQuestSliderEvent, CQuestObjectEvent)
public:
    CQuestSliderEvent(CQuestObject* pSender, bool bCorrect) : CQuestObjectEvent(pSender), m_bCorrect(bCorrect) {}
    bool IsCorrect() const { return m_bCorrect; }

private:
    bool m_bCorrect;
};
