/*
 * Owns the application's configuration file, profiles list and locale manager, and applies their
 * settings to sound, video mode and language. LoadConfig creates the file and, if it uses
 * profiles, a list attached to it; SaveConfig writes to the path LoadConfig stored, and
 * CloseConfig saves if asked and frees both. The file holds a plain pointer to the list, so the
 * list is detached before it is deleted. InitLocale loads the configuration, picks a locale, loads
 * its strings and then adds the localized data. It needs the locale manager from
 * MakeConfigObjects.
 */
#include "engine/app/Application.h"

#include "engine/core/ConfigFile.h"
#include "engine/core/FileManager.h"
#include "engine/core/LocaleManager.h"
#include "engine/core/Logger.h"
#include "engine/core/PlayerProfile.h"

#include <cstdio>

namespace Engine {

namespace {

// The application's profiles list: new profiles are of the class the application decides on.
class CApplicationProfiles : public CStdGamePlayerProfiles {
public:
    explicit CApplicationProfiles(CApplication* pApp) : m_pApp(pApp) {}
    // Hands creation back to the application, which must therefore outlive this list; the pointer
    // is borrowed and not freed here.
    CStdGamePlayerProfile* CreateProfile() override { return m_pApp->CreateProfile(); }

private:
    CApplication* m_pApp;
};

}  // namespace

void CApplication::MakeConfigObjects() { m_pLocaleManager = new CLocaleManager(); }

// Frees all three objects without saving. The pointers are nulled, so a second call, or one after
// CloseConfig, finds nothing left to delete.
void CApplication::ReleaseConfigObjects() {
    if (m_pConfigFile)
        m_pConfigFile->SetProfiles(nullptr);
    delete m_pProfiles;
    m_pProfiles = nullptr;
    delete m_pConfigFile;
    m_pConfigFile = nullptr;
    delete m_pLocaleManager;
    m_pLocaleManager = nullptr;
}

CConfigFile* CApplication::CreateConfigFile() { return new CConfigFile(0xFDFDFDFD, 0x10000); }

CStdGamePlayerProfile* CApplication::CreateProfile() { return new CStdGamePlayerProfile(); }

void CApplication::LoadConfig() {
    // A loaded configuration is kept, so repeated calls cost nothing and do not drop unsaved
    // changes. After CloseConfig the pointer is null and the file is read anew.
    if (m_pConfigFile)
        return;
    m_pConfigFile = CreateConfigFile();
    if (m_pConfigFile->UsesProfiles()) {
        m_pProfiles = new CApplicationProfiles(this);
        // The list is attached before Load runs, so it is already in place while the file is being
        // read.
        m_pConfigFile->SetProfiles(m_pProfiles);
    }
    // The parts are joined without a separator, so m_appDataPath must already end in one for the
    // file to land inside that folder.
    m_configPath = m_appDataPath + GetConfigFileName();
    if (m_pConfigFile->Load(m_configPath.CStr()))
        return;

    // A file that cannot be read is replaced by defaults; only the verdict on its checksum survives, for the
    // game's warning. Nothing is written now.
    const bool bChecksumInvalid = m_pConfigFile->IsChecksumInvalid();
    m_pConfigFile->SetProfiles(nullptr);
    delete m_pConfigFile;
    delete m_pProfiles;
    m_pProfiles = nullptr;
    // A fresh object ensures that nothing from the failed load stays behind. Its profiles list is
    // made anew as well, since the old one was deleted with the file.
    m_pConfigFile = CreateConfigFile();
    m_pConfigFile->SetChecksumInvalid(bChecksumInvalid);
    if (m_pConfigFile->UsesProfiles()) {
        m_pProfiles = new CApplicationProfiles(this);
        m_pConfigFile->SetProfiles(m_pProfiles);
    }
}

bool CApplication::SaveConfig()
{
    // Having no configuration counts as success, since there is nothing to lose.
    if (!m_pConfigFile || m_pConfigFile->Save(m_configPath.CStr()))
        return true;
    // The old file stays as it was; whoever started the game must learn that this run's changes are not in it, also
    // when the log cannot be written either (a full disk).
    const CString report = CString::Format("Configuration file '%s' was not saved : %s", m_configPath.CStr(),
                                           m_pConfigFile->GetSaveError().CStr());
    // The report is passed as an argument and not as the format, because a percent sign in the
    // path would otherwise be read as a conversion.
    CLogger::GetInstance().Printf("%s", report.CStr());
    std::fprintf(stderr, "%s\n", report.CStr());
    return false;
}

void CApplication::CloseConfig() {
    // Saving comes first because it needs the file with its profiles still attached. Its result is
    // not used: closing goes on after a failed save, which SaveConfig has already reported.
    if (m_bConfigAutoSave)
        SaveConfig();
    if (m_pConfigFile)
        m_pConfigFile->SetProfiles(nullptr);
    delete m_pProfiles;
    m_pProfiles = nullptr;
    delete m_pConfigFile;
    m_pConfigFile = nullptr;
}

void CApplication::ApplyVolumes() {
    ISoundSystem* pSound = CApplicationDrivers::GetSoundSystem();
    if (!m_pConfigFile || !pSound)
        return;
    for (int32_t nGroup = 0; nGroup < 2; ++nGroup) {
        const float fVolume = m_pConfigFile->GetVolume(nGroup);
        // Only a group whose volume differs is set and reapplied: with 0.5 and 1.0 configured and
        // 1.0 playing in both, only group 0 is touched.
        if (fVolume != pSound->GetGroupVolume(nGroup)) {
            pSound->SetGroupVolume(nGroup, fVolume);
            pSound->ReapplyGroupSettings(nGroup);
        }
    }
}

void CApplication::GetVideoModeRequest(Graphics::CVideoMode& mode) {
    // Without a configuration the caller's mode stays as it was passed in.
    if (!m_pConfigFile)
        return;
    mode.m_bFullscreen = m_pConfigFile->IsFullscreen();
    mode.m_nBitsPerPixel = m_pConfigFile->IsTrueColor() ? 24 : 16;
}

void CApplication::ReadConfig() {
    const CXMLElement* pRoot = GetSettingsRoot();
    if (!pRoot)
        return;
    // A negative index means the attribute is absent, and the capture flag then keeps its present
    // value.
    const int index = pRoot->GetAttributes().FindIndex("capture_video");
    // A capture flag that does not parse stops the start: the reader's exception says why.
    if (index >= 0)
        m_bCaptureVideo = pRoot->GetAttributes()[index].GetBoolValue();
    ReadSettingText(pRoot, "active_locale", m_activeLocale);
}

// Answers 1 for on, 0 for off and -1 for a missing or unknown value. Case does not matter, so "ON"
// gives 1, while "yes" gives -1. InitLocale acts only on 1, so there -1 has the same effect as 0.
int32_t CApplication::ReadUseSystemLocale() const {
    CString value;
    if (!ReadSettingText(GetSettingsRoot(), "use_system_locale", value))
        return -1;
    if (value.CompareNoCaseCStr("On") == 0 || value.CompareNoCaseCStr("1") == 0)
        return 1;
    if (value.CompareNoCaseCStr("Off") == 0 || value.CompareNoCaseCStr("0") == 0)
        return 0;
    return -1;
}

// PT and PTEU stand in for each other. The alias is appended after the code itself, so an exact
// match is tried first.
void CApplication::AddLocaleAlias(std::vector<CString>& list, const CString& locale) {
    if (locale.EqualsCStr("PT"))
        list.push_back("PTEU");
    else if (locale.EqualsCStr("PTEU"))
        list.push_back("PT");
}

void CApplication::InitLocale() {
    LoadConfig();
    CLogger& log = CLogger::GetInstance();
    const CString localeFile = GetLocaleFileName();
    if (!localeFile.IsEmpty()) {
        std::vector<CString> available;
        m_pLocaleManager->LoadLocaleList(localeFile.CStr(), available);
        log.BeginBlock("Available locales");
        for (const CString& name : available)
            log.Printf("%s", name.CStr());
        log.EndBlock();

        // A single available locale is taken whatever the settings say.
        if (available.size() == 1) {
            m_activeLocale = available.front();
        } else {
            std::vector<CString> preferred;
            // The system's languages count only when the setting is on and no locale has been
            // chosen yet; an explicit choice wins.
            if (ReadUseSystemLocale() == 1 && m_activeLocale.IsEmpty()) {
                for (int i = 0;; ++i) {
                    const CString code = m_pServices->GetSystemLanguage(i);
                    if (code.IsEmpty())
                        break;
                    preferred.push_back(code);
                    AddLocaleAlias(preferred, code);
                }
            } else {
                // This may be an empty name, when no locale is set and the system's language is
                // not wanted; the choice then normally falls to "EN" below.
                preferred.push_back(m_activeLocale);
                AddLocaleAlias(preferred, m_activeLocale);
            }
            log.BeginBlock("Preferred locales");
            for (const CString& name : preferred)
                log.Printf("%s", name.CStr());
            log.EndBlock();

            CString chosen = "EN";
            bool bFound = false;
            // The outer loop runs over the preferences, so their order decides and not the order
            // in the locale file. With PT and PTEU preferred and EN and PTEU available, PT finds
            // nothing and PTEU is chosen.
            for (const CString& want : preferred) {
                for (const CString& name : available) {
                    if (want.Equals(name)) {
                        chosen = name;
                        bFound = true;
                        break;
                    }
                }
                if (bFound)
                    break;
            }
            m_activeLocale = chosen;
        }
        m_pLocaleManager->Load(localeFile.CStr(), m_activeLocale);
        m_pLocaleManager->SetActiveLocale(m_activeLocale);
    }

    if (m_pLocaleManager->GetLocaleCount() > 0 && !m_activeLocale.IsEmpty()) {
        CFileManager& files = CFileManager::GetInstance();
        if (m_bDebugMode) {
            std::vector<CString>& folders = files.GetFolders();
            // Debug mode uses a loose folder such as "data.DE" in place of an archive, put ahead
            // of the folders already listed.
            folders.insert(folders.begin(), CString("data.") + m_activeLocale);
        } else {
            const CString pak = GetPakFileName();
            int32_t dot = -1;
            // Searches from the end for the last dot, so that the locale goes before the
            // extension: "game.pak" has its dot at 4 and becomes "gameDE.pak" for DE. A name
            // without a dot mounts no localized archive.
            for (int32_t i = pak.GetLength() - 1; i >= 0; --i) {
                if (pak[i] == '.') {
                    dot = i;
                    break;
                }
            }
            if (dot >= 0) {
                CString localized = pak.Mid(0, dot) + m_activeLocale + pak.Mid(dot, pak.GetLength() - dot);
                MountArchive(localized, 0);
            }
        }
    }

    if (m_pLocaleManager->GetActiveLocale()) {
        // The lookup by pointer lets a missing title pass quietly, and the window keeps the title
        // it had.
        if (const CString* pTitle = m_pLocaleManager->FindStringPtr("WINDOW_TITLE"))
            m_windowTitle = *pTitle;
    }
}

void CApplication::ReportMissedCharacters() {
    if (m_pLocaleManager)
        m_pLocaleManager->ReportMissedCharacters();
}

// Unlike ReportMissedCharacters, this does not check the manager, so it may be called only between
// MakeConfigObjects and ReleaseConfigObjects.
void CApplication::AddFontString(const CString& fontId, char16_t character, const CWString& text) {
    m_pLocaleManager->AddFontString(fontId, character, text);
}

}  // namespace Engine
