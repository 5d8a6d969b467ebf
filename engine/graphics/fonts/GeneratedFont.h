#pragma once
// The last step of a font generation, and the demo player's overlay font made by generation. The glyph images of
// a run become the frames of the sprite "font" of a run-time sprite file named by the font id, packed into texture
// pages; the sink's font draws from that sprite.

#include "engine/app/DemoPlayer.h"
#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/fonts/FontGlyphSink.h"

#include <memory>

namespace Engine::Graphics {

class CGraphics;
class CSprFileHolder;

// Sorts the sink font's tables, packs the glyph images into a new sprite file of the renderer named fontId (the
// sprite "font", one frame per glyph in glyph order), makes its textures through the renderer's texture manager,
// binds the font to the sprite with the sink's paddings as texture paddings, and adds the file to the list (which
// may be null). Throws when the sink has no font or the pages cannot be built.
CRefPtr<CFont> BuildGeneratedFontSprite(CGraphics* pGraphics, CGeneratedFontSink& sink, const CString& fontId,
                                        CSprFileHolder* pFiles);

// The demo player's overlay font: the request's characters of its face at its size, generated under its name on the
// renderer the driver is. Null when the driver is not a renderer; generation failures throw.
std::unique_ptr<IDemoOverlayFont> CreateDemoOverlayFont(CGraphicsDriver* pDriver,
                                                        const CDemoOverlayFontRequest& request);

}  // namespace Engine::Graphics
