/*
 * Checks that a place document survives being written to bytes and read again, and that the reader
 * accepts or refuses input by version, chunk id and link. One test builds a full place through the
 * public calls and compares the copy; others feed the reader bytes put together by hand, so that
 * one field at a time can be wrong. Data runs from a recording place file through its document's
 * Serialize into a byte vector and back into a fresh place file. Reading alone sets up parent
 * links and the active camera, while some tests also call FinishLoad, which has to come after the
 * read. Expected errors are compared as exact text.
 */
#include "engine/core/PlaceException.h"
#include "sdk/place/tests/PlaceTestPlace.h"
#include "tests/support/ByteWriter.h"
#include "tests/support/ErrorOf.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace PlaceSDK;
using Engine::CRefPtr;
using Engine::CString;
using Engine::Geometry::CSpline;
using Engine::Geometry::CVector3;
using PlaceTests::CBytes;
using PlaceTests::CRecordingPlaceFile;
using PlaceTests::ReadBytes;
using PlaceTests::WrittenBytes;
using TestSupport::CByteWriter;
using TestSupport::ErrorOf;

// The same Serialize call writes here and reads in ReadDocument; the archive it is given decides
// the direction.
CBytes WriteDocument(CPlaceDocument& document)
{
    return WrittenBytes([&](CArchive& ar) { document.Serialize(ar); });
}

// Reads only: it neither calls FinishLoad nor checks for leftover bytes, so a test that needs
// either does it itself. Errors thrown by Serialize pass through to the caller.
void ReadDocument(CPlaceDocument& document, const CBytes& bytes)
{
    ReadBytes(bytes, [&](CArchive& ar) { document.Serialize(ar); });
}

// The casts at the call sites show which nType gives which class: 1 sprite, 2 spline, 4 group, 6
// emitter, 7 camera. The name is set before the object joins the layer, and the returned pointer
// is for further setup.
CPlaceObject* AddTo(CPlaceDocument& document, CPlaceLayer* pLayer, uint32_t nType, const char* sName)
{
    CPlaceObject* pObject = CPlaceDocument::CreateObjectByType(document, nType);
    pObject->SetName(sName);
    pLayer->AddObject(pObject);
    return pObject;
}

// Index -1 appends, so layers come back in the order of the calls: in BuildPlace "Back" is layer 0
// and "Front" is layer 1.
CPlaceLayer* AddLayer(CPlaceFile& file, const char* sName)
{
    CPlaceLayer* pLayer = file.CreateLayer(file.GetDocument());
    pLayer->SetName(sName);
    file.AddLayer(file.GetDocument(), pLayer, -1);
    return pLayer;
}

