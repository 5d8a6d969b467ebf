/*
 * Checks the stored form of keyed and noise controllers, from the bytes written to the object read
 * back. One group of tests writes a controller, takes the bytes apart field by field, reads them
 * into a new object and compares a second writing with the first. The other group builds bodies by
 * hand, with the leading chunks borrowed from a real controller, to present counts, times, chunk
 * ids and an older version that the reader must accept or refuse. A change to the stored layout
 * therefore has to be matched in the helpers here, which spell it out separately from the
 * controllers' own code.
 */
#include "engine/scene/KeyTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/MemFile.h"
#include "engine/scene/FloatControllers.h"
#include "engine/scene/NoiseController.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneSerialize.h"
#include "engine/scene/tests/SceneTestClasses.h"
#include "tests/support/ErrorOf.h"

namespace {

using namespace SceneTest;
using namespace Engine::Scene;
using Engine::CRefPtr;
using TestSupport::ErrorOf;

// The first nChunks chunks of a new T's body (after its class name and tag), for hand-built bodies.
template <class T>
CBytes Head(int nChunks)
{
    // The object is written without keys, then its bytes are walked chunk by chunk to find where
    // the wanted part ends. For a keyed controller 3 chunks reach up to the key chunk, and 2 stop
    // before the curve lists. For noise, 2 stop before its own chunk. nChunks must not exceed what
    // the class writes.
    CObjectArena arena;
    CBytes bytes;
    {
        CRefPtr<T> object(NewIn<T>(arena));
        object->RemoveKeys(0);
        bytes = WriteObject(*object);
        object->DeleteAllReferences();
    }
    CMemFile file(bytes.data(), static_cast<int>(bytes.size()));
    CArchive ar(&file, false);
    Engine::CString name;
    ar.ReadString(name);
    ar.ReadUInt32();
    // Measured after the class name and tag, because Serialize on an existing object expects the
    // body alone.
    const int nStart = file.Tell();
    // Each header is read just to learn how far to skip, so the file position ends right behind
    // the last wanted chunk.
    for (int i = 0; i < nChunks; ++i)
        ar.SkipChunk(ar.ReadChunkHeader());
    return CBytes(bytes.begin() + nStart, bytes.begin() + file.Tell());
}

class KeyStorageTest : public CSceneFixture {
protected:

