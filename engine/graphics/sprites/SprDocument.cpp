/*
 * Turns a sprite document into the pages, sprites, frames and parts of a sprite file. BuildPages
 * cuts each frame into parts, packs the parts of each profile onto pages of that profile's size,
 * looks up a place for each part, then copies the pixels and builds meshes from outlines. The
 * parts carry the state from step to step: splitting sets their rectangle in the frame and their
 * allocated size, placement sets their page fields, and copying and meshing read both. The steps
 * therefore depend on their order.
 */
#include "engine/graphics/sprites/SprDocument.h"

#include "engine/core/Exception.h"
#include "engine/graphics/PixelMemory.h"
#include "engine/graphics/sprites/AnimBitmap.h"
#include "engine/graphics/sprites/CellMask.h"
#include "engine/graphics/sprites/RectPacker.h"
#include "engine/graphics/sprites/SprFile.h"
#include "engine/graphics/sprites/SprProfile.h"
#include "engine/platform/GluTessellator.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <optional>

namespace SprSDK {

using Engine::CException;
using Engine::Graphics::CCellMask;
using Engine::Graphics::CImageBuffer;
using Engine::Graphics::CMaskRect;
using Engine::Graphics::CPackedRect;
using Engine::Graphics::CRectPacker;

namespace {

// Extra room on every side of a part whose profile asks for a border.
constexpr int32_t kBorder = 2;

// A half-open rectangle: right and bottom lie one past the last pixel, so 4..11 is 7 wide.
struct CRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
};

// Reads the fourth byte of a tightly packed four-byte pixel. Coordinates are not checked, so
// callers must stay inside the bitmap.
uint8_t AlphaAt(const CImageBuffer& bitmap, int32_t x, int32_t y)
{
    return bitmap.m_pPixels[(static_cast<size_t>(y) * static_cast<size_t>(bitmap.m_Width) + static_cast<size_t>(x)) *
                                4 + 3];
}

const uint8_t* PixelAt(const CImageBuffer& bitmap, int32_t x, int32_t y)
{
    return bitmap.m_pPixels + (static_cast<size_t>(y) * static_cast<size_t>(bitmap.m_Width) + static_cast<size_t>(x)) * 4;
}

uint8_t* PixelAt(CImageBuffer& bitmap, int32_t x, int32_t y)
{
    return bitmap.m_pPixels + (static_cast<size_t>(y) * static_cast<size_t>(bitmap.m_Width) + static_cast<size_t>(x)) * 4;
}

// The stored size is unsigned; capping it at INT32_MAX keeps the cast from turning a huge value
// negative.
int32_t PageWidth(const CSprProfile& profile)
{
    return static_cast<int32_t>(std::min<uint32_t>(profile.m_PageWidth, INT32_MAX));
}

int32_t PageHeight(const CSprProfile& profile)
{
    return static_cast<int32_t>(std::min<uint32_t>(profile.m_PageHeight, INT32_MAX));
}

// The part of the frame worth keeping: the visible pixels grown by one on every side, or the whole bitmap.
CRect FrameRect(const CImageBuffer& bitmap, bool crop)
{
    const CRect whole{0, 0, bitmap.m_Width, bitmap.m_Height};
    if (!crop)
        return whole;
    // Unlike other rectangles here, this one has inclusive edges. It starts inside out, so the
    // first visible pixel sets all four sides, and right stays -1 when there is none.
    CRect box{bitmap.m_Width, bitmap.m_Height, -1, -1};
    for (int32_t y = 0; y < bitmap.m_Height; ++y)
        for (int32_t x = 0; x < bitmap.m_Width; ++x)
            if (AlphaAt(bitmap, x, y) > 0) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x);
                box.bottom = std::max(box.bottom, y);
            }
    // A fully transparent frame keeps one pixel, so that the region handed on is not empty.
    if (box.right < 0)
        return CRect{0, 0, 1, 1};
    // The +2 is one to make the inclusive edge exclusive and one for the margin. Visible columns
    // 5..9 in a bitmap 20 wide give 4..11; columns 18..19 give 17..20, cut at the bitmap's edge.
    return CRect{std::max(box.left - 1, 0), std::max(box.top - 1, 0), std::min(box.right + 2, bitmap.m_Width),
                 std::min(box.bottom + 2, bitmap.m_Height)};
}

// Makes a part from a rectangle in frame coordinates. The allocated size is what the packer
// reserves; the rectangle itself keeps the true pixel size.
CSprDocumentPart MakePart(const CRect& rect, const CSprProfile& profile)
{
    CSprDocumentPart part;
    part.m_Left = rect.left;
    part.m_Top = rect.top;
    part.m_Right = rect.right;
    part.m_Bottom = rect.bottom;
    part.m_AllocWidth = rect.Width() + (profile.m_bPartBorder ? 2 * kBorder : 0);
    part.m_AllocHeight = rect.Height() + (profile.m_bPartBorder ? 2 * kBorder : 0);
    // Rounding comes after the border is added: 13x20 with a border is 17x24, and aligned it
    // becomes 24x24.
    if (profile.m_bAlignTo8) {
        part.m_AllocWidth = (part.m_AllocWidth + 7) & ~7;
        part.m_AllocHeight = (part.m_AllocHeight + 7) & ~7;
    }
    return part;
}