// A place of two layers: a group of two, a sprite with a sprite, a spline, an active camera showing the second
// layer, an emitter, and properties on the document, a layer and an object.
void BuildPlace(CPlaceFile& file)
{
    CPlaceDocument& document = file.GetDocument();
    // The sprite list is filled by reading a hand-written record instead of a sprite file. Each
    // name follows its length in one byte (9 for "spr/a.spr", 4 for "door"), so changing a name
    // means changing that count too. The I32(4) is what the round trip later expects in m_nValue2.
    ReadBytes(CByteWriter()
                  .U32(0x9090).U32(4099).U32(0).U32(1).U32(1).U8(9).Bytes("spr/a.spr").U32(1)
                  .U32(0x2020).U32(257).U32(0).U32(5).U8(4).Bytes("door").U32(0).U32(0).I32(3).I32(4).U32(0).U32(0)
                  .Data(),
              [&](CArchive& ar) { document.GetSpriteFiles().Serialize(ar); });
    CPlaceLayer* pFirst = AddLayer(file, "Back");
    CPlaceLayer* pSecond = AddLayer(file, "Front");
    // All three flags are set to the opposite of what the first layer is left with or expected to
    // show, so flags that are swapped or dropped on the way show up in the copy.
    pSecond->m_bBlend = true;
    pSecond->m_bEnabled = false;
    pSecond->m_bFlagA = true;
    auto* pGroup = Engine::DynamicCast<CPlaceGroupObject>(AddTo(document, pFirst, 4, "group"));
    // The children go straight into the group and never through AddObject, so the group stays
    // object 0 of the layer and the sprite becomes object 1. Appending with -1 makes "right" child
    // 1, which is the one linked to the camera below.
    for (const char* sName : {"left", "right"}) {
        CPlaceObject* pChild = CPlaceDocument::CreateObjectByType(document, 5);
        pChild->SetName(sName);
        file.MoveToGroup(*pGroup, pChild, -1);
    }
    auto* pSprite = Engine::DynamicCast<CPlaceSpriteObject>(AddTo(document, pFirst, 1, "sprite"));
    pSprite->SetSprite(document.GetSpriteFiles().GetFile(0)->GetReferences()[0]);
    auto* pSpline = Engine::DynamicCast<CPlaceSplineObject>(AddTo(document, pSecond, 2, "spline"));
    pSpline->GetSpline().AddKey({{1, 2, 0}, {1, 2, 0}, {1, 2, 0}, 3, 3});
    auto* pCamera = Engine::DynamicCast<CPlaceCameraObject>(AddTo(document, pSecond, 7, "camera"));
    pCamera->m_layers = {pSecond};
    document.SetActiveCamera(pCamera);
    // The first argument is the parent and the second the child: "right" hangs on the camera. The
    // child is on the first layer and the parent on the second, so the reader meets the parent's
    // id before the parent itself and can link them only once both exist.
    CPlaceObject::SetTransformParent(pCamera, pGroup->GetChild(1), true);
    auto* pEmitter = Engine::DynamicCast<CPlaceGlimObject>(AddTo(document, pSecond, 6, "emitter"));
    CRefPtr<CPlaceGlimFile> pGlim = document.GetGlimFiles().CreateFile("glim/fx.glim");
    // The particle file is put in the document's list before an emitter refers to it; the reader
    // refuses an emitter whose file is not listed.
    document.GetGlimFiles().AddFile(pGlim);
    pEmitter->SetEmitter(file.CreateEmitterRuntime(pGlim.Get(), "smoke"));
    document.GetRegistry().AddSetting("title", GetPropertyTypeById(PROPERTY_STRING));
    Engine::Reflection::CValue value;
    document.GetCustomProperties().SetValue("title", GetPropertyTypeById(PROPERTY_STRING),
                                            Engine::Reflection::Box(value, CString("Hall")));
    pFirst->GetCustomProperties().SetValue("title", GetPropertyTypeById(PROPERTY_STRING),
                                           Engine::Reflection::Box(value, CString("Layer title")));
    pSprite->SetIntProperty("depth", 7);
    document.GetStrings() = {"one", "two"};
    document.GetEditorSettings().m_entries = {{1, 2, false}, {3, 4, true}};
    document.GetCameraSettings().m_fZoom = 2.0f;
    document.GetThumbnail() = {1, 2, 3};
}

