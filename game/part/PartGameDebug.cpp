// Aids for the people who build the chapters: the text overlay (frame rate, memory, pointer and objects), the three
// checks of the level data that log what they find, and the dump of the chapter's logic documents.

#include "engine/app/GameApplication.h"
#include "game/part/PartGame.h"

#include "engine/core/Archive.h"
#include "engine/core/Logger.h"
#include "engine/core/StdioFileStream.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/TextRenderer.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "game/quest/QuestObject.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceLineBatch.h"
#include "sdk/place/PlaceObject.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceQueries.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Puts live game state on screen and checks the chapter's level data, all of it read through
// m_game when a method runs. The overlay hands each row to DrawDebugTextLine, which adds the debug
// font and the back buffer's size and passes the text on to DrawDebugText. Labels take another
// path: ObjectsToLabel picks the objects and DrawObjectLabels lets them draw into one line batch.
// The three checks walk the chapter's quest objects between BeginBlock and EndBlock, so their
// findings stay grouped in the log. DumpLogic numbers the documents and leaves the writing to
// SaveLogicDocument.
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kMagenta = 0xFF00FF;
// The strips at the screen's sides that some screens do not show.
constexpr int32_t kInvisibleZone = 75;

// The place object's name goes before the quest object's own, so overlay rows and log lines show
// the name used in the place whenever there is a place object.
Engine::CString ObjectName(const CQuestObject& object)
{
    if (object.GetPlaceObject() != nullptr)
        return object.GetPlaceObject()->GetObject().GetName();
    return object.GetName();
}

// The percent of the object's area inside the zone.
int32_t OverlapPercent(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t zx1, int32_t zx2, int32_t H)
{
    // One factor is widened to 64 bits first, so the product is not computed in 32 bits. The
    // rectangle must have x1 < x2 and y1 < y2, because an empty one would make the divisor below
    // zero.
    const int64_t area = static_cast<int64_t>(x2 - x1) * (y2 - y1);
    // The overlap is cut to the rows from 0 to H while the area is the whole rectangle, so parts
    // above or below the screen lower the result. A rectangle 50..150 by 100..200 against the zone
    // 0..75 overlaps 25 * 100 = 2500 of 10000, which gives 25. The rectangle must meet the zone:
    // two negative sides would multiply to a positive overlap.
    const int64_t overlap =
        static_cast<int64_t>(std::min(x2, zx2) - std::max(x1, zx1)) * (std::min(y2, H) - std::max(y1, 0));
    // The cast drops the fraction, so an overlap under one percent is logged as 0%.
    return static_cast<int32_t>(static_cast<double>(overlap) * 100.0 / static_cast<double>(area));
}

// The sprite object of a place object, or null.
PlaceSDK::CPlaceSpriteInstance* SpriteOf(PlaceSDK::CPlaceObjectInstance* pObject)
{
    // The cast gives null both for a null pointer and for an object of another kind, so callers
    // need a single null test.
    return dynamic_cast<PlaceSDK::CPlaceSpriteInstance*>(pObject);
}

// The frame records of the object's animation; 1 without one.
int32_t FrameCountOf(PlaceSDK::CPlaceObjectInstance* pObject)
{
    // A missing object or sprite counts as one frame, which lets CheckSpriteFrames compare numbers
    // without testing the pointer first.
    if (pObject == nullptr || !pObject->GetObject().HasSprite())
        return 1;
    return std::max(1, pObject->GetObject().GetSpriteFrameCount());
}

Engine::CString SpriteNameOf(PlaceSDK::CPlaceObjectInstance* pObject)
{
    PlaceSDK::CPlaceSpriteInstance* pSprite = SpriteOf(pObject);
    // Each link from the place object to the sprite may be absent, and a break at any of them
    // gives an empty name.
    if (pSprite == nullptr || pSprite->m_pSpriteInstance == nullptr || pSprite->m_pSpriteInstance->m_pSprite == nullptr)
        return Engine::CString();
    return pSprite->m_pSpriteInstance->m_pSprite->m_Name;
}

Engine::CString SpriteFileOf(PlaceSDK::CPlaceObjectInstance* pObject)
{
    PlaceSDK::CPlaceSpriteInstance* pSprite = SpriteOf(pObject);
    if (pSprite == nullptr || pSprite->m_pSpriteInstance == nullptr || pSprite->m_pSpriteInstance->m_pSprFile == nullptr)
        return Engine::CString();
    return pSprite->m_pSpriteInstance->m_pSprFile->GetFileName();
}

