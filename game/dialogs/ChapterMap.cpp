#include "game/dialogs/ChapterMap.h"

#include "engine/core/Archive.h"

void CChapterMap::Serialize(CArchive& archive)
{
    for (size_t i = 0; i < m_locationsComplete.size(); ++i) {
        if (archive.IsWriting())
            archive.WriteBool(m_locationsComplete[i]);
        else
            m_locationsComplete[i] = archive.ReadBool();
    }
}
