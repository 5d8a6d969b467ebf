#include "game/dialogs/screens/SceneTimeline.h"

#include "sdk/place/PlaceFile.h"

#include <algorithm>

void CSceneTimeline::AddEntry(const Engine::CString& objectName, PlaceSDK::CPlaceFile* pPlace)
{
    SEntry entry;
    entry.objectName = objectName;
    entry.pPlace = pPlace;
    m_entries.push_back(entry);
}

void CSceneTimeline::Update(double fTime)
{
    m_fTime = fTime;
    for (SEntry& entry : m_entries) {
        if (entry.fStartTime < 0.0)
            entry.fStartTime = fTime;
        if (!entry.pPlace.IsLive())
            entry.bFinished = true;
    }
}

void CSceneTimeline::RemoveFinished()
{
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), [](const SEntry& e) { return e.bFinished; }),
                    m_entries.end());
}