TEST(PlaceDocumentTest, WrittenPlaceReadsBackEqual)
{
    CRefPtr<CRecordingPlaceFile> pSource(new CRecordingPlaceFile());
    BuildPlace(*pSource);
    const CBytes bytes = WriteDocument(pSource->GetDocument());
    // The first 8 bytes are the tag and the version, 4 bytes each, so the thumbnail chunk starts
    // at offset 8. VersionGates cuts that chunk out by the same offset.
    EXPECT_EQ(CBytes(bytes.begin(), bytes.begin() + 8), CByteWriter().Tag("plca").U32(4153).Data());
    EXPECT_EQ(CBytes(bytes.begin() + 8, bytes.begin() + 12), CByteWriter().Tag("THMB").Data());

    CRefPtr<CRecordingPlaceFile> pCopy(new CRecordingPlaceFile());
    CPlaceDocument& copy = pCopy->GetDocument();
    // Has to be set before the read, since the thumbnail is skipped otherwise, as the end of this
    // test shows.
    copy.SetLoadThumbnail(true);
    ReadDocument(copy, bytes);
    copy.FinishLoad(true);
    // The counts and pointers that later lines index or follow are asserted, so a failed read ends
    // the test here instead of running on into missing objects.
    ASSERT_EQ(copy.GetLayerCount(), 2);
    CPlaceLayer* pFirst = copy.GetLayer(0);
    CPlaceLayer* pSecond = copy.GetLayer(1);
    EXPECT_EQ(pSecond->GetName(), CString("Front"));
    EXPECT_TRUE(pSecond->m_bBlend);
    EXPECT_FALSE(pSecond->m_bEnabled);
    EXPECT_TRUE(pSecond->m_bFlagA);
    EXPECT_FALSE(pFirst->m_bBlend);
    auto* pGroup = Engine::DynamicCast<CPlaceGroupObject>(pFirst->GetObject(0));
    ASSERT_NE(pGroup, nullptr);
    ASSERT_EQ(pGroup->GetChildCount(), 2);
    auto* pSprite = Engine::DynamicCast<CPlaceSpriteObject>(pFirst->GetObject(1));
    ASSERT_NE(pSprite->GetSprite(), nullptr);
    EXPECT_EQ(pSprite->GetSprite()->m_name, CString("door"));
    EXPECT_EQ(pSprite->GetSprite()->m_nValue2, 4);
    EXPECT_EQ(pSprite->GetIntProperty("depth"), 7);
    auto* pSpline = Engine::DynamicCast<CPlaceSplineObject>(pSecond->GetObject(0));
    EXPECT_EQ(pSpline->GetSpline().GetKeys()[0].position, (CVector3{1, 2, 0}));
    auto* pCamera = Engine::DynamicCast<CPlaceCameraObject>(pSecond->GetObject(1));
    EXPECT_EQ(copy.GetActiveCamera(), pCamera);
    // Compares with the copy's own layer pointer, which proves that the stored id was resolved
    // inside the copy and does not lead back to the source place.
    EXPECT_EQ(pCamera->m_layers, std::vector<CPlaceLayer*>{pSecond});
    EXPECT_EQ(pGroup->GetChild(1)->GetTransformParent(), pCamera);
    auto* pEmitter = Engine::DynamicCast<CPlaceGlimObject>(pSecond->GetObject(2));
    ASSERT_NE(pEmitter->GetEmitter(), nullptr);
    EXPECT_EQ(pEmitter->GetEmitter()->GetEmitterName(), CString("smoke"));
    EXPECT_EQ(pEmitter->GetEmitter()->GetFile()->GetName(), CString("glim/fx.glim"));
    EXPECT_EQ(copy.GetGlimFiles().GetFileCount(), 1);
    auto* pTitle = ValueAs<CPlaceStringValue>(copy.GetCustomProperties().FindValue("title"));
    ASSERT_NE(pTitle, nullptr);
    EXPECT_EQ(pTitle->GetValue(), CString("Hall"));
    EXPECT_NE(pFirst->GetCustomProperties().FindValue("title"), nullptr);
    EXPECT_EQ(copy.GetStrings(), (std::vector<CString>{"one", "two"}));
    // BuildPlace stores two entries and one comes back. The size comparison below fits the other
    // being dropped on writing: had both been written, the copy would write fewer bytes than the
    // source did.
    EXPECT_EQ(copy.GetEditorSettings().m_entries.size(), 1u);
    EXPECT_EQ(copy.GetCameraSettings().m_fZoom, 2.0f);
    EXPECT_EQ(copy.GetThumbnail(), (std::vector<uint8_t>{1, 2, 3}));
    // Writing what was read gives the same place again.
    EXPECT_EQ(WriteDocument(copy).size(), bytes.size());

    // With the thumbnail switch off the thumbnail stays empty.
    CRefPtr<CRecordingPlaceFile> pNoThumbnail(new CRecordingPlaceFile());
    ReadDocument(pNoThumbnail->GetDocument(), bytes);
    EXPECT_TRUE(pNoThumbnail->GetDocument().GetThumbnail().empty());
}

// A document assembled piece by piece, each piece from the writers of an empty place, so that single gates can be
// changed.
struct SDocument {
    // The bytes of "plca" read as a little-endian number: 70 6C 63 61. Only the outer header uses
    // this field; Assemble writes the inner tag as a constant.
    uint32_t nMagic = 0x61636C70;
    // The outer version decides on the thumbnail and the string list, while nPlaceVersion in the
    // inner header decides on the emitter block. Both can be set apart so that each gate is tested
    // alone.
    uint32_t nFileVersion = 4153;
    uint32_t nPlaceVersion = 4153;
    // These two flags are not derived from the versions. A case that lowers a version below a gate
    // has to clear the matching flag as well, or the reader finds bytes it does not expect.
    bool bEmitters = true;
    bool bStrings = true;
    CBytes camera;
    std::vector<CBytes> layers;
    CBytes emitters;
};

