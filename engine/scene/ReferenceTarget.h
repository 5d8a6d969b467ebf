#pragma once
// The counted base of every scene object: the links to the objects it references (its parts) and to the objects
// that reference it (its owners, called dependents), and the messages that travel along them.
//
// Each link is two entries, one in each object's list, and each entry holds a strong reference: objects that link
// each other keep each other alive until the link is removed. The arena memory makes that safe: the memory of a
// scene object is never reused while its arena lives, and the owner breaks the links (DeleteMe,
// DeleteAllReferences) when it lets the objects go.

#include "engine/core/Referenced.h"
#include "engine/reflection/TypeNode.h"
#include "engine/scene/CountedList.h"
#include "engine/scene/CreationParams.h"
#include "engine/scene/SceneRegistration.h"

namespace Engine::Scene {

// Messages sent along the links.
enum ERefMessage : int {
    // The object's animation or a value changed.
    kRefMessageChanged = 16,
    // The object is being detached from its owners.
    kRefMessageDetaching = 18,
    // The object was added to a scene or sub-scene.
    kRefMessageAddedToScene = 19,
};

// What a notified object answers.
enum ERefResult : int {
    // Tell the next dependent.
    kRefResultContinue = 1,
    // Tell no further dependent.
    kRefResultStop = 3,
};

class CReferenceTarget : public CReferenced {
    QV_CLASS_TYPE_NODE(CReferenceTarget, CReferenced)
    QV_SCENE_REGISTRATION
public:
    // Its last release gives the object's memory back to the params' arena when it was carved from it, else to the
    // heap.
    explicit CReferenceTarget(const CCreationParams& params);
    // Detaches the object from everything it is linked with.
    ~CReferenceTarget() override;
    CReferenceTarget(const CReferenceTarget&) = delete;
    CReferenceTarget& operator=(const CReferenceTarget&) = delete;

    // Links a part in at nIndex (clamped into the list; negative puts it first) and makes this object its
    // dependent. False, nothing linked, for a target that is not live, this object itself or one already listed.
    virtual bool AddReference(CReferenceTarget* pTarget, int nIndex);
    // Tells the object that a part of it sent a message; answers a result code.
    virtual int NotifyRefChanged(CReferenceTarget* pFrom, int nMessage);
    // Tells each dependent in order, and with bPropagate their dependents in turn, until one answers stop; returns
    // the stop code then, else continue.
    virtual int NotifyDependents(int nMessage, bool bPropagate);
    // Records an owner at nIndex (clamped); false for null, this object itself or one already listed.
    virtual bool AddDependent(CReferenceTarget* pMaker, int nIndex);
    // Unlinks a part (both entries); false when it is not referenced.
    virtual bool RemoveReference(CReferenceTarget* pTarget);
    // Unlinks an owner (both entries); the last owner's leaving runs DeleteMe. False when it is not a dependent.
    virtual bool RemoveDependent(CReferenceTarget* pMaker);
    // Sends the detaching message up the owners, then unlinks every part and every owner.
    virtual void DeleteAllReferences();
    // Drops what the object holds because its last owner let go of it.
    virtual void DeleteMe();

    int GetNumReferences() const { return m_references.Size(); }
    CReferenceTarget* GetReference(int nIndex) const { return m_references[nIndex]; }
    int GetNumDependents() const { return m_dependents.Size(); }
    CReferenceTarget* GetDependent(int nIndex) const { return m_dependents[nIndex]; }

    // The arena the object was created in; null for an object of the heap.
    CObjectArena* GetObjectArena() const { return m_pObjectArena; }

protected:
    // A reference to this object for the length of an operation that may drop its last owner on the way. Null for
    // an object nobody owns yet: taking and dropping a reference would destroy it.
    CRefPtr<CReferenceTarget> KeepAlive();

private:
    static int ClampIndex(int nIndex, int nSize);

    CObjectArena* m_pObjectArena;
    CCountedList<CReferenceTarget, 1> m_dependents;
    CCountedList<CReferenceTarget, 2> m_references;
};

}  // namespace Engine::Scene
