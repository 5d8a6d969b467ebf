#pragma once
// The player of the animation scenes of place files. Every owner of place files (the game part, each location and
// hidden-object scene, the chapter map, each mini-game) keeps one: it starts sub-scenes, updates the player once a
// frame with its own clock (seconds), asks whether a blocking scene plays and draws with each playback's fade factor.
// A playback sets its sub-scene's time from the owner's clock until its length has run out; it never wraps, and a
// finished playback leaves its last frame standing on the place.

#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "engine/reflection/TypeNode.h"
#include "sdk/place/PlaceQueries.h"

#include <cstdint>
#include <vector>

class CArchive;

namespace PlaceSDK {
class CPlaceFile;
class CPlaceFileHolder;
class CPlaceObjectInstance;
}  // namespace PlaceSDK

// What a start asks of a playback besides its sub-scene and times.
struct SScenePlayOptions {
    // False plays from the end to the start.
    bool bForward = true;
    // Counts for IsScenePlaying asked for blocking scenes only.
    bool bBlocks = false;
    // Seconds of fade-in and, for a playback that ends by itself, fade-out; 0 for none.
    float fFadeTime = 0.0f;
    // Plays only this interval of the sub-scene; null for the whole sub-scene.
    const PlaceSDK::CSceneIntervalRef* pInterval = nullptr;
    bool bHideInventoryObject = false;
    // Reported by CScenePlayer::Update when the playback leaves.
    bool bReturnInventoryObject = false;
    // The camera the scene brings, or null.
    PlaceSDK::CPlaceObjectInstance* pCamera = nullptr;
    // While the playback is listed, the owning location hides its inventory panel.
    bool bHideInventory = false;
};

class CScenePlayback : public Engine::CReferenced {
    QV_CLASS_TYPE_NODE(CScenePlayback, Engine::CReferenced)

public:
    enum EState : int32_t {
        // Never ends by itself and does not count as playing.
        STATE_BACKGROUND = 0,
        // Ends once its length has run out.
        STATE_ONCE = 1,
        // Never ends by itself.
        STATE_ENDLESS = 2,
    };

    // Sets the sub-scene to the time the owner's clock gives (nothing for a start still to come) and lists its place
    // as touched; a once playback past its length, or a fade to its end that ran out, is finished.
    void Update(double fNow, double fDt, std::vector<PlaceSDK::CPlaceFile*>& touched);
    // Puts the sub-scene at its end (base + length) with the sprite frames of that time, clears and hides the
    // particle emitters the sub-scene animates, and marks the playback finished.
    void Finish();
    // The drawing factor: 1 for a background playback or without fade time; else the fade-in, then for a once
    // playback the fade-out, each 0..1; while fading to its end, the part of the fade-to-end time still left (0
    // when that time is 0).
    float GetFadeFactor() const;
    // The sub-scene name as the place's time setters take it: null for the whole scene.
    const char* GetSubSceneName() const { return m_name.IsEmpty() ? nullptr : m_name.CStr(); }
    // The time the scene stands at for a time into the playback: from the interval's start, backwards when not
    // forward.
    double GetSceneTime(double fElapsed) const;

    int32_t GetState() const { return m_nState; }
    // Empty for the whole scene of the place.
    const Engine::CString& GetName() const { return m_name; }
    const Engine::CWeakPtr<PlaceSDK::CPlaceFile>& GetPlaceFile() const { return m_pPlaceFile; }
    double GetStartTime() const { return m_fStartTime; }
    double GetLength() const { return m_fLength; }
    int32_t GetId() const { return m_nId; }
    bool IsFinished() const { return m_bFinished; }
    bool IsForward() const { return m_bForward; }
    // Counts for IsScenePlaying asked for blocking scenes only.
    bool IsBlocking() const { return m_bBlocks; }
    float GetFadeTime() const { return m_fFadeTime; }
    // The owner's clock value of the last update.
    double GetLastUpdateTime() const { return m_fLastUpdateTime; }
    bool HidesInventoryObject() const { return m_bHideInventoryObject; }
    bool ReturnsInventoryObject() const { return m_bReturnInventoryObject; }
    bool IsFadingToEnd() const { return m_bFadingToEnd; }
    float GetFadeToEndTime() const { return m_fFadeToEndTime; }
    float GetFadeToEndRemaining() const { return m_fFadeToEndRemaining; }
    // Plays only the interval.
    bool HasInterval() const { return m_bHasInterval; }
    const PlaceSDK::CSceneIntervalRef& GetInterval() const { return m_interval; }
    PlaceSDK::CPlaceObjectInstance* GetCamera() const { return m_pCamera; }
    bool HidesInventory() const { return m_bHideInventory; }

private:
    // The player starts, ends, saves and loads its playbacks.
    friend class CScenePlayer;

