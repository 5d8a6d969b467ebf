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

constexpr std::uint32_t kDisabledBit = 0x80000000u;
const char* const kNullName = "NULL";

// The least bytes one stored object reference takes: a one-byte name prefix and a name byte.
constexpr int kMinReferenceBytes = 2;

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

// Closes an open tag on every way out of a body read.
class COpenTag {
public:
    COpenTag(CObjectArena& arena, std::uint32_t nTag) : m_arena(arena), m_nTag(nTag) { m_arena.Open(nTag); }
    ~COpenTag() { m_arena.Close(m_nTag); }
    COpenTag(const COpenTag&) = delete;
    COpenTag& operator=(const COpenTag&) = delete;

private:
    CObjectArena& m_arena;
    std::uint32_t m_nTag;
};

void ReadParamBlock(CArchive& ar, CAnimatable& object, std::uint32_t nVersion)
{
    const CCreationParams params{object.GetArena(), nullptr};
    WriteTypeRef(ar, nullptr);
    const std::int32_t nCount = ar.ReadCount(kMinReferenceBytes + 1);
    for (std::int32_t i = 0; i < nCount; ++i) {
        CString name;
        ar.ReadString(name);
        const int nIndex = object.FindParamIndex(name.CStr());
        CRefPtr<CAnimatable> controller = ReadObjectByClassName(ar, nVersion, params);
        CController* pController = Expect<CController>(controller);
        if (nIndex >= 0)
            object.AttachParamController(nIndex, pController);
    }
}

// The older parameter block: controllers by property name of a class named in the block.
void ReadOldParamBlock(CArchive& ar, CAnimatable& object, std::uint32_t nVersion)
{
    RequireChunk(ar, kChunkOldParams);
    if (!ar.ReadBoolAsInt())
        return;
    const CCreationParams params{object.GetArena(), nullptr};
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
        for (Reflection::CProperty* pCandidate : properties)
            if (pCandidate->GetName() == name)
                pProperty = pCandidate;
        if (pProperty == nullptr || pController == nullptr)
            continue;
        const CSubAnimValueType valueType = pController->GetValueType();
        if (!valueType.bValid || valueType.pType != pProperty->GetValueType())
            continue;
        const int nIndex = object.FindParamByProperty(pProperty);
        if (nIndex < 0)
            object.AddParam(pController, pProperty);
        else
            object.AttachParamController(nIndex, pController);
    }
}

}  // namespace

CArchive::SChunkHeader RequireChunk(CArchive& ar, std::uint32_t nId)
{
    const CArchive::SChunkHeader header = ar.ReadChunkHeader();
    if (header.id != nId)
        throw CException("Scene serialization error: Unexpected chunk 0x%X (expected 0x%X)", header.id, nId);
    return header;
}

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
        if (!table.emplace(pValueType->GetValueType(), pType).second)
            throw CException("Duplicate default controller for type '%s'",
                             pValueType->GetValueType()->GetShortName().CStr());
    }
    return table;
}

const CDefaultControllerTable& GetDefaultControllerTable()
{
    static const CDefaultControllerTable s_table =
        BuildDefaultControllerTable(Reflection::GetTypeRegistry().GetInstance().GetAllTypes());
    return s_table;
}

Reflection::CType* WriteTypeRef(CArchive& ar, Reflection::CType* pType)
{
    if (ar.IsWriting()) {
        ar.WriteString(pType->GetFullName());
        return pType;
    }
    GetDefaultControllerTable();
    CString name;
    ar.ReadString(name);
    return Reflection::GetTypeRegistry().GetInstance().FindType(name);
}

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
    const std::uint32_t nTag = ar.ReadUInt32();
    CObjectArena& arena = *params.pArena;
    if (CReferenceTarget* pKnown = arena.FindObject(nTag)) {
        if (arena.IsOpen(nTag))
            throw CException("Scene serialization error: Reference loop");
        return CRefPtr<CAnimatable>(DynamicCast<CAnimatable>(pKnown));
    }
    if (arena.GetOpenCount() >= kMaxReferenceDepth)
        throw CException("Scene serialization error: Reference loop");
    CRefPtr<CAnimatable> object(CreateObjectOfType(pType, params));
    arena.AddObject(nTag, object.Get());
    COpenTag open(arena, nTag);
    try {
        object->Serialize(ar, nVersion);
    } catch (...) {
        // Nothing will own an object cut short, but the parts it read and it hold each other: the links are broken
        // here, or the whole group outlives the scene.
        object->DeleteMe();
        throw;
    }
    return object;
}

