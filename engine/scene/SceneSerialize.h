#pragma once
// Storing scenes as nested archive chunks. Objects are stored by reference: the class's full name and a tag, with
// the body only the first time a tag occurs, so an object shared by several owners is stored once and read back as
// one object.

#include <cstdint>
#include <map>
#include <vector>

#include "engine/core/Archive.h"
#include "engine/reflection/Type.h"
#include "engine/scene/Animatable.h"
#include "engine/scene/Controller.h"
#include "engine/scene/CreationParams.h"

namespace Engine::Scene {

class CScene;
struct CSceneInterval;

// Chunk ids of the scene classes.
constexpr std::uint32_t kChunkScene = 0x4E454353;        // "SCEN"
constexpr std::uint32_t kChunkSubScene = 0x43534253;     // "SBSC"
constexpr std::uint32_t kChunkSceneTime = 0x5CE0;
constexpr std::uint32_t kChunkAnimatable = 0xCCDD;
constexpr std::uint32_t kChunkOldParams = 0x12D2;
constexpr std::uint32_t kChunkOldObjectEnd = 0xA1B3;
constexpr std::uint32_t kChunkController = 0x1080;
constexpr std::uint32_t kChunkEaseCurves = 0xECEC;
constexpr std::uint32_t kChunkMultCurves = 0x2AC7;
constexpr std::uint32_t kChunkCurveLists = 0x0C0B;
constexpr std::uint32_t kChunkKeyTable = 0x1020;
constexpr std::uint32_t kChunkLinearFloat = 0x1111;
constexpr std::uint32_t kChunkPointList = 0x1112;
constexpr std::uint32_t kChunkRotation = 0x1122;
constexpr std::uint32_t kChunkNoise = 0x01CE;
// The version a scene is written with.
constexpr std::uint32_t kSceneVersion = 263;

// Reads an object reference: null for "NULL", the object already read for a known tag, else a new object of the
// named class created in params' arena, entered in its object table and read by its Serialize. Every failure throws
// CException "Scene serialization error: ...".
CRefPtr<CAnimatable> ReadObjectByClassName(CArchive& ar, std::uint32_t nVersion, const CCreationParams& params);
// Writes an object reference (and the object's body the first time); "NULL" for no object.
void WriteObjectRef(CArchive& ar, CAnimatable* pObject, std::uint32_t nVersion);
// Writes the type's full name, or reads a name and resolves it (null when no type has that name).
Reflection::CType* WriteTypeRef(CArchive& ar, Reflection::CType* pType);
// Creates an object of an animatable class in the params' arena; no reference is taken. Throws "Can't create".
CAnimatable* CreateObjectOfType(Reflection::CType* pType, const CCreationParams& params);
// A key's head: the flags word, then the time.
void SerializeKeyHeader(CArchive& ar, CKeyHead& key);
// One named interval of a sub-scene: name, start, end. Answers 8.
int SerializeInterval(CArchive& ar, CSceneInterval& interval);
// The scene at the current version, then the object table is emptied.
void SerializeScene(CArchive& ar, CScene& scene);
// The default controller class of each value type.
using CDefaultControllerTable = std::map<const Reflection::CType*, Reflection::CType*>;
// Every controller class among the types that carries the default controller attribute, under its value type.
// Throws CException "Controller \"%s\" Value Type Attribute not Defined" for one without a value type and
// "Duplicate default controller for type '%s'" for a second default of one value type.
CDefaultControllerTable BuildDefaultControllerTable(const std::vector<Reflection::CType*>& types);
// The table of the registered classes, built when the first type name is read.
const CDefaultControllerTable& GetDefaultControllerTable();

// Reads a chunk header and throws "Unexpected chunk" unless it has that id.
CArchive::SChunkHeader RequireChunk(CArchive& ar, std::uint32_t nId);

}  // namespace Engine::Scene