    // Reads a body into a new T of the fixture's arena.
    template <class T>
    CRefPtr<T> ReadBody(const CBytes& bytes)
    {
        CRefPtr<T> object = Make<T>();
        CMemFile file(bytes.data(), static_cast<int>(bytes.size()));
        CArchive ar(&file, false);
        // Calls Serialize directly on a ready object, bypassing the lookup by class name, so the
        // bytes must start at the first chunk.
        object->Serialize(ar, kSceneVersion);
        // Bytes left over would mean the reader and the hand-built layout disagree. This is EXPECT
        // because the ASSERT forms return without a value and do not compile in a function that
        // returns one.
        EXPECT_EQ(ar.GetBytesLeft(), 0);
        m_arena.ClearObjects();
        return object;
    }
};

// A body's key chunk, written field by field.
class CKeyChunk {
public:
    // Opens the key chunk and leaves it open for the chained calls. Passing another nId puts a
    // wrong chunk where the reader wants the key table.
    CKeyChunk(const CBytes& head, std::uint32_t nId = kChunkKeyTable) : m_ar(&m_file, true)
    {
        m_ar.WriteBytes(head.data(), static_cast<int>(head.size()));
        m_ar.BeginChunk(nId, 1);
    }
    // The count is written on its own and is not tied to the number of Key calls, which lets a
    // test store a count that does not match.
    CKeyChunk& Count(std::int32_t nCount)
    {
        m_ar.WriteInt32(nCount);
        return *this;
    }
    // The order and widths are the stored layout: 4 bytes of flags, 8 of time and 4 of value, 16
    // per key.
    CKeyChunk& Key(std::uint32_t nFlags, double dTime, float fValue)
    {
        m_ar.WriteUInt32(nFlags);
        SerializeDouble(m_ar, dTime);
        m_ar.WriteFloat(fValue);
        return *this;
    }
    // Ends the key chunk, then appends an empty chunk of that id (none for 0).
    CBytes End(std::uint32_t nTailId = 0)
    {
        // The chunk has to be closed before the bytes are taken. End returns a copy, so the whole
        // chain may run on a temporary.
        m_ar.EndChunk();
        if (nTailId != 0) {
            m_ar.BeginChunk(nTailId, 257);
            m_ar.EndChunk();
        }
        return BytesOf(m_file);
    }

private:
    // Must stay declared before m_ar: members are built in declaration order, and the archive
    // receives the address of this file.
    CMemFile m_file;
    CArchive m_ar;
};

// Reads the stored keys of a body: the reference, the chunks before the key chunk, then the key chunk itself.
struct CStoredKeys {
    Engine::CString className;
    // Ids of the chunks that precede the key chunk, in stored order.
    std::vector<std::uint32_t> chunkIds;
    std::uint32_t nKeyVersion = 0;
    // Size from the chunk header: 4 bytes for the count plus 16 for each key.
    std::uint32_t nKeyBytes = 0;
    std::vector<CFloatKey> keys;
    // Headers of whatever follows the key chunk. Their contents are skipped.
    std::vector<CArchive::SChunkHeader> tail;
};

// Reads the layout field by field without going through a controller, so an error made alike in a
// controller's writing and reading still shows. Expects the output of WriteObject, with class name
// and tag in front.
CStoredKeys ParseKeyed(const CBytes& bytes)
{
    CStoredKeys stored;
    CMemFile file(bytes.data(), static_cast<int>(bytes.size()));
    CArchive ar(&file, false);
    ar.ReadString(stored.className);
    ar.ReadUInt32();
    // Leaves the loop on finding the key chunk and has no other normal exit, so pass it the bytes
    // of keyed controllers.
    for (;;) {
        const CArchive::SChunkHeader header = ar.ReadChunkHeader();
        if (header.id == kChunkKeyTable) {
            stored.nKeyVersion = header.version;
            stored.nKeyBytes = header.size;
            break;
        }
        stored.chunkIds.push_back(header.id);
        ar.SkipChunk(header);
    }
    const std::int32_t nCount = ar.ReadInt32();
    for (std::int32_t i = 0; i < nCount; ++i) {
        CFloatKey key;
        key.nFlags = ar.ReadUInt32();
        SerializeDouble(ar, key.dTime);
        key.fValue = ar.ReadFloat();
        stored.keys.push_back(key);
    }
    while (ar.GetBytesLeft() > 0) {
        stored.tail.push_back(ar.ReadChunkHeader());
        ar.SkipChunk(stored.tail.back());
    }
    return stored;
}

// A size mismatch stops the comparison before an index could run past the shorter list. ASSERT
// leaves this helper alone, and the calling test carries on.
void ExpectKeys(const std::vector<CFloatKey>& actual, const std::vector<CFloatKey>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i].dTime, expected[i].dTime) << i;
        EXPECT_EQ(actual[i].nFlags, expected[i].nFlags) << i;
        EXPECT_EQ(actual[i].fValue, expected[i].fValue) << i;
    }
}