// Judges the width alone: a frame of 10x200 is too small, one of 11x5 is not. Without a sprite
// instance the answer is false and both sizes keep their old values, so read them only after a
// true result.
bool IsSpriteTooSmall(PlaceSDK::CPlaceObjectInstance* pObject, int32_t& nWidth, int32_t& nHeight)
{
    PlaceSDK::CPlaceSpriteInstance* pSprite = SpriteOf(pObject);
    if (pSprite == nullptr || pSprite->m_pSpriteInstance == nullptr)
        return false;
    Engine::Graphics::SpriteFrameSize(-1, *pSprite->m_pSpriteInstance, nWidth, nHeight);
    return nWidth <= 10;
}

}  // namespace

void CPartRenderer::DrawDebugText(uint32_t nColour, const Engine::CString& text, float fAlpha,
                                  Engine::Graphics::CFont* pFont, int32_t nFlags, float x, float y, float fWidth,
                                  float fHeight)
{
    Engine::Graphics::CGraphics* pGraphics = m_game.GetDrawGraphics();
    // A missing font or graphics ends the call quietly, so DrawDebugTextLine can pass on the font
    // pointer without a check.
    if (pGraphics == nullptr || pFont == nullptr)
        return;
    Engine::Graphics::CTextRenderer renderer(pGraphics);
    renderer.SetFont(Engine::CRefPtr<Engine::Graphics::CFont>(pFont));
    // Clamping keeps the alpha within one byte, and the added half rounds to the nearest step:
    // 0.75 becomes 191.25 + 0.5, cut to 191.
    const uint32_t nAlpha = static_cast<uint32_t>(std::clamp(fAlpha, 0.0f, 1.0f) * 255.0f + 0.5f);
    // The alpha takes the top byte and whatever nColour holds there is masked away. White at alpha
    // 191 becomes 0xBFFFFFFF.
    renderer.m_nColor = (nAlpha << 24) | (nColour & 0xFFFFFFu);
    Engine::Graphics::DrawTextUtf8(renderer, x, y, text, fWidth, fHeight, nFlags, 0);
}

void CPartRenderer::DrawDebugTextLine(const Engine::CString& text, int32_t nFlags, uint32_t nColour, float fAlpha,
                                      float x, float y)
{
    int32_t W = 0;
    int32_t H = 0;
    m_game.GetBackBufferSize(W, H);
    // The text box is as large as the whole back buffer wherever x and y lie.
    DrawDebugText(nColour, text, fAlpha, m_game.m_resources.GetDebugFont().Get(), nFlags, x, y, static_cast<float>(W),
                  static_cast<float>(H));
}

std::vector<const CQuestObject*> CPartRenderer::ObjectsToLabel() const
{
    std::vector<const CQuestObject*> objects;
    // Without a current location the list stays empty, so DrawObjectLabels draws no labels.
    if (m_game.m_chapter.GetCurrentLocation() == nullptr)
        return objects;
    const bool bHOWithItems = m_game.m_chapter.GetCurrentLocation()->IsHiddenObjectSceneWithItems();
    // Walking backwards returns the objects in the reverse of the chapter's order, and
    // DrawObjectLabels draws them in that order.
    for (auto it = m_game.m_chapter.GetQuestObjects().rbegin(); it != m_game.m_chapter.GetQuestObjects().rend(); ++it) {
        const CQuestObject* pObject = *it;
        if (pObject->GetLocation() != m_game.m_chapter.GetCurrentLocation())
            continue;
        // With the filter off, all objects of the current location stay. With it on, inactive ones
        // go, and found ones go too, but these only in a hidden object scene with items; elsewhere
        // a found object that is still active keeps its label.
        if (m_game.m_debugAids.IsLabelFilterOn() && (!pObject->IsActive() || (bHOWithItems && pObject->IsFound())))
            continue;
        objects.push_back(pObject);
    }
    return objects;
}

