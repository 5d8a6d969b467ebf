/*
 * Keeps one process-wide table of factory pointers and a sound system pointer, which the static
 * setters write and the static getters read back. Each entry is null until something is
 * registered, so a caller has to test what a getter returns before using it. A later registration
 * replaces the earlier one.
 */
#include "engine/app/ApplicationDrivers.h"

namespace Engine {

bool g_bSceneCodeGeneration = false;

namespace {

// Function-local, so a registration from another library's static initialiser always finds it made.
struct CDriverTable {
    CApplicationDrivers::GraphicsFactory opengl = nullptr;
    CApplicationDrivers::GraphicsFactory d3d9 = nullptr;
    CApplicationDrivers::DesktopFactory desktop = nullptr;
    CApplicationDrivers::BuilderFactory builder = nullptr;
    CApplicationDrivers::ParticleFactory particles = nullptr;
    CApplicationDrivers::GameGraphicsFactory gameGraphics = nullptr;
    CApplicationDrivers::ScreensaverGraphicsFactory screensaverGraphics = nullptr;
    ISoundSystem* sound = nullptr;
};

CDriverTable& Table() {
    static CDriverTable table;
    return table;
}

}  // namespace

// Kinds other than 3 and 0 are ignored without a report: registering under kind 1 leaves both
// entries as they were.
void CApplicationDrivers::SetGraphicsFactory(int32_t nKind, GraphicsFactory factory) {
    if (nKind == GRAPHICS_D3D9)
        Table().d3d9 = factory;
    else if (nKind == GRAPHICS_OPENGL)
        Table().opengl = factory;
}

CApplicationDrivers::GraphicsFactory CApplicationDrivers::GetGraphicsFactory(int32_t nKind) {
    if (nKind == GRAPHICS_D3D9)
        return Table().d3d9;
    if (nKind == GRAPHICS_OPENGL)
        return Table().opengl;
    // An unknown kind looks the same to the caller as a known kind with nothing registered.
    return nullptr;
}

void CApplicationDrivers::SetDesktopFactory(DesktopFactory factory) { Table().desktop = factory; }
CApplicationDrivers::DesktopFactory CApplicationDrivers::GetDesktopFactory() { return Table().desktop; }
void CApplicationDrivers::SetBuilderFactory(BuilderFactory factory) { Table().builder = factory; }
CApplicationDrivers::BuilderFactory CApplicationDrivers::GetBuilderFactory() { return Table().builder; }
void CApplicationDrivers::SetParticleFactory(ParticleFactory factory) { Table().particles = factory; }
CApplicationDrivers::ParticleFactory CApplicationDrivers::GetParticleFactory() { return Table().particles; }
void CApplicationDrivers::SetGameGraphicsFactory(GameGraphicsFactory factory) { Table().gameGraphics = factory; }
CApplicationDrivers::GameGraphicsFactory CApplicationDrivers::GetGameGraphicsFactory() {
    return Table().gameGraphics;
}
void CApplicationDrivers::SetScreensaverGraphicsFactory(ScreensaverGraphicsFactory factory) {
    Table().screensaverGraphics = factory;
}
CApplicationDrivers::ScreensaverGraphicsFactory CApplicationDrivers::GetScreensaverGraphicsFactory() {
    return Table().screensaverGraphics;
}
// CApplication::InitGraphicsDriver copies this pointer into the driver it makes, so a change here
// does not by itself reach a driver that already exists.
void CApplicationDrivers::SetSoundSystem(ISoundSystem* pSound) { Table().sound = pSound; }
ISoundSystem* CApplicationDrivers::GetSoundSystem() { return Table().sound; }

}  // namespace Engine
