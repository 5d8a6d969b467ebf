/*
 * Tests the wrappers of mesh modifiers and the list that holds them: how a wrapper is made and
 * joins its parent, what is stored, how loading attaches it again, and how values are converted. A
 * mesh needs its own wrapper before its modifiers can get theirs, so the tests wrap the mesh first
 * and then call SetAnimObject. The storage tests write bytes in one pass and read them in another,
 * often into a second place of the same make-up, so that ids and modifier indices agree. Bytes and
 * error texts are compared exactly, so a change to the format or the wording shows here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/AniMeshModifiers.h"
#include "engine/anim/tests/AniTestPlace.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/modifiers/PlaceEditableMeshModifier.h"
#include "sdk/place/modifiers/PlaceMeshHotelFlagModifier.h"
#include "sdk/place/modifiers/PlaceMeshMorphModifier.h"
#include "sdk/place/modifiers/PlaceMeshRippleModifier.h"
#include "sdk/place/modifiers/PlaceMeshSplineHighlightModifier.h"
#include "sdk/place/modifiers/PlaceMeshSplineNoiseModifier.h"
#include "sdk/place/modifiers/PlaceMeshSplineRayModifier.h"
#include "sdk/place/modifiers/PlaceMeshWrapModifier.h"
#include "tests/support/ErrorOf.h"

namespace {

using namespace AniTests;
using Engine::CRefPtr;
using Engine::CString;
using Engine::Scene::CAnimatable;
using Engine::Scene::CReferenceTarget;
using PlaceSDK::CPlaceEditableMeshModifier;
using PlaceSDK::CPlaceMeshMorphModifier;
using PlaceSDK::CPlaceMeshObject;
using PlaceTests::CBytes;
using TestSupport::CByteWriter;
using TestSupport::ErrorOf;

// Has to be at least 261 for the mesh wrapper to store its modifier list.
constexpr uint32_t kVersion = Engine::Scene::kSceneVersion;

CBytes Concat(CBytes a, const CBytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Every message a dependent of the watched object hears.
class CWatcher : public CReferenceTarget {
public:
    // Becomes a dependent on construction, so messages sent before that are not recorded.
    explicit CWatcher(CReferenceTarget& watched) : CReferenceTarget(Engine::Scene::CCreationParams{})
    {
        AddReference(&watched, 0);
    }
    int NotifyRefChanged(CReferenceTarget*, int nMessage) override
    {
        m_messages.push_back(nMessage);
        return 0;
    }
    std::vector<int> m_messages;
};

// A mesh with a morph modifier of two targets, an editable mesh modifier and another morph modifier, in that order;
// the mesh has its wrapper.
class CMeshPlace {
public:
    CMeshPlace() : m_pMesh(m_place.Add<CPlaceMeshObject>(CPlaceObject::TYPE_MESH, "mesh"))
    {
        // The tests address the modifiers by position: 0 and 2 are the morphs, 1 is the editable
        // mesh. None has a wrapper until a test calls SetAnimObject.
        m_pMorph = m_place.AddModifier<CPlaceMeshMorphModifier>(m_pMesh);
        m_pMorph->AddTarget();
        m_pMorph->AddTarget();
        m_place.AddModifier<CPlaceEditableMeshModifier>(m_pMesh);
        m_place.AddModifier<CPlaceMeshMorphModifier>(m_pMesh);
        // Stored records name their place object by id, so a test can compare this one with the id
        // in a second fixture before loading.
        m_nId = m_place.IdOf(m_pMesh);
        m_pWrapper = m_place.Wrap<CAniMeshObject>(m_pMesh);
    }

    // The temporary pointer dies at the end of the expression, but the mesh wrapper holds the list
    // too, so the reference stays good as long as that wrapper does.
    CAniMeshModifierList& List() const { return *m_pWrapper->GetModifierListObject(); }
    PlaceSDK::CPlaceBaseMeshModifier* Modifier(int i) const { return m_pMesh->GetModifiers()[static_cast<size_t>(i)]; }

    // What the list or a wrapper writes in a pass of its own.
    CBytes Write(const std::function<void(CArchive&)>& write)
    {
        CBytes bytes = PlaceTests::WrittenBytes(write);
        // Forgets which objects the pass has stored. Otherwise the next pass would write a wrapper
        // it meets again as a mere reference, and the byte comparisons would fail.
        m_place.Arena().ClearObjects();
        return bytes;
    }

    // Reads with this place's document installed, then clears the scene's object table.
    void Read(const CBytes& bytes, const std::function<void(CArchive&)>& read)
    {
        // Wrappers find their place objects through the current document, so it has to be in place
        // before the first byte is read.
        PlaceSDK::CAniCurrentPlace::Set(&m_place.Document());
        try {
            PlaceTests::ReadBytes(bytes, read);
        } catch (...) {
            // A failed read has to leave the same state as a good one, because some tests expect
            // the exception and go on using this place.
            PlaceSDK::CAniCurrentPlace::Set(nullptr);
            m_place.Arena().ClearObjects();
            throw;
        }
        PlaceSDK::CAniCurrentPlace::Set(nullptr);
        m_place.Arena().ClearObjects();
    }

    // Has to stay ahead of m_pMesh: members are initialized in the order they are declared, and
    // the mesh is made by this place.
    CAniPlace m_place;
    CPlaceMeshObject* m_pMesh;
    CPlaceMeshMorphModifier* m_pMorph;
    uint32_t m_nId = 0;
    CAniMeshObject* m_pWrapper;
};

TEST(AniModifierTest, MeshWithoutModifiersHasAnEmptyListAfterItsParameters)
{
    CAniPlace place;
    auto* pMesh = place.Add<CPlaceMeshObject>(CPlaceObject::TYPE_MESH);
    const uint32_t nId = place.IdOf(pMesh);
    CAniMeshObject* pWrapper = place.Wrap<CAniMeshObject>(pMesh);
    CAniMeshModifierList& list = *pWrapper->GetModifierListObject();

    const int n = pWrapper->GetNumParams();
    // The list's slot number equals the parameter count, so a parameter added to the mesh wrapper
    // moves it. Here 0 to 9 are parameters, with "Opacity" at 9, and the list is at 10.
    ASSERT_EQ(n, 10);
    ASSERT_EQ(pWrapper->GetNumSubAnims(), n + 1);
    EXPECT_EQ(pWrapper->GetSubAnimName(n), CString("ModifierList"));
    EXPECT_EQ(pWrapper->GetSubAnimName(n - 1), CString("Opacity"));
    EXPECT_EQ(pWrapper->GetSubAnim(n).Get(), &list);
    EXPECT_EQ(pWrapper->GetParamController(n), nullptr);
    EXPECT_EQ(pWrapper->GetParamProperty(n), nullptr);
    EXPECT_EQ(&pWrapper->GetModifierList(), &list);
    EXPECT_EQ(list.GetName(), CString("Modifiers"));
    EXPECT_EQ(list.GetNumSubAnims(), 0);

    // An empty list is stored as its 32-bit count and nothing else.
    EXPECT_EQ(PlaceTests::WrittenBytes([&](CArchive& ar) { list.Serialize(ar, kVersion); }), (CBytes{0, 0, 0, 0}));
    // Version 260 stores the object's record only; from 261 the list's count follows it.
    EXPECT_EQ(PlaceTests::WrittenBytes([&](CArchive& ar) { pWrapper->Serialize(ar, 260); }), PlaceRecord(nId));
    // Each write starts from an empty object table, so the one at the current version is not
    // shortened by what the one at 260 stored.
    place.Arena().ClearObjects();
    const CBytes current = PlaceTests::WrittenBytes([&](CArchive& ar) { pWrapper->Serialize(ar, kVersion); });
    place.Arena().ClearObjects();
    // Keeps the iterator arithmetic in the next check inside the buffer. The list's count is the
    // last thing written, so the final four bytes belong to it.
    ASSERT_GT(current.size(), 4u);
    EXPECT_EQ(CBytes(current.end() - 4, current.end()), (CBytes{0, 0, 0, 0}));

    // A zero count reads nothing more.
    int64_t nLeft = -1;
    // The 7 plays the part of whatever follows the list in a stream: 8 bytes less the 4 of the
    // count leave 4.
    PlaceTests::ReadBytes(CByteWriter().U32(0).U32(7).Data(), [&](CArchive& ar) {
        list.Serialize(ar, kVersion);
        nLeft = ar.GetBytesLeft();
    });
    EXPECT_EQ(nLeft, 4);
}

TEST(AniModifierTest, ListNamesItsModifiersAndStoresOnlyLiveWrappers)
{
    CMeshPlace mesh;
    CAniMeshModifierList& list = mesh.List();
    // Made before the wrapper, so that it hears the message sent when the wrapper joins.
    CRefPtr<CWatcher> watcher(new CWatcher(list));

    // A modifier's wrapper joins the list; the list's dependents hear of it.
    mesh.Modifier(1)->SetAnimObject();
    CRefPtr<PlaceSDK::CPlaceAnimObject> wrapper = mesh.Modifier(1)->GetAnimObject();
    ASSERT_NE(Engine::DynamicCast<CAniMeshEditableMeshModifier>(wrapper.Get()), nullptr);
    EXPECT_EQ(watcher->m_messages, std::vector<int>{PlaceSDK::kWrapperAdded});
    EXPECT_GE(list.GetNumReferences(), 1);
    EXPECT_EQ(list.GetReference(0), wrapper.Get());

    // Children follow the mesh's modifiers, so there are three of them and one without a wrapper
    // reads as null. References cover the wrappers alone, which is why the wrapper of modifier 1
    // is child 1 but reference 0.
    ASSERT_EQ(list.GetNumSubAnims(), 3);
    EXPECT_EQ(list.GetSubAnimName(0), CString("CPlaceMeshMorphModifier"));
    EXPECT_EQ(list.GetSubAnimName(1), CString("CPlaceEditableMeshModifier"));
    EXPECT_EQ(list.GetSubAnim(0), nullptr);
    EXPECT_EQ(list.GetSubAnim(1).Get(), wrapper.Get());
    EXPECT_EQ(list.GetParamProperty(1), nullptr);

    // Written in a pass of its own, so the wrapper appears in full both here and in the list's
    // record and the two can be compared.
    const CBytes child = mesh.Write([&](CArchive& ar) { wrapper->Serialize(ar, kVersion); });
    const CBytes stored = mesh.Write([&](CArchive& ar) { list.Serialize(ar, kVersion); });
    // The record is the number of wrapped modifiers, then for each its index and its wrapper's
    // record: here a count of 1, then index 1. Modifiers 0 and 2 leave no trace.
    EXPECT_EQ(stored, Concat(CByteWriter().U32(1).U32(1).Data(), child));
}

TEST(AniModifierTest, ModifierWrapperNeedsALiveMeshWrapper)
{
    CAniPlace place;
    auto* pMesh = place.Add<CPlaceMeshObject>(CPlaceObject::TYPE_MESH);
    auto* pModifier = place.AddModifier<CPlaceEditableMeshModifier>(pMesh);
    // The mesh was not wrapped, so there is no list to hold a new wrapper and the modifier stays
    // without one.
    pModifier->SetAnimObject();
    EXPECT_EQ(pModifier->GetAnimObject(), nullptr);
}

// A saved mesh wrapper read into a place of the same make-up attaches each read wrapper to its modifier.
TEST(AniModifierTest, SavedWrappersReattachOnLoad)
{
    CBytes saved;
    uint32_t nId = 0;
    {
        // This place is gone before the second one is built, so the bytes and the id are all that
        // carry over.
        CMeshPlace mesh;
        mesh.Modifier(1)->SetAnimObject();
        nId = mesh.m_nId;
        saved = mesh.Write([&](CArchive& ar) { mesh.m_pWrapper->Serialize(ar, kVersion); });
    }
    CMeshPlace loaded;
    ASSERT_EQ(loaded.m_nId, nId);
    // A wrapper the modifier had before the scene was read lets go of it.
    loaded.Modifier(1)->SetAnimObject();
    // This reference keeps the earlier wrapper alive, so that its link can be examined after the
    // read has replaced it.
    CRefPtr<PlaceSDK::CPlaceAnimObject> before = loaded.Modifier(1)->GetAnimObject();
    CRefPtr<CAnimatable> read;
    loaded.Read(saved, [&](CArchive& ar) {
        // Makes a new mesh wrapper from the class name in the stream, beside the one the fixture
        // made.
        read = Engine::Scene::ReadObjectByClassName(ar, kVersion, {&loaded.m_place.Arena(), nullptr});
    });
    auto* pMeshWrapper = Engine::DynamicCast<CAniMeshObject>(read.Get());
    ASSERT_NE(pMeshWrapper, nullptr);
    EXPECT_EQ(pMeshWrapper->GetPlaceObject(), loaded.m_pMesh);
    CAniMeshModifierList& list = *pMeshWrapper->GetModifierListObject();

    CRefPtr<PlaceSDK::CPlaceAnimObject> attached = loaded.Modifier(1)->GetAnimObject();
    auto* pEditable = Engine::DynamicCast<CAniMeshEditableMeshModifier>(attached.Get());
    ASSERT_NE(pEditable, nullptr);
    // The link has two ends: the new wrapper has to point to the modifier, and the earlier one has
    // to point to nothing, or it could still change the modifier.
    EXPECT_EQ(pEditable->GetEntity(), loaded.Modifier(1));
    EXPECT_NE(pEditable, before.Get());
    EXPECT_EQ(Engine::DynamicCast<CAniMeshBaseModifier>(before.Get())->GetEntity(), nullptr);
    EXPECT_EQ(list.GetSubAnim(1).Get(), pEditable);
    EXPECT_EQ(list.GetReference(0), pEditable);
    // Modifiers without an entry in the saved list get no wrapper from loading.
    EXPECT_EQ(loaded.Modifier(0)->GetAnimObject(), nullptr);
    EXPECT_EQ(loaded.Modifier(2)->GetAnimObject(), nullptr);
}

// The second time a pass meets a wrapper it stores only the reference; reading both gives one object.
TEST(AniModifierTest, WrapperReachedTwiceIsStoredOnce)
{
    CMeshPlace mesh;
    mesh.Modifier(1)->SetAnimObject();
    // Both lists go through one pass and so share its object table, which is what lets the second
    // one refer back to the first.
    const CBytes both = mesh.Write([&](CArchive& ar) {
        mesh.List().Serialize(ar, kVersion);
        mesh.List().Serialize(ar, kVersion);
    });
    const CBytes once = mesh.Write([&](CArchive& ar) { mesh.List().Serialize(ar, kVersion); });
    ASSERT_GT(both.size(), once.size());
    const size_t nSecond = both.size() - once.size();
    // The 8 bytes are the list's count and index, so what remains on the right is the wrapper's
    // record. The whole second list, its own count and index included, has to be shorter than
    // that.
    EXPECT_LT(nSecond, once.size() - 8);
    EXPECT_EQ(CBytes(both.begin(), both.begin() + static_cast<std::ptrdiff_t>(once.size())), once);

    CMeshPlace loaded;
    // The two lists have to be read in one pass as well: the reference in the second can be
    // resolved only through the table that the first one filled.
    loaded.Read(both, [&](CArchive& ar) {
        loaded.List().Serialize(ar, kVersion);
        CRefPtr<PlaceSDK::CPlaceAnimObject> firstRead = loaded.Modifier(1)->GetAnimObject();
        // A failed assertion leaves only the lambda, not the test around it.
        ASSERT_NE(firstRead, nullptr);
        loaded.List().Serialize(ar, kVersion);
        EXPECT_EQ(loaded.Modifier(1)->GetAnimObject().Get(), firstRead.Get());
        EXPECT_EQ(ar.GetBytesLeft(), 0);
    });
    EXPECT_EQ(loaded.List().GetSubAnim(1).Get(), loaded.Modifier(1)->GetAnimObject().Get());
}

TEST(AniModifierTest, MorphWrapperListsItsTargets)
{
    CMeshPlace mesh;
    // The targets' wrappers join the morph's wrapper as those of modifiers join the list, so the
    // morph has to be wrapped before its targets.
    mesh.m_pMorph->SetAnimObject();
    CRefPtr<PlaceSDK::CPlaceAnimObject> morphObject = mesh.m_pMorph->GetAnimObject();
    auto* pMorph = Engine::DynamicCast<CAniMeshMorphModifier>(morphObject.Get());
    ASSERT_NE(pMorph, nullptr);
    CRefPtr<CWatcher> watcher(new CWatcher(*pMorph));
    for (PlaceSDK::CPlaceMeshMorphTarget* pTarget : mesh.m_pMorph->GetTargets())
        pTarget->SetAnimObject();
    EXPECT_EQ(watcher->m_messages, (std::vector<int>{PlaceSDK::kWrapperAdded, PlaceSDK::kWrapperAdded}));

    ASSERT_EQ(pMorph->GetNumSubAnims(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(pMorph->GetSubAnimName(i), CString::Format("Target %d", i));
        EXPECT_EQ(pMorph->GetSubAnim(i).Get(), mesh.m_pMorph->GetTargets()[i]->GetAnimObject().Get());
        // A target's slot has neither a controller nor a property, yet it still reports float as
        // its value type.
        const Engine::Scene::CSubAnimValueType type = pMorph->GetSubAnimValueType(i);
        EXPECT_TRUE(type.bValid);
        EXPECT_EQ(type.pType, Engine::Reflection::DescriptorOf<float>());
        EXPECT_EQ(pMorph->GetParamController(i), nullptr);
        EXPECT_EQ(pMorph->GetParamProperty(i), nullptr);
    }
    // The list's child is the morph wrapper, whose children are the targets' wrappers.
    EXPECT_EQ(mesh.List().GetSubAnim(0).Get(), pMorph);

    // Setting a controller changes nothing and keeps no reference.
    CRefPtr<CAnimatable> controller = mesh.List().GetSubAnim(0);
    CRefPtr<CAnimatable> target = pMorph->GetSubAnim(1);
    // The count shows whether either call kept the controller: a reference held anywhere would
    // raise it.
    const int32_t nCount = target->GetRefCount();
    pMorph->SetParamController(target.Get(), 0);
    mesh.List().SetParamController(target.Get(), 0);
    EXPECT_EQ(target->GetRefCount(), nCount);
    EXPECT_EQ(pMorph->GetSubAnim(0).Get(), mesh.m_pMorph->GetTargets()[0]->GetAnimObject().Get());

    // Weight in percent over the stored fraction.
    Set<float>(*target, "Weight", 100.0f);
    EXPECT_EQ(mesh.m_pMorph->GetTargets()[1]->m_fWeight, 1.0f);
    Set<float>(*target, "Weight", 50.0f);
    // The expected value repeats the single-precision product, so an exact comparison holds. The
    // value read back is rounded once more and is compared with a tolerance.
    EXPECT_EQ(mesh.m_pMorph->GetTargets()[1]->m_fWeight, 50.0f * 0.01f);
    EXPECT_FLOAT_EQ(Get<float>(*target, "Weight"), 50.0f);

    // Saved and read again into a place of the same make-up.
    const CBytes saved = mesh.Write([&](CArchive& ar) { mesh.m_pWrapper->Serialize(ar, kVersion); });
    CMeshPlace loaded;
    // Declared outside the pass so that the mesh wrapper read from the stream, and with it the
    // list and its wrappers, is still alive for the checks below.
    CRefPtr<CAnimatable> read;
    loaded.Read(saved, [&](CArchive& ar) {
        read = Engine::Scene::ReadObjectByClassName(ar, kVersion, {&loaded.m_place.Arena(), nullptr});
    });
    auto* pReadMorph = Engine::DynamicCast<CAniMeshMorphModifier>(loaded.m_pMorph->GetAnimObject().Get());
    ASSERT_NE(pReadMorph, nullptr);
    ASSERT_EQ(pReadMorph->GetNumSubAnims(), 2);
    for (int i = 0; i < 2; ++i) {
        CRefPtr<PlaceSDK::CPlaceAnimObject> targetWrapper = loaded.m_pMorph->GetTargets()[i]->GetAnimObject();
        ASSERT_NE(Engine::DynamicCast<CAniMeshMorphModifierTarget>(targetWrapper.Get()), nullptr);
        EXPECT_EQ(pReadMorph->GetSubAnim(i).Get(), targetWrapper.Get());
    }
}

TEST(AniModifierTest, BadIndicesAndCutWordsAreRefused)
{
    CMeshPlace mesh;
    mesh.Modifier(1)->SetAnimObject();
    const CBytes child = mesh.Write([&](CArchive& ar) { mesh.Modifier(1)->GetAnimObject()->Serialize(ar, kVersion); });

    CMeshPlace loaded;
    // The entry before the bad one stays attached.
    const CBytes record = Concat(Concat(CByteWriter().U32(2).U32(1).Data(), child), CByteWriter().U32(3).Data());
    // The count announces two entries: index 1 with its full record, then index 3, one past the
    // last of the mesh's three modifiers.
    EXPECT_EQ(ErrorOf([&] { loaded.Read(record, [&](CArchive& ar) { loaded.List().Serialize(ar, kVersion); }); }),
              "CAniMeshModifierList::Serialize(...) : FAILED : Invalid modifier index 3");
    EXPECT_NE(Engine::DynamicCast<CAniMeshEditableMeshModifier>(loaded.Modifier(1)->GetAnimObject().Get()), nullptr);
    EXPECT_EQ(loaded.List().GetSubAnim(1).Get(), loaded.Modifier(1)->GetAnimObject().Get());

    // The count needs four bytes and gets two.
    EXPECT_EQ(ErrorOf([&] { loaded.Read({1, 0}, [&](CArchive& ar) { loaded.List().Serialize(ar, kVersion); }); }),
              "Archive serialization error: Cannot read 4 bytes, 2 readed");

    loaded.m_pMorph->SetAnimObject();
    CRefPtr<PlaceSDK::CPlaceAnimObject> morph = loaded.m_pMorph->GetAnimObject();
    // None of this morph's targets has a wrapper, so the record ends in a target count of 0. Those
    // are the four bytes cut off below.
    const CBytes morphRecord = loaded.Write([&](CArchive& ar) { morph->Serialize(ar, kVersion); });
    // The morph wrapper's record, its target count patched to one entry naming target 2 of 2.
    CBytes bad(morphRecord.begin(), morphRecord.end() - 4);
    bad = Concat(bad, CByteWriter().U32(1).U32(2).Data());
    CRefPtr<CAniMeshMorphModifier> other(static_cast<CAniMeshMorphModifier*>(Engine::Scene::CreateObjectOfType(
        Engine::Reflection::DescriptorOf<CAniMeshMorphModifier>(),
        {&loaded.m_place.Arena(), static_cast<PlaceSDK::IPlaceEntity*>(loaded.m_pMorph)})));
    std::string error;
    loaded.Read(bad, [&](CArchive& ar) {
        // Writing puts the class name and a 32-bit word ahead of the wrapper's body, but Serialize
        // starts reading at the body. Both are taken off by hand here, as the reader by class name
        // would do.
        CString name;
        ar.ReadString(name);
        ar.ReadUInt32();
        error = ErrorOf([&] { other->Serialize(ar, kVersion); });
    });
    EXPECT_EQ(error, "CAniMeshMorphModifier::Serialize(...) : FAILED : Invalid target index 2");
}

// A stream may name a place object's wrapper class where the wrapper of a morph target or of a modifier belongs: it
// is refused, and the target or modifier keeps having none.
TEST(AniModifierTest, PlaceObjectWrapperInATargetOrModifierSlotIsRefused)
{
    CMeshPlace loaded;
    loaded.m_pMorph->SetAnimObject();
    CRefPtr<PlaceSDK::CPlaceAnimObject> morph = loaded.m_pMorph->GetAnimObject();
    const CBytes morphRecord = loaded.Write([&](CArchive& ar) { morph->Serialize(ar, kVersion); });
    // One entry, for slot nSlot, naming the point object's wrapper.
    auto pointEntry = [](uint32_t nSlot) {
        // The entry stops after the class name and one word. The expected error is the failed
        // conversion and not a cut read, so the class has to be refused before any more is asked
        // of the stream.
        return PlaceTests::WrittenBytes([&](CArchive& ar) {
            ar.WriteUInt32(1);
            ar.WriteUInt32(nSlot);
            ar.WriteString("CAniPointObject");
            ar.WriteUInt32(99);
        });
    };
    // Taken before the refused reads. An equal count at the end shows that the objects made for
    // them were let go.
    const int32_t nLive = loaded.m_place.Arena().GetLiveCount();
    std::string error;
    // The morph's record loses its target count of 0, and the entry brings its own count of 1 with
    // slot 0.
    loaded.Read(Concat(CBytes(morphRecord.begin(), morphRecord.end() - 4), pointEntry(0)), [&](CArchive& ar) {
        CString name;
        ar.ReadString(name);
        ar.ReadUInt32();
        error = ErrorOf([&] { morph->Serialize(ar, kVersion); });
    });
    EXPECT_EQ(error, "Unable to convert");
    EXPECT_EQ(loaded.m_pMorph->GetTargets()[0]->GetAnimObject().Get(), nullptr);

    // Slot 1 is the editable mesh modifier. It had no wrapper in this place before, so a null
    // afterwards means that the refused one was not attached.
    EXPECT_EQ(ErrorOf([&] { loaded.Read(pointEntry(1), [&](CArchive& ar) { loaded.List().Serialize(ar, kVersion); }); }),
              "Unable to convert");
    EXPECT_EQ(loaded.Modifier(1)->GetAnimObject().Get(), nullptr);
    EXPECT_EQ(loaded.m_place.Arena().GetLiveCount(), nLive);
}

// A wrapper made by name has no object, and one read onto an object of another class finds none of its settings.
TEST(AniModifierTest, WrapperWithoutItsObjectReadsZeroAndWritesNothing)
{
    CMeshPlace mesh;
    CRefPtr<CAniMeshMorphModifierTarget> unlinked = mesh.m_place.MakeByName<CAniMeshMorphModifierTarget>();
    EXPECT_EQ(unlinked->GetEntity(), nullptr);
    // Without an object the value has nowhere to go: it is dropped without an error, and the
    // wrapper does not remember it.
    Set<float>(*unlinked, "Weight", 30.0f);
    EXPECT_EQ(Get<float>(*unlinked, "Weight"), 0.0f);

    // A target wrapper on the morph modifier itself.
    CRefPtr<CAniMeshMorphModifierTarget> misplaced(static_cast<CAniMeshMorphModifierTarget*>(
        Engine::Scene::CreateObjectOfType(Engine::Reflection::DescriptorOf<CAniMeshMorphModifierTarget>(),
                                          {&mesh.m_place.Arena(), static_cast<PlaceSDK::IPlaceEntity*>(mesh.m_pMorph)})));
    // The wrapper has an object this time, but it is the morph modifier and not one of its
    // targets, so the setting finds nothing to write to.
    Set<float>(*misplaced, "Weight", 30.0f);
    EXPECT_EQ(Get<float>(*misplaced, "Weight"), 0.0f);
    // A target starts with weight 1; a stray write of 30 percent would show as about 0.3.
    for (PlaceSDK::CPlaceMeshMorphTarget* pTarget : mesh.m_pMorph->GetTargets())
        EXPECT_EQ(pTarget->m_fWeight, 1.0f);

    // The morph wrapper without a modifier has no children.
    CRefPtr<CAniMeshMorphModifier> morph = mesh.m_place.MakeByName<CAniMeshMorphModifier>();
    EXPECT_EQ(morph->GetNumSubAnims(), 0);
    // An index past the last child gives null, even with no modifier to ask.
    EXPECT_EQ(morph->GetSubAnim(0), nullptr);

    CRefPtr<CAniMeshRibbonsModifier> ribbons = mesh.m_place.MakeByName<CAniMeshRibbonsModifier>();
    Set<float>(*ribbons, "Phase", 40.0f);
    EXPECT_EQ(Get<float>(*ribbons, "Phase"), 0.0f);
}

// Percent over the stored fractions, each through the place's creator; a wrapper on a modifier of another class
// changes nothing.
TEST(AniModifierTest, SplineWrappersConvertPercent)
{
    CAniPlace place;
    auto* pMesh = place.Add<CPlaceMeshObject>(CPlaceObject::TYPE_MESH);
    auto* pRay = place.AddModifier<PlaceSDK::CPlaceMeshSplineRayModifier>(pMesh);
    auto* pHighlight = place.AddModifier<PlaceSDK::CPlaceMeshSplineHighlightModifier>(pMesh);
    // Has to come before the SetAnimObject calls, since the modifiers would otherwise get no
    // wrappers.
    place.Wrap<CAniMeshObject>(pMesh);
    pRay->SetAnimObject();
    pHighlight->SetAnimObject();
    CRefPtr<PlaceSDK::CPlaceAnimObject> ray = pRay->GetAnimObject();
    CRefPtr<PlaceSDK::CPlaceAnimObject> highlight = pHighlight->GetAnimObject();
    ASSERT_NE(Engine::DynamicCast<CAniMeshSplineRayModifier>(ray.Get()), nullptr);
    ASSERT_NE(Engine::DynamicCast<CAniMeshSplineHighlightModifier>(highlight.Get()), nullptr);

    Set<float>(*ray, "Length", 50.0f);
    Set<float>(*ray, "Offset", 10.0f);
    Set<float>(*ray, "Width", -20.0f);
    EXPECT_EQ(pRay->GetLength(), 0.5f);
    EXPECT_EQ(pRay->GetOffset(), 10.0f * 0.01f);
    EXPECT_EQ(pRay->GetWidth(), -20.0f * 0.01f);
    // Pins down the way of rounding: 10 times the single-precision 0.01 ends at the float just
    // below 0.1, whereas 10 divided by 100 would give 0.1f and fail.
    EXPECT_EQ(pRay->GetOffset(), 0.099999994f);
    EXPECT_FLOAT_EQ(Get<float>(*ray, "Length"), 50.0f);
    EXPECT_FLOAT_EQ(Get<float>(*ray, "Width"), -20.0f);
    // The highlight's "Length" is a property of its own.
    EXPECT_NE(PropertyOf(*ray, "Length"), PropertyOf(*highlight, "Length"));
    Set<float>(*highlight, "Length", 25.0f);
    Set<float>(*highlight, "Offset", 75.0f);
    EXPECT_EQ(pHighlight->GetLength(), 0.25f);
    EXPECT_EQ(pHighlight->GetOffset(), 75.0f * 0.01f);
    // The ray keeps its 50 percent although the highlight's property of the same name was just set
    // to 25.
    EXPECT_EQ(pRay->GetLength(), 0.5f);

    CRefPtr<CAniMeshSplineRayModifier> misplaced(static_cast<CAniMeshSplineRayModifier*>(
        Engine::Scene::CreateObjectOfType(Engine::Reflection::DescriptorOf<CAniMeshSplineRayModifier>(),
                                          {&place.Arena(), static_cast<PlaceSDK::IPlaceEntity*>(pHighlight)})));
    Set<float>(*misplaced, "Length", 90.0f);
    EXPECT_EQ(Get<float>(*misplaced, "Length"), 0.0f);
    // Still the 25 percent set through the highlight's own wrapper; a write by the ray wrapper
    // would have left about 0.9.
    EXPECT_EQ(pHighlight->GetLength(), 0.25f);
}

// The modifier going away detaches its wrapper, which then reaches nothing.
TEST(AniModifierTest, DestroyedModifierDetachesItsWrapper)
{
    CMeshPlace mesh;
    mesh.m_pMorph->SetAnimObject();
    mesh.m_pMorph->GetTargets()[0]->SetAnimObject();
    // This reference keeps the wrapper alive after its target has gone, so that its state can be
    // examined.
    CRefPtr<PlaceSDK::CPlaceAnimObject> target = mesh.m_pMorph->GetTargets()[0]->GetAnimObject();
    auto* pTarget = Engine::DynamicCast<CAniMeshMorphModifierTarget>(target.Get());
    ASSERT_NE(pTarget, nullptr);
    // Takes away target 0, the one wrapped above; the morph modifier itself stays.
    mesh.m_pMorph->RemoveFirstTarget();
    EXPECT_EQ(pTarget->GetEntity(), nullptr);
    EXPECT_EQ(pTarget->GetWeight(), 0.0f);
}

// Ripple settings in percent, "Position" component by component; a ripple wrapper on a wrap modifier changes nothing.
TEST(AniModifierTest, RippleWrapperConvertsPercent)
{
    CAniPlace place;
    auto* pMesh = place.Add<CPlaceMeshObject>(CPlaceObject::TYPE_MESH);
    auto* pRipple = place.AddModifier<PlaceSDK::CPlaceMeshRippleModifier>(pMesh);
    auto* pWrap = place.AddModifier<PlaceSDK::CPlaceMeshWrapModifier>(pMesh);
    // One segment each way makes a grid of 2 by 2 points, the 4 counted further down.
    pWrap->SetSegmentsX(1);
    pWrap->SetSegmentsY(1);
    place.Wrap<CAniMeshObject>(pMesh);
    pRipple->SetAnimObject();
    CRefPtr<PlaceSDK::CPlaceAnimObject> ripple = pRipple->GetAnimObject();
    ASSERT_NE(Engine::DynamicCast<CAniMeshRippleModifier>(ripple.Get()), nullptr);

    Set<float>(*ripple, "WaveAmp", 50.0f);
    Set<float>(*ripple, "Length", 20.0f);
    Set<float>(*ripple, "Phase", -30.0f);
    // Different sizes and signs in the two components would reveal a swap or a lost sign.
    Set<Engine::Geometry::CVector2>(*ripple, "Position", {10.0f, -20.0f});
    EXPECT_EQ(pRipple->GetWaveAmp(), 0.5f);
    EXPECT_EQ(pRipple->GetLength(), 20.0f * 0.01f);
    EXPECT_EQ(pRipple->GetPhase(), -30.0f * 0.01f);
    // The literals are 10 and -20 times the single-precision 0.01, so the components are rounded
    // in the same way as the plain settings.
    EXPECT_EQ(pRipple->GetPosition().x, 0.099999994f);
    EXPECT_EQ(pRipple->GetPosition().y, -0.19999999f);
    EXPECT_FLOAT_EQ(Get<float>(*ripple, "WaveAmp"), 50.0f);
    EXPECT_FLOAT_EQ(Get<float>(*ripple, "Phase"), -30.0f);
    const auto position = Get<Engine::Geometry::CVector2>(*ripple, "Position");
    EXPECT_FLOAT_EQ(position.x, 10.0f);
    EXPECT_FLOAT_EQ(position.y, -20.0f);

    // A copy from before the misplaced wrapper is used, to be compared with the modifier's points
    // afterwards.
    const Engine::Scene::CPointList points = pWrap->GetPoints();
    ASSERT_EQ(points.size(), 4u);
    CRefPtr<CAniMeshRippleModifier> misplaced(static_cast<CAniMeshRippleModifier*>(
        Engine::Scene::CreateObjectOfType(Engine::Reflection::DescriptorOf<CAniMeshRippleModifier>(),
                                          {&place.Arena(), static_cast<PlaceSDK::IPlaceEntity*>(pWrap)})));
    Set<float>(*misplaced, "WaveAmp", 70.0f);
    Set<Engine::Geometry::CVector2>(*misplaced, "Position", {30.0f, 40.0f});
    EXPECT_EQ(Get<float>(*misplaced, "WaveAmp"), 0.0f);
    EXPECT_EQ(Get<Engine::Geometry::CVector2>(*misplaced, "Position").x, 0.0f);
    EXPECT_EQ(pWrap->GetPoints(), points);

    CRefPtr<CAniMeshRippleModifier> unlinked = place.MakeByName<CAniMeshRippleModifier>();
    Set<float>(*unlinked, "Length", 60.0f);
    EXPECT_EQ(Get<float>(*unlinked, "Length"), 0.0f);
    // The linked wrapper's 20 percent stays, so the 60 given to the unlinked one did not reach
    // this modifier.
    EXPECT_EQ(pRipple->GetLength(), 20.0f * 0.01f);
}

// The wrap wrapper exists only over a whole grid; its points pass whole, unconverted and as copies.
TEST(AniModifierTest, WrapWrapperPassesItsPointsByValue)
{
    CAniPlace place;
    auto* pMesh = place.Add<CPlaceMeshObject>(CPlaceObject::TYPE_MESH);
    auto* pFlat = place.AddModifier<PlaceSDK::CPlaceMeshWrapModifier>(pMesh);
    // Segments along Y alone make no whole grid, so this modifier is the one that has to be
    // refused a wrapper.
    pFlat->SetSegmentsY(2);
    auto* pWrap = place.AddModifier<PlaceSDK::CPlaceMeshWrapModifier>(pMesh);
    pWrap->SetSegmentsX(2);
    pWrap->SetSegmentsY(1);
    CAniMeshObject* pMeshWrapper = place.Wrap<CAniMeshObject>(pMesh);
    CRefPtr<CWatcher> watcher(new CWatcher(*pMeshWrapper->GetModifierListObject()));

    pFlat->SetAnimObject();
    EXPECT_EQ(pFlat->GetAnimObject(), nullptr);
    // A refused wrapper is not announced to the list's dependents either.
    EXPECT_TRUE(watcher->m_messages.empty());

    const Engine::Scene::CPointList grid = pWrap->GetPoints();
    // 2 by 1 segments have 3 by 2 corners, 6 points in all.
    ASSERT_EQ(grid.size(), 6u);
    pWrap->SetAnimObject();
    CRefPtr<PlaceSDK::CPlaceAnimObject> wrap = pWrap->GetAnimObject();
    ASSERT_NE(Engine::DynamicCast<CAniMeshWrapModifier>(wrap.Get()), nullptr);
    EXPECT_EQ(watcher->m_messages, std::vector<int>{PlaceSDK::kWrapperAdded});
    // Child 1 and not 0: the flat modifier keeps its slot in the list without having a wrapper.
    EXPECT_EQ(pMeshWrapper->GetModifierListObject()->GetSubAnim(1).Get(), wrap.Get());
    // The new wrapper's empty controller leaves the grid as it was.
    EXPECT_EQ(pWrap->GetPoints(), grid);

    ASSERT_EQ(wrap->GetNumParams(), 1);
    CRefPtr<CAnimatable> controller = wrap->GetParamController(0);
    auto* pPointsCtrl = Engine::DynamicCast<Engine::Scene::CVector2PointWithControlsListCtrl>(controller.Get());
    ASSERT_NE(pPointsCtrl, nullptr);
    EXPECT_TRUE(pPointsCtrl->IsEnabled());
    EXPECT_EQ(pPointsCtrl->GetNumKeys(), 0);
    // The controller comes with the new wrapper and is made in the place's arena, like the scene
    // objects around it.
    EXPECT_EQ(pPointsCtrl->GetArena(), &place.Arena());

    // A copy read back is the wrapper's own: changing it leaves the modifier alone.
    Engine::Scene::CPointList read = Get<Engine::Scene::CPointList>(*wrap, "Points");
    EXPECT_EQ(read, grid);
    read[0].vectors[0].x = 7.0f;
    EXPECT_EQ(pWrap->GetPoints()[0].vectors[0].x, 0.0f);

    // Stored as given, whatever its length, with no percent scaling.
    Engine::Scene::CPointList two(2);
    // One value checks two things: percent scaling would turn 50 into about 0.5, and the list has
    // 2 points where the grid had 6.
    two[1].vectors[0] = {50.0f, -25.0f};
    Set<Engine::Scene::CPointList>(*wrap, "Points", two);
    EXPECT_EQ(pWrap->GetPoints(), two);
    // Changed after the call to show that the modifier holds a copy: its own x stays at 50.
    two[1].vectors[0].x = 1.0f;
    EXPECT_EQ(pWrap->GetPoints()[1].vectors[0].x, 50.0f);

    CRefPtr<CAniMeshWrapModifier> unlinked = place.MakeByName<CAniMeshWrapModifier>();
    EXPECT_TRUE(Get<Engine::Scene::CPointList>(*unlinked, "Points").empty());
}

// Hotel flag and spline noise wrappers: made by their creators, with no parameters.
TEST(AniModifierTest, HotelFlagAndSplineNoiseWrappersJoinTheList)
{
    CAniPlace place;
    auto* pMesh = place.Add<CPlaceMeshObject>(CPlaceObject::TYPE_MESH);
    auto* pFlag = place.AddModifier<PlaceSDK::CPlaceMeshHotelFlagModifier>(pMesh);
    auto* pNoise = place.AddModifier<PlaceSDK::CPlaceMeshSplineNoiseModifier>(pMesh);
    CAniMeshObject* pMeshWrapper = place.Wrap<CAniMeshObject>(pMesh);
    // The mesh is wrapped by now, so both calls find a list to join.
    pFlag->SetAnimObject();
    pNoise->SetAnimObject();
    CRefPtr<PlaceSDK::CPlaceAnimObject> flag = pFlag->GetAnimObject();
    CRefPtr<PlaceSDK::CPlaceAnimObject> noise = pNoise->GetAnimObject();
    ASSERT_NE(Engine::DynamicCast<CAniMeshHotelFlagModifier>(flag.Get()), nullptr);
    ASSERT_NE(Engine::DynamicCast<CAniMeshSplineNoiseModifier>(noise.Get()), nullptr);
    // With no parameters there is no value to animate, but each wrapper still fills its modifier's
    // slot in the list, under the modifier's class name.
    EXPECT_EQ(flag->GetNumParams(), 0);
    EXPECT_EQ(noise->GetNumParams(), 0);
    CAniMeshModifierList& list = *pMeshWrapper->GetModifierListObject();
    EXPECT_EQ(list.GetSubAnimName(0), CString("CPlaceMeshHotelFlagModifier"));
    EXPECT_EQ(list.GetSubAnim(0).Get(), flag.Get());
    EXPECT_EQ(list.GetSubAnim(1).Get(), noise.Get());
}

}  // namespace
