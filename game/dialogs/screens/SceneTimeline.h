#pragma once
// The scenes of place objects a state starts by name and lets run on its real-time clock: entries that start when
// their time has come and are dropped once finished.

#include "engine/core/Referenced.h"
#include "engine/core/String.h"

#include <vector>

namespace PlaceSDK {
class CPlaceFile;
}

class CSceneTimeline : public Engine::CReferenced {
public:
    struct SEntry {
        Engine::CString objectName;
        Engine::CWeakPtr<PlaceSDK::CPlaceFile> pPlace;
        // The timeline's time when the entry was added; negative until the first update after it.
        double fStartTime = -1.0;
        bool bFinished = false;
    };

    // Starts the animation entry of the place's object of that name at the next update.
    void AddEntry(const Engine::CString& objectName, PlaceSDK::CPlaceFile* pPlace);
    // The timeline's time becomes fTime; entries added since the last update start now, entries whose place went
    // are finished.
    void Update(double fTime);
    // Erases the finished entries.
    void RemoveFinished();

    double GetTime() const { return m_fTime; }
    const std::vector<SEntry>& GetEntries() const { return m_entries; }

private:
    double m_fTime = 0.0;
    std::vector<SEntry> m_entries;
};
