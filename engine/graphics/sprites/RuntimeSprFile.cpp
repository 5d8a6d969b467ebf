#include "engine/graphics/sprites/RuntimeSprFile.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/Logger.h"
#include "engine/core/OpenFileUtf8.h"
#include "engine/core/StdioFileStream.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/PixelConverter.h"
#include "engine/graphics/sprites/SprDocument.h"
#include "engine/graphics/sprites/SprProfile.h"
#include "engine/graphics/sprites/SpriteInstance.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include <sched.h>

namespace Engine::Graphics {

namespace {

// Chunks hold this many bytes until the reader says how many objects a file has.
constexpr size_t kDefaultChunkBytes = 8188;

CTextureManager* TextureManagerOf(CGraphics* pGraphics)
{
    return pGraphics != nullptr ? pGraphics->GetTextureManager() : nullptr;
}

// The blocks of one page read out of a sprite-file stream, served at their places in the file: a second thread
// decodes the page from them while the file's own stream goes on with the next one. Bytes outside the blocks read as
// the end of the data; the size is the file's, so the page's windows are checked against it as before.
class CPageBlocks : public CStream {
public:
    explicit CPageBlocks(int nFileSize) : m_nFileSize(nFileSize) {}

    // Reads [nStart, nStart + nSize) of the stream, as far as it goes. Blocks that do not lie inside the stream are
    // left out, so that the page's own window fails on them as it does on the file.
    void Fetch(CStream& stream, int nStart, int nSize)
    {
        if (nStart < 0 || nSize <= 0 || int64_t{nStart} + nSize > m_nFileSize)
            return;
        SBlock block;
        block.nStart = nStart;
        block.bytes.resize(static_cast<size_t>(nSize));
        stream.Seek(nStart, SeekBegin);
        int nGot = 0;
        while (nGot < nSize) {
            const int n = stream.Read(block.bytes.data() + nGot, nSize - nGot);
            if (n <= 0)
                break;
            nGot += n;
        }
        block.bytes.resize(static_cast<size_t>(nGot));
        m_blocks.push_back(std::move(block));
    }

    int Read(void* buffer, int count) override
    {
        for (const SBlock& block : m_blocks) {
            const int64_t nEnd = int64_t{block.nStart} + static_cast<int64_t>(block.bytes.size());
            if (m_nPosition < block.nStart || m_nPosition >= nEnd)
                continue;
            const int n = static_cast<int>(std::min<int64_t>(count, nEnd - m_nPosition));
            if (n <= 0)
                return 0;
            std::memcpy(buffer, block.bytes.data() + (m_nPosition - block.nStart), static_cast<size_t>(n));
            m_nPosition += n;
            return n;
        }
        return 0;
    }
    int Write(const void*, int) override { return 0; }
    int Seek(int offset, int origin) override
    {
        int64_t target = m_nPosition;
        switch (origin) {
        case SeekBegin: target = offset; break;
        case SeekCurrent: target = int64_t{m_nPosition} + offset; break;
        case SeekEnd: target = int64_t{m_nFileSize} + offset; break;
        default: break;
        }
        m_nPosition = static_cast<int>(std::clamp<int64_t>(target, 0, m_nFileSize));
        return m_nPosition;
    }
    int Tell() override { return m_nPosition; }
    int GetSize() override { return m_nFileSize; }

private:
    struct SBlock {
        int nStart = 0;
        std::vector<uint8_t> bytes;
    };
    std::vector<SBlock> m_blocks;
    int m_nFileSize = 0;
    int m_nPosition = 0;
};

// True when the process may run on more than one processor: a second decoding thread then has one to run on.
bool HasSecondProcessor()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 1;
}

}  // namespace

// --- Contents ---

CSprFileData::CSprFileData(Engine::Graphics::CSprFile* pFile)
    : m_pFile(pFile), m_SpriteArena(sizeof(SprFile::CAnimSprite), kDefaultChunkBytes),
      m_ImageArena(sizeof(SprFile::CImage), kDefaultChunkBytes)
{
}

