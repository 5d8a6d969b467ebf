/*
 * Builds locales from the XML form through parser events. Each start element is checked against
 * the state on top of m_states and pushes one state; each end element pops it and stores the
 * finished string, font or locale. A null m_pLocale or m_pFont means that part is being passed
 * over: its nesting is still checked, but nothing is built. The first exception is held in
 * m_failure until LoadXml calls Finish, and only after that do the built locales join the manager.
 */
#include "engine/core/LocaleXml.h"

#include "engine/core/Exception.h"
#include "engine/core/XMLFile.h"

#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace Engine {

namespace {

// Room reserved from a count attribute is only a hint; it never becomes a huge allocation.
constexpr int32_t kMaxReserve = 1 << 16;

// A count of 1000000 reserves 65536 items and the vector grows normally past that; zero or a
// negative count reserves nothing.
template <class T>
void ReserveHint(std::vector<T>& items, int32_t nCount)
{
    if (nCount > 0)
        items.reserve(static_cast<size_t>(std::min(nCount, kMaxReserve)));
}

// The array alternates names and values and ends with a null name, hence the step of two. The
// result points into that array and is not a copy.
const char* FindAttribute(const char** pAttributes, const char* szName)
{
    for (const char** p = pAttributes; p && p[0]; p += 2)
        if (std::strcmp(p[0], szName) == 0)
            return p[1];
    return nullptr;
}

// Only a missing attribute throws; one that is present but empty is returned as an empty text.
const char* RequiredAttribute(const char** pAttributes, const char* szName)
{
    const char* szValue = FindAttribute(pAttributes, szName);
    if (!szValue)
        throw CException("Unable to find attribute '%s'", szName);
    return szValue;
}

// Numbers are read the way the C runtime's atoi and atof read them in the "C" locale, whatever the process locale
// says the decimal separator is.
locale_t NumericLocale()
{
    // Created once on first use and kept for the life of the process, so parsing numbers does not
    // build a locale each time.
    static const locale_t s_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return s_locale;
}

int32_t CIntValue(const char* szText)
{
    // Text with no leading number gives 0, and whatever follows the digits is ignored. Where long
    // has 64 bits the clamp matters: "3000000000" becomes 2147483647 instead of wrapping to a
    // negative number.
    const long nValue = strtol_l(szText, nullptr, 10, NumericLocale());
    return static_cast<int32_t>(std::clamp<long>(nValue, INT32_MIN, INT32_MAX));
}

float CFloatValue(const char* szText)
{
    return static_cast<float>(strtod_l(szText, nullptr, NumericLocale()));
}

// The default stands in only for a missing attribute. An attribute that is present but empty is
// converted and gives 0, even where the default is -1.
int32_t OptionalInt(const char** pAttributes, const char* szName, int32_t nDefault)
{
    const char* szValue = FindAttribute(pAttributes, szName);
    return szValue ? CIntValue(szValue) : nDefault;
}

bool IsListSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Items of a list after the first must follow at least one white-space character.
void SkipListSpace(const CString& text, int32_t& nCursor, bool bRequired)
{
    // Nothing is consumed before the first item. After it, the cursor must move over at least one
    // space, so two items that touch are an error and not two numbers.
    if (!bRequired)
        return;
    const int32_t nStart = nCursor;
    while (nCursor < text.GetLength() && IsListSpace(text[nCursor]))
        ++nCursor;
    if (nCursor == nStart)
        throw CException("Unable to parse white spaces '%s'", text.CStr());
}

// The cursor carries the place in the list from one call to the next, so each list needs its own,
// starting at 0. A list that runs out of items throws.
int32_t NextListInt(const CString& text, int32_t& nCursor, bool bAfterFirst)
{
    SkipListSpace(text, nCursor, bAfterFirst);
    int32_t nValue = 0;
    if (!ParseIntToken(text, nCursor, nValue))
        throw CException("Unable to parse int '%s'", text.CStr());
    return nValue;
}

float NextListFloat(const CString& text, int32_t& nCursor, bool bAfterFirst)
{
    SkipListSpace(text, nCursor, bAfterFirst);
    float fValue = 0.0f;
    if (!ParseNumberTokenWithDigits(text, nCursor, fValue))
        throw CException("Unable to parse float '%s'", text.CStr());
    return fValue;
}

}  // namespace

// A non-null pNames selects list mode, in which names are collected and no locale is built.
CLocaleManager::CXMLHandler::CXMLHandler(const CLocaleManager& manager, const CString& selected,
                                         std::vector<CString>* pNames)
    : m_manager(manager), m_selected(selected), m_pNames(pNames)
{
}