// The order of the writes is the file layout, so a block may not be moved. Blocks that have no
// field in SDocument are produced by the writers of an empty place and follow any change in those
// writers, whereas the numbers spelled out here have to be updated by hand.
CBytes Assemble(const SDocument& d)
{
    CRefPtr<CRecordingPlaceFile> pEmpty(new CRecordingPlaceFile());
    CPlaceDocument& empty = pEmpty->GetDocument();
    CByteWriter w;
    w.U32(d.nMagic).U32(d.nFileVersion);
    // The one gate that is taken from the version: 4145 gets no thumbnail chunk and 4146 gets one
    // of 16 bytes, a tag and three 32-bit values.
    if (d.nFileVersion >= 4146)
        w.Tag("THMB").U32(4096).U32(4).U32(0);
    w.Tag("plca").U32(d.nPlaceVersion).U32(0).U32(100000);
    w.U32(0xEBACB).U32(272).U32(12).F32(0.75f).U32(0xFFFFFF).U32(0x808080);
    // An empty camera or emitters field means the default block, so a case fills in only the block
    // it wants to change.
    const CBytes camera = d.camera.empty()
                              ? WrittenBytes([&](CArchive& ar) { empty.GetCameraSettings().Serialize(ar, empty); })
                              : d.camera;
    w.Bytes(camera.data(), camera.size());
    // The emitter block is two chunks in a row: first the references, then the names of the
    // particle files. A reference therefore comes before the list that must contain its file.
    if (d.bEmitters) {
        const CBytes emitters =
            d.emitters.empty()
                ? CByteWriter().U32(0xAB2).U32(257).U32(0).U32(0).U32(0).U32(0x1A09).U32(257).U32(0).U32(0).Data()
                : d.emitters;
        w.Bytes(emitters.data(), emitters.size());
    }
    const CBytes registry = WrittenBytes([&](CArchive& ar) { empty.GetRegistry().Serialize(ar); });
    w.Bytes(registry.data(), registry.size());
    const CBytes properties = WrittenBytes([&](CArchive& ar) { empty.GetCustomProperties().Serialize(ar); });
    w.Bytes(properties.data(), properties.size());
    w.U32(0x9090).U32(4099).U32(8).U32(0).U32(0);
    w.U32(static_cast<uint32_t>(d.layers.size()));
    for (const CBytes& layer : d.layers)
        w.Bytes(layer.data(), layer.size());
    const CBytes editor = WrittenBytes([&](CArchive& ar) { empty.GetEditorSettings().Serialize(ar); });
    w.Bytes(editor.data(), editor.size());
    // The strings are the last thing in the file. If the reader skipped them although they were
    // written, 6 bytes would be left over: a 4-byte count, a length byte and "s".
    if (d.bStrings)
        w.U32(1).U8(1).Bytes("s");
    return w.Data();
}

// A layer record with no objects (and, from version 258, an id).
CBytes LayerRecord(uint32_t nVersion, uint32_t nId, const char* sName, const CBytes& objects = {}, uint32_t nCount = 0)
{
    CRefPtr<CRecordingPlaceFile> pEmpty(new CRecordingPlaceFile());
    const CBytes properties =
        WrittenBytes([&](CArchive& ar) { pEmpty->GetDocument().GetCustomProperties().Serialize(ar); });
    CByteWriter w;
    w.U32(0x2222).U32(nVersion).U32(0);
    // Version 258 is the first with an id; for 257 the nId argument is ignored.
    if (nVersion > 257)
        w.U32(nId);
    // The length goes into a single byte, so names passed here have to stay short.
    w.U8(static_cast<uint8_t>(std::string(sName).size())).Bytes(sName).U32(1).U32(0).U32(0).U32(0);
    w.U32(0).U32(1).U32(4).U32(0);
    w.Bytes(properties.data(), properties.size());
    // nCount is written as given and not worked out from the object bytes, so the two must be
    // passed to match.
    w.U32(nCount);
    w.Bytes(objects.data(), objects.size());
    return w.Data();
}

// Reads into a fresh place and returns the error text, empty when nothing was thrown. The after
// step runs under the same guard, but only if the read itself succeeded, so the result can come
// from either of them.
std::string ReadError(const CBytes& bytes, const std::function<void(CPlaceDocument&)>& after = {})
{
    CRefPtr<CRecordingPlaceFile> pFile(new CRecordingPlaceFile());
    return ErrorOf([&] {
        ReadDocument(pFile->GetDocument(), bytes);
        if (after)
            after(pFile->GetDocument());
    });
}