// Cuts the region into tiles that fit a page with their border, the last column and row taking the remainder.
void AddTiles(const CRect& region, const CSprProfile& profile, std::vector<CSprDocumentPart>& parts)
{
    if (region.IsEmpty())
        return;
    // The border takes room from the tile. On a page 256 wide a bordered tile has 252 pixels, so a
    // region 600 wide is cut into 252, 252 and 96.
    const int32_t border = profile.m_bPartBorder ? 2 * kBorder : 0;
    const int32_t tileWidth = std::max(PageWidth(profile) - border, 1);
    const int32_t tileHeight = std::max(PageHeight(profile) - border, 1);
    // The counters are 64-bit because the last step may go past the region's end, which could
    // overflow with very large pages.
    for (int64_t y = region.top; y < region.bottom; y += tileHeight)
        for (int64_t x = region.left; x < region.right; x += tileWidth) {
            const CRect tile{static_cast<int32_t>(x), static_cast<int32_t>(y),
                             static_cast<int32_t>(std::min<int64_t>(x + tileWidth, region.right)),
                             static_cast<int32_t>(std::min<int64_t>(y + tileHeight, region.bottom))};
            parts.push_back(MakePart(tile, profile));
        }
}

// Split modes 2 and 3: the largest opaque (or transparent) rectangle and the strips around it.
void SplitAroundCore(const CImageBuffer& bitmap, const CRect& region, const CSprProfile& profile, int32_t mode,
                     std::vector<CSprDocumentPart>& parts)
{
    const int32_t width = region.Width();
    const int32_t height = region.Height();
    // The mask has one cell per pixel of the region, so its coordinates are relative to the
    // region's corner.
    Engine::CRefPtr<CCellMask> mask(new CCellMask(width, height));
    const uint8_t wanted = mode == CSprDocumentSprite::SPLIT_OPAQUE_CORE ? 255 : 0;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            if (AlphaAt(bitmap, region.left + x, region.top + y) == wanted)
                mask->SetMark(x, y, 1);
    std::vector<CMaskRect> found;
    mask->Decompose(CMaskRect{0, width - 1, 0, height - 1}, width, height, 1, found);
    // Without a core there is nothing to cut around, and the region is tiled as in an unoptimized
    // frame.
    if (found.empty()) {
        AddTiles(region, profile, parts);
        return;
    }
    // Only the first rectangle found is used. Its right and bottom are taken as exclusive and
    // moved back into frame coordinates.
    const CRect core{region.left + found[0].left, region.top + found[0].top, region.left + found[0].right,
                     region.top + found[0].bottom};
    // A transparent core gets no part at all, which is what saves page space. If it fills the
    // whole region, the frame ends up without parts.
    if (mode == CSprDocumentSprite::SPLIT_OPAQUE_CORE)
        AddTiles(core, profile, parts);
    // The upper and lower strips take the full width and the side strips only the core's height,
    // so nothing overlaps. In a 100x80 region with a core at 20..70 by 10..60 they are 100x10,
    // 100x20, 20x50 and 30x50. Empty strips are dropped by AddTiles.
    AddTiles(CRect{region.left, region.top, region.right, core.top}, profile, parts);
    AddTiles(CRect{region.left, core.bottom, region.right, region.bottom}, profile, parts);
    AddTiles(CRect{region.left, core.top, core.left, core.bottom}, profile, parts);
    AddTiles(CRect{core.right, core.top, region.right, core.bottom}, profile, parts);
}