CSprFileData::~CSprFileData()
{
    // The base destructor would destroy through its own operations; the arenas' objects go through ours.
    Clear();
}

AnimSDK::CAnimBitmap* CSprFileData::CreateImage()
{
    void* p = m_ImageArena.Allocate();
    try {
        return new (p) SprFile::CImage(this);
    } catch (...) {
        m_ImageArena.OnDestroyed();
        throw;
    }
}

SprSDK::CAnimSpriteData* CSprFileData::CreateSprite()
{
    return new (m_SpriteArena.Allocate()) SprFile::CAnimSprite(this);
}

void CSprFileData::DestroySprite(SprSDK::CAnimSpriteData* pSprite)
{
    if (pSprite == nullptr)
        return;
    pSprite->~CAnimSpriteData();
    m_SpriteArena.OnDestroyed();
}

void CSprFileData::DestroyImage(AnimSDK::CAnimBitmap* pImage)
{
    if (pImage == nullptr)
        return;
    pImage->~CAnimBitmap();
    m_ImageArena.OnDestroyed();
}

void CSprFileData::ReserveSprites(uint32_t count)
{
    m_SpriteArena.Reserve(count);
}

void CSprFileData::ReserveImages(uint32_t count)
{
    m_ImageArena.Reserve(count);
}

// --- Run-time file ---

CSprFile::CSprFile(const CString& name, CGraphics* pGraphics)
    : m_Name(name), m_Data(this), m_pGraphics(pGraphics), m_Textures(TextureManagerOf(pGraphics)),
      m_InstancePool(sizeof(CSpriteInstance))
{
}

CSprFile::~CSprFile()
{
    Clear();
}

ClassTypeNode* CSprFile::GetStaticType()
{
    static ClassTypeNode s_node{CReferenced::GetStaticType()};
    return &s_node;
}

ClassTypeNode* CSprFile::GetType() const
{
    return GetStaticType();
}

void CSprFile::Serialize(CArchive& archive)
{
    if (archive.IsWriting())
        return;
    m_Data.Load(archive);
}

SprFile::CAnimSprite* CSprFile::FindAnimSpriteOrNull(const CString& name) const
{
    const auto& index = m_Data.m_SpriteIndex;
    const auto it = std::lower_bound(
        index.begin(), index.end(), name,
        [](const std::pair<CString, SprSDK::CAnimSpriteData*>& entry, const CString& wanted) {
            return entry.first.Less(wanted);
        });
    if (it == index.end() || !it->first.Equals(name))
        return nullptr;
    return static_cast<SprFile::CAnimSprite*>(it->second);
}

SprFile::CAnimSprite* CSprFile::FindAnimSprite(const CString& name) const
{
    SprFile::CAnimSprite* pSprite = FindAnimSpriteOrNull(name);
    if (pSprite == nullptr)
        throw CException("Can't find anim sprite '%s' in '%s'", name.CStr(), m_Name.CStr());
    return pSprite;
}

CSpriteInstance* CSprFile::GetAnimSpriteTexture(const CString& name) const
{
    return FindAnimSprite(name)->GetSharedInstance();
}

CSpriteInstance* CSprFile::CreateInstance(SprFile::CAnimSprite* pSprite)
{
    void* pBlock = m_InstancePool.Allocate();
    auto* pInstance = new (pBlock) CSpriteInstance(this, pSprite, m_pGraphics);
    m_Instances.push_back(pInstance);
    return pInstance;
}

void CSprFile::RemoveInstance(CSpriteInstance* pInstance)
{
    const auto it = std::find(m_Instances.begin(), m_Instances.end(), pInstance);
    if (it != m_Instances.end())
        m_Instances.erase(it);
}