    int32_t m_nState = STATE_ONCE;
    // Empty for the whole scene of the place.
    Engine::CString m_name;
    Engine::CWeakPtr<PlaceSDK::CPlaceFile> m_pPlaceFile;
    double m_fStartTime = 0.0;
    double m_fLength = 0.0;
    int32_t m_nId = 0;
    bool m_bFinished = false;
    bool m_bForward = true;
    bool m_bBlocks = false;
    float m_fFadeTime = 0.0f;
    double m_fLastUpdateTime = 0.0;
    bool m_bHideInventoryObject = false;
    bool m_bReturnInventoryObject = false;
    bool m_bFadingToEnd = false;
    float m_fFadeToEndTime = 0.0f;
    float m_fFadeToEndRemaining = 0.0f;
    bool m_bHasInterval = false;
    PlaceSDK::CSceneIntervalRef m_interval;
    PlaceSDK::CPlaceObjectInstance* m_pCamera = nullptr;
    bool m_bHideInventory = false;
};

class CScenePlayer : public Engine::CReferenced {
    QV_CLASS_TYPE_NODE(CScenePlayer, Engine::CReferenced)

public:
    explicit CScenePlayer(PlaceSDK::CPlaceFileHolder* pPlaceFiles = nullptr);
    ~CScenePlayer() override;

    // Starts the sub-scene of the name (exact) in the state, showing its first frame at once, and returns the new
    // playback's id (one more than the highest listed). With an interval the length is the interval's. Throws
    // "Scene '%s' not found in Place file '%s'" when the place's scene lacks it; the list is then unchanged.
    int32_t PlaySceneByName(int32_t nState, PlaceSDK::CPlaceFile& place, const Engine::CString& name,
                            const SScenePlayOptions& options, double fStartTime, double fLength);
    // The start of action blocks: the sub-scene's whole playing time, cut to the limit when one is set and shorter,
    // once or endless; the id becomes the last started one. Throws "Cant find scene '%s' in '%s'" when the place's
    // scene lacks the sub-scene.
    int32_t PlayScene(const Engine::CString& name, PlaceSDK::CPlaceFile& place, bool bEndless, bool bLimit,
                      double fLimit, const SScenePlayOptions& options, double fStartTime);
    // Updates every playback in order. Without a list of the caller's, the places they touched get their sprite
    // frames, instances and (when asked) particle emitters updated here; with one the caller updates them. Then the
    // finished playbacks leave, all in this call; bReturnInventoryObject tells whether one of them had that option.
    void Update(bool bUpdateEmitters, std::vector<PlaceSDK::CPlaceFile*>* pPlaceFiles, bool& bReturnInventoryObject,
                double fNow, double fDt);
    // A once or endless playback is listed (with blocks set, when only blocking ones are asked for).
    bool IsScenePlaying(bool bBlockingOnly) const;
    // Drops every once playback unfinished: its scene stays at its current frame.
    void RemoveRunningScenes();
    // Finishes every once playback; they leave at the next update.
    void FinishRunningScenes();
    // Finishes and drops at once the first playback, not a background one, of the sub-scene on the place.
    void UpdateSceneToEnd(const Engine::CString& name, const PlaceSDK::CPlaceFile* pPlace);
    // The first playback, not a background one, of the sub-scene on the place ends once the fade time has passed.
    void FadeSceneToEnd(const Engine::CString& name, const PlaceSDK::CPlaceFile* pPlace, float fFadeTime);
    // Puts the sub-scene at the end of its playing time, or of its interval of that name (any case) when one is
    // named, without listing a playback. Nothing for a sub-scene the place lacks; an interval it lacks throws the
    // sub-scene's error.
    void SetSceneToEnd(const Engine::CString& name, PlaceSDK::CPlaceFile& place, const Engine::CString& intervalName);
    bool HasFlaggedScene() const;
    // The camera of the first playback that has one, or null.
    PlaceSDK::CPlaceObjectInstance* GetSceneCamera() const;
    Engine::CRefPtr<CScenePlayback> GetPlayback(int32_t nIndex) const;
    int32_t GetPlaybackCount() const { return static_cast<int32_t>(m_playbacks.size()); }
    // The id of the last PlayScene; -1 before the first and after a playback left in Update.
    int32_t GetLastId() const { return m_nLastId; }

    // Saves the playbacks of the place (those of other places stay out) with the last started id, or, loading,
    // puts the saved ones in their place: each sub-scene, interval and camera object must be the place's, else
    // "Scene '%s' not found in Place file '%s'" or the place's object error; every count is checked against the
    // bytes left first.
    void Serialize(CArchive& ar, PlaceSDK::CPlaceFile& place);

    static void AddTouchedPlaceFile(std::vector<PlaceSDK::CPlaceFile*>& list, PlaceSDK::CPlaceFile* pPlace);
    // What a place whose scenes were set needs at the time: its sprite frames and instances and, when asked, its
    // particle emitters brought up to it.
    static void RefreshPlaceFile(PlaceSDK::CPlaceFile& place, double fNow, double fDt, bool bUpdateEmitters);

private:
    // The first listed playback, not a background one, of the sub-scene on the place; -1 when none.
    int32_t FindRunning(const Engine::CString& name, const PlaceSDK::CPlaceFile* pPlace) const;

    Engine::CWeakPtr<PlaceSDK::CPlaceFileHolder> m_pPlaceFiles;
    std::vector<Engine::CRefPtr<CScenePlayback>> m_playbacks;
    int32_t m_nLastId = -1;
};