// Split modes 0 and 1: cells of a page grid, covered by rectangles of at most grid columns x grid rows cells.
void SplitIntoCells(const CImageBuffer& bitmap, const CRect& region, const CSprProfile& profile,
                    const CSprDocumentSprite& sprite, std::vector<CSprDocumentPart>& parts)
{
    // A grid of 0 columns or rows, or cells of no size (small pages with a border), would divide by zero.
    const int32_t columns = std::max(sprite.m_GridColumns, 1);
    const int32_t rows = std::max(sprite.m_GridRows, 1);
    const int32_t border = profile.m_bPartBorder ? 2 * kBorder : 0;
    // Each cell gives up a whole border, so even a rectangle of the full number of columns fits
    // the page with one border: 256 / 8 - 4 is 28, and 8 * 28 + 4 is 228. Where the minimum of 1
    // takes effect this no longer holds, and the size check in BuildPages decides.
    const int32_t cellWidth = std::max(PageWidth(profile) / columns - border, 1);
    const int32_t cellHeight = std::max(PageHeight(profile) / rows - border, 1);
    // Rounded up, so a remainder gets its own cell: a region 100 wide with cells of 28 has 4, the
    // last covering 16 pixels.
    const int32_t maskWidth = (region.Width() + cellWidth - 1) / cellWidth;
    const int32_t maskHeight = (region.Height() + cellHeight - 1) / cellHeight;
    Engine::CRefPtr<CCellMask> mask(new CCellMask(maskWidth, maskHeight));

    // Per cell: every pixel opaque, every pixel clear.
    std::vector<uint8_t> opaque(static_cast<size_t>(maskWidth) * maskHeight, 1);
    // Both flags start set and are cleared by the first pixel that contradicts them. A cell cut
    // off by the region's edge is judged by the pixels it has; a mixed cell ends with neither
    // flag.
    std::vector<uint8_t> clear(opaque.size(), 1);
    for (int32_t y = region.top; y < region.bottom; ++y)
        for (int32_t x = region.left; x < region.right; ++x) {
            const size_t cell = static_cast<size_t>((y - region.top) / cellHeight) * maskWidth +
                                static_cast<size_t>((x - region.left) / cellWidth);
            const uint8_t alpha = AlphaAt(bitmap, x, y);
            if (alpha != 255)
                opaque[cell] = 0;
            if (alpha != 0)
                clear[cell] = 0;
        }

    // With two passes, fully opaque cells form rectangles of their own, so their parts are not
    // reported as transparent, and mixed cells follow. With one pass, every cell that is not clear
    // is taken. Clear cells get no part either way.
    const int passes = sprite.m_SplitMode == CSprDocumentSprite::SPLIT_OPAQUE_THEN_MIXED_CELLS ? 2 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        // The second pass has to start from an empty mask, or opaque cells could be covered again
        // along with the mixed ones.
        mask->Fill(0);
        for (int32_t cy = 0; cy < maskHeight; ++cy)
            for (int32_t cx = 0; cx < maskWidth; ++cx) {
                const size_t cell = static_cast<size_t>(cy) * maskWidth + cx;
                bool mark = !clear[cell];
                if (passes == 2)
                    mark = pass == 0 ? opaque[cell] != 0 : (!opaque[cell] && !clear[cell]);
                if (mark)
                    mask->SetMark(cx, cy, 1);
            }
        std::vector<CMaskRect> found;
        mask->Decompose(CMaskRect{0, maskWidth - 1, 0, maskHeight - 1}, columns, rows, -1, found);
        // Cell rectangles go back to pixels here. The last column and row may reach past the
        // region, so they are cut at its edge; the 64-bit products keep the multiplication from
        // overflowing first.
        for (const CMaskRect& r : found) {
            const CRect rect{
                static_cast<int32_t>(int64_t{r.left} * cellWidth + region.left),
                static_cast<int32_t>(int64_t{r.top} * cellHeight + region.top),
                static_cast<int32_t>(std::min<int64_t>(int64_t{r.right} * cellWidth + region.left, region.right)),
                static_cast<int32_t>(std::min<int64_t>(int64_t{r.bottom} * cellHeight + region.top, region.bottom))};
            if (!rect.IsEmpty())
                parts.push_back(MakePart(rect, profile));
        }
    }
}

// Copies (or blends) the part's pixels into its place on the page, its border repeating the edge pixels. Returns
// whether any pixel of the part has alpha below 255.
bool CopyPart(const CImageBuffer& frame, const CSprDocumentPart& part, bool border, bool blend, CImageBuffer& page)
{
    // Without a border only the part's own pixels are written, and padding from alignment stays as
    // the page was. With one, the whole packed rectangle X0..X1 by Y0..Y1 is filled, padding
    // included.
    int32_t x0 = part.m_PageLeft, y0 = part.m_PageTop;
    int32_t x1 = x0 + (part.m_bRotated ? part.Height() : part.Width());
    int32_t y1 = y0 + (part.m_bRotated ? part.Width() : part.Height());
    if (border) {
        x0 = std::max(part.m_X0, 0);
        y0 = std::max(part.m_Y0, 0);
        x1 = part.m_X1;
        y1 = part.m_Y1;
    }
    x1 = std::min(x1, page.m_Width);
    y1 = std::min(y1, page.m_Height);
    for (int32_t py = y0; py < y1; ++py)
        for (int32_t px = x0; px < x1; ++px) {
            // Inside the border u and v go negative or past the part's size. With m_PageLeft 12
            // and m_X0 10, column 10 gives u = -2, which the clamp below turns into the part's
            // first column.
            const int32_t u = px - part.m_PageLeft;
            const int32_t v = py - part.m_PageTop;
            // A rotated part is stored transposed: source columns become page rows.
            int32_t sx = part.m_Left + (part.m_bRotated ? v : u);
            int32_t sy = part.m_Top + (part.m_bRotated ? u : v);
            // The clamp is what repeats the edge pixels, and it also keeps neighbouring parts of
            // the same frame out of the border.
            sx = std::clamp(sx, part.m_Left, part.m_Right - 1);
            sy = std::clamp(sy, part.m_Top, part.m_Bottom - 1);
            const uint8_t* from = PixelAt(frame, sx, sy);
            uint8_t* to = PixelAt(page, px, py);
            if (!blend) {
                std::memcpy(to, from, 4);
                continue;
            }
            // Source alpha weighs both the colour and the alpha itself. Over a cleared page, a
            // channel of 200 at alpha 128 becomes 100, and the alpha becomes 128 * 128 / 255 = 64.
            const uint32_t a = from[3];
            for (int c = 0; c < 3; ++c)
                to[c] = static_cast<uint8_t>((to[c] * (255 - a) + from[c] * a) / 255);
            to[3] = static_cast<uint8_t>((to[3] * (255 - a) + a * a) / 255);
        }
    // Looks at the frame rather than the page, so blending and borders have no influence on the
    // answer.
    for (int32_t y = part.m_Top; y < part.m_Bottom; ++y)
        for (int32_t x = part.m_Left; x < part.m_Right; ++x)
            if (AlphaAt(frame, x, y) < 255)
                return true;
    return false;
}