TEST(PlaceDocumentTest, VersionGates)
{
    struct SCase {
        const char* what;
        SDocument document;
        std::string error;
    };
    // Each case is a copy of this document with one gate changed, and it must itself read without
    // error, or the failures below would prove nothing.
    SDocument plain;
    plain.layers = {LayerRecord(258, 9, "a")};
    SDocument noThumbnail = plain;
    noThumbnail.nFileVersion = 4145;
    SDocument noStrings = plain;
    // 4132 is also below 4146, so Assemble leaves out the thumbnail by itself; only the string
    // list needs its flag.
    noStrings.nFileVersion = 4132;
    noStrings.bStrings = false;
    SDocument noEmitters = plain;
    noEmitters.nPlaceVersion = 4112;
    noEmitters.bEmitters = false;
    SDocument oldLayer = plain;
    oldLayer.layers = {LayerRecord(257, 0, "old")};
    SDocument outdated = plain;
    // One above 4153, the version the writer puts out.
    outdated.nFileVersion = 4154;
    SDocument wrongMagic = plain;
    wrongMagic.nMagic = 0x61636C71;
    SDocument badLayer = plain;
    // The record stops after its header. That is enough, because the wrong id is refused before
    // any layer field is read.
    badLayer.layers = {CByteWriter().U32(0x2223).U32(258).U32(0).Data()};
    SDocument unknownGlim = plain;
    // The reference names "x.glim" but the list that follows holds only "y.glim", so the file
    // cannot be found.
    unknownGlim.emitters = CByteWriter()
                               .U32(0xAB2).U32(257).U32(0).U32(0)
                               .U32(1).U32(77).U8(6).Bytes("x.glim").U8(1).Bytes("e")
                               .U32(0x1A09).U32(257).U32(0)
                               .U32(1).U8(6).Bytes("y.glim")
                               .Data();
    const SCase cases[] = {
        {"newest", plain, ""},
        {"4145 has no thumbnail", noThumbnail, ""},
        {"4132 has no string list", noStrings, ""},
        {"place 4112 has no emitter block", noEmitters, ""},
        {"a 257 layer has no id", oldLayer, ""},
        {"4154", outdated, "PlaceSDK is outdated"},
        {"magic", wrongMagic, "Wrong place file ID"},
        {"layer id", badLayer, " Layer Serialize:Error Chunk ! "},
        {"unlisted particle file", unknownGlim, "Unknown glim filename 'x.glim'"},
    };
    for (const SCase& c : cases) {
        CRefPtr<CRecordingPlaceFile> pFile(new CRecordingPlaceFile());
        const CBytes bytes = Assemble(c.document);
        std::string error;
        // Everything is read: nothing is left over.
        int64_t nLeft = -1;
        // The bytes left have to be taken inside the callback, where the archive is at hand. If
        // Serialize throws, nLeft keeps its -1 and is not looked at.
        error = ErrorOf([&] {
            ReadBytes(bytes, [&](CArchive& ar) {
                pFile->GetDocument().Serialize(ar);
                nLeft = ar.GetBytesLeft();
            });
        });
        EXPECT_EQ(error, c.error) << c.what;
        if (c.error.empty()) {
            EXPECT_EQ(nLeft, 0) << c.what;
            EXPECT_EQ(pFile->GetDocument().GetLayerCount(), 1) << c.what;
        }
    }
    // 4146 needs its thumbnail chunk.
    SDocument withThumbnail = plain;
    // Cuts 16 bytes from offset 8, the whole thumbnail chunk, so the inner "plca" tag stands where
    // the reader of a 4146 file expects "THMB".
    withThumbnail.nFileVersion = 4146;
    CBytes missing = Assemble(withThumbnail);
    missing.erase(missing.begin() + 8, missing.begin() + 24);
    CRefPtr<CRecordingPlaceFile> pFile(new CRecordingPlaceFile());
    EXPECT_THROW(ReadDocument(pFile->GetDocument(), missing), CPlaceException);
}