void WriteObjectRef(CArchive& ar, CAnimatable* pObject, std::uint32_t nVersion)
{
    if (pObject == nullptr)
        ar.WriteString(CString(kNullName));
    else
        pObject->Serialize(ar, nVersion);
}

void SerializeDouble(CArchive& ar, double& dValue)
{
    std::uint64_t nBits = 0;
    std::uint8_t abBytes[8];
    if (ar.IsWriting()) {
        std::memcpy(&nBits, &dValue, sizeof nBits);
        PutLE32(abBytes, static_cast<std::uint32_t>(nBits));
        PutLE32(abBytes + 4, static_cast<std::uint32_t>(nBits >> 32));
        ar.WriteBytes(abBytes, sizeof abBytes);
    } else {
        ar.ReadBytes(abBytes, sizeof abBytes);
        nBits = std::uint64_t{GetLE32(abBytes)} | std::uint64_t{GetLE32(abBytes + 4)} << 32;
        std::memcpy(&dValue, &nBits, sizeof dValue);
    }
}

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

void SerializeScene(CArchive& ar, CScene& scene)
{
    scene.Serialize(ar, kSceneVersion);
    if (CObjectArena* pArena = scene.GetArena())
        pArena->ClearObjects();
}

bool CAnimatable::Serialize(CArchive& ar, std::uint32_t nVersion)
{
    CObjectArena& arena = ArenaOf(*this);
    if (ar.IsWriting()) {
        const CString className = Reflection::DescriptorOf(GetType())->GetFullName();
        ar.WriteString(className);
        const std::uint32_t nKnown = arena.FindTag(this);
        if (nKnown != 0) {
            ar.WriteUInt32(nKnown);
            return false;
        }
        const std::uint32_t nTag = static_cast<std::uint32_t>(arena.GetObjectCount()) + 1;
        ar.WriteUInt32(nTag);
        arena.AddObject(nTag, this);
        ar.BeginChunk(kChunkAnimatable, 258);
        ar.WriteUInt32((GetFlags() & ~kDisabledBit) | (IsEnabled() ? 0 : kDisabledBit));
        ar.WriteString(className);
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
    if (header.version >= 258)
        ReadParamBlock(ar, *this, nVersion);
    else if (DynamicCast<CSubScene>(this) == nullptr && DynamicCast<CCurveList>(this) == nullptr)
        ReadOldParamBlock(ar, *this, nVersion);
    return true;
}

bool CController::Serialize(CArchive& ar, std::uint32_t nVersion)
{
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
        MakeEaseCurves().Serialize(ar, nVersion);
        MakeMultCurves().Serialize(ar, nVersion);
        ar.EndChunk();
        return true;
    }
    RequireChunk(ar, kChunkCurveLists);
    ReleaseCurveLists();
    const CCreationParams params{GetArena(), nullptr};
    CRefPtr<CAnimatable> ease = ReadObjectByClassName(ar, nVersion, params);
    m_pEaseCurves = CRefPtr<CEaseCurveList>(Expect<CEaseCurveList>(ease));
    CRefPtr<CAnimatable> mult = ReadObjectByClassName(ar, nVersion, params);
    m_pMultCurves = CRefPtr<CMultCurveList>(Expect<CMultCurveList>(mult));
    return true;
}

