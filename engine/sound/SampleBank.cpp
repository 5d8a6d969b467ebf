/*
 * Turns a sound bank's XML into parts with sample and music entries, and ties those entries to
 * sample files and driver samples. Load reads and checks the lists. GetPart gives a part its
 * resources object, without which CreateSamples does nothing; CreateSamples then obtains the files
 * and notes each use in that object, so that ReleaseFiles can hand them back. Detach separately
 * ends an entry's hold on its driver sample. Reloading and clearing detach the entries under the
 * sound manager's lock before the parts' files are released or the parts destroyed.
 */
#include "engine/sound/SampleBank.h"

#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "engine/core/Logger.h"
#include "engine/core/XMLFile.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>
#include <string>

namespace Engine::Sound {

namespace {

[[noreturn]] void ThrowMalformedList() { throw CException("%s", ""); }

// The narrow set rules out plus signs, exponents such as "1e3" and words such as "nan" before any
// number is parsed.
bool IsListChar(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '.' || c == ',' || c == '/' || c == ' ' || c == '\t';
}

// The cursor may end up at the text's length, so callers compare it with the length before they
// read a character.
void SkipBlanks(const CString& text, int32_t& cursor) {
    while (cursor < text.GetLength() && (text.CStr()[cursor] == ' ' || text.CStr()[cursor] == '\t'))
        ++cursor;
}

// Moves the cursor past the number it reads. A place without a number makes the whole list
// malformed.
float ReadListNumber(const CString& text, int32_t& cursor) {
    float fValue = 0.0f;
    if (!ParseNumberTokenWithDigits(text, cursor, fValue))
        ThrowMalformedList();
    return fValue;
}

// Null means the attribute is absent, which the readers below take as "keep the default". The
// pointer leads into the element's attribute list, so it must not outlive the element.
const CXMLAttr* FindAttr(const CXMLElement& element, const char* pName) {
    const int index = element.GetAttributes().FindIndex(pName);
    return index < 0 ? nullptr : &element.GetAttributes()[index];
}

const CString& RequiredAttr(const CXMLElement& element, const char* pName) {
    return element.GetAttributes()[element.GetAttributes().FindSafe(pName)].GetValue();
}

// Without the attribute the list stays untouched and keeps the default it was built with; fDefault
// matters only for a list that is parsed here.
void ReadList(const CXMLElement& element, const char* pName, CRandomValueList& list, float fDefault) {
    if (const CXMLAttr* pAttr = FindAttr(element, pName))
        list = CRandomValueList::Parse(pAttr->GetValue(), fDefault);
}

void LogClampedDelay(const char* pName, float fValue, const CSampleBankEntry& entry) {
    CLogger::GetInstance().Printf("Sound::CSampleBank::Load(...) : '%s' of %g s clamped to %g s (ID='%s')", pName,
                                  static_cast<double>(fValue), static_cast<double>(CSampleBankEntry::kMaxDelaySeconds),
                                  entry.m_id.CStr());
}

// A delay list read with its bounds held to the longest silence allowed.
void ReadDelayList(const CXMLElement& element, const char* pName, CRandomValueList& list,
                   const CSampleBankEntry& entry) {
    ReadList(element, pName, list, 0.0f);
    // Receives the largest bound as it was before clamping, so the log shows what the bank file
    // asked for.
    float fLargest = 0.0f;
    if (list.LimitTo(CSampleBankEntry::kMaxDelaySeconds, fLargest))
        LogClampedDelay(pName, fLargest, entry);
}

// The longest value the list can give.
float LargestOf(const CRandomValueList& list) {
    // Starting from the first pair instead of zero keeps a list of negative values right: "-3/-1"
    // gives -1. Both bounds are compared because a range may be written downwards, as in "5/2".
    float fLargest = list.GetPairs().empty() ? 0.0f : list.GetPairs().front().first;
    for (const auto& [fLow, fHigh] : list.GetPairs())
        fLargest = std::max({fLargest, fLow, fHigh});
    return fLargest;
}

// An absent attribute leaves the value the entry already has; ReadFloat works the same way.
void ReadBool(const CXMLElement& element, const char* pName, bool& bValue) {
    if (const CXMLAttr* pAttr = FindAttr(element, pName))
        bValue = pAttr->GetBoolValue();
}

void ReadFloat(const CXMLElement& element, const char* pName, float& fValue) {
    if (const CXMLAttr* pAttr = FindAttr(element, pName))
        fValue = pAttr->GetFloatValue();
}

void ReadEntry(const CXMLElement& element, CSampleBankEntry& entry) {
    // The id is read first because the delay readers name the entry by it when they log a clamped
    // value.
    entry.m_id = RequiredAttr(element, "id");
    entry.m_file = RequiredAttr(element, "file");
    ReadDelayList(element, "delay", entry.m_delay, entry);
    ReadDelayList(element, "post_delay", entry.m_postDelay, entry);
    ReadList(element, "volume", entry.m_volume, 100.0f);
    ReadBool(element, "loop", entry.m_bLoop);
    ReadBool(element, "pause_during_loading", entry.m_bPauseDuringLoading);
}

CSampleBankSample ReadSample(const CXMLElement& element) {
    CSampleBankSample sample;
    ReadEntry(element, sample);
    ReadList(element, "pan", sample.m_pan, 0.0f);
    if (const CXMLAttr* pAttr = FindAttr(element, "channels")) {
        sample.m_nChannels = pAttr->GetIntValue();
        if (sample.m_nChannels > CSampleBankSample::kMaxChannels)
            throw CException("Sample can't have more than %d channels (ID='%s')", CSampleBankSample::kMaxChannels,
                             sample.m_id.CStr());
    }
    const CXMLAttr* pDepth = FindAttr(element, "music_fade_depth");
    const CXMLAttr* pVolume = FindAttr(element, "music_fade_volume");
    // Both attributes set the same field, so accepting the two together would let one silently
    // win.
    if (pDepth && pVolume)
        throw CException("Sample can't have 'music_fade_depth' and 'music_fade_volume' defined at the same time "
                         "(ID='%s')",
                         sample.m_id.CStr());
    if (pDepth)
        sample.m_fMusicFadeDepth = pDepth->GetFloatValue();
    // The volume is the counterpart of the depth: fading music to a volume of 30 means a depth of
    // 70.
    if (pVolume)
        sample.m_fMusicFadeDepth = 100.0f - pVolume->GetFloatValue();
    ReadFloat(element, "music_fade_out_duration", sample.m_fMusicFadeOutDuration);
    ReadFloat(element, "music_fade_in_duration", sample.m_fMusicFadeInDuration);
    ReadFloat(element, "music_fade_duration", sample.m_fMusicFadeDuration);
    // The window also pads the effect with silence to its length.
    if (sample.m_fMusicFadeDuration > CSampleBankEntry::kMaxDelaySeconds) {
        // Logged before the assignment below, while the field still holds the value from the file.
        LogClampedDelay("music_fade_duration", sample.m_fMusicFadeDuration, sample);
        sample.m_fMusicFadeDuration = CSampleBankEntry::kMaxDelaySeconds;
    }
    return sample;
}

CSampleBankMusic ReadMusic(const CXMLElement& element) {
    CSampleBankMusic music;
    ReadEntry(element, music);
    ReadBool(element, "preload", music.m_bPreload);
    return music;
}

// Stores the entry's file and lists its use with the part.
void UseSampleFile(CSampleBankEntry& entry, const CRefPtr<CSampleFile>& pFile, CSampleBankPartResources& resources) {
    entry.m_pSampleFile = pFile;
    resources.Add(pFile.Get());
}

// Takes the entry's sample into use, so that the driver keeps it while the entry points to it.
void TakeSample(CSoundManager& manager, CSampleBankEntry& entry, CSampleFile& file) {
    CSoundManager::CLock lock(manager);
    // The flag and the pointer change under one lock, so other code that takes the lock can't find
    // an entry pointing to a sample that isn't marked as in use.
    file.GetSample()->m_bInUse = true;
    entry.m_pSample = file.GetSample();
}

}  // namespace

// Value lists.

CRandomValueList CRandomValueList::Parse(const CString& text, float fDefault) {
    // The text is a comma-separated list of single numbers and low/high ranges, with blanks
    // allowed around them: "20, 40/60" gives the pairs (20, 20) and (40, 60). A list that is
    // returned from here has at least one pair.
    CRandomValueList list(fDefault);
    if (text.IsEmpty())
        ThrowMalformedList();
    // The whole text is checked before any parsing, so a stray character near the end refuses the
    // list too.
    for (int32_t i = 0; i < text.GetLength(); ++i)
        if (!IsListChar(text.CStr()[i]))
            ThrowMalformedList();
    int32_t cursor = 0;
    for (;;) {
        SkipBlanks(text, cursor);
        const float fLow = ReadListNumber(text, cursor);
        // A single number is stored as a range whose two ends are equal, so Pick needs no separate
        // case for it.
        float fHigh = fLow;
        SkipBlanks(text, cursor);
        if (cursor < text.GetLength() && text.CStr()[cursor] == '/') {
            ++cursor;
            SkipBlanks(text, cursor);
            fHigh = ReadListNumber(text, cursor);
            SkipBlanks(text, cursor);
        }
        list.m_pairs.emplace_back(fLow, fHigh);
        // The text may end only right after an item. With a trailing comma the loop goes round
        // once more and fails to find a number.
        if (cursor == text.GetLength())
            return list;
        // Two numbers with just a blank between them, as in "1 2", end up here.
        if (text.CStr()[cursor] != ',')
            ThrowMalformedList();
        ++cursor;
    }
}

float CRandomValueList::Pick(CRandom& random) const {
    if (m_pairs.empty())
        return m_fDefault;
    // A pair is chosen first and a value within it second, so a range's width doesn't affect how
    // often it is chosen: "20, 40/60" doesn't favour the wider item. With a single pair no random
    // number is spent on the choice.
    const auto& [fLow, fHigh] = m_pairs.size() == 1 ? m_pairs[0] : m_pairs[random.Next() % m_pairs.size()];
    return random.NextInRange(fLow, fHigh);
}

// Clamps both bounds of each pair and reports the largest one that was over the limit. With a
// limit of 10, "5/20, 30" becomes 5/10 and 10/10, fLargest is 30 and the result is true. When
// nothing exceeds the limit, fLargest is not written.
bool CRandomValueList::LimitTo(float fLimit, float& fLargest) {
    bool bLimited = false;
    for (auto& [fLow, fHigh] : m_pairs) {
        for (float* pBound : {&fLow, &fHigh}) {
            if (*pBound <= fLimit)
                continue;
            // The first excess is assigned, not compared, so whatever the caller left in fLargest
            // has no influence.
            fLargest = bLimited ? std::max(fLargest, *pBound) : *pBound;
            bLimited = true;
            *pBound = fLimit;
        }
    }
    return bLimited;
}

// Part resources.

CSampleBankPartResources::~CSampleBankPartResources() { ReleaseFiles(); }

ClassTypeNode* CSampleBankPartResources::GetStaticType() {
    static ClassTypeNode s_node{CReferenced::GetStaticType()};
    return &s_node;
}

ClassTypeNode* CSampleBankPartResources::GetType() const { return GetStaticType(); }

// Compares by identity: two file objects with the same path count as different.
bool CSampleBankPartResources::Contains(const CSampleFile* pFile) const {
    for (const CRefPtr<CSampleFile>& pListed : m_files)
        if (pListed.Get() == pFile)
            return true;
    return false;
}

// Gives back one use for each file listed. The list is emptied by the swap before the first
// release, so a second call, such as the destructor's after a reload, finds nothing and releases
// no file twice; the local vector keeps the references during the loop.
void CSampleBankPartResources::ReleaseFiles() {
    std::vector<CRefPtr<CSampleFile>> files;
    files.swap(m_files);
    for (const CRefPtr<CSampleFile>& pFile : files)
        if (pFile.IsLive())
            m_pManager->GetSampleFileManager().ReleaseSampleFile(pFile.Get());
}

// Entries and parts.

void CSampleBankEntry::Detach(CSoundManager& manager) {
    // Callers hold the manager's lock. The flags are lowered first, and a sample already marked
    // m_bReleased is then handed to the driver for release, so the pointer must not be used after
    // that. Without a driver the sample is not touched and only the entry's pointers are cleared.
    if (m_pSample != nullptr && manager.GetDriver() != nullptr) {
        m_pSample->m_bInUse = false;
        m_pSample->m_bKept = false;
        if (m_pSample->m_bReleased)
            manager.GetDriver()->ReleaseSample(m_pSample);
    }
    m_pSample = nullptr;
    m_pSampleFile = nullptr;
}

// Returns null when no sample has the id. The pointer leads into the part's own storage, so it
// goes stale when DestroyEntries clears the entries.
CSampleBankSample* CSampleBankPart::FindSample(const char* pId) {
    for (CSampleBankSample& sample : m_samples)
        if (sample.m_id.EqualsCStr(pId))
            return &sample;
    return nullptr;
}

CSampleBankMusic* CSampleBankPart::FindMusic(const char* pId) {
    for (CSampleBankMusic& music : m_music)
        if (music.m_id.EqualsCStr(pId))
            return &music;
    return nullptr;
}

void CSampleBankPart::DestroyEntries(CSoundManager& manager) {
    // Each entry is detached before the lists are cleared; dropping the entries alone would leave
    // their driver samples marked as in use.
    for (CSampleBankSample& sample : m_samples)
        sample.Detach(manager);
    for (CSampleBankMusic& music : m_music)
        music.Detach(manager);
    m_samples.clear();
    m_music.clear();
}

void CSampleBankPart::CreateSamples(CSampleBankPart& part, bool bOnDemand) {
    // A part without a resources object has nowhere to note its uses, so nothing is created for
    // it.
    CSampleBankPartResources* pResources = part.m_pResources.Get();
    if (pResources == nullptr)
        return;
    CSoundManager& manager = *pResources->GetManager();
    CRandom& random = GetGlobalRandom();
    for (CSampleBankSample& sample : part.m_samples) {
        // The lists are drawn from once for each file creation, and the results go to the file as
        // fixed delays.
        const double fPostDelay = sample.m_postDelay.Pick(random);
        const double fDelay = sample.m_delay.Pick(random);
        CRefPtr<CSampleFile> pFile = manager.GetSampleFileManager().CreateSampleFile(
            sample.m_path, sample.m_nChannels, 0, bOnDemand, fDelay, fPostDelay, sample.m_fMusicFadeDuration);
        // A file that can't be created leaves its entry without a sample, and the loop goes on
        // with the others.
        if (!pFile)
            continue;
        UseSampleFile(sample, pFile, *pResources);
        pFile->GetSample()->m_nPauseGroup = sample.m_bPauseDuringLoading ? 1 : 0;
        TakeSample(manager, sample, *pFile);
    }
    for (CSampleBankMusic& music : part.m_music) {
        // Music that still holds its file gets one more use instead of a new file. The use is
        // listed too, so that ReleaseFiles gives it back, and the sample's volume is left alone,
        // so music that is already audible isn't silenced.
        if (CSampleFile* pHeld = music.m_pSampleFile.Get()) {
            pResources->Add(pHeld);
            manager.GetSampleFileManager().AddUse(pHeld);
            continue;
        }
        const double fPostDelay = music.m_postDelay.Pick(random);
        const double fDelay = music.m_delay.Pick(random);
        CRefPtr<CSampleFile> pFile =
            manager.GetSampleFileManager().CreateSampleFile(music.m_path, 0, 1, true, fDelay, fPostDelay, 0.0);
        if (!pFile)
            continue;
        UseSampleFile(music, pFile, *pResources);
        CSoundDriver::CSample* pSample = pFile->GetSample();
        pSample->m_nPauseGroup = music.m_bPauseDuringLoading ? 1 : 0;
        // Music starts silent and is faded in by the bank update.
        pSample->m_fVolume = 0.0f;
        pSample->m_bPreload = music.m_bPreload;
        // Comes after the volume and preload flag are set, so the driver sample is made from the
        // finished settings. With bOnDemand this step is left for later.
        if (!bOnDemand)
            manager.CreateSample(pFile.Get());
        TakeSample(manager, music, *pFile);
    }
}

// The bank.

CSampleBank::CSampleBank(CSoundManager* pManager)
    : m_pManager(pManager),
      m_random(static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count())) {}