void CPartRenderer::DrawObjectLabels()
{
    Engine::Graphics::CGraphics* pGraphics = m_game.GetDrawGraphics();
    if (pGraphics == nullptr)
        return;
    Engine::Graphics::CDrawContext context(pGraphics);
    // The line buffer is prepared on the context before the batch that draws through the same
    // context is built.
    PlaceSDK::CLineBatch::CreateBuffer(context);
    PlaceSDK::CLineBatch lines(context);
    for (const CQuestObject* pObject : ObjectsToLabel())
        pObject->DrawDebug(lines, m_game.m_spaces.GetView());
    // Objects only add to the shared batch, so what it still holds has to be drawn here, while the
    // batch and the context exist.
    lines.DrawPending();
}

void CPartRenderer::DrawDebugOverlay(bool bTouch, bool bKeepBackBuffer)
{
    // The font test also protects the line height read below, which dereferences the font.
    if (!m_game.m_debugAids.IsOverlayShown() || !m_game.GetEnvironment().AreCheatsActive() ||
        !m_game.m_resources.GetDebugFont())
        return;
    int32_t W = 0;
    int32_t H = 0;
    m_game.GetBackBufferSize(W, H);
    // A whole number of pixels per row keeps the rows on whole pixels: a height of 18.6 gives rows
    // at 0, 18, 36 and so on.
    const float L = std::trunc(m_game.m_resources.GetDebugFont()->GetLineHeightPixels());
    // The first row is at the top, or one row above the bottom edge when bKeepBackBuffer is set: a
    // height of 768 and rows of 18 give 750.
    float y = bKeepBackBuffer ? static_cast<float>(H) - L : 0.0f;
    // Without an application or its system services the usage counts as 0. The row divides by
    // 1048576, so 157286400 bytes show as 150.0M.
    const uint64_t nBytes = m_game.m_pGameApp != nullptr && m_game.m_pGameApp->GetSystemServices() != nullptr
                                ? m_game.m_pGameApp->GetSystemServices()->GetProcessMemoryUsage()
                                : 0;
    m_pDebugTextLines->DrawDebugTextLine(
        Engine::CString::Format("fps %i  %.1lfM",
                                m_game.m_pGameApp != nullptr ? m_game.m_pGameApp->GetFramesLastSecond() : 0,
                                static_cast<double>(nBytes) / 1048576.0),
        0, kWhite, 1.0f, 0.0f, y);
    y += L;
    // Touch input gets the frame rate and memory row only; the pointer rows and both object lists
    // are left out.
    if (bTouch)
        return;
    m_pDebugTextLines->DrawDebugTextLine(
        Engine::CString::Format("%i,%i (%i,%i-%i,%i)", m_game.m_input.GetMousePos()[0], m_game.m_input.GetMousePos()[1],
                                m_game.m_input.GetMouseRect()[0], m_game.m_input.GetMouseRect()[1],
                                m_game.m_input.GetMouseRect()[2], m_game.m_input.GetMouseRect()[3]),
        0, kWhite, 1.0f, 0.0f, y);
    y += L;
    // The pointer as the inventory last saw it, in its own space, and the cell under it.
    const int32_t nInventoryX =
        m_game.m_windows.GetInventory() ? m_game.m_windows.GetInventory()->GetLastPointer().x : 0;
    const int32_t nInventoryY =
        m_game.m_windows.GetInventory() ? m_game.m_windows.GetInventory()->GetLastPointer().y : 0;
    const int32_t nCell = m_game.m_windows.GetInventory() ? m_game.m_windows.GetInventory()->GetHoveredCell() : -1;
    m_pDebugTextLines->DrawDebugTextLine(Engine::CString::Format("%i,%i    %i", nInventoryX, nInventoryY, nCell), 0,
                                         kWhite, 1.0f, 0.0f, y);
    y += L;
    if (m_game.m_chapter.GetCurrentLocation() != nullptr && m_game.m_chapter.GetCurrentLocation()->IsScenePlaying(true))
        m_pDebugTextLines->DrawDebugTextLine("Scene playing.", 0, kWhite, 1.0f, 0.0f, y);
    // The row is used up whether or not a scene plays, so the list below does not jump when one
    // starts or ends.
    y += L;
    for (const CQuestObject* pObject : m_game.m_frame.GetPointerList()) {
        // Stepping down before drawing leaves one blank row above the list. With rows of 18
        // starting at 0, the scene row is at 54 and the first name at 90.
        y += L;
        m_pDebugTextLines->DrawDebugTextLine(ObjectName(*pObject), 0, kWhite, 0.75f, 0.0f, y);
    }
    // The active objects start again from the top as a second list, drawn with text flags 2 where
    // the rows before use 0.
    y = 0.0f;
    for (const CQuestObject* pObject : m_game.m_frame.GetActiveObjects()) {
        // Magenta marks an active object whose place object has flag 8; an object without a place
        // object stays white.
        const bool bHidden = pObject->GetPlaceObject() != nullptr && pObject->GetPlaceObject()->GetObject().HasFlag(8);
        m_pDebugTextLines->DrawDebugTextLine(ObjectName(*pObject), 2, bHidden ? kMagenta : kWhite, 0.75f, 0.0f, y);
        y += L;
    }
}

