/*
 * Feeds the application a Settings.xml from a folder, which for the achievements switch is a
 * temporary one written on the spot.
 */
#include "tests/support/ScreenTestApp.h"

#include "engine/core/FileManager.h"
#include "tests/support/TempDir.h"

#include <memory>
#include <stdexcept>

namespace TestSupport {

void CScreenTestApp::ReadSettings(const std::string& folder)
{
    std::unique_ptr<CStream> pFile(CFileManager::GetInstance().GetOpener().Open((folder + "/Settings.xml").c_str()));
    if (!pFile)
        throw std::runtime_error("no Settings.xml in " + folder);
    m_settings.Parse(*pFile);
    // A file that parses to no root counts as no settings.
    m_bHasSettings = m_settings.GetRoot() != nullptr;
    ReadConfig();
}

void CScreenTestApp::ReadAchievementsSetting(bool bOn)
{
    // The folder must live until ReadSettings returns, as the file is opened from it.
    const CTempDir dir;
    dir.Write("Settings.xml",
              std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings enable_achievments=\"") +
                  (bOn ? "1" : "0") + "\"/>\n");
    ReadSettings(dir.Path());
    if (AreAchievementsEnabled() != bOn)
        throw std::logic_error("the settings read left the achievements switch as it was");
}

}  // namespace TestSupport