// An exception is kept here instead of passing through the parser that makes the call. The failed
// element pushed no state, so its end event would pop its parent's; ignoring all events after a
// failure keeps m_states from being misread.
void CLocaleManager::CXMLHandler::OnStartElement(const char* szName, const char** pAttributes)
{
    if (m_failure)
        return;
    try {
        StartElement(szName, pAttributes);
    } catch (...) {
        m_failure = std::current_exception();
    }
}

void CLocaleManager::CXMLHandler::OnEndElement(const char*)
{
    if (m_failure)
        return;
    try {
        EndElement();
    } catch (...) {
        m_failure = std::current_exception();
    }
}

void CLocaleManager::CXMLHandler::OnCharacterData(const char* pData, int nLength)
{
    // Text outside a string element, such as the line breaks between elements, is dropped, as is
    // the text of locales not being built.
    if (m_failure || m_states.back() != StateString || !m_pLocale || nLength <= 0)
        return;
    try {
        // The text of one element can arrive in several pieces, so it is appended and not
        // assigned.
        m_text.AppendBuffer(pData, nLength);
    } catch (...) {
        m_failure = std::current_exception();
    }
}

// Must be called after parsing and before TakeLocales. The kept exception goes first because it
// tells more than the general parse error.
void CLocaleManager::CXMLHandler::Finish(bool bParsed)
{
    if (m_failure)
        std::rethrow_exception(m_failure);
    // A syntax error stops the parser's events, so the document element never closes.
    if (!bParsed || !m_bDocumentEnded)
        throw CException("Unable to parse locale file");
}

// The top of m_states is the enclosing element, and it decides which names may come next. An
// unknown or misplaced element is an error even inside a locale that is passed over.
void CLocaleManager::CXMLHandler::StartElement(const char* szName, const char** pAttributes)
{
    const auto is = [szName](const char* szWanted) { return std::strcmp(szName, szWanted) == 0; };
    // Elements that set nothing else become leaves, which accept no child elements.
    EState next = StateLeaf;
    bool bAllowed = true;
    switch (m_states.back()) {
    case StateDocument:
        bAllowed = is("locales");
        next = StateLocales;
        break;
    case StateLocales:
        if (is("locale")) {
            StartLocale(pAttributes);
            next = StateLocale;
        } else if (is("google_docs")) {
            // This section and the four after it are only checked for nesting; none of their
            // attributes are read.
            next = StateGoogleDocs;
        } else if (is("image_devices")) {
            next = StateImageDevices;
        } else if (is("fonts_strings")) {
            next = StateFontsStrings;
        } else if (is("fonts_metrics")) {
            next = StateFontsMetrics;
        } else if (is("images")) {
            next = StateImages;
        } else {
            bAllowed = false;
        }
        break;
    case StateGoogleDocs:
        bAllowed = is("doc");
        break;
    case StateImageDevices:
        bAllowed = is("image_device");
        break;
    case StateFontsStrings:
        bAllowed = is("font_strings");
        next = StateFontStrings;
        break;
    case StateFontStrings:
        bAllowed = is("font_string");
        break;
    case StateFontsMetrics:
        bAllowed = is("font_metrics");
        break;
    case StateImages:
        bAllowed = is("image");
        next = StateImage;
        break;
    case StateImage:
        bAllowed = is("layer");
        break;
    case StateLocale:
        if (is("strings")) {
            if (m_pLocale)
                ReserveHint(m_pLocale->m_strings, OptionalInt(pAttributes, "count", 0));
            next = StateStrings;
        } else if (is("fonts")) {
            next = StateFonts;
        } else {
            bAllowed = false;
        }
        break;
    case StateStrings:
        bAllowed = is("string");
        // The id is demanded only when the locale is being built. Clearing the text here gives
        // each string a fresh start.
        if (bAllowed && m_pLocale) {
            m_stringId = RequiredAttribute(pAttributes, "id");
            m_text.Clear();
        }
        next = StateString;
        break;
    case StateFonts:
        bAllowed = is("font");
        if (bAllowed)
            StartFont(pAttributes);
        next = StateFont;
        break;
    case StateFont:
        if (is("chars")) {
            if (m_pFont)
                AddChars(pAttributes);
        } else if (is("char")) {
            if (m_pFont)
                AddChar(pAttributes);
        } else if (is("kern_pairs")) {
            if (m_pFont)
                AddKernPairs(pAttributes);
        } else if (is("kern_pair")) {
            if (m_pFont)
                AddKernPair(pAttributes);
        } else {
            bAllowed = false;
        }
        break;
    case StateString:
    case StateLeaf:
        bAllowed = false;
        break;
    }
    if (!bAllowed)
        throw CException("Unable to parse '%s' element in locale file", szName);
    // Reached only by accepted elements, so each one pushes exactly one state and EndElement can
    // pop without checking.
    m_states.push_back(next);
}

