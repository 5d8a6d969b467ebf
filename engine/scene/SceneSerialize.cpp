/*
 * Reads and writes scenes as nested chunks, storing an object as its class name, a tag number and,
 * the first time only, its body. Writing starts in Serialize, which puts out name and tag itself;
 * reading goes through ReadObjectByClassName, which takes name and tag, creates the object and
 * calls Serialize for the body. The arena shared by a scene's objects holds the table of tags, so
 * a pass has to start with it empty, which CScene::Serialize sees to. Older layouts are recognised
 * by the version numbers in the chunk headers and passed down the calls.
 */
#include "engine/scene/SceneSerialize.h"

#include <cstring>

#include "engine/core/ByteOrder.h"
#include "engine/core/Exception.h"
#include "engine/reflection/Binders.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/scene/ArenaAllocator.h"
#include "engine/scene/Controller.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneAttributes.h"
#include "engine/scene/SceneFactories.h"

namespace Engine::Scene {

namespace {

// The enabled state travels inverted in the top bit of the stored flags word. It is masked out of
// the flags both ways: flags 0x5 of a disabled object are stored as 0x80000005 and read back as
// 0x5 and disabled.
constexpr std::uint32_t kDisabledBit = 0x80000000u;
// Stands in place of a class name for an empty reference; no tag follows it.
const char* const kNullName = "NULL";

// The least bytes one stored object reference takes: a one-byte name prefix and a name byte.
constexpr int kMinReferenceBytes = 2;

// The tag table lives in the arena, so an object created without one can be neither written nor
// read. Throwing here lets the callers use the reference unchecked.
CObjectArena& ArenaOf(const CAnimatable& object)
{
    CObjectArena* pArena = object.GetArena();
    if (pArena == nullptr)
        throw CException("Scene serialization error: Object of class '%s' has no arena",
                         object.GetClassName().CStr());
    return *pArena;
}

// The reference as the class the place it lands in needs; throws when the object is of another class.
template <class T>
T* Expect(const CRefPtr<CAnimatable>& object)
{
    // A stored empty reference is valid anywhere, so null passes through and the caller decides
    // what an empty place means.
    if (object.Get() == nullptr)
        return nullptr;
    T* pResult = DynamicCast<T>(object.Get());
    if (pResult == nullptr) {
        // An object just read for this place has no owner to unlink it later; its parts would keep it alive.
        if (object->GetNumDependents() == 0)
            object->DeleteMe();
        throw CException("Scene serialization error: Object of class '%s' can't be used here",
                         Reflection::DescriptorOf(object->GetType())->GetFullName().CStr());
    }
    return pResult;
}

// Lets go of an object just read that nothing will own: its parts and it hold each other until their links are
// broken, so they are broken here.
void Drop(const CRefPtr<CAnimatable>& object)
{
    // An object with dependents is already owned elsewhere, for instance one reached through a
    // repeated tag, and must be left alone.
    if (object.IsLive() && object->GetNumDependents() == 0)
        object->DeleteMe();
}

// Reads the body of an object just created, one level deeper. An object cut short is dropped (see Drop): nothing
// will own it.
void ReadBody(CAnimatable& object, CArchive& ar, std::uint32_t nVersion)
{
    CObjectArena& arena = ArenaOf(object);
    CReadDepth depth(arena);
    try {
        // The virtual call starts at the most derived class. Name and tag have been consumed by
        // now, or were never stored in the older layouts, so only the body is read.
        object.Serialize(ar, nVersion);
    } catch (...) {
        object.DeleteMe();
        throw;
    }
}

// The parameter a stored name stands for: writers store each parameter under its sub-anim name, which some
// classes give other than the property's (the colour controller's "r", "g", "b", "a"); the property's name is
// taken too.
int FindStoredParam(const CAnimatable& object, const CString& name)
{
    // All sub-anim names are tried before any property name. For the colour controller a stored
    // "g" matches in this loop, while "Y" falls through to the property search. A negative result
    // means neither fits.
    for (int i = 0; i < object.GetNumParams(); ++i)
        if (object.GetSubAnimName(i) == name)
            return i;
    return object.FindParamIndex(name.CStr());
}

// A controller whose values are not of the parameter's type would fail on every frame it is played.
void RequireValueType(const CController& controller, const CAnimatable& object, int nIndex)
{
    const Reflection::CProperty* pProperty = object.GetParamProperty(nIndex);
    const CSubAnimValueType valueType = controller.GetValueType();
    // The descriptors must be identical; a related type does not do. A parameter without a
    // property has no type to compare and is refused too.
    if (pProperty != nullptr && valueType.pType == pProperty->GetValueType())
        return;
    throw CException("Scene serialization error: Controller of class '%s' can't drive '%s'",
                     Reflection::DescriptorOf(controller.GetType())->GetFullName().CStr(),
                     object.GetSubAnimName(nIndex).CStr());
}

// A scene is the root of its stream, never stored by reference: its reading starts the object table over.
bool IsSceneClass(const Reflection::CType* pType)
{
    const Reflection::CType* pScene = Reflection::DescriptorOf<CScene>();
    return pType == pScene || pType->IsDerivedFrom(pScene);
}

// Closes an open tag on every way out of a body read.
class COpenTag {
public:
    // While a tag is open its object's body is still being read, and ReadObjectByClassName treats
    // a reference to it as a loop.
    COpenTag(CObjectArena& arena, std::uint32_t nTag) : m_arena(arena), m_nTag(nTag) { m_arena.Open(nTag); }
    ~COpenTag() { m_arena.Close(m_nTag); }
    // A copy would close the tag a second time, possibly while the body is still being read.
    COpenTag(const COpenTag&) = delete;
    COpenTag& operator=(const COpenTag&) = delete;

private:
    CObjectArena& m_arena;
    std::uint32_t m_nTag;
};

// Reads the entries CAnimatable::Serialize writes: a class name, a count, then a parameter name
// and a controller for each. An entry that fits no parameter is skipped, but a controller with the
// wrong value type ends the reading with an exception.
void ReadParamBlock(CArchive& ar, CAnimatable& object, std::uint32_t nVersion)
{
    const CCreationParams params{object.GetArena(), nullptr};
    // Called to move past the class name stored in the block. The object already exists, so the
    // type found is not needed.
    WriteTypeRef(ar, nullptr);
    // An entry takes at least 3 bytes: one for the prefix of its name and two for the reference.
    const std::int32_t nCount = ar.ReadCount(kMinReferenceBytes + 1);
    for (std::int32_t i = 0; i < nCount; ++i) {
        CString name;
        ar.ReadString(name);
        const int nIndex = FindStoredParam(object, name);
        // The controller is read even when the name matched nothing: its bytes have to be
        // consumed, and later references may use its tag.
        CRefPtr<CAnimatable> controller = ReadObjectByClassName(ar, nVersion, params);
        CController* pController = Expect<CController>(controller);
        if (nIndex < 0 || pController == nullptr) {
            Drop(controller);
            continue;
        }
        // Until it is attached, the new controller has no owner, so a refusal has to let go of it
        // before the exception leaves.
        try {
            RequireValueType(*pController, object, nIndex);
        } catch (...) {
            Drop(controller);
            throw;
        }
        object.AttachParamController(nIndex, pController);
    }
}

// The older parameter block: controllers by property name of a class named in the block.
void ReadOldParamBlock(CArchive& ar, CAnimatable& object, std::uint32_t nVersion)
{
    RequireChunk(ar, kChunkOldParams);
    // The flag tells whether a parameter block follows; when it is false nothing more is stored
    // here.
    if (!ar.ReadBoolAsInt())
        return;
    const CCreationParams params{object.GetArena(), nullptr};
    // An unknown class gives null and leaves the property list empty. The entries are then still
    // read, to keep the stream in step, but each one is dropped.
    Reflection::CType* pClass = WriteTypeRef(ar, nullptr);
    std::vector<Reflection::CProperty*> properties;
    if (pClass != nullptr)
        pClass->GetAllProperties(properties);
    const std::int32_t nCount = ar.ReadCount(kMinReferenceBytes + 1);
    for (std::int32_t i = 0; i < nCount; ++i) {
        CString name;
        ar.ReadString(name);
        CRefPtr<CAnimatable> controller = ReadObjectByClassName(ar, nVersion, params);
        CController* pController = Expect<CController>(controller);
        Reflection::CProperty* pProperty = nullptr;
        // The loop does not stop at a match, so of several properties with one name the last in
        // the list is taken.
        for (Reflection::CProperty* pCandidate : properties)
            if (pCandidate->GetName() == name)
                pProperty = pCandidate;
        if (pProperty == nullptr || pController == nullptr) {
            Drop(controller);
            continue;
        }
        const CSubAnimValueType valueType = pController->GetValueType();
        // A wrong value type is skipped here, where ReadParamBlock would throw.
        if (!valueType.bValid || valueType.pType != pProperty->GetValueType()) {
            Drop(controller);
            continue;
        }
        // The object may not have a parameter for this property yet; in that case one is added
        // together with its controller.
        const int nIndex = object.FindParamByProperty(pProperty);
        if (nIndex < 0)
            object.AddParam(pController, pProperty);
        else
            object.AttachParamController(nIndex, pController);
    }
}

}  // namespace

// Consumes the header and returns it, so a caller that reads several layouts can go by the
// version.
CArchive::SChunkHeader RequireChunk(CArchive& ar, std::uint32_t nId)
{
    const CArchive::SChunkHeader header = ar.ReadChunkHeader();
    if (header.id != nId)
        throw CException("Scene serialization error: Unexpected chunk 0x%X (expected 0x%X)", header.id, nId);
    return header;
}

// Maps a value type to the controller class created for it by default. The scene classes
// registered with the mark give six entries: float to CLinearFloatCtrl, bool to CStepBoolCtrl,
// CVector2 to CVector2Controller, CVector3 to CVector3Controller, CAXYZ to CEuler3Controller and
// CVector4 to CRGBAController.
CDefaultControllerTable BuildDefaultControllerTable(const std::vector<Reflection::CType*>& types)
{
    const Reflection::CType* pController = Reflection::DescriptorOf<CController>();
    CDefaultControllerTable table;
    for (Reflection::CType* pType : types) {
        if (pType == nullptr || !pType->IsDerivedFrom(pController) || FindDefaultControllerAttribute(pType) == nullptr)
            continue;
        const CValueTypeAttribute* pValueType = FindValueTypeAttribute(pType);
        if (pValueType == nullptr || pValueType->GetValueType() == nullptr)
            throw CException("Controller \"%s\" Value Type Attribute not Defined", pType->GetShortName().CStr());
        // emplace leaves an existing entry alone and reports false, so a second default for one
        // value type is an error rather than a silent replacement.
        if (!table.emplace(pValueType->GetValueType(), pType).second)
            throw CException("Duplicate default controller for type '%s'",
                             pValueType->GetValueType()->GetShortName().CStr());
    }
    return table;
}

const CDefaultControllerTable& GetDefaultControllerTable()
{
    // Built at the first call and kept, so types registered later do not appear in it. If building
    // throws, the static stays uninitialised and the next call tries again.
    static const CDefaultControllerTable s_table =
        BuildDefaultControllerTable(Reflection::GetTypeRegistry().GetInstance().GetAllTypes());
    return s_table;
}

// Works in both directions. Writing needs a type that is not null; reading ignores the argument
// and returns the type found under the stored name, or null when the name is unknown.
Reflection::CType* WriteTypeRef(CArchive& ar, Reflection::CType* pType)
{
    if (ar.IsWriting()) {
        ar.WriteString(pType->GetFullName());
        return pType;
    }
    // Called for its check alone: the first read builds the table, so a mistake in the default
    // controllers shows up before the stream is used.
    GetDefaultControllerTable();
    CString name;
    ar.ReadString(name);
    return Reflection::GetTypeRegistry().GetInstance().FindType(name);
}

// Passes the parameters as one boxed argument, which selects the constructor the scene classes
// register. With an arena the object's memory comes from it, otherwise from the heap. The result
// carries no reference yet, so the caller must take the first.
CAnimatable* CreateObjectOfType(Reflection::CType* pType, const CCreationParams& params)
{
    Reflection::CValue boxed;
    Box(boxed, params);
    Reflection::CValueList args;
    args.PushBack(boxed);
    CArenaAllocator allocator(params.pArena);
    try {
        return CreateAnimatableOfType(pType, args, params.pArena != nullptr ? &allocator : nullptr);
    } catch (int) {
        throw CException("Scene serialization error: Can't create object of class '%s'",
                         pType->GetFullName().CStr());
    }
}

// The first occurrence of an object is its class name, a new tag and its body; a later one has the
// same name and tag and nothing more. The parameters must hold an arena, since it is used without
// a check.
CRefPtr<CAnimatable> ReadObjectByClassName(CArchive& ar, std::uint32_t nVersion, const CCreationParams& params)
{
    CString name;
    ar.ReadString(name);
    if (name == kNullName)
        return CRefPtr<CAnimatable>();
    GetDefaultControllerTable();
    Reflection::CType* pType = Reflection::GetTypeRegistry().GetInstance().FindType(name);
    if (pType == nullptr)
        throw CException("Scene serialization error: Unknown class '%s'", name.CStr());
    if (IsSceneClass(pType))
        throw CException("Scene serialization error: Object of class '%s' can't be used here", name.CStr());
    const std::uint32_t nTag = ar.ReadUInt32();
    CObjectArena& arena = *params.pArena;
    // A tag already in the table is a repeated reference, so no body follows and none may be read.
    if (CReferenceTarget* pKnown = arena.FindObject(nTag)) {
        if (arena.IsOpen(nTag))
            throw CException("Scene serialization error: Reference loop");
        return CRefPtr<CAnimatable>(DynamicCast<CAnimatable>(pKnown));
    }
    CRefPtr<CAnimatable> object(CreateObjectOfType(pType, params));
    // Entered before the body is read, so a reference to this tag from inside the body finds the
    // object and is reported as a loop instead of creating a second one.
    arena.AddObject(nTag, object.Get());
    COpenTag open(arena, nTag);
    ReadBody(*object, ar, nVersion);
    return object;
}

// Counterpart of ReadObjectByClassName. Serialize writes the name and tag itself, and its result
// is not needed: false only means that a repeated reference was enough.
void WriteObjectRef(CArchive& ar, CAnimatable* pObject, std::uint32_t nVersion)
{
    if (pObject == nullptr)
        ar.WriteString(CString(kNullName));
    else
        pObject->Serialize(ar, nVersion);
}

// Flags come first, then the time, in both directions.
void SerializeKeyHeader(CArchive& ar, CKeyHead& key)
{
    if (ar.IsWriting())
        ar.WriteUInt32(key.nFlags);
    else
        key.nFlags = ar.ReadUInt32();
    SerializeDouble(ar, key.dTime);
}

int SerializeInterval(CArchive& ar, CSceneInterval& interval)
{
    if (ar.IsWriting())
        ar.WriteString(interval.name);
    else
        ar.ReadString(interval.name);
    SerializeDouble(ar, interval.dStart);
    SerializeDouble(ar, interval.dEnd);
    return 8;
}

// Clearing the table at the end keeps no tags of a finished pass. An exception skips this step,
// but CScene::Serialize also clears the table before it starts.
void SerializeScene(CArchive& ar, CScene& scene)
{
    scene.Serialize(ar, kSceneVersion);
    if (CObjectArena* pArena = scene.GetArena())
        pArena->ClearObjects();
}

// When writing, false means that only a repeated reference was stored, and a derived class must
// then write nothing of its own. Reading returns true, the caller having dealt with name, tag and
// repeats.
bool CAnimatable::Serialize(CArchive& ar, std::uint32_t nVersion)
{
    CObjectArena& arena = ArenaOf(*this);
    if (ar.IsWriting()) {
        const CString className = Reflection::DescriptorOf(GetType())->GetFullName();
        ar.WriteString(className);
        // Zero means the object has no tag yet, which is why tags given out below start at 1.
        const std::uint32_t nKnown = arena.FindTag(this);
        if (nKnown != 0) {
            ar.WriteUInt32(nKnown);
            return false;
        }
        // Tags count up with the table. The scene itself is not entered, so the first sub-scene
        // gets 1 and the first new object inside it gets 2.
        const std::uint32_t nTag = static_cast<std::uint32_t>(arena.GetObjectCount()) + 1;
        ar.WriteUInt32(nTag);
        // Entered before the controllers are written, so one that leads back to this object writes
        // a reference instead of recursing without end.
        arena.AddObject(nTag, this);
        ar.BeginChunk(kChunkAnimatable, 258);
        ar.WriteUInt32((GetFlags() & ~kDisabledBit) | (IsEnabled() ? 0 : kDisabledBit));
        // The class name is stored again inside the chunk, where ReadParamBlock reads past it.
        ar.WriteString(className);
        // Parameters without a controller are left out below, so the count has to leave them out
        // too, or the reader would expect entries that are not there.
        std::uint32_t nLive = 0;
        for (const CParam& param : GetParams())
            nLive += param.controller.Get() != nullptr ? 1 : 0;
        ar.WriteUInt32(nLive);
        for (int i = 0; i < GetNumParams(); ++i) {
            CAnimatable* pController = GetParams()[i].controller.Get();
            if (pController == nullptr)
                continue;
            ar.WriteString(GetSubAnimName(i));
            pController->Serialize(ar, nVersion);
        }
        ar.EndChunk();
        return true;
    }
    const CArchive::SChunkHeader header = RequireChunk(ar, kChunkAnimatable);
    const std::uint32_t nFlags = ar.ReadUInt32();
    SetEnabled((nFlags & kDisabledBit) == 0);
    SetFlags(nFlags & ~kDisabledBit);
    // The version of this chunk decides, not that of the scene. Below 258 the older block follows,
    // except for sub-scenes and curve lists, for which nothing more is read here.
    if (header.version >= 258)
        ReadParamBlock(ar, *this, nVersion);
    else if (DynamicCast<CSubScene>(this) == nullptr && DynamicCast<CCurveList>(this) == nullptr)
        ReadOldParamBlock(ar, *this, nVersion);
    return true;
}

bool CController::Serialize(CArchive& ar, std::uint32_t nVersion)
{
    // The false of a repeated reference is passed on, so no controller chunk is written after it.
    if (!CAnimatable::Serialize(ar, nVersion))
        return false;
    if (ar.IsWriting()) {
        ar.BeginChunk(kChunkController, 1);
        ar.WriteUInt32(m_nOrtBefore);
        ar.WriteUInt32(m_nOrtAfter);
        ar.EndChunk();
    } else {
        RequireChunk(ar, kChunkController);
        m_nOrtBefore = ar.ReadUInt32();
        m_nOrtAfter = ar.ReadUInt32();
    }
    return true;
}

bool CStdController::Serialize(CArchive& ar, std::uint32_t nVersion)
{
    if (!CController::Serialize(ar, nVersion))
        return false;
    if (ar.IsWriting()) {
        ar.BeginChunk(kChunkCurveLists, 257);
        // Both lists are written as objects of their own inside this chunk, the ease list first,
        // and the reader depends on that order.
        MakeEaseCurves().Serialize(ar, nVersion);
        MakeMultCurves().Serialize(ar, nVersion);
        ar.EndChunk();
        return true;
    }
    RequireChunk(ar, kChunkCurveLists);
    // The present lists are let go first, so the stored ones replace them and are not merged with
    // them.
    ReleaseCurveLists();
    const CCreationParams params{GetArena(), nullptr};
    CRefPtr<CAnimatable> ease = ReadObjectByClassName(ar, nVersion, params);
    // The local reference keeps the list alive until the controller has taken it. A stored empty
    // reference arrives here as null.
    SetCurveList(m_pEaseCurves, Expect<CEaseCurveList>(ease));
    CRefPtr<CAnimatable> mult = ReadObjectByClassName(ar, nVersion, params);
    SetCurveList(m_pMultCurves, Expect<CMultCurveList>(mult));
    return true;
}

bool CCurveList::Serialize(CArchive& ar, std::uint32_t nVersion)
{
    if (!CAnimatable::Serialize(ar, nVersion))
        return false;
    // One function serves both kinds of list; the chunk id tells them apart, so a stream with the
    // wrong kind fails in RequireChunk.
    const std::uint32_t nId = DynamicCast<CEaseCurveList>(this) != nullptr ? kChunkEaseCurves : kChunkMultCurves;
    if (ar.IsWriting()) {
        ar.BeginChunk(nId, 257);
        // Empty entries are counted and written as empty references. The reader skips them, so a
        // list can come back shorter than the stored count.
        ar.WriteUInt32(static_cast<std::uint32_t>(m_children.size()));
        for (const CRefPtr<CAnimatable>& curve : m_children)
            WriteObjectRef(ar, curve.Get(), nVersion);
        ar.EndChunk();
        return true;
    }
    RequireChunk(ar, nId);
    RemoveAllChildren();
    const bool bEase = nId == kChunkEaseCurves;
    const std::int32_t nCount = ar.ReadCount(kMinReferenceBytes);
    for (std::int32_t i = 0; i < nCount; ++i) {
        CRefPtr<CAnimatable> curve = ReadObjectByClassName(ar, nVersion, {GetArena(), nullptr});
        CController* pCurve = Expect<CController>(curve);
        if (pCurve == nullptr)
            continue;
        // The eased time is the curve's value: a curve of any other type would fail on every frame.
        try {
            // Only ease curves are held to float; multiplier curves may have other value types.
            // The throw is inside the try so that the curve just read is dropped on the way out.
            if (bEase && pCurve->GetValueType().pType != Reflection::DescriptorOf<float>())
                throw CException("Scene serialization error: Ease curve of class '%s' gives no float",
                                 Reflection::DescriptorOf(pCurve->GetType())->GetFullName().CStr());
        } catch (...) {
            Drop(curve);
            throw;
        }
        AddCurve(pCurve);
    }
    return true;
}

bool CSubScene::Serialize(CArchive& ar, std::uint32_t nVersion)
{
    if (ar.IsWriting()) {
        if (!CAnimatable::Serialize(ar, nVersion))
            return false;
        // The intervals are written unconditionally, and the reader expects them only from version
        // 263 on, so kSceneVersion must not fall below that.
        ar.BeginChunk(kChunkSubScene, kSceneVersion);
        ar.WriteUInt32(static_cast<std::uint32_t>(m_intervals.size()));
        for (CSceneInterval& interval : m_intervals)
            SerializeInterval(ar, interval);
        ar.WriteString(m_name);
        // The object count stands before the length and the active flag, apart from the objects
        // themselves; the reader follows the same order.
        ar.WriteUInt32(static_cast<std::uint32_t>(m_children.size()));
        SerializeDouble(ar, m_dLength);
        ar.WriteUInt32(m_bActive ? 1 : 0);
        for (const CRefPtr<CAnimatable>& object : m_children)
            WriteObjectRef(ar, object.Get(), nVersion);
        ar.EndChunk();
        return true;
    }
    // Present objects are removed first, so reading replaces the content instead of adding to it.
    RemoveAllObjects();
    const CCreationParams params{GetArena(), nullptr};
    bool bAnimatableRead = false;
    // From scene version 260 the animatable part stands before the sub-scene chunk. In version 259
    // it can stand inside, when the chunk's version is 261 or more; the flag keeps it from being
    // read twice.
    if (nVersion >= 260) {
        CAnimatable::Serialize(ar, nVersion);
        bAnimatableRead = true;
    }
    // Scene versions up to 258 have no sub-scene chunk, so this value stands in for its version.
    // With 257 the intervals, name, length and active flag are passed over and the objects are
    // read in the older layout.
    std::uint32_t nBody = 257;
    if (nVersion > 258) {
        const CArchive::SChunkHeader header = ar.ReadChunkHeader();
        if (header.id != kChunkSubScene)
            throw CException("SubScene serialization error");
        nBody = header.version;
        if (nBody >= 261 && !bAnimatableRead)
            CAnimatable::Serialize(ar, nVersion);
        if (nBody >= 263) {
            // A stored interval is at least a name prefix and two times.
            const std::int32_t nIntervals = ar.ReadCount(1 + 16);
            m_intervals.resize(static_cast<std::size_t>(nIntervals));
            for (CSceneInterval& interval : m_intervals)
                SerializeInterval(ar, interval);
        }
        CString name;
        ar.ReadString(name);
        SetSceneName(name.CStr());
    }
    const std::int32_t nObjects = ar.ReadCount(kMinReferenceBytes);
    if (nBody >= 259)
        SerializeDouble(ar, m_dLength);
    if (nBody >= 260)
        m_bActive = (ar.ReadUInt32() & 1) != 0;
    for (std::int32_t i = 0; i < nObjects; ++i) {
        if (nBody >= 262) {
            CRefPtr<CAnimatable> object = ReadObjectByClassName(ar, nVersion, params);
            if (object.Get() != nullptr)
                AddObject(object.Get());
            continue;
        }
        // The older object layout: the object's parameters come first, its own data after.
        CString ignored;
        // These reads only move past the fields in front of the class name; their values are not
        // used.
        ar.ReadString(ignored);
        ar.ReadUInt32();
        RequireChunk(ar, kChunkAnimatable);
        ar.ReadUInt32();
        RequireChunk(ar, kChunkOldParams);
        ar.ReadInt8();
        CString className;
        ar.ReadString(className);
        Reflection::CType* pType = Reflection::GetTypeRegistry().GetInstance().FindType(className);
        struct CPair {
            CString name;
            CRefPtr<CAnimatable> controller;
        };
        // In this layout the controllers come before the object they belong to, so they are held
        // here with their names until it exists.
        std::vector<CPair> pairs(static_cast<std::size_t>(ar.ReadCount(kMinReferenceBytes + 1)));
        // Controllers read before a failure, or that no sub-anim takes, are owned by nothing.
        auto dropUnowned = [&pairs] {
            for (const CPair& pair : pairs)
                Drop(pair.controller);
        };
        try {
            for (CPair& pair : pairs) {
                ar.ReadString(pair.name);
                pair.controller = ReadObjectByClassName(ar, nVersion, params);
                // Called only for its exception when the object is not a controller; null passes
                // and is skipped below.
                Expect<CController>(pair.controller);
            }
            RequireChunk(ar, kChunkOldObjectEnd);
            // Checked only after the pairs are read, and inside the try, so the controllers
            // already read are let go when the class is refused.
            if (pType == nullptr)
                throw CException("Scene serialization error: Unknown class '%s'", className.CStr());
            if (IsSceneClass(pType))
                throw CException("Scene serialization error: Object of class '%s' can't be used here",
                                 className.CStr());
            CRefPtr<CAnimatable> object(CreateObjectOfType(pType, params));
            ReadBody(*object, ar, nVersion);
            try {
                // Only parameters take controllers: another sub-anim (an object of a sub-scene, a curve) is no
                // place for one.
                for (const CPair& pair : pairs) {
                    const int nIndex = object->FindSubAnimIndex(pair.name.CStr());
                    auto* pController = DynamicCast<CController>(pair.controller.Get());
                    if (nIndex < 0 || nIndex >= object->GetNumParams() || pController == nullptr)
                        continue;
                    RequireValueType(*pController, *object, nIndex);
                    object->AttachParamController(nIndex, pController);
                }
            } catch (...) {
                // The object is not yet part of the sub-scene, so nothing else would break its
                // links.
                object->DeleteMe();
                throw;
            }
            AddObject(object.Get());
        } catch (...) {
            dropUnowned();
            throw;
        }
        // Also needed after success: attached controllers have a dependent and stay, while those
        // that no parameter took are deleted.
        dropUnowned();
    }
    return true;
}

bool CScene::Serialize(CArchive& ar, std::uint32_t nVersion)
{
    CObjectArena& arena = ArenaOf(*this);
    // Tags are valid for one pass only. Entries left from an earlier one would turn first
    // occurrences into repeated references.
    arena.ClearObjects();
    if (ar.IsWriting()) {
        // The animatable part is not stored for a scene: neither direction calls
        // CAnimatable::Serialize, so flags and parameters of the scene itself are not kept.
        ar.BeginChunk(kChunkScene, nVersion);
        ar.WriteString(m_name);
        ar.BeginChunk(kChunkSceneTime, 257);
        SerializeDouble(ar, m_time.dStart);
        SerializeDouble(ar, m_time.dEnd);
        ar.WriteFloat(m_time.fScale);
        ar.WriteUInt32(m_time.nMode);
        ar.WriteBoolAsInt(m_time.bNoLoop);
        ar.EndChunk();
        // The scene's own tag; readers do not enter it.
        ar.WriteUInt32(0);
        ar.WriteUInt32(static_cast<std::uint32_t>(m_children.size()));
        for (const CRefPtr<CAnimatable>& subScene : m_children)
            WriteObjectRef(ar, subScene.Get(), nVersion);
        ar.EndChunk();
        return true;
    }
    const CArchive::SChunkHeader header = ar.ReadChunkHeader();
    if (header.id != kChunkScene || header.version <= 256)
        throw CException("Scene.h serialization error: File ID Wrong or Old File Version");
    // From here on the version found in the stream is used and passed down, not the one the caller
    // gave.
    const std::uint32_t v = header.version;
    CString name;
    ar.ReadString(name);
    SetSceneName(name.CStr());
    const CArchive::SChunkHeader timeHeader = ar.ReadChunkHeader();
    if (timeHeader.id != kChunkSceneTime)
        ar.SkipChunk(timeHeader);
    SerializeDouble(ar, m_time.dStart);
    SerializeDouble(ar, m_time.dEnd);
    m_time.fScale = ar.ReadFloat();
    m_time.nMode = ar.ReadUInt32();
    m_time.bNoLoop = ar.ReadBoolAsInt();
    // Moves past the scene's own tag, which version 257 does not have.
    if (v >= 258)
        ar.ReadUInt32();
    RemoveAllChildren();
    const CCreationParams params{&arena, nullptr};
    if (v >= 259) {
        const std::int32_t nCount = ar.ReadCount(kMinReferenceBytes);
        for (std::int32_t i = 0; i < nCount; ++i) {
            CRefPtr<CSubScene> subScene;
            // From 260 sub-scenes are stored like other objects, with name and tag. Version 259
            // holds bare bodies, so each is created directly and gets no entry in the tag table.
            if (v >= 260) {
                CRefPtr<CAnimatable> object = ReadObjectByClassName(ar, v, params);
                subScene = CRefPtr<CSubScene>(Expect<CSubScene>(object));
            } else {
                subScene = CRefPtr<CSubScene>(static_cast<CSubScene*>(
                    CreateObjectOfType(Reflection::DescriptorOf<CSubScene>(), params)));
                ReadBody(*subScene, ar, v);
            }
            if (subScene.Get() != nullptr)
                AddSubScene(subScene.Get());
        }
        return true;
    }
    // Versions 257 and 258 hold a single sub-scene with neither count nor name, so it is given a
    // fixed name here.
    CRefPtr<CSubScene> subScene(
        static_cast<CSubScene*>(CreateObjectOfType(Reflection::DescriptorOf<CSubScene>(), params)));
    subScene->SetSceneName("SubScene1");
    // Added before its body is read: the scene already owns it if reading fails, so ReadBody,
    // which deletes the object on failure, is not used.
    AddSubScene(subScene.Get());
    subScene->Serialize(ar, v);
    return true;
}

}  // namespace Engine::Scene