// Collects the tessellator's primitives as one triangle list.
class CMeshCollector : public Platform::IGluTessListener {
public:
    // The type given here decides how OnTessEnd reads the indices gathered until then.
    void OnTessBegin(int nType) override
    {
        m_Type = nType;
        m_Primitive.clear();
    }
    void OnTessVertex(int nIndex) override { m_Primitive.push_back(static_cast<uint32_t>(nIndex)); }
    // Called where contours cross or merge. The new point goes to the end of m_Points and its
    // index is returned as the vertex to use, so m_Points must already hold both contours when
    // tessellation starts.
    int OnTessCombine(const double adCoords[3], const int[4], const float[4]) override
    {
        m_Points.emplace_back(static_cast<float>(adCoords[0]), static_cast<float>(adCoords[1]));
        return static_cast<int>(m_Points.size() - 1);
    }
    void OnTessEnd() override
    {
        const size_t n = m_Primitive.size();
        // Writing the bound as i + 2 < n avoids an unsigned underflow, so fewer than three
        // vertices give no triangle.
        for (size_t i = 0; i + 2 < n; ++i) {
            // Type 4 takes each three indices as a triangle, type 5 is read as a strip and type 6
            // as a fan around the first vertex. Indices 0 1 2 3 give 0 1 2 and 2 1 3 as a strip,
            // or 0 1 2 and 0 2 3 as a fan. Primitives of other types add nothing.
            if (m_Type == 4) {
                if (i % 3 == 0)
                    AddTriangle(m_Primitive[i], m_Primitive[i + 1], m_Primitive[i + 2]);
            } else if (m_Type == 5) {
                // Each odd triangle of a strip runs the other way round, so its first two indices
                // are swapped to keep one turning direction.
                if (i % 2 == 0)
                    AddTriangle(m_Primitive[i], m_Primitive[i + 1], m_Primitive[i + 2]);
                else
                    AddTriangle(m_Primitive[i + 1], m_Primitive[i], m_Primitive[i + 2]);
            } else if (m_Type == 6) {
                AddTriangle(m_Primitive[0], m_Primitive[i + 1], m_Primitive[i + 2]);
            }
        }
        m_Primitive.clear();
    }

    std::vector<std::pair<float, float>> m_Points;
    std::vector<uint32_t> m_Indices;

private:
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c)
    {
        m_Indices.push_back(a);
        m_Indices.push_back(b);
        m_Indices.push_back(c);
    }

    int m_Type = 0;
    std::vector<uint32_t> m_Primitive;
};

// The shoelace sum over a closed contour; the modulo joins the last point to the first. The sign
// tells the turning direction: (0,0), (4,0), (4,3), (0,3) gives +12, and the reverse order -12.
// BuildMesh uses only the sign.
double SignedArea(const std::vector<std::pair<float, float>>& points, size_t first, size_t count)
{
    double area = 0.0;
    for (size_t i = 0; i < count; ++i) {
        const auto& a = points[first + i];
        const auto& b = points[first + (i + 1) % count];
        area += static_cast<double>(a.first) * b.second - static_cast<double>(b.first) * a.second;
    }
    return area / 2.0;
}

