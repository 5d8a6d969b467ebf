#pragma once
// What the chapter's own dialogs (the chapter map and the tutorial) ask of the chapter that shows them: its
// application, settings and files, its view, its sounds, and the marks they leave for its guidance.

#include "engine/core/Matrix23.h"
#include "engine/core/Referenced.h"

#include <cstdint>

namespace Engine {
class CGameApplication;
}
namespace Engine::Graphics {
class CFont;
class CSprFile;
}  // namespace Engine::Graphics
namespace PlaceSDK {
class CPlaceFileHolder;
class CPlaceObjectInstance;
}  // namespace PlaceSDK

class CQuestTutorial;

class IChapterDialogHost {
public:
    virtual ~IChapterDialogHost() = default;

    // The application; null for a chapter made without one.
    virtual Engine::CGameApplication* GetGameApplication() const = 0;
    // The game setting's value (a missing one throws the settings' message).
    virtual double GetSetting(const char* pName) const = 0;
    // Touch input is on.
    virtual bool IsTouchInput() const = 0;
    // The application's debug auto-play is on.
    virtual bool IsAutoPlayActive() const = 0;
    // The chapter's id, from 0.
    virtual int32_t GetChapterId() const = 0;
    // The chapter's place files.
    virtual Engine::CRefPtr<PlaceSDK::CPlaceFileHolder> GetPlaceFileManager() = 0;
    // The chapter's tutorial; null without one.
    virtual Engine::CRefPtr<CQuestTutorial> GetTutorial() = 0;
    // The design-to-screen transform of the chapter's view.
    virtual const Engine::Geometry::CMatrix23& GetDesignToScreen() const = 0;
    // The chapter's common sprite file; null before it is loaded.
    virtual Engine::Graphics::CSprFile* GetCommonSpriteFile() const = 0;
    virtual Engine::CRefPtr<Engine::Graphics::CFont> GetDialogFont() const = 0;
    // Plays the interface sound of the name.
    virtual void PlayInterfaceSound(const char* pName) = 0;
    // The chapter's locations: how many, the map marker of one (null when it has none), the current one's position
    // (-1 when none is current).
    virtual int32_t GetLocationCount() const = 0;
    virtual PlaceSDK::CPlaceObjectInstance* GetLocationMapMarker(int32_t nIndex) const = 0;
    virtual int32_t GetCurrentLocationIndex() const = 0;
    // The map's marks: where the tutorial's hint window points for a map location, and that a location was taken.
    virtual void SetHintAnchor(int32_t x, int32_t y) = 0;
    virtual void OnMapLocationClicked() = 0;
    // The tutorial's view step puts its balloon at the screen's origin.
    virtual void PutTutorialBalloonAtOrigin() = 0;
};