TEST_F(KeyStorageTest, KeyedBodiesStoreTheControllerChunksThenSixteenByteKeys)
{
    // One key is selected and the other has a different flag bit, so the comparison shows that the
    // flags word is stored whole.
    const std::vector<CFloatKey> keys = {FloatKey(0.5, -2.0f, kKeySelected), FloatKey(3.25, 7.5f, 0x1000)};
    struct CCase {
        CRefPtr<CFloatKeyTableCtrl> controller;
        const char* pClass;
        bool bTail;
    };
    const CCase cases[] = {
        {Keyed<CStepFloatCtrl>(keys), "Engine::Scene::CStepFloatCtrl", false},
        {Keyed<CStepBoolCtrl>(keys), "Engine::Scene::CStepBoolCtrl", false},
        {Keyed<CLinearFloatCtrl>(keys), "Engine::Scene::CLinearFloatCtrl", true},
    };
    for (const CCase& c : cases) {
        // Different types on the two sides reveal a swap of before and after, either in writing or
        // in reading.
        c.controller->SetORT(kOrtLinear, kOrtBefore);
        c.controller->SetORT(kOrtPingPong, kOrtAfter);
        const CBytes bytes = WriteObject(*c.controller);
        const CStoredKeys stored = ParseKeyed(bytes);
        EXPECT_EQ(stored.className, Engine::CString(c.pClass));
        EXPECT_EQ(stored.chunkIds, (std::vector<std::uint32_t>{kChunkAnimatable, kChunkController, kChunkCurveLists}));
        EXPECT_EQ(stored.nKeyVersion, 1u);
        // 4 bytes of count and two keys of 16, so 36 in total.
        EXPECT_EQ(stored.nKeyBytes, 4u + 2 * 16);
        ExpectKeys(stored.keys, keys);
        // The linear controller adds an empty chunk of its own after the keys, while the two step
        // classes end with the key chunk.
        if (c.bTail) {
            ASSERT_EQ(stored.tail.size(), 1u) << c.pClass;
            EXPECT_EQ(stored.tail[0].id, kChunkLinearFloat);
            EXPECT_EQ(stored.tail[0].version, 257u);
            EXPECT_EQ(stored.tail[0].size, 0u);
        } else {
            EXPECT_TRUE(stored.tail.empty()) << c.pClass;
        }

        CObjectArena arena;
        CRefPtr<CAnimatable> read = ReadObject(arena, bytes);
        auto* pRead = Engine::DynamicCast<CController>(read.Get());
        ASSERT_NE(pRead, nullptr);
        EXPECT_EQ(pRead->GetType(), c.controller->GetType());
        EXPECT_EQ(pRead->GetORT(kOrtBefore), static_cast<int>(kOrtLinear));
        EXPECT_EQ(pRead->GetORT(kOrtAfter), static_cast<int>(kOrtPingPong));
        // Writing the copy again must reproduce the bytes, which also covers stored state that the
        // checks above do not look at.
        EXPECT_EQ(WriteObject(*read), bytes) << c.pClass;
        read->DeleteAllReferences();
    }
}

TEST_F(KeyStorageTest, ConstantRoundTripsItsKeysAndChunk)
{
    CRefPtr<CConstFloatController> constant = Make<CConstFloatController>();
    constant->SetKeyValue(0, 6.0f);
    // The added key is stored with the value 0, not with the 6 the controller gives at that time.
    constant->AddKey(2, 0);
    const CBytes bytes = WriteObject(*constant);
    const CStoredKeys stored = ParseKeyed(bytes);
    ExpectKeys(stored.keys, {FloatKey(0, 6.0f), FloatKey(2, 0.0f)});
    ASSERT_EQ(stored.tail.size(), 1u);
    // The constant controller ends with the same chunk id as the linear one, so the class name in
    // front is what tells their stored forms apart.
    EXPECT_EQ(stored.tail[0].id, kChunkLinearFloat);
    CObjectArena arena;
    CRefPtr<CAnimatable> read = ReadObject(arena, bytes);
    ASSERT_NE(Engine::DynamicCast<CConstFloatController>(read.Get()), nullptr);
    EXPECT_EQ(WriteObject(*read), bytes);
    read->DeleteAllReferences();
}