void CLocaleManager::CXMLHandler::EndElement()
{
    const EState state = m_states.back();
    m_states.pop_back();
    switch (state) {
    case StateLocales:
        m_bDocumentEnded = true;
        break;
    // The record is made at the end tag because only then is the text complete. An element without
    // text still yields a record, with an empty text.
    case StateString:
        if (m_pLocale) {
            CStringRecord record;
            record.m_id = m_stringId;
            record.m_text = m_text;
            record.m_wideText = Utf8ToWide(m_text);
            m_pLocale->m_strings.push_back(std::move(record));
            m_text.Clear();
        }
        break;
    case StateStrings:
        if (m_pLocale)
            m_pLocale->SortStrings();
        break;
    case StateFont:
        if (m_pLocale && m_pFont) {
            // The key copies the id and device before the font is moved into the map; after the
            // move they could no longer be relied on.
            FontKey key(m_pFont->m_id, m_pFont->m_device);
            m_pLocale->m_fonts.emplace(std::move(key), std::move(*m_pFont));
        }
        m_pFont.reset();
        break;
    case StateLocale:
        // The locale joins m_built only when its element closes, with all its strings and fonts in
        // place.
        if (m_pLocale)
            m_built.push_back(std::move(m_pLocale));
        m_pLocale.reset();
        break;
    default:
        break;
    }
}

// In list mode, or when another locale is selected, m_pLocale stays null, and that is what makes
// the handlers of the inner elements do nothing.
void CLocaleManager::CXMLHandler::StartLocale(const char** pAttributes)
{
    const CString lang = RequiredAttribute(pAttributes, "lang");
    if (m_pNames) {
        m_pNames->push_back(lang);
        return;
    }
    if (!m_selected.IsEmpty() && !m_selected.Equals(lang))
        return;
    // Reached with an empty name only when no locale was selected, since a selected name would
    // already have differed from it.
    if (lang.IsEmpty())
        throw CException("Engine::CLocaleManager::Load(...) : FAILED : Attribute 'lang' is undefined");
    m_pLocale = std::make_unique<CLocale>();
    m_pLocale->m_name = lang;
}

void CLocaleManager::CXMLHandler::StartFont(const char** pAttributes)
{
    // Cleared before any early return, so the characters of a font that is passed over cannot land
    // in an earlier one.
    m_pFont.reset();
    if (!m_pLocale)
        return;
    const char* szDevice = FindAttribute(pAttributes, "device");
    // A missing device attribute counts as the empty name and so matches a manager whose device
    // was never set.
    const CString device = szDevice ? szDevice : "";
    if (!device.Equals(m_manager.GetDeviceName()))
        return;

    auto font = std::make_unique<CFontInfo>();
    font->m_device = device;
    font->m_nHeight = OptionalInt(pAttributes, "height", -1);
    font->m_nTexturePaddingLeft = OptionalInt(pAttributes, "texture_padding_left", 0);
    font->m_nTexturePaddingTop = OptionalInt(pAttributes, "texture_padding_top", 0);
    font->m_nTexturePaddingRight = OptionalInt(pAttributes, "texture_padding_right", 0);
    font->m_nTexturePaddingBottom = OptionalInt(pAttributes, "texture_padding_bottom", 0);
    font->m_nLetterPaddingLeft = OptionalInt(pAttributes, "letter_padding_left", 0);
    font->m_nLetterPaddingTop = OptionalInt(pAttributes, "letter_padding_top", 0);
    font->m_nLetterPaddingRight = OptionalInt(pAttributes, "letter_padding_right", 0);
    font->m_nLetterPaddingBottom = OptionalInt(pAttributes, "letter_padding_bottom", 0);
    font->m_nAscent = CIntValue(RequiredAttribute(pAttributes, "ascent"));
    font->m_sprite = RequiredAttribute(pAttributes, "sprite");
    font->m_nExternalLeading = OptionalInt(pAttributes, "external_leading", 0);
    font->m_id = RequiredAttribute(pAttributes, "id");
    // Checked before the characters are read. Fonts for other devices have already returned above,
    // so the same id may appear once for each device.
    if (m_pLocale->m_fonts.count(FontKey(font->m_id, font->m_device)))
        throw CException("Engine::CLocaleManager::Load(...) : FAILED : Duplicate font has been found for '%s' locale, "
                         "id = '%s'",
                         m_pLocale->m_name.CStr(), font->m_id.CStr());
    ReserveHint(font->m_glyphs, OptionalInt(pAttributes, "chars", 0));
    ReserveHint(font->m_kerningPairs, OptionalInt(pAttributes, "kerning_pairs", 0));
    // Kept apart from the font for the error messages of the character and kerning methods.
    m_fontId = font->m_id;
    m_pFont = std::move(font);
}

