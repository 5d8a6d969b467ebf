#pragma once
// The chapter map: the chapter's locations on a picture, the ones the player may travel to named on plates, the
// finished ones stamped, newly reachable ones popping in. The game part opens it (resets it, sets each location's
// active flag and count, starts the appearances and the fade-in), feeds it the pointer, draws it and saves it; the
// map reports the clicked location and fades out.

#include "engine/core/Matrix23.h"
#include "engine/core/Point.h"
#include "engine/core/Polyline.h"
#include "engine/core/Rect.h"
#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "engine/scene/Tween.h"

#include <cstdint>
#include <vector>

class CArchive;
class IChapterDialogHost;
class CScenePlayer;
class CTweenGroup;

namespace PlaceSDK {
class CPlaceFile;
class CPlaceObject;
}  // namespace PlaceSDK

// One object of the map place's layer "locations".
class CChapterMapLocation : public Engine::CReferenced {
public:
    CChapterMapLocation(PlaceSDK::CPlaceObject* pObject, int32_t nGameLocation);
    ~CChapterMapLocation() override;

    // The point lies in the object's screen rectangle and, when the object has a shape, inside its outline.
    bool IsInArea(int32_t x, int32_t y) const;
    // The pop-in's progress (elapsed over duration); 1 without one.
    float GetAppearProgress() const;

    PlaceSDK::CPlaceObject* GetObject() const { return m_pObject; }
    int32_t GetGameLocation() const { return m_nGameLocation; }
    bool IsActive() const { return m_bActive; }
    int32_t GetCount() const { return m_nCount; }
    bool IsComplete() const { return m_bComplete; }
    float GetCompleteTime() const { return m_fCompleteTime; }
    // A pop-in is under way (or waits for its delay).
    bool IsAppearing() const { return static_cast<bool>(m_pAppear); }
    // The location was finished: its stamp appears on the map from now on.
    void MarkComplete() { m_bComplete = true; }
    // Whether the player may travel there (else its plate is the disabled one) and the count on its plate. Nothing in
    // the game sets them yet: every location stays active with a count of 0; the tests set them.
    void SetTravelState(bool bActive, int32_t nCount)
    {
        m_bActive = bActive;
        m_nCount = nCount;
    }

private:
    friend class CChapterMap;

    // Not owned: the map place holds it.
    PlaceSDK::CPlaceObject* m_pObject;
    // The chapter location whose map marker this object is; -1 when none.
    int32_t m_nGameLocation;
    bool m_bActive = true;
    int32_t m_nCount = 0;
    bool m_bComplete = false;
    // Seconds since the stamp appeared, 0 to 10.
    float m_fCompleteTime = 0.0f;
    bool m_bAppearPending = false;
    int32_t m_nAppearIndex = -1;
    Engine::CRefPtr<Engine::CTweenFloatBase> m_pAppear;
    Engine::Geometry::CIntRect m_rcArea;
    bool m_bHasPolygon = false;
    Engine::Geometry::CPolyline m_polygon;
};

class CChapterMap : public Engine::CReferenced {
public:
    // Without a place, or with a place without the layer "locations", the map has no locations. With it, the
    // layers "names" and "locations_pic" must hold one object per location: a missing one throws the place's
    // lookup message, another count "Map place '%s' does not fit its locations". The initial highlight is
    // "map_location_min_scale".
    CChapterMap(IChapterDialogHost* pHost, PlaceSDK::CPlaceFile* pPlace);
    ~CChapterMap() override;

    IChapterDialogHost* GetHost() const { return m_pHost; }
    PlaceSDK::CPlaceFile* GetPlace() const { return m_pPlace.Get(); }

