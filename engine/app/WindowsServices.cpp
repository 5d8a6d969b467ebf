/*
 * Answers the application's questions to the desktop: memory, display modes, message boxes,
 * language, clipboard, data folder and opening of documents. Most calls translate between engine
 * types and the Platform layer, while the language and the data folder are worked out here from
 * environment variables and the user database. The owner supplies the window and the folder names
 * and may be null. Failures come back as a default, empty, false or -1 value, several of them with
 * a log line.
 */
#include "engine/app/WindowsServices.h"

#include "engine/core/Logger.h"
#include "engine/platform/Clipboard.h"
#include "engine/platform/Display.h"
#include "engine/platform/MessageBox.h"
#include "engine/platform/SystemInfo.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Engine {

namespace {

// The newlines that separate the labels count towards this limit too.
constexpr size_t kMaxJoinedLabelUnits = 520;

// The scale and the reserved word are not set here, so they keep the defaults of CDisplayMode.
CDisplayMode ToDisplayMode(const Platform::SDisplayMode& mode) {
    CDisplayMode result;
    result.m_nWidth = mode.width;
    result.m_nHeight = mode.height;
    result.m_nRefreshRate = mode.refreshRate;
    result.m_nBitsPerPixel = mode.bitsPerPixel;
    return result;
}

// Length in bytes of the UTF-8 sequence that starts with this byte, and how many UTF-16 units it makes.
void SequenceSize(unsigned char lead, size_t& bytes, size_t& units) {
    // Sequences of four bytes lie outside the basic plane and need a surrogate pair, hence two
    // units. A stray continuation byte (0x80 to 0xBF) falls into the last branch and counts as one
    // byte, so a scan still moves forward on malformed text.
    units = 1;
    if (lead >= 0xF0) {
        bytes = 4;
        units = 2;
    } else if (lead >= 0xE0) {
        bytes = 3;
    } else if (lead >= 0xC0) {
        bytes = 2;
    } else {
        bytes = 1;
    }
}

// The longest prefix of whole characters that fits in the given number of UTF-16 units.
std::string KeepUtf16Units(const std::string& text, size_t maxUnits) {
    size_t position = 0, units = 0;
    while (position < text.size()) {
        size_t bytes = 0, size = 0;
        SequenceSize(static_cast<unsigned char>(text[position]), bytes, size);
        // With room for two units, a one-unit letter followed by a four-byte character keeps just
        // the letter, since 1 + 2 exceeds 2.
        if (units + size > maxUnits)
            break;
        units += size;
        // A sequence cut off by the end of the text must not push the position past the size.
        position += std::min(bytes, text.size() - position);
    }
    return text.substr(0, position);
}

// Expects a lower-case language, as LanguageOf returns it. English has no entry because it shares
// the fallback with unlisted languages, the "C" locale and an empty name.
CString LanguageCode(const std::string& language) {
    static const struct {
        const char* iso;
        const char* code;
    } kCodes[] = {
        {"zh", "CH"}, {"cs", "CZ"}, {"de", "DE"}, {"es", "ES"}, {"fr", "FR"}, {"it", "IT"},
        {"ja", "JP"}, {"nl", "NL"}, {"pl", "PL"}, {"pt", "PT"}, {"ru", "RU"}, {"sv", "SV"},
    };
    for (const auto& entry : kCodes)
        if (language == entry.iso)
            return entry.code;
    return "EN";
}

// The language part of a locale name: "zh_CN.UTF-8" -> "zh", "de" -> "de".
std::string LanguageOf(const std::string& locale) {
    std::string language;
    for (char c : locale) {
        if (c == '_' || c == '.' || c == '@' || c == '-')
            break;
        // std::tolower is undefined for negative values other than EOF, so the byte is made
        // unsigned first.
        language += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return language;
}

// A std::string must not be built from null, so an unset variable reads the same as an empty one.
std::string Getenv(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// The per-user data folder of the XDG convention; "" when no home can be found.
std::string UserDataFolder() {
    // A relative path is ignored and the home folder is used instead.
    const std::string xdg = Getenv("XDG_DATA_HOME");
    if (!xdg.empty() && xdg[0] == '/')
        return xdg;
    std::string home = Getenv("HOME");
    if (home.empty() || home[0] != '/') {
        // The entry belongs to the C library and can be null, so its folder is copied out at once.
        const passwd* entry = getpwuid(getuid());
        home = entry && entry->pw_dir ? entry->pw_dir : "";
    }
    if (home.empty() || home[0] != '/')
        return std::string();
    return home + "/.local/share";
}

// Makes every missing folder of the path, private to the user; existing ones stay as they are.
bool MakeFolders(const std::string& path) {
    // The search starts after the root slash: "/home/u/x" makes "/home", then "/home/u", then the
    // whole path when no further slash is found.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (!part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
    }
    // EEXIST is also reported for a plain file of that name, so only this check proves that the
    // path ends in a folder.
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
    size_t i = 0;
    for (; prefix[i]; ++i)
        if (i >= text.size() ||
            std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// A web address that can be handed on whole: http or https, a host, and nothing that could end or split it.
bool IsWebAddress(const std::string& text) {
    size_t rest = 0;
    if (StartsWithNoCase(text, "http://"))
        rest = 7;
    else if (StartsWithNoCase(text, "https://"))
        rest = 8;
    else
        return false;
    if (rest >= text.size() || text[rest] == '/')
        return false;
    for (unsigned char c : text)
        if (c <= 0x20 || c == 0x7F)
            return false;
    return true;
}

std::string FileUrl(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 15];
        }
    }
    return url;
}

// Text from outside, made fit for one log line.
std::string ForLog(const std::string& text) {
    // Replacing control characters keeps a line break in the text from starting a log line of its
    // own.
    std::string result;
    for (unsigned char c : text)
        result += (c < 0x20 || c == 0x7F) ? '?' : static_cast<char>(c);
    return result;
}

}  // namespace