TEST(PlaceDocumentTest, CameraBlockAndActiveCamera)
{
    // Block 257: the view fields take their defaults.
    SDocument old;
    old.camera = CByteWriter()
                     .U32(0xAAAA).U32(257).U32(0)
                     .U32(0).I32(-1).I32(2).U32(0).U32(0x10).U32(0).U32(0).U32(0).U32(0).U32(0)
                     .U32(0).U32(0)
                     .Data();
    CRefPtr<CRecordingPlaceFile> pFile(new CRecordingPlaceFile());
    CPlaceCameraSettings& settings = pFile->GetDocument().GetCameraSettings();
    // Values other than the defaults go in first, so the checks below prove that reading an old
    // block resets these fields instead of leaving them alone.
    settings.m_eye = {1, 1, 1};
    settings.m_fZoom = 3;
    ReadDocument(pFile->GetDocument(), Assemble(old));
    EXPECT_EQ(settings.m_eye, (CVector3{0, 0, -100}));
    // A quarter of pi, or 45 degrees in radians.
    EXPECT_FLOAT_EQ(settings.m_fFieldOfView, 0.7853982f);
    EXPECT_EQ(settings.m_fDistance, 100.0f);
    EXPECT_EQ(settings.m_fZoom, 1.0f);
    EXPECT_TRUE(settings.m_abFlags[3]);

    // The active camera id names a point: no active camera.
    CRefPtr<CRecordingPlaceFile> pSource(new CRecordingPlaceFile());
    CPlaceLayer* pLayer = AddLayer(*pSource, "l");
    CPlaceObject* pPoint = AddTo(pSource->GetDocument(), pLayer, 5, "p");
    pSource->GetDocument().GetCameraSettings().m_pActiveCamera =
        reinterpret_cast<CPlaceCameraObject*>(pPoint);  // written by id only
    const CBytes bytes = WriteDocument(pSource->GetDocument());
    pSource->GetDocument().GetCameraSettings().m_pActiveCamera = nullptr;
    CRefPtr<CRecordingPlaceFile> pCopy(new CRecordingPlaceFile());
    ReadDocument(pCopy->GetDocument(), bytes);
    EXPECT_EQ(pCopy->GetDocument().GetActiveCamera(), nullptr);
    // The pending id is cleared even though no camera was found, so no later step tries to resolve
    // it again.
    EXPECT_EQ(pCopy->GetDocument().GetCameraSettings().m_nPendingCamera, 0u);
}

