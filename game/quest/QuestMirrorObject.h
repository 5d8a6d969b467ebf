#pragma once
// The mirror object: each click turns its sprite to the next frame, fades the picture of the old frame out and plays
// its sound. In reporting mode the picture of the new frame fades in and the puzzle open in the location hears
// whether the mirror now shows the expected picture.

#include "game/quest/QuestObject.h"

#include <vector>

class CQuestMirrorObject : public CQuestObject {
    QV_CLASS_TYPE_NODE(CQuestMirrorObject, CQuestObject)
public:
    // The mirror shows the drag cursor.
    explicit CQuestMirrorObject(CPartGame* pPartGame);
    ~CQuestMirrorObject() override;

    // Resolves the pictures at the first step; shown again after a dialog or re-activated, it checks its answer.
    void UpdateStep(double fTime, double fStep, bool bCurrent) override;
    // The next frame with the sound "cabinet_mirror", then the answer check.
    void OnClick(double fTime, double fStep) override;
    // The place object at the current frame.
    void Render(float fAlpha) override;
    bool HasCustomRender() const override { return true; }
    // The picture count from the sprite's frames (a place object that is no sprite, or a sprite without frames, is
    // refused) and "MirrorAnswer".
    void ReadObjectBlock() override;
    // The index, the pictures-hidden flag and the reporting flag. A load refuses an index past the pictures.
    bool Serialize(CArchive& ar) override;

    // Drops the picture's running fade and fades it in (0x08) or out (0x04) over the fade time; a null picture is
    // skipped.
    void FadePicture(CQuestObject* pPicture, bool bIn);
    CQuestObject* CurrentPicture() const;

    // One per frame, null where the block links no quest object; empty until the first step.
    const std::vector<CQuestObject*>& GetPictures() const { return m_pictures; }
    int32_t GetPictureCount() const { return m_nPictureCount; }
    // The frame shown.
    int32_t GetIndex() const { return m_nIndex; }
    // Only a save sets it: the mirror fades its pictures and reports to the puzzle.
    bool IsReporting() const { return m_bReporting; }
    bool ArePicturesHidden() const { return m_bPicturesHidden; }

private:
    void CheckAnswer();
    void HideAllPictures();

    std::vector<CQuestObject*> m_pictures;
    // Inactive since: the next active step checks the answer.
    bool m_bReactivate = false;
    bool m_bReporting = false;
    int32_t m_nPictureCount = 5;
    int32_t m_nIndex = 0;
    int32_t m_nAnswer = -1;
    float m_fFadeTime = 0.25f;
    bool m_bPicturesHidden = false;
};