SprFile::CImage* CSprFile::GetImage(int32_t index) const
{
    if (index < 0 || index >= GetImageCount())
        return nullptr;
    return static_cast<SprFile::CImage*>(m_Data.m_Images[static_cast<size_t>(index)]);
}

CTexture* CSprFile::GetTexture(int32_t index) const
{
    const SprFile::CImage* pImage = GetImage(index);
    return pImage != nullptr ? pImage->m_pTexture.Get() : nullptr;
}

bool CSprFile::CreateTextures()
{
    CLogger& log = CLogger::GetInstance();
    log.BeginBlock("CSprFile::CreateTextures(...)");
    log.Printf("File : %s", m_Name.CStr());
    bool bAll = true;
    for (int32_t i = 0; i < GetImageCount(); ++i) {
        SprFile::CImage* pImage = GetImage(i);
        pImage->MovePixelsToDecoded();
        if (!pImage->UpdateTexture())
            bAll = false;
    }
    log.EndBlock();
    return bAll;
}

bool CSprFile::CreateTexturesFromFile(CStream& stream, const uint8_t* pBase)
{
    CLogger& log = CLogger::GetInstance();
    log.BeginBlock("CSprFile::CreateTextures(...)");
    log.Printf("File : %s", m_Name.CStr());
    bool bAll = true;
    // Pages are decoded two at a time where a second processor can take one of them: the second page's blocks are
    // read first, a thread decodes it from them while this one decodes the first from the stream, and then both are
    // finished in their order, as one after the other would (the same pixels, textures, failures and order).
    static const bool bPairs = HasSecondProcessor();
    try {
        for (int32_t i = 0; i < GetImageCount(); ++i) {
            SprFile::CImage* pImage = GetImage(i);
            SprFile::CImage* pNext = GetImage(i + 1);
            // The pair is decoded only where a page held in the file is decoded into an image holding no pixels of
            // its own, so that a failure of the first leaves the second as it was.
            if (bPairs && pBase == nullptr && pNext != nullptr && pImage->m_bInUse && pNext->m_bInUse &&
                pNext->m_pPixels == nullptr && pNext->m_ImagePackSize > 0 && pNext->m_ImageOffset > 0) {
                CPageBlocks blocks(stream.GetSize());
                blocks.Fetch(stream, pNext->m_ImageOffset, pNext->m_ImagePackSize);
                if (pNext->m_AlphaPackSize > 0)
                    blocks.Fetch(stream, pNext->m_AlphaOffset, pNext->m_AlphaPackSize);
                const int32_t nNextWidth = pNext->m_Width, nNextHeight = pNext->m_Height;
                const CPixelFormat nextFormat = pNext->m_Format;
                const bool bNextNotOwned = pNext->m_bPixelsNotOwned;
                std::exception_ptr pNextFailure;
                const auto decodeNext = [&] {
                    try {
                        pNext->LoadImageFromSprFile(blocks, nullptr);
                    } catch (...) {
                        pNextFailure = std::current_exception();
                    }
                };
                std::thread helper;
                try {
                    helper = std::thread(decodeNext);
                } catch (const std::system_error&) {
                    decodeNext();
                }
                try {
                    pImage->FreeDecodedPixels();
                    pImage->Decode(stream, pBase);
                    if (helper.joinable())
                        helper.join();
                    if (!pImage->UpdateTexture())
                        bAll = false;
                } catch (...) {
                    if (helper.joinable())
                        helper.join();
                    // The second page is left as it was before the pair.
                    pNext->Release();
                    pNext->m_Width = nNextWidth;
                    pNext->m_Height = nNextHeight;
                    pNext->m_Format = nextFormat;
                    pNext->m_bPixelsNotOwned = bNextNotOwned;
                    throw;
                }
                ++i;
                pNext->FreeDecodedPixels();
                if (pNextFailure)
                    std::rethrow_exception(pNextFailure);
                pNext->MovePixelsToDecoded();
                if (!pNext->UpdateTexture())
                    bAll = false;
                continue;
            }
            pImage->FreeDecodedPixels();
            pImage->Decode(stream, pBase);
            if (!pImage->UpdateTexture())
                bAll = false;
        }
    } catch (...) {
        log.EndBlock();
        throw;
    }
    log.EndBlock();
    return bAll;
}

