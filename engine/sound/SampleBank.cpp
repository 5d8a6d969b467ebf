#include "engine/sound/SampleBank.h"

#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "engine/core/XMLFile.h"
#include "engine/sound/SoundManager.h"

#include <mutex>

namespace Engine::Sound {

void CSampleBankList::AddPart(const CRefPtr<CSoundPart>& pPart) {
    if (!pPart)
        return;
    for (CRefPtr<CSoundPart>& pExisting : m_parts) {
        if (pExisting->GetName().CompareNoCase(pPart->GetName()) == 0) {
            pExisting = pPart;
            return;
        }
    }
    m_parts.push_back(pPart);
}

void CSampleBank::LoadFile(const CString& fileName, CSampleBankList& list, bool /*bReload*/) {
    CFileManager::CFile file;
    file.OpenSafe(fileName.CStr());
    CXMLFile document;
    document.Parse(file);
    list.SetBankFile(fileName);
    list.CountLoad();
}

void CSampleBankFile::PlayMusic(const CString& id, float /*fFadeTime*/) {
    for (const CString& music : m_music) {
        if (music.CompareNoCase(id) == 0) {
            m_playing = music;
            return;
        }
    }
    throw CException("Can't find Music by id = '%s'", id.CStr());
}

CRefPtr<CSoundPart> CSampleBankList::FindPart(const CString& name) const {
    for (const CRefPtr<CSoundPart>& pPart : m_parts)
        if (pPart->GetName().CompareNoCase(name) == 0)
            return pPart;
    throw CException("Can't find sound part '%s'", name.CStr());
}

void CSampleBankList::Clear() {
    std::vector<CRefPtr<CSoundPart>> parts;
    {
        CSoundManager::CLock lock(CSoundManager::GetInstance());
        parts.swap(m_parts);
    }
    // The parts go outside the lock: releasing their samples may take the lock itself.
}

}  // namespace Engine::Sound
