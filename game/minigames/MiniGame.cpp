#include "game/minigames/MiniGame.h"

#include "engine/core/Exception.h"
#include "engine/reflection/Holders.h"
#include "engine/reflection/Registrar.h"
#include "engine/reflection/Type.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/reflection/Value.h"

#include <cmath>

namespace {

const bool s_bRegistered = [] {
    Engine::Reflection::CClassRegistration<CMiniGame>("CMiniGame", true);
    Engine::GetGameScreenMakers().pMiniGame = &CreateMiniGame;
    return true;
}();

}  // namespace

CMiniGame::CMiniGame(Engine::CGameApplication* pApp)
    : CGameState(pApp), m_pGameApp(pApp), m_pPlayClock(new CMiniGamePlayClock()) {}

CMiniGame::~CMiniGame() = default;

void CMiniGame::Update(double fTime, double /*fElapsed*/) {
    if (m_pPlayClock->m_fStartTime == 0.0 && m_pPlayClock->m_fCurrentTime == 0.0)
        m_pPlayClock->m_fStartTime = fTime;
    m_pPlayClock->m_fCurrentTime = fTime;
}

void CMiniGame::SetStartParameters(const Engine::SMiniGameParams& params) {
    m_placeFile = params.placeFile;
    m_particleFile = params.particleFile;
    m_name = params.className;
    m_bBlockFlag1 = params.pBlock != nullptr ? params.pBlock->bFlag1 : true;
    m_bBlockFlag2 = params.pBlock != nullptr ? params.pBlock->bFlag2 : false;
    m_nSecondInt = params.nSecondInt;
    m_stringParam = params.stringParam;
    m_nIntParam = params.nIntParam;
    m_bFlag = params.bFlag;
    if (params.pBlock != nullptr) {
        m_pBlock = params.pBlock->pObject;
        if (params.pBlock->bHasDelayBlackBelow)
            m_bDelayBlackBelow = params.pBlock->bDelayBlackBelow;
    }
    m_menuPlaceFile = params.menuPlaceFile;
    m_hintTextId = params.hintTextId;
    for (int i = 0; i < 4; ++i)
        m_anInventoryRect[i] = params.anInventoryRect[i];
}

int32_t CMiniGame::GetPlaySeconds() const {
    return static_cast<int32_t>(std::trunc(m_pPlayClock->m_fCurrentTime - m_pPlayClock->m_fStartTime));
}

Engine::CRefPtr<Engine::CGameState> CreateMiniGame(Engine::CGameApplication* pApp, const Engine::CString& className) {
    const Engine::Reflection::CType* pType = Engine::Reflection::Registry().FindType(className);
    if (pType == nullptr)
        throw Engine::CException("Can't find mini-game class '%s'", className.CStr());
    Engine::Reflection::CValue app;
    Engine::Reflection::Box(app, pApp);
    Engine::Reflection::CValueList args;
    args.PushBack(app);
    return Engine::CRefPtr<Engine::CGameState>(Engine::Reflection::CreateInstanceOf<CMiniGame>(pType, args));
}