void CSprFile::SetAllImagesUsed(bool bUsed)
{
    for (int32_t i = 0; i < GetImageCount(); ++i)
        GetImage(i)->m_bInUse = bUsed;
}

CSpriteInstance* CSprFile::CreateSpriteFromLocalBitmap(const CString& name, const CString& path)
{
    // The path names a file on disk on purpose (a player's picture), not content: it is opened as given.
    FILE* pFile = OpenFileUtf8(path.CStr(), "rb");
    if (pFile == nullptr)
        throw CException("Can't open local bitmap '%s'", path.CStr());
    CRefPtr<CBitmap> pPicture(new CBitmap());
    {
        CStdioFileStream stream(pFile, true);
        if (!pPicture->Load(stream) || pPicture->m_pPixels == nullptr)
            throw CException("Can't open local bitmap '%s', corrupted file", path.CStr());
    }
    if (!(pPicture->m_Format == CPixelFormat::R8G8B8A8)) {
        CRefPtr<CBitmap> pConverted(new CBitmap());
        if (!pConverted->Create(pPicture->m_Width, pPicture->m_Height) ||
            !CPixelConverter::Convert(pPicture->m_Width, pPicture->m_Height, pPicture->m_Format,
                                      pPicture->m_pPixels, 0, CPixelFormat::R8G8B8A8, pConverted->m_pPixels, 0, 0,
                                      0))
            throw CException("Can't open local bitmap '%s', corrupted file", path.CStr());
        pPicture = pConverted;
    }

    SprSDK::CSprDocument document;
    SprSDK::CSprProfile* pProfile = document.AddProfile("profile");
    pProfile->m_PageWidth = 512;
    pProfile->m_PageHeight = 512;
    pProfile->m_bPartBorder = true;
    pProfile->m_ImageFormat = 6;
    SprSDK::CSprDocumentSprite* pSprite = document.AddSprite(name);
    if (pSprite == nullptr)
        throw CException("Can't open local bitmap '%s', corrupted file", path.CStr());
    pSprite->m_bFreeAfterCreate = false;
    CImageBuffer view;
    view.m_Width = pPicture->m_Width;
    view.m_Height = pPicture->m_Height;
    view.m_pPixels = pPicture->m_pPixels;
    view.m_bPixelsNotOwned = true;
    if (pSprite->AddFrame(view, name) == nullptr)
        throw CException("Can't open local bitmap '%s', corrupted file", path.CStr());

    const int32_t firstNewImage = GetImageCount();
    const size_t firstNewSprite = m_Data.m_Sprites.size();
    int64_t estimatedBytes = 0;
    document.BuildPages(estimatedBytes, m_Data);

    for (int32_t i = 0; i < GetImageCount(); ++i)
        GetImage(i)->MovePixelsToDecoded();
    for (int32_t i = firstNewImage; i < GetImageCount(); ++i)
        GetImage(i)->UpdateTexture();
    if (m_Data.m_Sprites.size() <= firstNewSprite)
        throw CException("Can't open local bitmap '%s', corrupted file", path.CStr());
    return static_cast<SprFile::CAnimSprite*>(m_Data.m_Sprites[firstNewSprite])->GetSharedInstance();
}

void CSprFile::Clear()
{
    for (CSpriteInstance* pInstance : m_Instances) {
        pInstance->m_pSprite = nullptr;
        pInstance->m_Item.m_pTexture = nullptr;
        pInstance->~CSpriteInstance();
        m_InstancePool.Free(pInstance);
    }
    m_Instances.clear();
    m_Data.Clear();
    m_Textures.ReleaseAll();
}

}  // namespace Engine::Graphics