// The owner is only borrowed and must outlive this object. A null clipboard or an empty opener
// selects the system's.
CWindowsServices::CWindowsServices(const ISystemServicesOwner* pOwner, std::unique_ptr<Platform::IClipboard> clipboard,
                                   UrlOpener opener)
    : m_pOwner(pOwner),
      m_clipboard(clipboard ? std::move(clipboard) : Platform::CreateSystemClipboard()),
      m_opener(opener ? std::move(opener) : UrlOpener(&Platform::OpenUrl)) {}

// Defined here because the header only forward-declares IClipboard, and deleting it through
// unique_ptr needs the full type.
CWindowsServices::~CWindowsServices() = default;

uint64_t CWindowsServices::GetProcessMemoryUsage() { return Platform::ProcessResidentBytes(); }

uint64_t CWindowsServices::GetAvailableMemory() { return Platform::AvailableMemoryBytes(); }

CDisplayMode CWindowsServices::GetCurrentDisplayMode() {
    Platform::SDisplayMode mode;
    if (!Platform::GetDesktopDisplayMode(mode))
        return CDisplayMode();
    return ToDisplayMode(mode);
}

std::vector<CDisplayMode> CWindowsServices::GetDisplayModes() {
    std::vector<CDisplayMode> modes;
    for (const Platform::SDisplayMode& mode : Platform::GetDisplayModes())
        if (mode.bitsPerPixel >= 16)
            modes.push_back(ToDisplayMode(mode));
    return modes;
}

bool CWindowsServices::IsScreensaverInstalled(const CString& name) {
    CLogger::GetInstance().Printf(
        "Engine::CWindowsServices::IsScreensaverInstalled(...) : no screensaver setting on this system ('%s')",
        name.CStr());
    return false;
}

void CWindowsServices::InstallScreensaver(const CString& name) {
    CLogger::GetInstance().Printf(
        "Engine::CWindowsServices::InstallScreensaver(...) : no screensaver setting on this system ('%s')",
        name.CStr());
}

