#pragma once
// The two containers that managers of loaded content files share. CResourceFileList is the set of files one owner
// (a scene, a place, a file set) uses; FileNameMap is a manager's registry from file name to loaded file with a use
// count. Both hold counted references, so a file lives as long as some list or entry refers to it.
//
// T is a counted class (derived from Engine::CReferenced); FileNameMap also needs
// `const Engine::CString& T::GetFileName() const`.

#include "engine/core/Referenced.h"
#include "engine/core/String.h"

#include <cstdint>
#include <map>
#include <vector>

namespace Engine {

// A file that is null, or whose last owner is gone, counts as null.
template <class T>
const T* LiveOrNull(const T* file)
{
    return file && file->IsAlive() ? file : nullptr;
}

}  // namespace Engine

template <class T>
class CResourceFileList {
public:
    // Every Add is kept as a reference; a file new to the list is also kept once in the list of files.
    void Add(T* file)
    {
        if (!Contains(file))
            m_files.emplace_back(file);
        m_references.emplace_back(file);
    }
    void Add(const Engine::CRefPtr<T>& file) { Add(file.Get()); }

    // True when some reference is the file, comparing dead and null files as null.
    bool Contains(const T* file) const
    {
        const T* wanted = Engine::LiveOrNull(file);
        for (const Engine::CRefPtr<T>& reference : m_references) {
            if (Engine::LiveOrNull<T>(reference.Get()) == wanted)
                return true;
        }
        return false;
    }

    // Distinct files in the order of their first Add; index must be below GetFileCount().
    Engine::CRefPtr<T> GetAt(int index) const { return m_files[static_cast<size_t>(index)]; }
    int GetFileCount() const { return static_cast<int>(m_files.size()); }
    int GetReferenceCount() const { return static_cast<int>(m_references.size()); }

private:
    // Declared in this order so that destruction releases the files first, then the references.
    std::vector<Engine::CRefPtr<T>> m_references;
    std::vector<Engine::CRefPtr<T>> m_files;
};

template <class T>
class FileNameMap {
public:
    struct SEntry {
        int32_t useCount = 0;
        Engine::CRefPtr<T> file;
    };
    // Shorter names first; equal lengths compare without case, '\' as '/'. Names differing only in case or
    // separator kind are one key.
    using Map = std::map<Engine::CString, SEntry, Engine::CStringLessNoCase>;
    using Iterator = typename Map::iterator;

    // The first entry whose name is not ordered before name, or End().
    Iterator LowerBound(const Engine::CString& name) { return m_map.lower_bound(name); }
    Iterator End() { return m_map.end(); }
    Iterator Find(const Engine::CString& name) { return m_map.find(name); }
    int GetCount() const { return static_cast<int>(m_map.size()); }
    void Clear() { m_map.clear(); }

    // Counts one more use of the file under its name; the entry then holds this file.
    void Register(T* file)
    {
        if (!file)
            return;
        SEntry& entry = m_map[file->GetFileName()];
        ++entry.useCount;
        entry.file = file;
    }

    // Counts one use less of the file's name, erasing the entry at zero. A dead file, or a name without an entry,
    // changes nothing. The reference handed over is released last.
    void Unregister(Engine::CRefPtr<T> file)
    {
        if (!file.IsLive())
            return;
        const Iterator it = LowerBound(file->GetFileName());
        if (it == m_map.end() || m_map.key_comp()(file->GetFileName(), it->first))
            return;
        if (--it->second.useCount <= 0)
            m_map.erase(it);
    }

private:
    Map m_map;
};
