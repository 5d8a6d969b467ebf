#pragma once
// The lamp memory game: a row of lamps, each with a cord and a note. The game plays a sequence (one lamp after
// another lights up and sounds its note); the player repeats it by pulling the cords in the same order. A wrong cord
// replays the same sequence; a completed one is followed by the next. After the last sequence the sub-scene
// "boomzzz" plays with an explosion and the game is won.
//
// The scene place holds the cords in the layer "Objects" (the n-th cord goes with "lamp%d" of "Lamp" and
// "Lamp_light", "cord%d" of "stroke", "cord%d_stroke_green" of "stroke_green" and "cord%d_stroke_red" of
// "stroke_red", each layer optional), the layer "bg" with its object "clip", optionally the layer "sprites", one
// sub-scene per stroke object named like it and the sub-scene "boomzzz". The settings "sequence_play_speed",
// "iterations", "first_items_to_find_count" and "sequence_type" (0: each sequence repeats the one before and adds a
// note; 1: new random notes; 2: the notes of "sequence%i_note_num" and "sequence%i_note%i") shape the sequences.

#include "engine/core/Polyline.h"
#include "game/minigames/MiniGame.h"

#include <cstdint>
#include <vector>

namespace Engine::Graphics {
class CDrawContext;
}

namespace PlaceSDK {
class CPlaceObject;
}

class CMiniGameMemory : public CMiniGame {
    QV_CLASS_TYPE_NODE(CMiniGameMemory, CMiniGame)

public:
    // The game's own steps.
    enum EStep : int32_t {
        STEP_PLAYER = 0,
        STEP_START = 1,
        STEP_PLAYBACK = 2,
        STEP_PAUSE = 4,
        STEP_FINAL = 5,
        STEP_DONE = 6,
    };

    class CSequence : public Engine::CReferenced {
        QV_CLASS_TYPE_NODE(CSequence, Engine::CReferenced)

    public:
        explicit CSequence(std::vector<int32_t> notes);
        // Back to its first note.
        void Restart();

        // Lamp indices in order.
        std::vector<int32_t> m_notes;
        // The lamp to pull next and its place in the notes.
        int32_t m_nExpected = 0;
        int32_t m_nPosition = 0;
    };

    class CLamp : public Engine::CReferenced {
        QV_CLASS_TYPE_NODE(CLamp, Engine::CReferenced)

    public:
        CLamp(CMiniGameMemory* pGame, int32_t nIndex, PlaceSDK::CPlaceObject* pCord, PlaceSDK::CPlaceObject* pLight,
              PlaceSDK::CPlaceObject* pLamp, PlaceSDK::CPlaceObject* pStroke, PlaceSDK::CPlaceObject* pGreen,
              PlaceSDK::CPlaceObject* pRed, float fPlaySpeed);

        // The light rises or falls, the highlight glows or fades, the cord's sub-scene follows its tween.
        void Update();
        // Without a flash and a running glow: a tween up from dark or down from full, after the pending delay,
        // which it consumes.
        void SetGlow(bool bOn, float fDuration);
        void FlashGreen();
        void FlashRed();
        // Plays the cord's sub-scene unless it runs.
        void PullCord();
        void Draw(Engine::Graphics::CDrawContext& context);

        PlaceSDK::CPlaceObject* m_pCord;
        PlaceSDK::CPlaceObject* m_pLight;
        PlaceSDK::CPlaceObject* m_pLamp;
        PlaceSDK::CPlaceObject* m_pStroke;
        PlaceSDK::CPlaceObject* m_pGreen;
        PlaceSDK::CPlaceObject* m_pRed;
        CMiniGameMemory* m_pGame;
        int32_t m_nX = 0;
        int32_t m_nY = 0;
        int32_t m_nIndex = 0;
        bool m_bLit = false;
        bool m_bDimming = false;
        float m_fLight = 0.0f;
        float m_fGlow = 0.0f;
        // Consumed by the next light or glow tween.
        float m_fDelay = 0.0f;
        bool m_bPlaying = false;
        bool m_bGreenFlash = false;
        bool m_bRedFlash = false;
        float m_fPlaySpeed = 0.0f;
        Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pLightTween;
        Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pGlowTween;
        Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pCordTween;
        Engine::Geometry::CPolyline m_outline;
    };

    explicit CMiniGameMemory(Engine::CGameApplication* pApp);
    ~CMiniGameMemory() override;

    // Throws "CMiniGameMemory::Load(...) : FAILED : Layer 'Objects' is empty" without cords and
    // "CMiniGameMemory::Load(...) : FAILED : Invalid sequences" for an unknown "sequence_type", no sequence, a
    // sequence without notes or a note outside the lamps; a missing "boomzzz" or stroke sub-scene throws "Can't find
    // child '%s' in place group object".
    void Load() override;
    void StepUpdate(double fTime, double fStep) override;
    void Render() override;
    // The base's, then the lamps go and the music is no longer kept.
    void CloseDialogs() override;

    void StartPlayback();
    void HandlePlayerInput();
    // The pull of the lamp was the expected one; a completed sequence moves on to the next or to the final scene.
    bool CheckNote(int32_t nIndex);
    void PlayNoteSound(int32_t nIndex);
    // The final tween over the sub-scene's play time.
    void PlaySceneByName(const Engine::CString& name);
    // The sub-scenes of the name follow the final tween; once it has run out the game completes (when asked) and
    // takes the next step.
    void AdvanceScene(const Engine::CString& name, int32_t nNextStep, bool bComplete);

    // The lamps in the order of their cords; none once the game has closed.
    const std::vector<Engine::CRefPtr<CLamp>>& GetLamps() const { return m_lamps; }
    const std::vector<Engine::CRefPtr<CSequence>>& GetSequences() const { return m_sequences; }
    // The game's own step (EStep) and the sequence being played or asked for.
    int32_t GetStep() const { return m_nStep; }
    int32_t GetCurrentSequence() const { return m_nCurrentSequence; }

private:
    void BuildSequences(int32_t nLamps);

    std::vector<Engine::CRefPtr<CLamp>> m_lamps;
    std::vector<Engine::CRefPtr<CLamp>> m_playback;
    int32_t m_nPlaybackIndex = 0;
    int32_t m_nCurrentSequence = 0;
    float m_fTimer = 0.0f;
    // Left, top, right, bottom.
    int32_t m_anClip[4] = {};
    Engine::CString m_finalScene;
    Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pFinalTween;
    std::vector<Engine::CRefPtr<CSequence>> m_sequences;
    int32_t m_nStep = STEP_START;
};