// Clear also withdraws the step callback and detaches the handles, both of which could otherwise
// lead back to a destroyed bank.
CSampleBank::~CSampleBank() { Clear(*this); }

void CSampleBank::LoadFile(const CString& path, CSampleBank& bank, bool bReload) {
    // Kept so that GetPart can name this file in its error long after loading.
    bank.m_filePath = path;
    ReadNamingFile(path, [&] {
        // The document has to outlive Load, which works on references into it. The file object is
        // needed only for parsing and ends with the inner block.
        CXMLFile document;
        {
            CFileManager::CFile file;
            file.OpenSafe(path.CStr());
            document.Parse(file);
        }
        Load(bank, *document.GetRoot(), bReload);
    });
}

CSampleBankPart* CSampleBank::FindPart(const CString& name) {
    for (const std::unique_ptr<CSampleBankPart>& pPart : m_parts)
        if (pPart->m_name.Equals(name))
            return pPart.get();
    return nullptr;
}

// Fills the bank from the parsed document. A first load creates the parts; a reload keeps the part
// objects, which handles may point to, and replaces only their entries. A part that the new
// document leaves out therefore stays, but empty.
void CSampleBank::Load(CSampleBank& bank, const CXMLElement& root, bool bReload) {
    CSoundManager& manager = *bank.m_pManager;
    if (bReload) {
        {
            CSoundManager::CLock lock(manager);
            for (const std::unique_ptr<CSampleBankPart>& pPart : bank.m_parts)
                pPart->DestroyEntries(manager);
        }
        // Runs after the lock is given up and after all entries have let go of their samples. The
        // resources objects themselves survive, and CreateSamples fills them again at the end.
        for (const std::unique_ptr<CSampleBankPart>& pPart : bank.m_parts)
            if (CSampleBankPartResources* pResources = pPart->m_pResources.Get())
                pResources->ReleaseFiles();
    }
    {
        CSoundManager::CLock lock(manager);
        if (const CXMLAttr* pAttr = FindAttr(root, "music_fade_duration")) {
            // Works on a copy, so a refused value throws before the bank's own duration is
            // touched.
            float fDuration = bank.m_fMusicFadeDuration;
            // A negative duration would turn every fade around: music would stay silent and never start again.
            if (pAttr->TryGetFloatValue(fDuration) && !(std::isfinite(fDuration) && fDuration >= 0.0f))
                throw CException("Sound::CSampleBank::Load(...) : FAILED : Wrong 'music_fade_duration' value '%s'",
                                 pAttr->GetValue().CStr());
            bank.m_fMusicFadeDuration = fDuration;
        }
        if (const CXMLAttr* pAttr = FindAttr(root, "music_cross_fade"))
            pAttr->TryGetBoolValue(bank.m_bMusicCrossFade);
        if (const CXMLAttr* pAttr = FindAttr(root, "file_prefix"))
            bank.m_filePrefix = pAttr->GetValue();

        // Names that differ only in letter case or separator kind are one file to the sample-file manager, whose
        // samples the entries must not share.
        std::set<CString, CStringLessNoCase> files;
        // Needed for reloads only. In a first load a repeated name is found because the earlier
        // part was just added, but in a reload the parts exist beforehand, so the set tells a
        // second mention from the first.
        std::set<CSampleBankPart*> seen;
        // A document without this element simply gives no parts. Other elements beside the parts
        // are skipped, whereas an unknown element inside a part is an error.
        const CXMLElement* pParts = root.FindChild("parts");
        for (int i = 0; pParts != nullptr && i < pParts->GetChildCount(); ++i) {
            const CXMLElement& partElement = *pParts->GetChild(i);
            if (!partElement.GetName().EqualsCStr("part"))
                continue;
            const CString& name = RequiredAttr(partElement, "name");
            CSampleBankPart* pPart = bank.FindPart(name);
            if (!bReload) {
                if (pPart != nullptr)
                    throw CException("Sound part '%s' is duplicated", name.CStr());
                bank.m_parts.push_back(std::make_unique<CSampleBankPart>(&bank, name));
                pPart = bank.m_parts.back().get();
            } else {
                if (pPart == nullptr)
                    throw CException("Sound part '%s' can't be found", name.CStr());
                if (!seen.insert(pPart).second)
                    throw CException("Sound part '%s' is duplicated", name.CStr());
            }
            for (int j = 0; j < partElement.GetChildCount(); ++j) {
                const CXMLElement& entryElement = *partElement.GetChild(j);
                if (entryElement.GetName().EqualsCStr("sample")) {
                    CSampleBankSample sample = ReadSample(entryElement);
                    // An id has to be unique only among the samples of its part; a music entry or
                    // another part may use it again. File names are stricter and may occur once in
                    // the whole document.
                    if (pPart->FindSample(sample.m_id.CStr()))
                        throw CException("Duplicate sample found (ID = '%s')", sample.m_id.CStr());
                    // The names are compared without the prefix, which is enough because the same
                    // prefix is put before all of them.
                    if (!files.insert(sample.m_file).second)
                        throw CException("Duplicate file name found '%s' in sample '%s'", sample.m_file.CStr(),
                                         sample.m_id.CStr());
                    pPart->m_samples.push_back(std::move(sample));
                } else if (entryElement.GetName().EqualsCStr("music")) {
                    CSampleBankMusic music = ReadMusic(entryElement);
                    if (pPart->FindMusic(music.m_id.CStr()))
                        throw CException("Duplicate music found (ID = '%s')", music.m_id.CStr());
                    if (!files.insert(music.m_file).second)
                        throw CException("Duplicate file name found '%s' in music '%s'", music.m_file.CStr(),
                                         music.m_id.CStr());
                    pPart->m_music.push_back(std::move(music));
                } else {
                    throw CException("Sound::CSampleBank::Load(...) : FAILED : Unknown element '%s'",
                                     entryElement.GetName().CStr());
                }
            }
            // Adds up the longest silence the part could ask for. A sample with delay "1/3", post
            // delay "2" and a fade window of 1.5 counts 3 + 2 + 1.5 = 6.5 s. A negative window
            // counts as zero, so it can't hide other delays.
            double fDelays = 0.0;
            for (const CSampleBankSample& sample : pPart->m_samples)
                fDelays += double{LargestOf(sample.m_delay)} + LargestOf(sample.m_postDelay) +
                           std::max(sample.m_fMusicFadeDuration, 0.0f);
            for (const CSampleBankMusic& music : pPart->m_music)
                fDelays += double{LargestOf(music.m_delay)} + LargestOf(music.m_postDelay);
            // Single delays were clamped with a log entry, but many allowed ones can still add up
            // to too much, and that stops the load.
            if (fDelays > CSampleBankEntry::kMaxPartDelaySeconds)
                throw CException("Sound::CSampleBank::Load(...) : FAILED : Delays of sound part '%s' add up to %g s, "
                                 "more than %g s",
                                 name.CStr(), fDelays, static_cast<double>(CSampleBankEntry::kMaxPartDelaySeconds));
        }
        // Reached only when all parts passed the checks. The prefix is joined directly, with no
        // separator added: "snd/" and "a.wav" give "snd/a.wav". A part is marked ready after its
        // paths are set.
        for (const std::unique_ptr<CSampleBankPart>& pPart : bank.m_parts) {
            for (CSampleBankSample& sample : pPart->m_samples)
                sample.m_path = CString::Concat(bank.m_filePrefix, sample.m_file);
            for (CSampleBankMusic& music : pPart->m_music)
                music.m_path = CString::Concat(bank.m_filePrefix, music.m_file);
            pPart->m_bReady = true;
        }
    }
    // Outside the lock, parts that already have a resources object get their new files at once.
    // CreateSamples returns early for the rest.
    if (bReload)
        for (const std::unique_ptr<CSampleBankPart>& pPart : bank.m_parts)
            CSampleBankPart::CreateSamples(*pPart, false);
}

