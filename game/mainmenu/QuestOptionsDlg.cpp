#include "game/mainmenu/QuestOptionsDlg.h"

#include "engine/app/GameApplication.h"
#include "engine/controls/ControlEventBinding.h"
#include "engine/controls/Slider.h"
#include "engine/core/ConfigFile.h"
#include "engine/core/Exception.h"
#include "engine/graphics/Graphics.h"
#include "engine/sound/SoundManager.h"
#include "game/dialogs/menu/MenuDrawing.h"
#include "game/dialogs/screens/ScreenView.h"

#include <cmath>

using Engine::Controls::CSlider;
using Engine::Controls::STYLE_CHECKED;


namespace {

// The slider position of a volume: percent, truncated.
int32_t VolumePosition(float fVolume) { return static_cast<int32_t>(fVolume * 100.0f); }

// The volume of a position in percent: the float that reads back as that position. The nearest float to some
// hundredths lies just below them and would read back one lower, so such a volume takes the next float up.
float PositionVolume(int32_t nPosition)
{
    float fVolume = static_cast<float>(nPosition / 100.0);
    while (VolumePosition(fVolume) < nPosition)
        fVolume = std::nextafter(fVolume, 2.0f);
    return fVolume;
}

// Sets the group's volume when it differs, so that what plays in the group changes at once.
void ApplyGroupVolume(int32_t nGroup, float fVolume)
{
    CSoundManager& sound = CSoundManager::GetInstance();
    if (fVolume == sound.GetGroupVolume(nGroup))
        return;
    sound.SetGroupVolume(nGroup, fVolume);
    sound.ReapplyGroupSettings(nGroup);
}

}  // namespace

void CQuestOptionsDlg::OnControlsCreated()
{
    Engine::Controls::SubscribeControlEvent(this, GetSlider(1504).m_changeHandlers,
                                            &CQuestOptionsDlg::OnMusicVolumeChanged);
    Engine::Controls::SubscribeControlEvent(this, GetSlider(1503).m_changeHandlers,
                                            &CQuestOptionsDlg::OnEffectsVolumeChanged);
}

float CQuestOptionsDlg::SliderVolume(const CSlider& slider, const SReadVolume& read)
{
    return slider.m_nPosition == read.nPosition ? read.fVolume : PositionVolume(slider.m_nPosition);
}

CSlider& CQuestOptionsDlg::GetSlider(int32_t nId) const
{
    auto* pSlider = Engine::DynamicCast<CSlider>(GetChildByID(nId).Get());
    if (pSlider == nullptr)
        throw Engine::CException("CQuestOptionsDlg : FAILED : Child '%d' is no slider", nId);
    return *pSlider;
}

bool CQuestOptionsDlg::IsChecked(int32_t nId) const { return (GetChildByID(nId)->m_nStyle & STYLE_CHECKED) != 0; }

void CQuestOptionsDlg::SetChecked(int32_t nId, bool bChecked) const
{
    Engine::Controls::CBaseControl& control = *GetChildByID(nId);
    if (bChecked)
        control.m_nStyle |= STYLE_CHECKED;
    else
        control.m_nStyle &= ~static_cast<uint32_t>(STYLE_CHECKED);
}

double CQuestOptionsDlg::GetGameSeconds() const
{
    if (m_pApp == nullptr || m_pApp->GetInput() == nullptr)
        return 0.0;
    return static_cast<double>(m_pApp->GetTimer().GetTime()) * 0.000001;
}

void CQuestOptionsDlg::ReadSettings()
{
    // Each slider knows its volume before its handler hears of the new position, so the handler keeps it.
    const CSoundManager& sound = CSoundManager::GetInstance();
    m_readMusic = {VolumePosition(sound.GetGroupVolume(1)), sound.GetGroupVolume(1)};
    GetSlider(1504).SetPositionNotify(m_readMusic.nPosition);
    m_readEffects = {VolumePosition(sound.GetGroupVolume(0)), sound.GetGroupVolume(0)};
    GetSlider(1503).SetPositionNotify(m_readEffects.nPosition);
    const Engine::Graphics::CGraphics* pGraphics = ScreenGraphics(m_pApp);
    SetChecked(1502, pGraphics != nullptr && pGraphics->GetVideoMode().m_bFullscreen);
    const CConfigFile* pConfig = m_pApp != nullptr ? m_pApp->GetConfigFile() : nullptr;
    SetChecked(1505, pConfig != nullptr && pConfig->GetOptionFlag());
}

void CQuestOptionsDlg::ApplySettings()
{
    // Every control is looked up before anything is stored, so a dialog without one of them changes nothing.
    const bool bFullscreen = IsChecked(1502);
    const float fEffects = SliderVolume(GetSlider(1503), m_readEffects);
    const float fMusic = SliderVolume(GetSlider(1504), m_readMusic);
    const bool bOwnCursor = IsChecked(1505);
    CConfigFile* pConfig = m_pApp != nullptr ? m_pApp->GetConfigFile() : nullptr;
    if (pConfig == nullptr)
        throw Engine::CException("CQuestOptionsDlg::ApplySettings(...) : FAILED : No configuration file");
    if (!m_pApp->IsTouchInputEnabled()) {
        pConfig->SetOptionFlag(bOwnCursor);
        if (m_pApp->SetVideoOptions(bFullscreen, bOwnCursor)) {
            if (const Engine::Graphics::CGraphics* pGraphics = ScreenGraphics(m_pApp)) {
                pConfig->SetTrueColor(pGraphics->GetVideoMode().m_nBitsPerPixel > 16);
                pConfig->SetFullscreen(pGraphics->GetVideoMode().m_bFullscreen);
            }
        }
    }
    pConfig->SetVolume(0, fEffects);
    pConfig->SetVolume(1, fMusic);
}

bool CQuestOptionsDlg::OnMusicVolumeChanged(CSlider& slider)
{
    ApplyGroupVolume(1, SliderVolume(slider, m_readMusic));
    return true;
}

bool CQuestOptionsDlg::OnEffectsVolumeChanged(CSlider& slider)
{
    if (!IsShownInChain(true))
        return true;
    ApplyGroupVolume(0, SliderVolume(slider, m_readEffects));
    const double fNow = GetGameSeconds();
    if (m_fLastTestSoundTime > 0.0 && fNow - m_fLastTestSoundTime > 0.2) {
        PlayMenuSound(*this, "button1");
        m_fLastTestSoundTime = GetGameSeconds();
    }
    if (m_fLastTestSoundTime <= 0.0)
        m_fLastTestSoundTime = fNow;
    return true;
}
