#pragma once
// The reader of the XML form of the locale file: a state machine over the XML parser's events that builds the
// locales, strings and fonts, applying the manager's locale selection and device rules.

#include "engine/core/LocaleManager.h"
#include "engine/core/XMLFile.h"

#include <exception>
#include <memory>
#include <vector>

namespace Engine {

class CLocaleManager::CXMLHandler : public ::CXMLHandler {
public:
    // List mode when pNames is given: only the locale names are collected.
    CXMLHandler(const CLocaleManager& manager, const CString& selected, std::vector<CString>* pNames);

    void OnStartElement(const char* szName, const char** pAttributes) override;
    void OnEndElement(const char* szName) override;
    void OnCharacterData(const char* pData, int nLength) override;

    // After the parse: rethrows the first failure, or throws when the document did not end properly. Then the
    // built locales can be taken.
    void Finish(bool bParsed);
    std::vector<std::unique_ptr<CLocale>> TakeLocales() { return std::move(m_built); }

private:
    // Where in the document the parser is; every element moves to the state of its content.
    enum EState {
        StateDocument = 1,
        StateLocales,
        StateLocale,
        StateStrings,
        StateString,
        StateFonts,
        StateFont,
        StateGoogleDocs,
        StateImageDevices,
        StateFontsStrings,
        StateFontStrings,
        StateFontsMetrics,
        StateImages,
        StateImage,
        // Elements that may hold no element.
        StateLeaf,
    };

    void StartElement(const char* szName, const char** pAttributes);
    void EndElement();
    void StartLocale(const char** pAttributes);
    void StartFont(const char** pAttributes);
    void AddChar(const char** pAttributes);
    void AddChars(const char** pAttributes);
    void AddKernPair(const char** pAttributes);
    void AddKernPairs(const char** pAttributes);

    const CLocaleManager& m_manager;
    CString m_selected;
    std::vector<CString>* m_pNames;
    std::unique_ptr<CFontInfo> m_pFont;
    std::unique_ptr<CLocale> m_pLocale;
    CString m_fontId;
    CString m_stringId;
    CString m_text;
    std::vector<EState> m_states{StateDocument};
    bool m_bDocumentEnded = false;
    std::vector<std::unique_ptr<CLocale>> m_built;
    // Exceptions never cross the parser's C frames: the first is kept here and every later event is ignored.
    std::exception_ptr m_failure;
};

}  // namespace Engine