TEST_F(KeyStorageTest, StoredKeysKeepTheirOrderAndCountsAreChecked)
{
    const CBytes head = Head<CLinearFloatCtrl>(3);
    // The times 5, 1, 3 are out of order on purpose: reading must keep keys where they were
    // stored, since sorting would change their indices.
    CRefPtr<CLinearFloatCtrl> linear = ReadBody<CLinearFloatCtrl>(
        CKeyChunk(head).Count(3).Key(0, 5, 50).Key(kKeySelected, 1, 10).Key(0, 3, 30).End(kChunkLinearFloat));
    ExpectKeys({linear->GetKeys().begin(), linear->GetKeys().end()},
               {FloatKey(5, 50), FloatKey(1, 10, kKeySelected), FloatKey(3, 30)});

    // A count the bytes left cannot hold, or a negative one, fails before any room is taken.
    for (std::int32_t nCount : {3, 0x7FFFFFFF, -1}) {
        CRefPtr<CLinearFloatCtrl> target = Make<CLinearFloatCtrl>();
        // Two keys, 32 bytes, follow the count in each case. A count of 3 needs 48, 0x7FFFFFFF
        // times 16 does not fit in 32 bits, and -1 is negative, so the check must not rely on a
        // 32-bit product.
        const CBytes bytes = CKeyChunk(head).Count(nCount).Key(0, 1, 1).Key(0, 2, 2).End();
        CMemFile file(bytes.data(), static_cast<int>(bytes.size()));
        CArchive ar(&file, false);
        const std::string error = ErrorOf([&] { target->Serialize(ar, kSceneVersion); });
        // Compares the start of the message alone, since rfind with position 0 matches nowhere
        // else. The rest of the text is left open.
        EXPECT_EQ(error.rfind("Archive serialization error: Cannot read ", 0), 0u) << nCount << ": " << error;
        // The key a new controller starts with is gone too, so a failed read leaves an empty table
        // and not the earlier contents.
        EXPECT_EQ(target->GetNumKeys(), 0) << nCount;
        // The room of the constructor's one key, never grown for the stored count.
        EXPECT_EQ(target->GetKeys().capacity(), 1u) << nCount;
        m_arena.ClearObjects();
    }
}

// Keys are found by comparing times, which a time that is not a finite number defeats.
TEST_F(KeyStorageTest, KeyTimesThatAreNotFiniteAreRefused)
{
    const CBytes head = Head<CLinearFloatCtrl>(3);
    for (double dTime : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity()}) {
        CRefPtr<CLinearFloatCtrl> target = Make<CLinearFloatCtrl>();
        // The first key is valid and the second holds the bad time, so the check has to run for
        // later keys as well as the first.
        const CBytes bytes = CKeyChunk(head).Count(2).Key(0, 1, 1).Key(0, dTime, 2).End(kChunkLinearFloat);
        CMemFile file(bytes.data(), static_cast<int>(bytes.size()));
        CArchive ar(&file, false);
        EXPECT_EQ(ErrorOf([&] { target->Serialize(ar, kSceneVersion); }),
                  "Scene serialization error: Key time is not a finite number")
            << dTime;
        m_arena.ClearObjects();
    }
}

TEST_F(KeyStorageTest, WrongChunkIdsThrowTheReadersError)
{
    const CBytes stepHead = Head<CStepFloatCtrl>(3);
    const CBytes linearHead = Head<CLinearFloatCtrl>(3);
    // The step controller is used for two failing reads, so the second also shows that an earlier
    // failure does not change the error reported.
    CRefPtr<CStepFloatCtrl> step = Make<CStepFloatCtrl>();
    CRefPtr<CLinearFloatCtrl> linear = Make<CLinearFloatCtrl>();
    CRefPtr<CNoiseFloatControl> noise = Make<CNoiseFloatControl>();
    // Reads a body into an existing object and returns the message of the error raised, clearing
    // the fixture's arena so that the next read starts afresh.
    auto errorOf = [&](CAnimatable& object, const CBytes& bytes) {
        CMemFile file(bytes.data(), static_cast<int>(bytes.size()));
        CArchive ar(&file, false);
        const std::string error = ErrorOf([&] { object.Serialize(ar, kSceneVersion); });
        m_arena.ClearObjects();
        return error;
    };
    // The wrong id takes the place of the key chunk itself.
    EXPECT_EQ(errorOf(*step, CKeyChunk(stepHead, 0x1021).Count(0).End()),
              "Scene serialization error: Unexpected chunk 0x1021 (expected 0x1020)");
    // Here the key chunk is valid and empty, and the wrong id comes after it, where the linear
    // controller expects its own chunk.
    EXPECT_EQ(errorOf(*linear, CKeyChunk(linearHead).Count(0).End(0x1112)),
              "Scene serialization error: Unexpected chunk 0x1112 (expected 0x1111)");
    CBytes noiseBytes = Head<CNoiseFloatControl>(2);
    {
        // The file and archive are scoped to this block: the head is copied in first, and then its
        // variable is overwritten with the extended body.
        CMemFile file;
        CArchive ar(&file, true);
        ar.WriteBytes(noiseBytes.data(), static_cast<int>(noiseBytes.size()));
        ar.BeginChunk(0x01CF, 258);
        ar.EndChunk();
        noiseBytes = BytesOf(file);
    }
    // The ids appear in the message without leading zeros, so 0x01CF reads as 0x1CF.
    EXPECT_EQ(errorOf(*noise, noiseBytes), "Scene serialization error: Unexpected chunk 0x1CF (expected 0x1CE)");
    // The curve-list chunk of a keyed controller.
    CBytes wrongLists = Head<CStepFloatCtrl>(2);
    {
        // Puts a valid key chunk directly after the first two chunks. The reader must complain
        // about the missing curve lists instead of skipping ahead to the keys.
        CMemFile file;
        CArchive ar(&file, true);
        ar.WriteBytes(wrongLists.data(), static_cast<int>(wrongLists.size()));
        ar.BeginChunk(kChunkKeyTable, 1);
        ar.WriteInt32(0);
        ar.EndChunk();
        wrongLists = BytesOf(file);
    }
    EXPECT_EQ(errorOf(*step, wrongLists), "Scene serialization error: Unexpected chunk 0x1020 (expected 0xC0B)");
}

