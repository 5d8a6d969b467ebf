// Place files: the input is opened as a ".place" file through the place-file manager of a null graphics driver,
// which reads the document whole (layers, objects and their custom properties, modifiers, the embedded scene) and
// finishes the run-time place file from it. A file that opens is updated (meshes, emitters, sprite frames) and drawn
// once through the null driver, then released again, so its sprite and particle references go back before the next
// input.

#include "engine/core/Exception.h"
#include "fuzz/harnesses/MemoryFiles.h"
#include "sdk/place/PlaceFileManager.h"
#include "tests/support/FakeAppContext.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 24))
        return 0;
    Fuzz::CMemoryFiles files("place/fuzz.place", data, size);
    TestSupport::CFakeAppContext app;
    {
        Engine::CRefPtr<PlaceSDK::CPlaceFileHolder> pHolder(new PlaceSDK::CPlaceFileHolder(&app.Graphics()));
        try {
            Engine::CRefPtr<PlaceSDK::CPlaceFile> pFile = pHolder->LoadPlaceFile("place/fuzz.place", false);
            if (!pFile)
                __builtin_trap();  // a load either gives the file or throws
            try {
                pFile->UpdateMeshes(false, 0.0f, 0.0f, true, 0.5, 0.5);
                pFile->UpdateEmitters(false, 0.0f, 0.0f, true, 0.5, 0.5);
                pFile->UpdateSpriteFrames(0.5);
                pFile->Render(0.0f, 0.0f, 1.0f);
            } catch (const Engine::CException&) {
                // Updating and drawing may report what the file names but cannot be had; they must not crash.
            }
        } catch (const Engine::CException&) {
            if (PlaceSDK::CPlaceFileManager::Of(&app.Graphics())->GetFileCount() != 0)
                __builtin_trap();  // a failed load caches nothing
        }
    }
    app.Graphics().ReleaseSpriteFiles();
    return 0;
}
