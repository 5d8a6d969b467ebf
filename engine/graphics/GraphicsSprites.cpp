// The renderer's sprite files, loader-task sources and sprite fonts.

#include "engine/core/LocaleManager.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/sprites/SprFileManager.h"

namespace Engine::Graphics {

namespace {

// Takes the reference that a raw pointer member owns; ReleaseHeld gives it back. The object must
// not be null, as it is used at once.
template <class T>
T* MakeHeld(T* pObject)
{
    pObject->AddRef();
    return pObject;
}

template <class T>
void ReleaseHeld(T*& pObject)
{
    T* pOld = pObject;
    // The member is cleared before the release, so code run by the object's destructor finds null
    // there and not a dying object. It also makes a second call harmless.
    pObject = nullptr;
    if (pOld != nullptr)
        pOld->Release();
}

}  // namespace

// Made on first use. The member keeps one reference until ReleaseSpriteFiles, and the caller gets
// another of its own.
CRefPtr<CSprFileManager> CGraphics::GetSprFileManager()
{
    if (m_pSprFileManager == nullptr)
        m_pSprFileManager = MakeHeld(new CSprFileManager(this));
    return CRefPtr<CSprFileManager>(m_pSprFileManager);
}

// The returned pointer is borrowed: without a reference of its own, the caller may use it only
// until ReleaseSpriteFiles.
CLoaderTaskSource* CGraphics::GetEmptyLoaderTasks()
{
    if (m_pEmptyLoaderTasks == nullptr)
        m_pEmptyLoaderTasks = MakeHeld(new CLoaderTaskSource());
    return m_pEmptyLoaderTasks;
}

CLoaderTaskSource* CGraphics::GetPlaceLoaderTasks()
{
    if (m_pPlaceLoaderTasks == nullptr)
        m_pPlaceLoaderTasks = MakeHeld(new CLoaderTaskSource());
    return m_pPlaceLoaderTasks;
}

// The template body lives in this source file, so each font info type used elsewhere needs an
// explicit instantiation like the one below.
template <class TFontInfo>
CRefPtr<CFont> CGraphics::CreateFont(const TFontInfo& info, const CRefPtr<CSprFile>& pSprFile)
{
    return CRefPtr<CFont>(new CFont(this, pSprFile, info.m_sprite, info));
}

template CRefPtr<CFont> CGraphics::CreateFont<CLocaleManager::CFontInfo>(const CLocaleManager::CFontInfo& info,
                                                                         const CRefPtr<CSprFile>& pSprFile);

namespace {

// Shared by all graphics objects in the process, and null until the setters below are called.
CGraphics::PlaceManagerMaker g_placeManagerMaker = nullptr;
CGraphics::PlaceManagerMaker g_mapManagerMaker = nullptr;

// A made manager writes its block when it is one the report knows.
void ReportFilesOf(CReferenced* pManager)
{
    // The cast gives null for a null manager too, so members that were not yet made are skipped.
    if (auto* pReport = dynamic_cast<IResourceReport*>(pManager))
        pReport->ReportFiles();
}

}  // namespace

// Affects only later creation: a place manager that already exists stays until it is released.
void CGraphics::SetPlaceManagerMaker(PlaceManagerMaker maker)
{
    g_placeManagerMaker = maker;
}

CRefPtr<CReferenced> CGraphics::GetPlaceManager()
{
    // With no maker set, the result is a null reference and the next call tries again. A maker
    // must return an object, because MakeHeld uses it unchecked.
    if (m_pPlaceManager == nullptr && g_placeManagerMaker != nullptr)
        m_pPlaceManager = MakeHeld(g_placeManagerMaker(*this));
    return CRefPtr<CReferenced>(m_pPlaceManager);
}

void CGraphics::SetMapManagerMaker(PlaceManagerMaker maker)
{
    g_mapManagerMaker = maker;
}

CRefPtr<CReferenced> CGraphics::GetMapFileManager()
{
    if (m_pMapManager == nullptr && g_mapManagerMaker != nullptr)
        m_pMapManager = MakeHeld(g_mapManagerMaker(*this));
    return CRefPtr<CReferenced>(m_pMapManager);
}

// Reads the members and not the getters, so a report does not create managers.
void CGraphics::ReportFiles()
{
    ReportFilesOf(m_pPlaceManager);
    ReportFilesOf(m_pSprFileManager);
    ReportFilesOf(m_pMapManager);
}

void CGraphics::ReleaseSpriteFiles()
{
    // Place files hold sprite files: they go first, with the map files.
    ReleaseHeld(m_pPlaceManager);
    ReleaseHeld(m_pMapManager);
    ReleaseHeld(m_pPlaceLoaderTasks);
    ReleaseHeld(m_pEmptyLoaderTasks);
    // Last, so the manager is still there while the objects above let go of their sprite files. A
    // getter called after this would make a new one.
    ReleaseHeld(m_pSprFileManager);
}

}  // namespace Engine::Graphics