TEST_F(KeyStorageTest, NoiseRoundTripsAndAnOlderChunkHasNoBase)
{
    CRefPtr<CNoiseFloatControl> noise = Make<CNoiseFloatControl>();
    // The fields get values that differ from one another, so two fields swapped between writing
    // and reading would be noticed.
    noise->m_fPhase = 3.5f;
    noise->m_fFrequency = 2.0f;
    noise->SetStrenght(4.0f);
    noise->m_fRampTime = 1.5f;
    // The reserved word has to survive the round trip unchanged.
    noise->m_nReserved = 0xABCD;
    noise->m_fBase = -6.0f;
    noise->m_bPositive = true;
    const CBytes bytes = WriteObject(*noise);
    CObjectArena arena;
    CRefPtr<CAnimatable> read = ReadObject(arena, bytes);
    auto* pRead = Engine::DynamicCast<CNoiseFloatControl>(read.Get());
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRead->m_fPhase, 3.5f);
    EXPECT_EQ(pRead->m_fFrequency, 2.0f);
    EXPECT_EQ(pRead->GetStrenght(), 4.0f);
    EXPECT_EQ(pRead->m_fRampTime, 1.5f);
    EXPECT_EQ(pRead->m_nReserved, 0xABCDu);
    EXPECT_EQ(pRead->m_fBase, -6.0f);
    EXPECT_TRUE(pRead->m_bPositive);
    EXPECT_EQ(WriteObject(*read), bytes);
    read->DeleteAllReferences();

    CBytes older = Head<CNoiseFloatControl>(2);
    {
        CMemFile file;
        CArchive ar(&file, true);
        ar.WriteBytes(older.data(), static_cast<int>(older.size()));
        // Version 257 stores phase, frequency, strength, ramp time, the reserved word and the
        // positive flag, and stops there. A reader that expected the base as well would run past
        // the chunk's end.
        ar.BeginChunk(kChunkNoise, 257);
        for (float fValue : {1.0f, 2.0f, 3.0f, 4.0f})
            ar.WriteFloat(fValue);
        ar.WriteUInt32(9);
        ar.WriteBool(true);
        ar.EndChunk();
        older = BytesOf(file);
    }
    // ReadBody also checks that no bytes remain. The values 1 and 4 confirm the first and last of
    // the four floats, and the base falls back to 0.
    CRefPtr<CNoiseFloatControl> old = ReadBody<CNoiseFloatControl>(older);
    EXPECT_EQ(old->m_fPhase, 1.0f);
    EXPECT_EQ(old->m_fRampTime, 4.0f);
    EXPECT_EQ(old->m_nReserved, 9u);
    EXPECT_TRUE(old->m_bPositive);
    EXPECT_EQ(old->m_fBase, 0.0f);
}

