// The locale file, XML or binary ("LOCL"): listed, loaded whole and loaded for one locale; then every locale is
// made active and looked up. What loads is written in the binary form and read back, and must come back the same.

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/LocaleManager.h"
#include "engine/core/MemFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using Engine::CLocaleManager;
using Engine::CString;

namespace {

void Visit(CLocaleManager& manager)
{
    for (int i = 0; i < manager.GetLocaleCount(); ++i) {
        CLocaleManager::CLocale* locale = manager.GetLocale(i);
        manager.SetActiveLocale(locale->m_name);
        // A name given twice activates its first locale.
        if (manager.GetActiveLocale() == locale)
            for (const CLocaleManager::CStringRecord& record : locale->m_strings)
                if (manager.FindStringPtr(record.m_id) == nullptr)
                    __builtin_trap();  // every string read must be found by its id
        manager.FindStringPtr("fuzz-missing");
        for (auto& [key, font] : locale->m_fonts) {
            if (!key.second.Equals(manager.GetDeviceName()))
                continue;
            manager.FindFont(key.first);
            manager.AddFontString(key.first, u'\x263a', Engine::CWString::FromUtf16(u"fuzz"));
        }
        try {
            manager.ReportMissedCharacters();
        } catch (const Engine::CException&) {
        }
    }
}

bool SameLocales(const CLocaleManager& a, const CLocaleManager& b)
{
    if (a.GetLocaleCount() != b.GetLocaleCount())
        return false;
    for (int i = 0; i < a.GetLocaleCount(); ++i) {
        const CLocaleManager::CLocale& x = *a.GetLocale(i);
        const CLocaleManager::CLocale& y = *b.GetLocale(i);
        if (!x.m_name.Equals(y.m_name) || x.m_strings.size() != y.m_strings.size() ||
            x.m_fonts.size() != y.m_fonts.size())
            return false;
        for (size_t n = 0; n < x.m_strings.size(); ++n)
            if (!x.m_strings[n].m_id.Equals(y.m_strings[n].m_id) ||
                !x.m_strings[n].m_text.Equals(y.m_strings[n].m_text))
                return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 24))
        return 0;
    std::vector<CString> names;
    try {
        CLocaleManager lister;
        CMemFile stream(data, static_cast<int>(size));
        lister.LoadFromStream(stream, CString(), &names);
    } catch (const Engine::CException&) {
    }
    if (!names.empty()) {
        try {
            CLocaleManager one;
            CMemFile stream(data, static_cast<int>(size));
            one.LoadFromStream(stream, names.back(), nullptr);
            Visit(one);
        } catch (const Engine::CException&) {
        }
    }

    CLocaleManager manager;
    try {
        CMemFile stream(data, static_cast<int>(size));
        manager.LoadFromStream(stream, CString(), nullptr);
    } catch (const Engine::CException&) {
        return 0;
    }
    CMemFile binary;
    CLocaleManager copy;
    try {
        CArchive writer(&binary, true);
        manager.Serialize(writer);
        binary.Seek(0, CStream::SeekBegin);
        copy.LoadFromStream(binary, CString(), nullptr);
    } catch (const Engine::CException&) {
        __builtin_trap();  // what was read must be written and read again
    }
    if (!SameLocales(manager, copy))
        __builtin_trap();
    Visit(manager);
    return 0;
}