// Returns the index of the pressed button, or -1. The labels are joined, cut to the limit and
// split again, so the limit covers them together and long lists can lose labels at the end.
int CWindowsServices::ShowMessageBox(const CString& caption, const CString& text, const std::vector<CString>& labels) {
    std::string joined;
    for (size_t i = 0; i < labels.size(); ++i) {
        if (i > 0)
            joined += '\n';
        joined += labels[i].CStr();
    }
    joined = KeepUtf16Units(joined, kMaxJoinedLabelUnits);

    Platform::SMessageBox box;
    box.window = m_pOwner ? m_pOwner->GetWindow() : nullptr;
    box.caption = caption.IsEmpty() ? "Error" : caption.CStr();
    box.text = text.CStr();
    box.icon = Platform::EMessageBoxIcon::Information;
    // Splitting an empty string would still yield one blank button, so a call without labels
    // leaves the list empty.
    if (!labels.empty()) {
        size_t start = 0;
        for (;;) {
            const size_t end = joined.find('\n', start);
            box.buttons.push_back(joined.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    }
    const int pressed = Platform::ShowMessageBox(box);
    // With buttons given, an index outside the list becomes -1; without them any non-negative
    // result is passed on.
    if (pressed < 0 || (!box.buttons.empty() && pressed >= static_cast<int>(box.buttons.size())))
        return -1;
    return pressed;
}

CString CWindowsServices::GetSystemLanguage(int index) {
    // There is one system language, so indexes above 0 get an empty string.
    if (index > 0)
        return CString();
    std::string locale;
    const std::string languageList = Getenv("LANGUAGE");
    // LANGUAGE may hold a list: "de:fr" gives "de". Without a colon the whole value is taken.
    locale = languageList.substr(0, languageList.find(':'));
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (!locale.empty())
            break;
        locale = Getenv(name);
    }
    return LanguageCode(LanguageOf(locale));
}

bool CWindowsServices::SetClipboardText(const CString& text) { return m_clipboard->SetText(text.CStr()); }

CString CWindowsServices::GetClipboardText() {
    const std::string text = m_clipboard->GetText();
    return CString::FromBuffer(text.data(), static_cast<int32_t>(text.size()));
}

bool CWindowsServices::SetWallpaper(CReferenced*, const CString& name) {
    CLogger::GetInstance().Printf(
        "Engine::CWindowsServices::SetWallpaper(...) : no desktop wallpaper setting on this system ('%s')", name.CStr());
    return false;
}

CString CWindowsServices::GetAppDataPath() {
    std::string path = UserDataFolder();
    if (path.empty())
        return CString();
    // Trailing slashes go so that the parts added below are not preceded by two; a lone "/" stays.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (m_pOwner) {
        const CString maker = m_pOwner->GetMakerName();
        if (!maker.IsEmpty())
            path += std::string("/") + maker.CStr();
        // Without a folder name of its own the application name serves, with colons replaced:
        // "Game: Two" becomes "Game - Two".
        CString folder = m_pOwner->GetAppDataDirName();
        if (folder.IsEmpty()) {
            folder = m_pOwner->GetApplicationName();
            folder.ReplaceAll(":", " -");
        }
        if (!folder.IsEmpty())
            path += std::string("/") + folder.CStr();
    }
    if (!MakeFolders(path)) {
        CLogger::GetInstance().Printf("Engine::CWindowsServices::GetAppDataPath() : FAILED : Can't create '%s'",
                                      path.c_str());
        return CString();
    }
    // The closing slash comes after the folders are made, so callers can append a file name
    // directly.
    path += '/';
    return CString::FromBuffer(path.data(), static_cast<int32_t>(path.size()));
}

void CWindowsServices::OpenDocument(const CString& path) {
    const std::string target = path.CStr();
    std::string url;
    if (IsWebAddress(target)) {
        url = target;
    } else if (target == "Doc/ReadMe.htm" || target == "Doc\\ReadMe.htm") {
        const std::string folder = Platform::ExecutableFolder();
        // An unknown executable folder leaves the address empty, and the request is then refused
        // below like any other.
        if (!folder.empty())
            url = FileUrl(folder + "/Doc/ReadMe.htm");
    }
    if (url.empty()) {
        CLogger::GetInstance().Printf("Engine::CWindowsServices::OpenDocument(...) : FAILED : Refused to open '%s'",
                                      ForLog(target).c_str());
        return;
    }
    if (!m_opener(url))
        CLogger::GetInstance().Printf("Engine::CWindowsServices::OpenDocument(...) : FAILED : Can't open '%s'",
                                      ForLog(url).c_str());
}

CModeFlags CWindowsServices::GetModeFlags() {
    CModeFlags flags;
    if (m_nMode == 2)
        flags.m_nFirst = flags.m_nSecond = 0;
    return flags;
}

}  // namespace Engine
