// Aids for the people who build the chapters: the three checks of the level data that log what they find (objects
// in the screen's invisible strips, flipped pickup pictures, sprite frame counts) and the dump of the chapter's logic
// documents.

#include "engine/app/GameApplication.h"
#include "engine/core/Archive.h"
#include "engine/core/Logger.h"
#include "engine/core/StdioFileStream.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/TextRenderer.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "game/part/PartGame.h"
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

// The strips at the screen's sides that some screens do not show.
constexpr int32_t kInvisibleZone = 75;

// Prefers the name of the placed object, because that is what a level builder can look up in the
// place data. The quest object's own name stands in when nothing is placed for it.
Engine::CString ObjectName(const CQuestObject& object)
{
    if (object.GetPlaceObject() != nullptr)
        return object.GetPlaceObject()->GetObject().GetName();
    return object.GetName();
}

// The percent of the object's area inside the zone.
int32_t OverlapPercent(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t zx1, int32_t zx2, int32_t H)
{
    // The area is the divisor, so the caller must pass a rectangle with positive width and height.
    // Widening before the multiplication keeps the product out of 32-bit overflow.
    const int64_t area = static_cast<int64_t>(x2 - x1) * (y2 - y1);
    // Both factors are positive only if the rectangle really meets the zone, which
    // CheckInvisibleZones tests before it calls. Parts above or below the screen count in the area
    // but not in the overlap. For x 50 to 150, y 0 to 100 and the zone 0 to 75 on a taller screen,
    // the overlap is 25 * 100 = 2500 of 10000, so 25.
    const int64_t overlap =
        static_cast<int64_t>(std::min(x2, zx2) - std::max(x1, zx1)) * (std::min(y2, H) - std::max(y1, 0));
    // The cast drops the fraction, so an object that barely touches the zone can be logged with
    // 0%.
    return static_cast<int32_t>(static_cast<double>(overlap) * 100.0 / static_cast<double>(area));
}

// The sprite object of a place object, or null.
PlaceSDK::CPlaceSpriteInstance* SpriteOf(PlaceSDK::CPlaceObjectInstance* pObject)
{
    // A dynamic_cast of a null pointer yields null, so callers may pass a missing place object and
    // need only one test on the result.
    return dynamic_cast<PlaceSDK::CPlaceSpriteInstance*>(pObject);
}

// The frame records of the object's animation; 1 without one.
int32_t FrameCountOf(PlaceSDK::CPlaceObjectInstance* pObject)
{
    // A missing object and one without a sprite both count as a single frame. An inventory item
    // with no place object therefore still gets reported by the frame checks that expect 2, 3 or
    // 4.
    if (pObject == nullptr || !pObject->GetObject().HasSprite())
        return 1;
    return std::max(1, pObject->GetObject().GetSpriteFrameCount());
}

Engine::CString SpriteNameOf(PlaceSDK::CPlaceObjectInstance* pObject)
{
    PlaceSDK::CPlaceSpriteInstance* pSprite = SpriteOf(pObject);
    // Any link of the chain from place object to sprite may be absent, so each is tested before
    // the next is followed. The name is used only as text in the log lines.
    if (pSprite == nullptr || pSprite->m_pSpriteInstance == nullptr || pSprite->m_pSpriteInstance->m_pSprite == nullptr)
        return Engine::CString();
    return pSprite->m_pSpriteInstance->m_pSprite->m_Name;
}

Engine::CString SpriteFileOf(PlaceSDK::CPlaceObjectInstance* pObject)
{
    PlaceSDK::CPlaceSpriteInstance* pSprite = SpriteOf(pObject);
    if (pSprite == nullptr || pSprite->m_pSpriteInstance == nullptr ||
        pSprite->m_pSpriteInstance->m_pSprFile == nullptr)
        return Engine::CString();
    return pSprite->m_pSpriteInstance->m_pSprFile->GetFileName();
}

// Only the width decides: 10 is reported, 11 passes, whatever the height. The height is filled in
// for the log line. Without a sprite instance the result is false and both outputs keep their
// former values, so they are meaningful only after true.
bool IsSpriteTooSmall(PlaceSDK::CPlaceObjectInstance* pObject, int32_t& nWidth, int32_t& nHeight)
{
    PlaceSDK::CPlaceSpriteInstance* pSprite = SpriteOf(pObject);
    if (pSprite == nullptr || pSprite->m_pSpriteInstance == nullptr)
        return false;
    Engine::Graphics::SpriteFrameSize(-1, *pSprite->m_pSpriteInstance, nWidth, nHeight);
    return nWidth <= 10;
}

}  // namespace