TEST_F(KeyStorageTest, EaseAndMultiplierListsRoundTripWithTheirCurves)
{
    CRefPtr<CStepFloatCtrl> step = Keyed<CStepFloatCtrl>({FloatKey(0, 0), FloatKey(4, 40)});
    CRefPtr<CLinearFloatCtrl> curve = Keyed<CLinearFloatCtrl>({FloatKey(0, 0), FloatKey(1, 4)});
    step->AddEaseCurve(curve.Get());
    const CBytes bytes = WriteObject(*step);
    // Writing makes the empty multiplier list.
    ASSERT_NE(step->GetMultCurves(), nullptr);
    // The empty multiplier list must not show up among the sub-anims: the count still covers the
    // one ease curve.
    EXPECT_EQ(step->GetNumSubAnims(), 1);

    CObjectArena arena;
    CRefPtr<CAnimatable> read = ReadObject(arena, bytes);
    auto* pRead = Engine::DynamicCast<CStepFloatCtrl>(read.Get());
    ASSERT_NE(pRead, nullptr);
    ASSERT_NE(pRead->GetEaseCurves(), nullptr);
    ASSERT_NE(pRead->GetMultCurves(), nullptr);
    ASSERT_EQ(pRead->GetNumSubAnims(), 1);
    auto* pCurve = Engine::DynamicCast<CLinearFloatCtrl>(pRead->GetSubAnim(0).Get());
    ASSERT_NE(pCurve, nullptr);
    ExpectKeys({pCurve->GetKeys().begin(), pCurve->GetKeys().end()}, {FloatKey(0, 0), FloatKey(1, 4)});
    Engine::Reflection::CValue value;
    // Shows that the curve read back is in use and not just present: it maps time 1 to 4, where
    // the step shows 40. Without the mapping the result would be 0.
    pRead->GetValue(1, value);
    EXPECT_EQ(Engine::Reflection::Unbox<float>(value), 40.0f);
    EXPECT_EQ(WriteObject(*read), bytes);
    read->DeleteAllReferences();
}

// Bit 31 of the flags word of the animatable chunk is set exactly for a disabled object, and reads back into the
// enabled state, not the flags.
TEST_F(KeyStorageTest, DisabledBitOfTheAnimatableChunk)
{
    for (bool bEnabled : {true, false}) {
        CRefPtr<CStepFloatCtrl> step = Make<CStepFloatCtrl>();
        // Bits 0 and 2 are set so that the stored word can be seen to carry the ordinary flags
        // beside the disabled bit.
        step->SetFlags(0x5);
        step->SetEnabled(bEnabled);
        CBytes bytes = WriteObject(*step);
        CMemFile file(bytes.data(), static_cast<int>(bytes.size()));
        CArchive ar(&file, false);
        Engine::CString name;
        ar.ReadString(name);
        ar.ReadUInt32();
        const CArchive::SChunkHeader header = ar.ReadChunkHeader();
        ASSERT_EQ(header.id, kChunkAnimatable);
        // The flags word is the first field of the chunk, so the position right after the header
        // is where the bytes are patched below.
        const int nFlagsAt = file.Tell();
        EXPECT_EQ(ar.ReadUInt32(), bEnabled ? 0x5u : 0x80000005u);

        // The other state stored by hand reads back as that state.
        const std::uint32_t nStored = bEnabled ? 0x80000003u : 0x3u;
        // Writes the word with its lowest byte first, as the archive stores it: 0x80000003 becomes
        // 03 00 00 80.
        for (int i = 0; i < 4; ++i)
            bytes[static_cast<std::size_t>(nFlagsAt + i)] = static_cast<std::uint8_t>(nStored >> (8 * i));
        CObjectArena arena;
        CRefPtr<CAnimatable> read = ReadObject(arena, bytes);
        EXPECT_EQ(read->IsEnabled(), !bEnabled);
        // The flags come back as 3 in both passes, so bit 31 has been taken out of the word before
        // it is kept as flags.
        EXPECT_EQ(read->GetFlags(), 0x3u);
        read->DeleteAllReferences();
    }
}

}  // namespace