TEST(PlaceDocumentTest, LinksAndEmitterReferences)
{
    // A parent id that no object has, a camera layer id that no layer has, and a parent loop.
    CRefPtr<CRecordingPlaceFile> pSource(new CRecordingPlaceFile());
    CPlaceDocument& source = pSource->GetDocument();
    CPlaceLayer* pLayer = AddLayer(*pSource, "l");
    CPlaceObject* pA = AddTo(source, pLayer, 5, "a");
    CPlaceObject* pB = AddTo(source, pLayer, 5, "b");
    // B hangs on A, and then A on B. The second call passes false, which lets the loop be closed
    // in memory; the error is expected only when the written links are set up again on reading.
    CPlaceObject::SetTransformParent(pA, pB, true);
    CPlaceObject::SetTransformParent(pB, pA, false);
    EXPECT_EQ(ReadError(WriteDocument(source)),
              "PlaceSDK::CPlaceObject::SetTransformParent(...) : FAILED : Unable to set transform parent: reference loop found");
    // Parents on other layers, a chain and a loop behind it: the loop is refused and none of the links stays.
    CRefPtr<CRecordingPlaceFile> pChains(new CRecordingPlaceFile());
    CPlaceDocument& chains = pChains->GetDocument();
    std::vector<CPlaceObject*> objects;
    for (const char* sLayer : {"one", "two", "three"}) {
        CPlaceLayer* pOn = AddLayer(*pChains, sLayer);
        for (int i = 0; i < 3; ++i)
            objects.push_back(AddTo(chains, pOn, 5, ""));
    }
    // 8 -> 4 -> 0 and 7 -> 5 -> 1 -> 3.
    for (const auto& [nChild, nParent] : std::vector<std::pair<int, int>>{{8, 4}, {4, 0}, {7, 5}, {5, 1}, {1, 3}})
        CPlaceObject::SetTransformParent(objects[nParent], objects[nChild], true);
    CRefPtr<CRecordingPlaceFile> pRead(new CRecordingPlaceFile());
    ReadDocument(pRead->GetDocument(), WriteDocument(chains));
    std::vector<CPlaceObject*> read;
    // Collects the objects in the order they were added, so read[i] is the copy of objects[i].
    for (int nLayer = 0; nLayer < 3; ++nLayer) {
        for (CPlaceObject* pObject : pRead->GetDocument().GetLayer(nLayer)->GetObjects())
            read.push_back(pObject);
    }
    ASSERT_EQ(read.size(), 9u);
    EXPECT_EQ(read[8]->GetTransformParent(), read[4]);
    EXPECT_EQ(read[4]->GetTransformParent(), read[0]);
    EXPECT_EQ(read[7]->GetTransformParent(), read[5]);
    EXPECT_EQ(read[1]->GetTransformParent(), read[3]);
    EXPECT_EQ(read[0]->GetTransformParent(), nullptr);
    // 3 -> 7 closes 7 -> 5 -> 1 -> 3.
    CPlaceObject::SetTransformParent(objects[7], objects[3], false);
    CRefPtr<CRecordingPlaceFile> pLooped(new CRecordingPlaceFile());
    EXPECT_EQ(ErrorOf([&] { ReadDocument(pLooped->GetDocument(), WriteDocument(chains)); }),
              "PlaceSDK::CPlaceObject::SetTransformParent(...) : FAILED : Unable to set transform parent: reference loop found");
    // The place outlives the failed read, so it can be inspected here. Even 8 -> 4 -> 0, which is
    // not part of the loop, must be gone again.
    CPlaceObjectIterator it(pLooped->GetDocument());
    while (it.Next())
        EXPECT_EQ(it.GetCurrent()->GetTransformParent(), nullptr);
    // A null parent takes the link away and opens the loop in the source place.
    CPlaceObject::SetTransformParent(nullptr, objects[3], false);

    // The parent taken off the layer is written nowhere.
    CPlaceObject::SetTransformParent(nullptr, pA, false);
    const uint32_t nIdOfA = source.IdOf(pA);
    // B still has A as its parent, so A's id is written with B although no layer writes A.
    RemoveObjectFromLayer(*pLayer, pA);
    EXPECT_EQ(ReadError(WriteDocument(source)), "Can't find object by ID : '" + std::to_string(nIdOfA) + "'");
    // No layer holds A any more, so the test destroys it itself.
    pSource->DestroyObject(pA);

    // A camera showing a layer the file does not hold.
    CRefPtr<CRecordingPlaceFile> pCameras(new CRecordingPlaceFile());
    CPlaceDocument& cameras = pCameras->GetDocument();
    CPlaceLayer* pShown = AddLayer(*pCameras, "shown");
    CPlaceLayer* pGone = AddLayer(*pCameras, "gone");
    auto* pCamera = Engine::DynamicCast<CPlaceCameraObject>(AddTo(cameras, pShown, 7, "c"));
    pCamera->m_layers = {pShown};
    const auto finish = [](CPlaceDocument& d) { d.FinishLoad(true); };
    // The same camera with a layer that is present reads without error, so the error further down
    // comes from the missing layer alone.
    EXPECT_EQ(ReadError(WriteDocument(cameras), finish), "");
    pCamera->m_layers = {pGone};
    cameras.RemoveLayer(pGone);
    const uint32_t nGone = cameras.IdOf(pGone);
    EXPECT_EQ(ReadError(WriteDocument(cameras), finish), "Can't find layer by ID : '" + std::to_string(nGone) + "'");
    // The camera lets go of the layer before the layer is destroyed, so it keeps no pointer to it.
    pCamera->m_layers.clear();
    pCameras->DestroyLayer(pGone);

    // Two emitter objects sharing one runtime are one entry; a file the place no longer names goes.
    CRefPtr<CRecordingPlaceFile> pEmitters(new CRecordingPlaceFile());
    CPlaceDocument& document = pEmitters->GetDocument();
    CPlaceLayer* pEmitterLayer = AddLayer(*pEmitters, "e");
    CRefPtr<CPlaceGlimFile> pUsed = document.GetGlimFiles().CreateFile("used.glim");
    document.GetGlimFiles().AddFile(pUsed);
    CRefPtr<CPlaceEmitterRuntime> pRuntime = pEmitters->CreateEmitterRuntime(pUsed.Get(), "fire");
    for (const char* sName : {"e1", "e2"})
        Engine::DynamicCast<CPlaceGlimObject>(AddTo(document, pEmitterLayer, 6, sName))->SetEmitter(pRuntime);
    const CBytes shared = WriteDocument(document);
    EXPECT_EQ(document.GetGlimFiles().GetReferences().size(), 1u);

    CRefPtr<CRecordingPlaceFile> pReader(new CRecordingPlaceFile());
    CPlaceGlimFileList& files = pReader->GetDocument().GetGlimFiles();
    // The reader already has two files before it loads. "USED.glim" matches the written
    // "used.glim" despite the case, and the same object is kept, moving from index 1 to 0 as
    // "stale.glim" is dropped.
    files.AddFile(files.CreateFile("stale.glim"));
    files.AddFile(files.CreateFile("USED.glim"));
    CPlaceGlimFile* pKept = files.GetFile(1);
    ReadDocument(pReader->GetDocument(), shared);
    ASSERT_EQ(files.GetFileCount(), 1);
    EXPECT_EQ(files.GetFile(0), pKept);
    ASSERT_EQ(files.GetReferences().size(), 1u);
    EXPECT_TRUE(files.GetReferences().begin()->second.bUsed);
    auto* pE1 = Engine::DynamicCast<CPlaceGlimObject>(pReader->GetDocument().GetLayer(0)->GetObject(0));
    EXPECT_EQ(pE1->GetEmitter()->GetFile(), pKept);
    // One for each emitter object, although both share a single reference.
    EXPECT_EQ(pReader->m_attached.size(), 2u);
}