    // On opening and closing: no click, no automatic pick, no scene, every highlight at rest at 0.
    void ResetHighlights();
    // The map fades in on the group's clock over GetFadeTime (with touch input after as long a delay).
    void StartFadeIn(Engine::CRefPtr<Engine::CTweenNode> pGroup);
    // The location pops in on the group's clock after the delay, with its sound and its scene "location%i".
    void StartAppear(int32_t nIndex, Engine::CRefPtr<Engine::CTweenNode> pGroup, double dDuration, double dDelay);
    // 0.1 in automatic play, else "map_fade_time".
    float GetFadeTime() const;
    // The location of the place object; null when none.
    CChapterMapLocation* FindLocation(const PlaceSDK::CPlaceObject* pObject) const;
    // One step while the map is open: scenes, pop-ins, the fade after a click, hovering and highlights. Freeze
    // holds every highlight and stamp still.
    void Update(int32_t x, int32_t y, bool bFreeze, double fTime, double fStep);
    // The hovered location is taken: it sounds, the map fades out and the tutorial hears of it. Nothing when a click
    // was taken already or nothing is hovered.
    void OnClick();
    // The map at its opacity: background, pictures of lit locations, title, name plates with names and counts,
    // stamps, the tutorial layer and, with touch input, the black of the fade.
    void Render();
    // A location's point on screen through the game part's view matrix, rounded half up.
    Engine::Geometry::CPoint GetLocationScreenPos(int32_t nIndex) const;
    // One byte per location, its complete flag; a complete location read back shows its stamp whole at once.
    virtual void Serialize(CArchive& archive);

    const std::vector<Engine::CRefPtr<CChapterMapLocation>>& GetLocations() const { return m_locations; }
    // Each location's highlight, 0 to 1.
    const std::vector<float>& GetHighlights() const { return m_highlights; }
    // The hovered location's index + 1; -1 when none.
    int32_t GetHovered() const { return m_nHovered; }
    // A location was taken; the hovered number taken (index + 1); the fade after the click has run out.
    bool IsClicked() const { return m_bClicked; }
    int32_t GetClickedLocation() const { return m_nClickedLocation; }
    bool IsClosed() const { return m_bClosed; }
    CScenePlayer* GetScenePlayer() const { return m_pScenePlayer.Get(); }

private:
    int32_t m_nCurrentIndex = 0;
    int32_t m_nAutoSelection = -1;
    Engine::CRefPtr<Engine::CTweenFloatBase> m_pFade;
    // Each location's name plate as last drawn; empty for a location without a plate.
    std::vector<Engine::Geometry::CIntRect> m_nameRects;
    bool m_bMainStarted = false;
    Engine::CRefPtr<CScenePlayer> m_pScenePlayer;
    bool m_bClicked = false;
    bool m_bClosed = false;
    bool m_bAutoSelected = false;
    int32_t m_nHovered = -1;
    int32_t m_nClickedLocation = 0;
    std::vector<Engine::CRefPtr<CChapterMapLocation>> m_locations;
    std::vector<float> m_highlights;
    std::vector<bool> m_rising;
    std::vector<bool> m_falling;
    Engine::CRefPtr<CTweenGroup> m_pTweens;

protected:
    // The drawing steps of Render: whole layers, a location's picture, plates (three-piece strips stretched over
    // the rectangle), texts centred in their box, the completion stamp scaled about its point, the black overlay.
    // The pop-in transform, about a point, is in force between BeginPop and EndPop.
    virtual void DrawLayer(const char* pName, float fAlpha);
    virtual void DrawPicture(int32_t nIndex, float fAlpha);
    virtual void DrawPlate(const char* pSprite, const Engine::Geometry::CIntRect& rect, float fAlpha);
    virtual void DrawText(const Engine::CString& text, const Engine::Geometry::CIntRect& box, float fAlpha);
    virtual void DrawStamp(float x, float y, float fScale, float fAlpha);
    virtual void DrawOverlay(float fAlpha);
    virtual void BeginPop(float x, float y, float fScale, float fAngle);
    virtual void EndPop();
    // The width of the text in the dialog font laid out in a box 1024 pixels wide.
    virtual float MeasureText(const Engine::CString& text) const;
    // The height of the common sprite (the "location_name" plate for touch hovering).
    virtual int32_t GetSpriteHeight(const char* pName) const;

private:
    struct SSizes;
    SSizes GetSizes() const;
    bool IsTouch() const;
    bool IsAutoPlay() const;
    float GetSetting(const char* pName) const;
    const Engine::CString& GetText(const Engine::CString& id) const;
    // The index of the next active location after the one given, in cyclic order; -1 when none is active.
    int32_t NextActive(int32_t nAfter) const;
    void RenderNames(float a);

    IChapterDialogHost* m_pHost;
    Engine::CRefPtr<PlaceSDK::CPlaceFile> m_pPlace;
    Engine::Geometry::CMatrix23 m_savedTransform;
};