void CSampleBank::Clear(CSampleBank& bank) {
    CSoundManager& manager = *bank.m_pManager;
    std::vector<std::unique_ptr<CSampleBankPart>> parts;
    {
        CSoundManager::CLock lock(manager);
        // The callback is removed only if this bank is its user, so one that belongs to someone
        // else stays in place.
        if (CSoundDriver* pDriver = manager.GetDriver(); pDriver && pDriver->GetStepUser() == &bank)
            pDriver->SetStepCallback(nullptr, nullptr);
        for (const std::unique_ptr<CSampleBankPart>& pPart : bank.m_parts) {
            // A handle can outlive the bank, so it is cut off from its part before the part goes
            // away.
            if (CSampleBankFile* pHandle = pPart->m_pHandle.Get())
                pHandle->Detach();
            pPart->DestroyEntries(manager);
        }
        // Moved to the local list so that the parts are destroyed when the function ends, after
        // the lock has been given up.
        parts.swap(bank.m_parts);
    }
}

CRefPtr<CSampleBankFile> CSampleBank::GetPart(const CString& name) {
    CSampleBankPart* pPart = FindPart(name);
    if (pPart == nullptr) {
        // Parts are what the bank file lists: a part that is asked for and missing is that file's fault.
        CException error("Can't find sound part '%s'", name.CStr());
        error.NameFile(m_filePath);
        throw error;
    }
    // While a handle exists, repeated requests for the part share it.
    if (CSampleBankFile* pHandle = pPart->m_pHandle.Get())
        return CRefPtr<CSampleBankFile>(pHandle);
    // Resources can still be there when the handle is gone. They are then taken over by the new
    // handle, together with the files they list.
    CRefPtr<CSampleBankPartResources> pResources(pPart->m_pResources.Get());
    if (!pResources) {
        pResources = CRefPtr<CSampleBankPartResources>(new CSampleBankPartResources(m_pManager));
        pPart->m_pResources = pResources;
    }
    CRefPtr<CSampleBankFile> pHandle(new CSampleBankFile(pPart, pResources));
    pPart->m_pHandle = pHandle;
    return pHandle;
}

}  // namespace Engine::Sound