// The triangles of the outline inside the part's rectangle, with page texture coordinates.
void BuildMesh(const CSprOutline& outline, CSprDocumentPart& part, int32_t pageWidth, int32_t pageHeight)
{
    CMeshCollector collector;
    const size_t outlineCount = outline.m_Points.size();
    // Fewer than three points enclose no area; the part keeps the empty mesh it was made with.
    if (outlineCount < 3)
        return;
    for (const CSprOutline::CPoint& p : outline.m_Points)
        collector.m_Points.emplace_back(p.x, p.y);
    const float l = static_cast<float>(part.m_Left), t = static_cast<float>(part.m_Top);
    const float r = static_cast<float>(part.m_Right), b = static_cast<float>(part.m_Bottom);
    // The indices now run from 0 for the outline, from outlineCount for the four corners, and
    // after those for points OnTessCombine adds.
    collector.m_Points.insert(collector.m_Points.end(), {{l, t}, {r, t}, {r, b}, {l, b}});
    // Only where both contours cover a point does its winding reach two, so both must turn the same way.
    const bool sameTurn = (SignedArea(collector.m_Points, 0, outlineCount) > 0) ==
                          (SignedArea(collector.m_Points, outlineCount, 4) > 0);

    Platform::CGluTessellator tessellator(collector);
    tessellator.SetWindingRule(Platform::CGluTessellator::WINDING_ABS_GEQ_TWO);
    tessellator.SetNormal(0.0, 0.0, 1.0);
    tessellator.BeginPolygon();
    tessellator.BeginContour();
    for (size_t i = 0; i < outlineCount; ++i) {
        // A contour turning the other way is fed backwards. The vertex still carries its own index
        // k, so the result refers to the right point in m_Points.
        const size_t k = sameTurn ? i : outlineCount - 1 - i;
        tessellator.Vertex(collector.m_Points[k].first, collector.m_Points[k].second, 0.0, static_cast<int>(k));
    }
    tessellator.EndContour();
    tessellator.BeginContour();
    for (size_t i = 0; i < 4; ++i)
        tessellator.Vertex(collector.m_Points[outlineCount + i].first, collector.m_Points[outlineCount + i].second,
                           0.0, static_cast<int>(outlineCount + i));
    tessellator.EndContour();
    if (const int error = tessellator.EndPolygon(); error != 0)
        throw CException("TessError(...) : FAILED : %d", error);

    // Only the vertices the triangles use, in the order they are first used.
    std::vector<int64_t> renumbered(collector.m_Points.size(), -1);
    part.m_MeshVertices.clear();
    part.m_MeshIndices.clear();
    const float iw = pageWidth > 0 ? 1.0f / static_cast<float>(pageWidth) : 0.0f;
    const float ih = pageHeight > 0 ? 1.0f / static_cast<float>(pageHeight) : 0.0f;
    // Points get new numbers at their first use: indices 5 0 7 7 0 2 become 0 1 2 2 1 3 with four
    // vertices. Points outside the intersection are never referenced and drop out.
    for (uint32_t index : collector.m_Indices) {
        if (renumbered[index] < 0) {
            renumbered[index] = static_cast<int64_t>(part.m_MeshVertices.size());
            const auto [x, y] = collector.m_Points[index];
            const float du = x - static_cast<float>(part.m_Left);
            const float dv = y - static_cast<float>(part.m_Top);
            // The axes are swapped for a rotated part exactly as CopyPart stores it; changing one
            // without the other would put the texture out of place. Position x, y stays in frame
            // coordinates. With part left 10 at page left 100, x = 14 gives page column 104, or
            // 0.40625 on a page 256 wide.
            const float pageX = static_cast<float>(part.m_PageLeft) + (part.m_bRotated ? dv : du);
            const float pageY = static_cast<float>(part.m_PageTop) + (part.m_bRotated ? du : dv);
            part.m_MeshVertices.push_back(CSprMeshVertex{x, y, pageX * iw, pageY * ih});
        }
        part.m_MeshIndices.push_back(static_cast<uint32_t>(renumbered[index]));
    }
}

}  // namespace

// Returns null, adding nothing, when the copy fails, has no pixels or is not R8G8B8A8. The format
// is checked here because the pixel helpers assume four bytes with alpha last. The sprite owns the
// returned frame.
CSprDocumentFrame* CSprDocumentSprite::AddFrame(const CImageBuffer& pixels, const Engine::CString& name)
{
    auto frame = std::make_unique<CSprDocumentFrame>();
    if (!frame->m_Bitmap.CopyFrom(pixels) || frame->m_Bitmap.m_pPixels == nullptr ||
        !(frame->m_Bitmap.m_Format == Engine::Graphics::CPixelFormat::R8G8B8A8))
        return nullptr;
    frame->m_pDocument = m_pOwner;
    frame->m_pSprite = this;
    frame->m_Name = name;
    m_Frames.push_back(std::move(frame));
    return m_Frames.back().get();
}

