// The trophies, "xml/trophy.xml": the input is served as that file and read into the trophy room over the room's
// place of the written content, each trophy standing on its group object. A room that reads is synchronised with a
// profile owning every other trophy and drawn once.

#include "engine/app/QuestProfile.h"
#include "engine/core/Exception.h"
#include "engine/core/Matrix23.h"
#include "fuzz/harnesses/GameContentApp.h"
#include "game/mainmenu/TrophyRoom.h"
#include "sdk/place/PlaceFileManager.h"
#include "tests/support/NullGraphics.h"

#include <cstddef>
#include <cstdint>

namespace {

PlaceSDK::CPlaceFile* TrophyRoomPlace()
{
    static Engine::CRefPtr<PlaceSDK::CPlaceFileHolder> s_pHolder(
        new PlaceSDK::CPlaceFileHolder(&Fuzz::CGameContentApp::Get().App().Graphics()));
    static Engine::CRefPtr<PlaceSDK::CPlaceFile> s_pPlace = s_pHolder->LoadPlaceFile("place/trophyroom.place", false);
    return s_pPlace.Get();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    Fuzz::CGameContentApp& content = Fuzz::CGameContentApp::Get();
    PlaceSDK::CPlaceFile* pPlace = TrophyRoomPlace();
    content.Serve("xml/trophy.xml", data, size);
    Engine::CRefPtr<CTrophyRoom> pRoom;
    try {
        pRoom = new CTrophyRoom(&content.App(), "xml/trophy.xml", nullptr, pPlace);
    } catch (const Engine::CException&) {
        return 0;
    }
    // Every other trophy is owned: the profile's bit of its index is set, and the sync reads it.
    CQuestProfile profile;
    for (int32_t i = 0; i < pRoom->GetTrophyCount() && static_cast<size_t>(i) < profile.m_flagBits.size(); i += 2)
        profile.m_flagBits[static_cast<size_t>(i)] = true;
    try {
        pRoom->Sync(&profile);
        pRoom->Render(1.0f, Engine::Geometry::CMatrix23::Identity());
    } catch (const Engine::CException&) {
        // Drawing may report a sprite the content lacks; it must not crash.
    }
    return 0;
}
