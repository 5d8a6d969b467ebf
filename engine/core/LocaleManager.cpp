/*
 * Loads locale files, picks the active locale and answers string and font lookups from it.
 * LoadFromStream tells the binary form from XML by the first four bytes, lets the matching reader
 * append to m_locales, and then checks the strings or takes everything back on failure. Lookups
 * depend on each locale's strings being sorted with the same byte order that FindRecord searches
 * by. Text drawing can record characters a font lacks, and ReportMissedCharacters logs them
 * together later.
 */
#include "engine/core/LocaleManager.h"

#include "engine/core/Archive.h"
#include "engine/core/BufferedStream.h"
#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "engine/core/Logger.h"

#include <algorithm>
#include <cstring>

namespace Engine {

namespace {

// Byte-wise order of ids, bytes compared unsigned; the empty id sorts first.
int CompareBytes(const CString& a, const CString& b)
{
    // The shared prefix decides first and length breaks the tie: "ab" against "abc" agrees on 2
    // bytes, then 2 < 3 gives -1. With an empty id there is nothing to compare and memcmp is not
    // called.
    const int32_t nCommon = std::min(a.GetLength(), b.GetLength());
    const int nResult = nCommon > 0 ? std::memcmp(a.CStr(), b.CStr(), static_cast<size_t>(nCommon)) : 0;
    if (nResult != 0)
        return nResult;
    return a.GetLength() < b.GetLength() ? -1 : (a.GetLength() > b.GetLength() ? 1 : 0);
}

constexpr int kBinaryReadBuffer = 128 * 1024;

}  // namespace

// The device is compared only when the font ids are equal, so all device variants of one font are
// neighbours in the map.
bool CLocaleManager::FontKeyLess::operator()(const FontKey& a, const FontKey& b) const
{
    const int nId = CompareBytes(a.first, b.first);
    if (nId != 0)
        return nId < 0;
    return CompareBytes(a.second, b.second) < 0;
}

// Binary search, valid only after SortStrings. The pointer leads into m_strings, so adding or
// sorting records makes it stale.
const CLocaleManager::CStringRecord* CLocaleManager::CLocale::FindRecord(const CString& id) const
{
    const auto it = std::lower_bound(m_strings.begin(), m_strings.end(), id,
                                     [](const CStringRecord& record, const CString& key) {
                                         return CompareBytes(record.m_id, key) < 0;
                                     });
    // The search stops at the first id not less than the wanted one, which may be a different,
    // larger id.
    if (it == m_strings.end() || CompareBytes(it->m_id, id) != 0)
        return nullptr;
    return &*it;
}

// Equal ids end up next to each other, which CheckStrings relies on to find duplicates.
void CLocaleManager::CLocale::SortStrings()
{
    std::stable_sort(m_strings.begin(), m_strings.end(), [](const CStringRecord& a, const CStringRecord& b) {
        return CompareBytes(a.m_id, b.m_id) < 0;
    });
}

CLocaleManager::CLocaleManager() = default;

CLocaleManager::~CLocaleManager()
{
    // The active pointer does not own its locale, so it is dropped before the locales are
    // destroyed.
    m_pActiveLocale = nullptr;
    m_locales.clear();
}

// Leaves m_path alone, so lookup errors go on naming the file of the last Load.
void CLocaleManager::LoadLocaleList(const char* szPath, std::vector<CString>& names)
{
    CFileManager::CFile file;
    if (!file.Open(szPath))
        throw CException("Engine::CLocaleManager::LoadLocaleList(...) : FAILED : Can't open '%s' for reading", szPath);
    ReadNamingFile(szPath, [&] { LoadFromStream(file, CString(), &names); });
}

void CLocaleManager::Load(const char* szPath, const CString& selected)
{
    CFileManager::CFile file;
    if (!file.Open(szPath))
        throw CException("Engine::CLocaleManager::Load(...) : FAILED : Can't open '%s' for reading", szPath);
    // Set only once the file is open. A failed open keeps the earlier path, while a failure during
    // reading leaves the new one.
    m_path = szPath;
    ReadNamingFile(m_path, [&] { LoadFromStream(file, selected, nullptr); });
}

void CLocaleManager::LoadFromStream(CStream& stream, const CString& selected, std::vector<CString>* pNames)
{
    // Readers append at the back, so the old count is enough to undo a load.
    const size_t nBefore = m_locales.size();
    // Names reach the caller only from a file that was read to its end.
    std::vector<CString> names;
    std::vector<CString>* pFound = pNames ? &names : nullptr;
    try {
        const int nStart = stream.Tell();
        char magic[4];
        CArchive probe(&stream, false);
        probe.ReadBytes(magic, 4);
        // Goes back to where the stream stood, not to zero, because the chosen reader must see the
        // first four bytes again; ReadBinary checks the signature itself.
        stream.Seek(nStart, CStream::SeekBegin);
        if (std::memcmp(magic, "LOCL", 4) == 0) {
            CBufferedStream buffered(&stream, kBinaryReadBuffer);
            CArchive archive(&buffered, false);
            ReadBinary(archive, selected, pFound);
        } else {
            LoadXml(stream, selected, pFound);
        }
        if (pNames)
            pNames->insert(pNames->end(), names.begin(), names.end());
        else
            CheckStrings();
    } catch (...) {
        // What this load added goes again; locales of earlier loads (and the active one) stay.
        m_locales.resize(nBefore);
        throw;
    }
}

// When writing, selected and pNames have no effect.
void CLocaleManager::Serialize(CArchive& archive, const CString& selected, std::vector<CString>* pNames)
{
    if (archive.IsWriting())
        WriteBinary(archive);
    else
        ReadBinary(archive, selected, pNames);
}

void CLocaleManager::CheckStrings() const
{
    for (const auto& locale : m_locales) {
        const std::vector<CStringRecord>& strings = locale->m_strings;
        for (size_t i = 1; i < strings.size(); ++i)
            if (strings[i - 1].m_id.Equals(strings[i].m_id))
                throw CException("Engine::CLocaleManager::Load(...) : FAILED : Duplicate string ID found for '%s' "
                                 "locale, ID = '%s'",
                                 locale->m_name.CStr(), strings[i].m_id.CStr());
    }
    if (m_locales.size() < 2)
        return;
    // The comparison runs one way. If the first locale has A and B and the second has B and C, A
    // is logged as missing and C goes unmentioned.
    const CLocale& first = *m_locales.front();
    for (size_t n = 1; n < m_locales.size(); ++n)
        for (const CStringRecord& record : first.m_strings)
            if (!m_locales[n]->FindRecord(record.m_id))
                CLogger::GetInstance().Printf(
                    "Engine::CLocaleManager::Load(...) : WARNING : String '%s' not found in '%s' locale",
                    record.m_id.CStr(), m_locales[n]->m_name.CStr());
}

// The pointer survives later loads because the vector holds the locales by unique_ptr and growing
// it does not move them. When no name matches, the previous active locale stays.
void CLocaleManager::SetActiveLocale(const CString& name)
{
    for (const auto& locale : m_locales) {
        if (locale->m_name.Equals(name)) {
            m_pActiveLocale = locale.get();
            return;
        }
    }
    throw CException("CLocaleManager::SetActiveLocale(...) : FAILED : Can't find '%s' locale", name.CStr());
}

const CString* CLocaleManager::FindStringPtr(const CString& id) const
{
    if (!m_pActiveLocale)
        return nullptr;
    const CStringRecord* pRecord = m_pActiveLocale->FindRecord(id);
    return pRecord ? &pRecord->m_text : nullptr;
}

const CString& CLocaleManager::FindString(const CString& id) const
{
    const CString* pText = FindStringPtr(id);
    if (!pText) {
        CException error("Engine::CLocaleManager::FindString(...) : FAILED: Can't find string for '%s'", id.CStr());
        error.NameFile(m_path);
        throw error;
    }
    return *pText;
}

CLocaleManager::CFontInfo& CLocaleManager::FindFont(const CString& fontId) const
{
    if (m_pActiveLocale) {
        // The key uses the current device name, so changing it after loading makes fonts built for
        // the earlier device unreachable.
        const auto it = m_pActiveLocale->m_fonts.find(FontKey(fontId, m_deviceName));
        if (it != m_pActiveLocale->m_fonts.end())
            return it->second;
    }
    CException error("Engine::CLocaleManager::FindFont(...) : FAILED: Can't find font '%s'", fontId.CStr());
    error.NameFile(m_path);
    throw error;
}

// The font must exist in the active locale, otherwise FindFont throws. Both lists are searched
// before adding, so drawing the same text every frame does not make them grow.
void CLocaleManager::AddFontString(const CString& fontId, char16_t character, const CWString& text)
{
    CFontInfo& font = FindFont(fontId);
    if (std::find(font.m_missedCharacters.begin(), font.m_missedCharacters.end(), character) ==
        font.m_missedCharacters.end())
        font.m_missedCharacters.push_back(character);
    if (std::none_of(font.m_fontStrings.begin(), font.m_fontStrings.end(),
                     [&](const CWString& known) { return known.Equals(text); }))
        font.m_fontStrings.push_back(text);
}

void CLocaleManager::ReportMissedCharacters()
{
    if (!m_pActiveLocale)
        return;
    CLogger& log = CLogger::GetInstance();
    bool bAnyMissed = false;
    log.BeginBlock("Missed Characters");
    for (const auto& [key, font] : m_pActiveLocale->m_fonts) {
        if (font.m_missedCharacters.empty())
            continue;
        bAnyMissed = true;
        log.BeginBlock(CString::Format("Font '%s'", key.first.CStr()).CStr());
        log.BeginBlock("Strings");
        // The text is passed as an argument, not as the format, so a percent sign in it is printed
        // as it is.
        for (const CWString& text : font.m_fontStrings)
            log.Printf("%s", WideToUtf8(text).CStr());
        log.EndBlock();
        CWString missed;
        missed.AssignBuffer(font.m_missedCharacters.data(), static_cast<int32_t>(font.m_missedCharacters.size()));
        log.Printf("Characters : '%s'", WideToUtf8(missed).CStr());
        log.EndBlock();
    }
    log.EndBlock();
    // Thrown only after every font is logged and the outer block closed. The records are kept, so
    // a second call reports and throws again.
    if (bAnyMissed)
        throw CException("Some chars were missed. Please check log for details.");
}

}  // namespace Engine