// Takes the lowest free id from kFirstId up, so a gap left in the ids is filled first. Names are
// not compared. Sprites still without a profile get the document's first one, which is the new one
// only when the document had none.
CSprProfile* CSprDocument::AddProfile(const Engine::CString& name)
{
    uint32_t id = CSprProfile::kFirstId;
    while (std::any_of(m_Profiles.begin(), m_Profiles.end(), [id](const auto& p) { return p->m_Id == id; }))
        ++id;
    auto profile = std::make_unique<CSprProfile>();
    profile->m_Id = id;
    profile->m_Name = name;
    m_Profiles.push_back(std::move(profile));
    for (auto& sprite : m_Sprites)
        if (sprite->m_pProfile == nullptr)
            sprite->m_pProfile = m_Profiles.front().get();
    return m_Profiles.back().get();
}

// A name already in the document returns null and changes nothing. The profile stays null while
// the document has none; AddProfile or BuildPages fills it in later.
CSprDocumentSprite* CSprDocument::AddSprite(const Engine::CString& name)
{
    for (const auto& sprite : m_Sprites)
        if (sprite->m_Name.Equals(name))
            return nullptr;
    auto sprite = std::make_unique<CSprDocumentSprite>();
    sprite->m_Name = name;
    sprite->m_pOwner = this;
    sprite->m_pProfile = m_Profiles.empty() ? nullptr : m_Profiles.front().get();
    m_Sprites.push_back(std::move(sprite));
    return m_Sprites.back().get();
}