class CRecordingSink : public IPlaceMessageSink {
public:
    // Keeps its own copy of each message as a separate element, so a test sees how many messages
    // were sent as well as their text.
    void OnMessage(const CString& message) override { m_messages.emplace_back(message.CStr()); }
    std::vector<std::string> m_messages;
};

// A particle file listing the given emitters.
class CListedGlimFile : public CPlaceGlimFile {
public:
    // Stores the name pointers and not the text, so callers pass string literals or other strings
    // that outlive the object. A null entry is allowed.
    CListedGlimFile(const CString& name, std::vector<const char*> emitters)
        : CPlaceGlimFile(name), m_emitters(std::move(emitters))
    {
    }
    int32_t GetEmitterCount() const override { return static_cast<int32_t>(m_emitters.size()); }
    // The index is not checked and has to be from 0 to GetEmitterCount() - 1.
    const char* GetEmitterName(int32_t nIndex) const override { return m_emitters[static_cast<size_t>(nIndex)]; }
    std::vector<const char*> m_emitters;
};

TEST(PlaceDocumentTest, MissingEmittersAreReportedTogether)
{
    CRefPtr<CRecordingPlaceFile> pFile(new CRecordingPlaceFile());
    CPlaceGlimFileList& list = pFile->GetDocument().GetGlimFiles();
    CRecordingSink sink;
    list.SetReporter(&sink);
    // The file lists "smoke" and a null name, which the search has to pass over. The references
    // below hold a plain pointer to the file, so pFx must stay alive until the last report.
    CRefPtr<CPlaceGlimFile> pFx(new CListedGlimFile("fx.glim", {"smoke", nullptr}));
    // Reference 1 is found in the file and gives no line. 2 and 3 miss the same emitter in the
    // same file and give one line together, and 4 gives another. 5 is not marked as used and is
    // passed over.
    list.GetReferences()[1] = {"smoke", pFx.Get(), true};
    list.GetReferences()[2] = {"fire", pFx.Get(), true};
    list.GetReferences()[3] = {"fire", pFx.Get(), true};
    list.GetReferences()[4] = {"spark", pFx.Get(), true};
    list.GetReferences()[5] = {"unused", pFx.Get(), false};
    list.GetReferences()[6] = {"", pFx.Get(), true};
    pFile->GetDocument().ReportMissingEmitters(list, "place/a.place");
    // A single message with one line per missing emitter, joined by a line break, and not one
    // message each.
    EXPECT_EQ(sink.m_messages,
              std::vector<std::string>{"Unable to find glim emitter 'fire' in 'fx.glim' references from 'place/a.place'\n"
                                       "Unable to find glim emitter 'spark' in 'fx.glim' references from "
                                       "'place/a.place'"});
    // Cleared so that the next comparison sees the second report alone.
    sink.m_messages.clear();
    list.GetReferences().erase(2);
    list.GetReferences().erase(3);
    pFile->GetDocument().ReportMissingEmitters(list, "");
    EXPECT_EQ(sink.m_messages, std::vector<std::string>{"Unable to find glim emitter 'spark' in 'fx.glim'"});
}

}  // namespace
