#pragma once
// Localized strings by id and bitmap-font metrics by font id, for every language of one locale file. The file is
// either the XML document or the chunked binary form (it starts with "LOCL"); both are read by LoadFromStream. A
// manager usually builds one locale (the one the application chose) and makes it active; lookups go to it.

#include "engine/core/String.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class CArchive;
class CStream;

namespace Engine {

class CLocaleManager {
public:
    struct CGlyph {
        // One UTF-16 code unit.
        uint32_t m_nCode = 0;
        int32_t m_nBitmapOffsetX = 0;
        int32_t m_nBitmapOffsetY = 0;
        float m_fHorzAdvance = -1.0f;
    };

    struct CKerningPair {
        uint32_t m_nFirst = 0;
        uint32_t m_nSecond = 0;
        float m_fAmount = 0.0f;
    };

    struct CStringRecord {
        CString m_id;
        CString m_text;
        CWString m_wideText;
    };

    class CFontInfo {
    public:
        std::vector<CGlyph> m_glyphs;
        CString m_id;
        CString m_device;
        std::vector<CKerningPair> m_kerningPairs;
        int32_t m_nAscent = 0;
        int32_t m_nHeight = -1;
        int32_t m_nExternalLeading = 0;
        int32_t m_nTexturePaddingLeft = 0;
        int32_t m_nTexturePaddingTop = 0;
        int32_t m_nTexturePaddingRight = 0;
        int32_t m_nTexturePaddingBottom = 0;
        int32_t m_nLetterPaddingLeft = 0;
        int32_t m_nLetterPaddingTop = 0;
        int32_t m_nLetterPaddingRight = 0;
        int32_t m_nLetterPaddingBottom = 0;
        CString m_sprite;
        // Texts that needed a character this font lacks, each once.
        std::vector<CWString> m_fontStrings;
        // Code units this font was asked for and does not have, each once.
        std::vector<char16_t> m_missedCharacters;
    };

    // (font id, device), ordered byte-wise by id, then device.
    using FontKey = std::pair<CString, CString>;
    struct FontKeyLess {
        bool operator()(const FontKey& a, const FontKey& b) const;
    };
    using FontMap = std::map<FontKey, CFontInfo, FontKeyLess>;

    class CLocale {
    public:
        CString m_name;
        // Sorted by id (byte-wise, stable) once the locale's strings are read.
        std::vector<CStringRecord> m_strings;
        FontMap m_fonts;

        // The record of an id, or null.
        const CStringRecord* FindRecord(const CString& id) const;
        // Stable byte-wise sort by id.
        void SortStrings();
    };

    class CXMLHandler;

    CLocaleManager();
    ~CLocaleManager();
    CLocaleManager(const CLocaleManager&) = delete;
    CLocaleManager& operator=(const CLocaleManager&) = delete;

    // Appends the name of every locale of the file, in file order, without building any locale.
    void LoadLocaleList(const char* szPath, std::vector<CString>& names);
    // Builds every locale of the file (empty name) or only the one with exactly the selected name.
    void Load(const char* szPath, const CString& selected);
    // The common body of both: list mode when pNames is given. A failure throws and leaves the locale list as it
    // was before the call.
    void LoadFromStream(CStream& stream, const CString& selected, std::vector<CString>* pNames);
    // The binary form in both directions. Reading builds locales as LoadFromStream does (without the string check);
    // writing stores every locale the manager holds.
    void Serialize(CArchive& archive, const CString& selected = CString(), std::vector<CString>* pNames = nullptr);

    // Makes the first locale with exactly this name active; throws when there is none.
    void SetActiveLocale(const CString& name);
    CLocale* GetActiveLocale() const { return m_pActiveLocale; }

    // The active locale's text of an id; throws when it has none, naming the file the locales were loaded from.
    const CString& FindString(const CString& id) const;
    // The same text, or null.
    const CString* FindStringPtr(const CString& id) const;
    // The active locale's font of this id made for the manager's device; throws when there is none, naming the file
    // as FindString does.
    CFontInfo& FindFont(const CString& fontId) const;

    // Records that text drawing met a character the font lacks, and the text it was drawing.
    void AddFontString(const CString& fontId, char16_t character, const CWString& text);
    // Logs every missed character of the active locale's fonts; throws when there was any.
    void ReportMissedCharacters();

    // Only fonts made for this device are built ("" for the plain ones); set before loading.
    const CString& GetDeviceName() const { return m_deviceName; }
    void SetDeviceName(const CString& device) { m_deviceName = device; }

    int GetLocaleCount() const { return static_cast<int>(m_locales.size()); }
    CLocale* GetLocale(int nIndex) const { return m_locales[static_cast<size_t>(nIndex)].get(); }

private:
    friend class CXMLHandler;

    void LoadXml(CStream& stream, const CString& selected, std::vector<CString>* pNames);
    void ReadBinary(CArchive& archive, const CString& selected, std::vector<CString>* pNames);
    void WriteBinary(CArchive& archive) const;
    // Duplicate ids throw; ids of the first locale missing from the others are logged.
    void CheckStrings() const;

    std::vector<std::unique_ptr<CLocale>> m_locales;
    CString m_deviceName;
    CLocale* m_pActiveLocale = nullptr;
    // The file of the last Load, "" before any.
    CString m_path;
};

}  // namespace Engine