// Adds pages, profiles and sprites to the target and rebuilds the parts of the document's frames.
// It throws when a frame has no pixels, a part does not fit its page or a place is missing; what
// was added to the target before that stays there.
void CSprDocument::BuildPages(int64_t& estimatedBytes, CSprFile& target)
{
    estimatedBytes = 0;
    // Without sprites the target is left untouched and the estimate is 0.
    if (m_Sprites.empty())
        return;
    // A sprite without a profile takes the first; a document without any gets a default one.
    if (m_Profiles.empty())
        AddProfile("Default Profile");
    for (auto& sprite : m_Sprites)
        if (sprite->m_pProfile == nullptr)
            sprite->m_pProfile = m_Profiles.front().get();

    // The packing state of one profile. The packer numbers its pages from 0, and pageBase is where
    // those pages start among the target's images.
    struct CProfileState {
        CSprProfile* pProfile = nullptr;
        CRectPacker packer;
        bool bHasItems = false;
        int32_t pageBase = 0;
        int32_t pageCount = 0;
        CSprProfile* pTarget = nullptr;
    };
    std::vector<CProfileState> states(m_Profiles.size());
    for (size_t i = 0; i < m_Profiles.size(); ++i) {
        states[i].pProfile = m_Profiles[i].get();
        states[i].packer.SetPageSize(PageWidth(*m_Profiles[i]), PageHeight(*m_Profiles[i]));
    }
    // Sprites refer to their profile by pointer, so a profile that belongs to another document is
    // found out here and throws.
    const auto stateOf = [&states](const CSprProfile* pProfile) -> CProfileState& {
        for (CProfileState& state : states)
            if (state.pProfile == pProfile)
                return state;
        throw CException("SprSDK::CSprDocument::BuildPages(...) : FAILED : Profile not in the document");
    };

    // Frames to parts.
    std::vector<bool> simple(m_Sprites.size(), true);
    for (size_t s = 0; s < m_Sprites.size(); ++s) {
        CSprDocumentSprite& sprite = *m_Sprites[s];
        const CSprProfile& profile = *sprite.m_pProfile;
        // Cropping needs the consent of both sprite and profile, while optimizing is on when
        // either asks for it.
        const bool crop = sprite.m_bAutoCrop && profile.m_bAllowCrop;
        const bool optimize = sprite.m_bOptimizeParts || profile.m_bOptimizeParts;
        // A sprite counts as simple only if each of its frames ends up as one uncropped part; a
        // single frame larger than a page is enough to lose that.
        bool isSimple = !crop && !optimize;
        for (auto& frame : sprite.m_Frames) {
            const CImageBuffer& bitmap = frame->m_Bitmap;
            if (bitmap.m_pPixels == nullptr || bitmap.m_Width <= 0 || bitmap.m_Height <= 0)
                throw CException("SprSDK::CSprDocument::BuildPages(...) : FAILED : Frame '%s' of '%s' has no pixels",
                                 frame->m_Name.CStr(), sprite.m_Name.CStr());
            frame->m_Parts.clear();
            const CRect region = FrameRect(bitmap, crop);
            if (!optimize)
                AddTiles(region, profile, frame->m_Parts);
            else if (sprite.m_SplitMode == CSprDocumentSprite::SPLIT_OPAQUE_CORE ||
                     sprite.m_SplitMode == CSprDocumentSprite::SPLIT_TRANSPARENT_HOLE)
                SplitAroundCore(bitmap, region, profile, sprite.m_SplitMode, frame->m_Parts);
            else
                SplitIntoCells(bitmap, region, profile, sprite, frame->m_Parts);
            // Alignment can push a part over the page size: a tile 100 wide on an unaligned page
            // of 100 is allocated 104. So can a page too small for the border.
            for (const CSprDocumentPart& part : frame->m_Parts)
                if (part.m_AllocWidth > PageWidth(profile) || part.m_AllocHeight > PageHeight(profile))
                    throw CException("Result texture size is too small!\nPlease choose larger size.");
            if (frame->m_Parts.size() > 1)
                isSimple = false;
        }
        simple[s] = isSimple;
    }

    // Parts to places on pages. Simple sprites are drawn as whole unturned frames, so their parts never turn.
    for (size_t s = 0; s < m_Sprites.size(); ++s) {
        CProfileState& state = stateOf(m_Sprites[s]->m_pProfile);
        for (auto& frame : m_Sprites[s]->m_Frames)
            for (const CSprDocumentPart& part : frame->m_Parts) {
                // The last argument allows turning. The packer learns only sizes, not which part
                // an item belongs to, so the places are matched up again further down.
                state.packer.AddItem(part.m_AllocWidth, part.m_AllocHeight, !simple[s]);
                state.bHasItems = true;
            }
    }

    // Pages, profile by profile in id order.
    std::vector<CProfileState*> order;
    // The pointers refer to elements of states, which must not be resized from here on. Profiles
    // without parts are left out and add neither a profile nor pages to the target.
    for (CProfileState& state : states)
        if (state.bHasItems)
            order.push_back(&state);
    std::stable_sort(order.begin(), order.end(),
                     [](const CProfileState* a, const CProfileState* b) { return a->pProfile->m_Id < b->pProfile->m_Id; });
    // The target may already hold images; remembering where the new ones begin keeps the final
    // fill away from them.
    const size_t firstNewImage = target.m_Images.size();
    for (CProfileState* pState : order) {
        CProfileState& state = *pState;
        state.packer.Pack();
        // Pages are numbered from 0, so the highest number plus one is the count.
        for (const CPackedRect& placed : state.packer.GetResults())
            state.pageCount = std::max(state.pageCount, placed.page + 1);
        CSprProfile* pCopy = target.AddProfile();
        // The id the target gave its new profile is put back after the assignment, which would
        // otherwise overwrite it with the document's id.
        const uint32_t id = pCopy->m_Id;
        *pCopy = *state.pProfile;
        pCopy->m_Id = id;
        state.pTarget = pCopy;
        state.pageBase = static_cast<int32_t>(target.m_Images.size());
        const int32_t width = PageWidth(*state.pProfile);
        const int32_t height = PageHeight(*state.pProfile);
        for (int32_t page = 0; page < state.pageCount; ++page) {
            AnimSDK::CAnimBitmap* pImage = target.CreateImage();
            target.AddImage(pImage);
            pImage->m_pProfile = pCopy;
            // Multiplied in 64 bits, since width * height * 4 soon exceeds 32.
            const uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4;
            pImage->m_pPixels = Engine::Graphics::AllocatePixels(bytes);
            if (pImage->m_pPixels == nullptr)
                throw CException("SprSDK::CSprDocument::BuildPages(...) : FAILED : Can't allocate a page of %dx%d",
                                 width, height);
            // Room that no part covers has to be transparent, and blending parts reads what is
            // already on the page.
            std::memset(pImage->m_pPixels, 0, static_cast<size_t>(bytes));
            pImage->m_bPixelsNotOwned = false;
            pImage->m_Width = width;
            pImage->m_Height = height;
            pImage->m_Format = Engine::Graphics::CPixelFormat::R8G8B8A8;
        }
        // The estimate uses the bits per pixel of the profile, not the four bytes held in memory:
        // two 256x256 pages at 4 bits give 65536 bytes.
        estimatedBytes += int64_t{state.pageCount} * width * height *
                          AnimSDK::CAnimBitmap::GetBitsPerPixel(*state.pProfile) / 8;
    }

    // Places for the parts, by size in part order.
    for (size_t s = 0; s < m_Sprites.size(); ++s) {
        CSprDocumentSprite& sprite = *m_Sprites[s];
        CProfileState& state = stateOf(sprite.m_pProfile);
        const bool border = sprite.m_pProfile->m_bPartBorder;
        for (auto& frame : sprite.m_Frames)
            for (CSprDocumentPart& part : frame->m_Parts) {
                std::optional<CPackedRect> placed;
                // Places are looked up by allocated size, which works because parts of equal size
                // in one profile are interchangeable. Sprites whose parts may turn try the turned
                // places first and then the others; simple sprites ask only for unturned ones.
                if (!simple[s])
                    placed = CRectPacker::FindPlacement(state.packer.GetResults(), part.m_AllocWidth,
                                                        part.m_AllocHeight, true);
                if (!placed)
                    placed = CRectPacker::FindPlacement(state.packer.GetResults(), part.m_AllocWidth,
                                                        part.m_AllocHeight, false);
                if (!placed)
                    throw CException("SprSDK::CSprDocument::BuildPages(...) : FAILED : No place for a part of %dx%d",
                                     part.m_AllocWidth, part.m_AllocHeight);
                part.m_X0 = placed->x0;
                part.m_Y0 = placed->y0;
                part.m_X1 = placed->x1;
                part.m_Y1 = placed->y1;
                part.m_Page = state.pageBase + placed->page;
                part.m_bRotated = placed->rotated;
                const int32_t onPageWidth = part.m_bRotated ? part.Height() : part.Width();
                const int32_t onPageHeight = part.m_bRotated ? part.Width() : part.Height();
                // With a border the part is centred in its place, so alignment padding widens the
                // border on both sides: 13 pixels in a place of 24 start at offset 5. Without one
                // the part sits in the corner and padding falls to the right and bottom.
                part.m_PageLeft = part.m_X0 + (border ? (part.m_X1 - part.m_X0 - onPageWidth) / 2 : 0);
                part.m_PageTop = part.m_Y0 + (border ? (part.m_Y1 - part.m_Y0 - onPageHeight) / 2 : 0);
                // Right and bottom use the unturned size even for a rotated part. A 30x10 part
                // turned at 100,50 gets right 130 and bottom 60, though its pixels cover 100..110
                // by 50..80, so readers must heed m_bRotated.
                part.m_PageRight = part.m_PageLeft + part.Width();
                part.m_PageBottom = part.m_PageTop + part.Height();
            }
    }

    // Sprites, frames and parts of the target, with the pixels copied onto the pages.
    for (size_t s = 0; s < m_Sprites.size(); ++s) {
        CSprDocumentSprite& sprite = *m_Sprites[s];
        CAnimSpriteData* pSprite = target.CreateSprite();
        pSprite->m_Name = sprite.m_Name;
        pSprite->m_Animation = sprite.m_Animation;
        pSprite->m_Flags = static_cast<uint8_t>((sprite.m_bFreeAfterCreate ? CAnimSpriteData::kFlagFreeAfterCreate : 0) |
                                                (sprite.m_bSecondOption ? CAnimSpriteData::kFlagSecondOption : 0) |
                                                (simple[s] ? CAnimSpriteData::kFlagSimple : 0));
        pSprite->SetScale(sprite.m_Scale);
        target.AddSprite(pSprite);
        const CSprProfile& profile = *sprite.m_pProfile;
        for (auto& frame : sprite.m_Frames) {
            CSprFrame& record = pSprite->m_Frames.emplace_back(pSprite);
            // The frame keeps its full size even when cropped; the part offsets below place the
            // remaining pixels inside it.
            record.m_Width = frame->m_Bitmap.m_Width;
            record.m_Height = frame->m_Bitmap.m_Height;
            const CSprOutline* pOutline = nullptr;
            // The first outline with the frame's name wins, and frames sharing a name share it.
            // Without a match the part has no mesh.
            for (const CSprOutline& outline : sprite.m_Outlines)
                if (outline.m_FrameName.Equals(frame->m_Name)) {
                    pOutline = &outline;
                    break;
                }
            for (CSprDocumentPart& part : frame->m_Parts) {
                // m_Page already includes the profile's pageBase, so it indexes the target's
                // images directly.
                AnimSDK::CAnimBitmap* pPage = target.m_Images[static_cast<size_t>(part.m_Page)];
                const bool transparent =
                    CopyPart(frame->m_Bitmap, part, profile.m_bPartBorder, sprite.m_bBlendParts, *pPage);
                if (pOutline != nullptr)
                    BuildMesh(*pOutline, part, pPage->m_Width, pPage->m_Height);
                CSprFramePart& out = record.m_Parts.emplace_back();
                out.m_pImage = pPage;
                // The offset is the part's place within the frame, while left to bottom are its
                // place on the page.
                out.m_OffsetX = part.m_Left;
                out.m_OffsetY = part.m_Top;
                out.m_Left = part.m_PageLeft;
                out.m_Top = part.m_PageTop;
                out.m_Right = part.m_PageRight;
                out.m_Bottom = part.m_PageBottom;
                out.m_bTransparent = transparent;
                out.m_bRotated = part.m_bRotated;
                out.m_MeshVertices = part.m_MeshVertices;
                out.m_MeshIndices = part.m_MeshIndices;
            }
        }
    }

    // PVRTC blocks would mix the black of transparent pixels into the edges of shapes.
    for (size_t i = firstNewImage; i < target.m_Images.size(); ++i)
        if (target.m_Images[i]->m_pProfile != nullptr && target.m_Images[i]->m_pProfile->m_ImageFormat == 18)
            AnimSDK::CAnimBitmap::FillTransparentColor(*target.m_Images[i]);
}

}  // namespace SprSDK