bool CCurveList::Serialize(CArchive& ar, std::uint32_t nVersion)
{
    if (!CAnimatable::Serialize(ar, nVersion))
        return false;
    const std::uint32_t nId = DynamicCast<CEaseCurveList>(this) != nullptr ? kChunkEaseCurves : kChunkMultCurves;
    if (ar.IsWriting()) {
        ar.BeginChunk(nId, 257);
        ar.WriteUInt32(static_cast<std::uint32_t>(m_children.size()));
        for (const CRefPtr<CAnimatable>& curve : m_children)
            WriteObjectRef(ar, curve.Get(), nVersion);
        ar.EndChunk();
        return true;
    }
    RequireChunk(ar, nId);
    RemoveAllChildren();
    const std::int32_t nCount = ar.ReadCount(kMinReferenceBytes);
    for (std::int32_t i = 0; i < nCount; ++i) {
        CRefPtr<CAnimatable> curve = ReadObjectByClassName(ar, nVersion, {GetArena(), nullptr});
        if (CController* pCurve = Expect<CController>(curve))
            AddCurve(pCurve);
    }
    return true;
}

bool CSubScene::Serialize(CArchive& ar, std::uint32_t nVersion)
{
    if (ar.IsWriting()) {
        if (!CAnimatable::Serialize(ar, nVersion))
            return false;
        ar.BeginChunk(kChunkSubScene, kSceneVersion);
        ar.WriteUInt32(static_cast<std::uint32_t>(m_intervals.size()));
        for (CSceneInterval& interval : m_intervals)
            SerializeInterval(ar, interval);
        ar.WriteString(m_name);
        ar.WriteUInt32(static_cast<std::uint32_t>(m_children.size()));
        SerializeDouble(ar, m_dLength);
        ar.WriteUInt32(m_bActive ? 1 : 0);
        for (const CRefPtr<CAnimatable>& object : m_children)
            WriteObjectRef(ar, object.Get(), nVersion);
        ar.EndChunk();
        return true;
    }
    RemoveAllObjects();
    const CCreationParams params{GetArena(), nullptr};
    bool bAnimatableRead = false;
    if (nVersion >= 260) {
        CAnimatable::Serialize(ar, nVersion);
        bAnimatableRead = true;
    }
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
        std::vector<CPair> pairs(static_cast<std::size_t>(ar.ReadCount(kMinReferenceBytes + 1)));
        for (CPair& pair : pairs) {
            ar.ReadString(pair.name);
            pair.controller = ReadObjectByClassName(ar, nVersion, params);
            Expect<CController>(pair.controller);
        }
        RequireChunk(ar, kChunkOldObjectEnd);
        if (pType == nullptr)
            throw CException("Scene serialization error: Unknown class '%s'", className.CStr());
        CRefPtr<CAnimatable> object(CreateObjectOfType(pType, params));
        object->Serialize(ar, nVersion);
        for (const CPair& pair : pairs) {
            const int nIndex = object->FindSubAnimIndex(pair.name.CStr());
            if (nIndex >= 0 && pair.controller.Get() != nullptr)
                object->AttachParamController(nIndex, pair.controller.Get());
        }
        AddObject(object.Get());
    }
    return true;
}

bool CScene::Serialize(CArchive& ar, std::uint32_t nVersion)
{
    CObjectArena& arena = ArenaOf(*this);
    arena.ClearObjects();
    if (ar.IsWriting()) {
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
    if (v >= 258)
        ar.ReadUInt32();
    RemoveAllChildren();
    const CCreationParams params{&arena, nullptr};
    if (v >= 259) {
        const std::int32_t nCount = ar.ReadCount(kMinReferenceBytes);
        for (std::int32_t i = 0; i < nCount; ++i) {
            CRefPtr<CSubScene> subScene;
            if (v >= 260) {
                CRefPtr<CAnimatable> object = ReadObjectByClassName(ar, v, params);
                subScene = CRefPtr<CSubScene>(Expect<CSubScene>(object));
            } else {
                subScene = CRefPtr<CSubScene>(static_cast<CSubScene*>(
                    CreateObjectOfType(Reflection::DescriptorOf<CSubScene>(), params)));
                subScene->Serialize(ar, v);
            }
            if (subScene.Get() != nullptr)
                AddSubScene(subScene.Get());
        }
        return true;
    }
    CRefPtr<CSubScene> subScene(
        static_cast<CSubScene*>(CreateObjectOfType(Reflection::DescriptorOf<CSubScene>(), params)));
    subScene->SetSceneName("SubScene1");
    AddSubScene(subScene.Get());
    subScene->Serialize(ar, v);
    return true;
}

}  // namespace Engine::Scene
