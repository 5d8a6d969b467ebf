/*
 * Answers the dialogs' questions by passing each call on to the game part, either directly or
 * through its environment, chapter, resources, spaces or guidance. Nothing is cached here, so
 * every answer reflects the game part's state at the moment of the call. The last three methods
 * run the other way and record in the guidance what the dialogs report.
 */
#include "game/part/PartDialogHost.h"

#include "game/dialogs/QuestTutorial.h"
#include "game/part/PartGame.h"
#include "game/quest/QuestLocationController.h"

Engine::CGameApplication* CPartDialogHost::GetGameApplication() const { return m_part.GetGameApplication(); }

double CPartDialogHost::GetSetting(const char* pName) const { return m_part.GetSetting(pName); }

bool CPartDialogHost::IsTouchInput() const { return m_part.IsTouchInput(); }

bool CPartDialogHost::IsAutoPlayActive() const { return m_part.GetEnvironment().IsAutoPlayActive(); }

int32_t CPartDialogHost::GetChapterId() const { return m_part.GetChapterId(); }

Engine::CRefPtr<PlaceSDK::CPlaceFileHolder> CPartDialogHost::GetPlaceFileManager()
{
    return m_part.GetPlaceFileManager();
}

Engine::CRefPtr<CQuestTutorial> CPartDialogHost::GetTutorial() { return m_part.GetTutorial(); }

const Engine::Geometry::CMatrix23& CPartDialogHost::GetDesignToScreen() const { return m_part.GetSpaces().GetView(); }

// Hands out a bare pointer, unlike the font below, so the caller holds no reference of its own
// through it.
Engine::Graphics::CSprFile* CPartDialogHost::GetCommonSpriteFile() const
{
    return m_part.GetResources().GetCommonSprites().Get();
}

Engine::CRefPtr<Engine::Graphics::CFont> CPartDialogHost::GetDialogFont() const
{
    return m_part.GetResources().GetDialogFont();
}

void CPartDialogHost::PlayInterfaceSound(const char* pName) { m_part.PlayInterfaceSound(pName); }

int32_t CPartDialogHost::GetLocationCount() const
{
    return static_cast<int32_t>(m_part.GetChapter().GetLocations().size());
}

// The index is not checked: it must be from 0 to GetLocationCount() - 1, and the location in that
// slot must exist.
PlaceSDK::CPlaceObjectInstance* CPartDialogHost::GetLocationMapMarker(int32_t nIndex) const
{
    return m_part.GetChapter().GetLocations()[static_cast<size_t>(nIndex)]->GetMapMarker();
}

int32_t CPartDialogHost::GetCurrentLocationIndex() const
{
    return m_part.GetChapter().GetLocationIndex(m_part.GetChapter().GetCurrentLocation());
}

void CPartDialogHost::SetHintAnchor(int32_t x, int32_t y) { m_part.GetGuidance().SetHintAnchor(x, y); }

void CPartDialogHost::OnMapLocationClicked() { m_part.GetGuidance().MarkMapClicked(); }

void CPartDialogHost::PutTutorialBalloonAtOrigin() { m_part.GetGuidance().SetTutorialBalloonPos(0, 0); }