void CPartDebugChecks::CheckInvisibleZones()
{
    Engine::CLogger& log = Engine::CLogger::GetInstance();
    log.BeginBlock("Check objects in invisible zones");
    int32_t W = 0;
    int32_t H = 0;
    m_game.GetBackBufferSize(W, H);
    // The first location is left out of this check. With no locations the pointer is null, and the
    // comparison below then skips the objects that have no location.
    CQuestLocationController* pLocation0 =
        m_game.m_chapter.GetLocations().empty() ? nullptr : m_game.m_chapter.GetLocations().front();
    for (const CQuestObject* pObject : m_game.m_chapter.GetQuestObjects()) {
        if (pObject->GetLocation() == pLocation0 || pObject->GetPlaceObject() == nullptr)
            continue;
        const Engine::Geometry::CIntRect r = PlaceSDK::PlaceObjectScreenRect(pObject->GetPlaceObject()->GetObject());
        const int32_t x1 = r.left, y1 = r.top, x2 = r.right, y2 = r.bottom;
        // Drops empty and inverted rectangles, which also keeps the area in OverlapPercent above
        // zero.
        if (!(x1 < x2 && y1 < y2))
            continue;
        const Engine::CString name = ObjectName(*pObject);
        // These are strict overlap tests, so an object lying wholly off the screen or just
        // touching the strip's edge is not logged. The two strips are tested independently, and an
        // object as wide as the screen appears in both lines.
        if (H > 0 && x1 < kInvisibleZone && x2 > 0 && y1 < H && y2 > 0)
            log.Printf("Object %s (%i%%) at left invisible part.", name.CStr(),
                       OverlapPercent(x1, y1, x2, y2, 0, kInvisibleZone, H));
        // With W = 1024 the right strip runs from 949 to 1024. An object from x 900 to 1000, fully
        // inside the screen's height, has 51 of its 100 columns there and is logged with 51%.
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
        if (!pObject->IsInventoryItem() || pObject->GetPickupPicture() == nullptr)
            continue;
        // Either one of the two lowest flag bits is enough for a report.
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
        // Classic hidden objects are judged by their frame count alone. The continue keeps them
        // out of the item checks below, even if they are inventory items too.
        if (pObject->IsClassicHiddenObject()) {
            if (pPlaceObject != nullptr && pPlaceObject->GetObject().HasSprite() && nFrames != 1 && nFrames != 2)
                log.Printf("HO   Object: %s (%i frames, should have 1 or 2)", name.CStr(), nFrames);
            continue;
        }
        if (!pObject->IsInventoryItem())
            continue;
        const Engine::CString sprite = SpriteNameOf(pPlaceObject);
        // The place file's name decides this, not the quest object's location. An item without a
        // place object or place file is held to the rules for the other locations.
        bool bLocation0 = false;
        if (pPlaceObject != nullptr) {
            if (PlaceSDK::CPlaceFile* pPlace = pPlaceObject->GetPlaceFile())
                bLocation0 = std::strstr(pPlace->GetFileName().CStr(), "location0") != nullptr;
        }
        if (!bLocation0) {
            // An item with a counter owner is one part of a counted set and needs just 2 frames,
            // while any other item needs 4. In location0 this distinction is not made and 3 frames
            // are expected of both.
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
        // The checks from here on apply to every item that got this far, whatever its frame count,
        // so one object can produce several log lines.
        if (std::strstr(SpriteFileOf(pPlaceObject).CStr(), "items.spr") == nullptr)
            log.Printf("     Object: %s (%s sprite not in items.spr)", name.CStr(), sprite.CStr());
        int32_t w = 0;
        int32_t h = 0;
        if (IsSpriteTooSmall(pPlaceObject, w, h))
            log.Printf("     Object: %s (%s incorrect frame? sprite size to small: %ix%i)", name.CStr(), sprite.CStr(),
                       w, h);
        // Reuses w and h, which is fine because they are printed only when the call returns true
        // and has just filled them.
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
    // Mode "wb" empties an existing file, so each dump replaces the previous one of the same name.
    FILE* pFile = std::fopen(path.CStr(), "wb");
    if (pFile == nullptr)
        return;
    CStdioFileStream stream(pFile, true);
    // The archive works on the stream's address and must be declared after it: locals are
    // destroyed in reverse order, so the archive goes first, while the stream still exists.
    CArchive archive(&stream, true);
    document.Serialize(archive);
}

void CPartDebugChecks::DumpLogic()
{
    // File names count from 1: chapter id 2 gives chapter3.logic.
    const int32_t nChapter = m_game.m_nChapterId + 1;
    SaveLogicDocument(m_game.m_chapter.GetChapterLogic(), Engine::CString::Format("chapter%i.logic", nChapter));
    // Empty slots are skipped but keep their number, so a file name always points back to its
    // slot. With chapter id 2 and only the second slot filled, the one file written here is
    // chapter3_ho2.logic.
    for (size_t i = 0; i < m_game.m_chapter.GetHOLogic().size(); ++i)
        if (m_game.m_chapter.GetHOLogic()[i])
            SaveLogicDocument(*m_game.m_chapter.GetHOLogic()[i],
                              Engine::CString::Format("chapter%i_ho%i.logic", nChapter, static_cast<int32_t>(i + 1)));
}