void CLocaleManager::CXMLHandler::AddChar(const char** pAttributes)
{
    const CWString symbol = Utf8ToWide(RequiredAttribute(pAttributes, "symbol"));
    // Glyphs are keyed by one UTF-16 unit. An empty symbol is refused, and so is a character
    // beyond U+FFFF, which takes two units.
    if (symbol.GetLength() != 1)
        throw CException("Font symbol is invalid (id = '%s')", m_fontId.CStr());
    CGlyph glyph;
    glyph.m_nCode = symbol[0];
    glyph.m_nBitmapOffsetX = OptionalInt(pAttributes, "bitmap_offset_x", 0);
    glyph.m_nBitmapOffsetY = OptionalInt(pAttributes, "bitmap_offset_y", 0);
    glyph.m_fHorzAdvance = static_cast<float>(OptionalInt(pAttributes, "horz_advance", -1));
    m_pFont->m_glyphs.push_back(glyph);
}

// The compact form of many char elements: parallel lists, one item per symbol. Symbol "AB" with x
// offsets "0 12" and advances "7 8.5" gives A offset 0 and advance 7, B offset 12 and advance 8.5.
// A list shorter than the symbols throws; items beyond the last symbol are not read.
void CLocaleManager::CXMLHandler::AddChars(const char** pAttributes)
{
    const CWString symbol = Utf8ToWide(RequiredAttribute(pAttributes, "symbol"));
    const CString offsetsX = RequiredAttribute(pAttributes, "bitmap_offset_x");
    const CString offsetsY = RequiredAttribute(pAttributes, "bitmap_offset_y");
    const CString advances = RequiredAttribute(pAttributes, "horz_advance");
    int32_t nCursorX = 0;
    int32_t nCursorY = 0;
    int32_t nCursorAdvance = 0;
    for (int32_t i = 0; i < symbol.GetLength(); ++i) {
        CGlyph glyph;
        glyph.m_nCode = symbol[i];
        glyph.m_nBitmapOffsetX = NextListInt(offsetsX, nCursorX, i > 0);
        glyph.m_nBitmapOffsetY = NextListInt(offsetsY, nCursorY, i > 0);
        glyph.m_fHorzAdvance = NextListFloat(advances, nCursorAdvance, i > 0);
        m_pFont->m_glyphs.push_back(glyph);
    }
}

void CLocaleManager::CXMLHandler::AddKernPair(const char** pAttributes)
{
    const CWString first = Utf8ToWide(RequiredAttribute(pAttributes, "first"));
    const CWString second = Utf8ToWide(RequiredAttribute(pAttributes, "second"));
    const char* szAmount = RequiredAttribute(pAttributes, "amount");
    // Both sides must be exactly one UTF-16 unit, the same rule AddChar has for a symbol.
    if (first.GetLength() != 1 || second.GetLength() != 1)
        throw CException("Font kerning pair is invalid (id = '%s')", m_fontId.CStr());
    CKerningPair pair;
    pair.m_nFirst = first[0];
    pair.m_nSecond = second[0];
    pair.m_fAmount = CFloatValue(szAmount);
    m_pFont->m_kerningPairs.push_back(pair);
}

void CLocaleManager::CXMLHandler::AddKernPairs(const char** pAttributes)
{
    const CWString first = Utf8ToWide(RequiredAttribute(pAttributes, "first"));
    const CWString second = Utf8ToWide(RequiredAttribute(pAttributes, "second"));
    const CString amounts = RequiredAttribute(pAttributes, "amount");
    // Equal lengths are needed because the loop below indexes both texts with one counter.
    if (first.GetLength() != second.GetLength())
        throw CException("Font kerning pair is invalid (id = '%s')", m_fontId.CStr());
    int32_t nCursor = 0;
    for (int32_t i = 0; i < first.GetLength(); ++i) {
        CKerningPair pair;
        pair.m_nFirst = first[i];
        pair.m_nSecond = second[i];
        // First "AA", second "VW" and amounts "-2 -1.5" give the pair A, V with -2 and the pair A,
        // W with -1.5.
        pair.m_fAmount = NextListFloat(amounts, nCursor, i > 0);
        m_pFont->m_kerningPairs.push_back(pair);
    }
}

void CLocaleManager::LoadXml(CStream& stream, const CString& selected, std::vector<CString>* pNames)
{
    CXMLHandler handler(*this, selected, pNames);
    const bool bParsed = CXMLFile::ParseStream(stream, handler);
    // Throws on any failure, so the loop below never sees the locales of a broken file. In list
    // mode there are none to move.
    handler.Finish(bParsed);
    for (auto& locale : handler.TakeLocales())
        m_locales.push_back(std::move(locale));
}

}  // namespace Engine