void CPartDebugChecks::CheckInvisibleZones()
{
    Engine::CLogger& log = Engine::CLogger::GetInstance();
    log.BeginBlock("Check objects in invisible zones");
    int32_t W = 0;
    int32_t H = 0;
    m_game.GetBackBufferSize(W, H);
    // The chapter's first location is exempt from the check. In a chapter without locations the
    // pointer is null, and the comparison below then skips objects that have no location.
    CQuestLocationController* pLocation0 =
        m_game.m_chapter.GetLocations().empty() ? nullptr : m_game.m_chapter.GetLocations().front();
    for (const CQuestObject* pObject : m_game.m_chapter.GetQuestObjects()) {
        if (pObject->GetLocation() == pLocation0 || pObject->GetPlaceObject() == nullptr)
            continue;
        const Engine::Geometry::CIntRect r = PlaceSDK::PlaceObjectScreenRect(pObject->GetPlaceObject()->GetObject());
        const int32_t x1 = r.left, y1 = r.top, x2 = r.right, y2 = r.bottom;
        // Empty or inverted rectangles are skipped here, which also keeps OverlapPercent from
        // dividing by zero.
        if (!(x1 < x2 && y1 < y2))
            continue;
        const Engine::CString name = ObjectName(*pObject);
        // The comparisons demand a real overlap, which OverlapPercent relies on. An object
        // starting exactly at x 75 only touches the strip and is not logged.
        if (H > 0 && x1 < kInvisibleZone && x2 > 0 && y1 < H && y2 > 0)
            log.Printf("Object %s (%i%%) at left invisible part.", name.CStr(),
                       OverlapPercent(x1, y1, x2, y2, 0, kInvisibleZone, H));
        // This is a separate test and not an else, so a wide object can be logged for both sides.
        // With a width of 1024 the strip starts at 949, and an object from 900 to 1000 that lies
        // fully within the screen's height is logged with 51 percent.
        if (H > 0 && x1 < W && W - kInvisibleZone < x2 && y1 < H && y2 > 0)
            log.Printf("Object %s (%i%%) at right invisible part.", name.CStr(),
                       OverlapPercent(x1, y1, x2, y2, W - kInvisibleZone, W, H));
    }
    log.EndBlock();
}

void CPartDebugChecks::CheckObjectPlacement()
{
    Engine::CLogger& log = Engine::CLogger::GetInstance();
    log.BeginBlock("Check object place etc errors");
    for (const CQuestObject* pObject : m_game.m_chapter.GetQuestObjects()) {
        // Only inventory items that have a pickup picture are looked at; the flags tested are
        // those of the picture, not of the object in the place.
        if (!pObject->IsInventoryItem() || pObject->GetPickupPicture() == nullptr)
            continue;
        // Either of the two lowest flag bits is enough for the message, which does not tell which
        // one was set.
        if (pObject->GetPickupPicture()->GetObject().GetFlags() & 0x3)
            log.Printf("Pickup Object %s have FlipX or FlipY.", ObjectName(*pObject).CStr());
    }
    log.EndBlock();
}

void CPartDebugChecks::CheckSpriteFrames()
{
    Engine::CLogger& log = Engine::CLogger::GetInstance();
    log.BeginBlock("Check sprite frames errors");
    for (const CQuestObject* pObject : m_game.m_chapter.GetQuestObjects()) {
        PlaceSDK::CPlaceObjectInstance* pPlaceObject = pObject->GetPlaceObject();
        const Engine::CString name = ObjectName(*pObject);
        const int32_t nFrames = FrameCountOf(pPlaceObject);
        // Classic hidden objects are settled first and left with continue, so the rules for
        // inventory items below are not applied to them even if they are items too.
        if (pObject->IsClassicHiddenObject()) {
            if (pPlaceObject != nullptr && pPlaceObject->GetObject().HasSprite() && nFrames != 1 && nFrames != 2)
                log.Printf("HO   Object: %s (%i frames, should have 1 or 2)", name.CStr(), nFrames);
            continue;
        }
        if (!pObject->IsInventoryItem())
            continue;
        const Engine::CString sprite = SpriteNameOf(pPlaceObject);
        // The place is recognised by its file name. Without a place object or place file the
        // answer stays false, and the item is held to the rules for the other locations.
        bool bLocation0 = false;
        if (pPlaceObject != nullptr) {
            if (PlaceSDK::CPlaceFile* pPlace = pPlaceObject->GetPlaceFile())
                bLocation0 = std::strstr(pPlace->GetFileName().CStr(), "location0") != nullptr;
        }
        if (!bLocation0) {
            // An item with a counter owner needs 2 frames, other items 4, and in location0 the
            // number is 3 without asking for an owner. An item without a place object counts as 1
            // frame, so it is logged here too.
            if (pObject->GetCounterOwner() != nullptr) {
                if (nFrames != 2)
                    log.Printf("Part Object: %s (%s %i frames, should have 2: onLocation,Inventory)", name.CStr(),
                               sprite.CStr(), nFrames);
            } else if (nFrames != 4) {
                log.Printf("Inv  Object: %s (%s %i frames, should have 4: onLocation,Inventory,Shadow,toFind)",
                           name.CStr(), sprite.CStr(), nFrames);
            }
        } else if (nFrames != 3) {
            log.Printf("Loc0 Object: %s (%s %i frames, should have 3: Inventory,Shadow,toFind)", name.CStr(),
                       sprite.CStr(), nFrames);
        }
        // An item with no sprite file gives an empty name, which does not contain the text, so it
        // is logged as well.
        if (std::strstr(SpriteFileOf(pPlaceObject).CStr(), "items.spr") == nullptr)
            log.Printf("     Object: %s (%s sprite not in items.spr)", name.CStr(), sprite.CStr());
        int32_t w = 0;
        int32_t h = 0;
        if (IsSpriteTooSmall(pPlaceObject, w, h))
            log.Printf("     Object: %s (%s incorrect frame? sprite size to small: %ix%i)", name.CStr(), sprite.CStr(),
                       w, h);
        // The sizes are reused from the check above, which is harmless since they are printed only
        // after a true result. An item without a pickup picture passes, because a null object is
        // never too small.
        if (IsSpriteTooSmall(pObject->GetPickupPicture(), w, h))
            log.Printf("Pick Object: %s (%s incorrect frame? sprite size to small: %ix%i)", name.CStr(), sprite.CStr(),
                       w, h);
    }
    log.EndBlock();
}

void CPartDebugChecks::SaveLogicDocument(LogicSDK::CLogicDocument& document, const Engine::CString& fileName)
{
    // The folder is the developer's to make; without it there is no dump.
    const Engine::CString path = Engine::CString::Format("logic_check/%s", fileName.CStr());
    // An existing dump of the same name is overwritten, and binary mode keeps the serialized bytes
    // free of line end translation.
    FILE* pFile = std::fopen(path.CStr(), "wb");
    if (pFile == nullptr)
        return;
    CStdioFileStream stream(pFile, true);
    // The archive holds a pointer to the stream, so it must be declared after it: locals are
    // destroyed in reverse order, and the archive goes first.
    CArchive archive(&stream, true);
    document.Serialize(archive);
}

void CPartDebugChecks::DumpLogic()
{
    // Chapter ids count from 0 and file names from 1, so id 2 is written as chapter3.logic.
    const int32_t nChapter = m_game.m_nChapterId + 1;
    SaveLogicDocument(m_game.m_chapter.GetChapterLogic(), Engine::CString::Format("chapter%i.logic", nChapter));
    // Empty slots are skipped but keep their number. If only slots 0 and 2 of that chapter are
    // filled, the files are chapter3_ho1.logic and chapter3_ho3.logic.
    for (size_t i = 0; i < m_game.m_chapter.GetHOLogic().size(); ++i)
        if (m_game.m_chapter.GetHOLogic()[i])
            SaveLogicDocument(*m_game.m_chapter.GetHOLogic()[i],
                              Engine::CString::Format("chapter%i_ho%i.logic", nChapter, static_cast<int32_t>(i + 1)));
}
