/*
 * Settles how a requested video mode meets the display and converts points between logical and
 * target coordinates. FitVideoModeToDisplay changes the mode itself, and the placement and mapping
 * functions only read a mode, with HasMapping as the guard for their divisions. Separately,
 * ChooseTextureFormatIndex searches a format list from the closest match to ever looser ones, and
 * LogFormatTable prints such a list. Apart from writing to the logger, the functions keep no state
 * between calls.
 */
#include "engine/graphics/VideoMapping.h"

#include "engine/core/Exception.h"
#include "engine/core/Logger.h"

#include <cstdio>

namespace Engine::Graphics {

namespace {

void LogMode(const char* prefix, const CVideoMode& mode) {
    CLogger::GetInstance().Printf("%s: %dx%dx%d %d Hz x%g %s", prefix, mode.m_nScreenWidth, mode.m_nScreenHeight,
                                  mode.m_nBitsPerPixel, mode.m_nRefreshRate, static_cast<double>(mode.m_fScale),
                                  mode.m_bFullscreen ? "Fullscreen" : "Windowed");
}

// A 32-bit desktop counts as 24 colour bits, the same convention the fullscreen path uses when it
// stores a depth.
int32_t WindowedColorBits(const CDisplayMode& desktop) { return desktop.m_nBitsPerPixel >= 24 ? 24 : 16; }

int32_t ChannelBits(const CPixelFormat& f) { return f.m_RedBits + f.m_GreenBits + f.m_BlueBits; }
// Padding is not counted, so a 5-5-5 format without alpha totals 15 even when it occupies 16 bits
// per pixel.
int32_t TotalBits(const CPixelFormat& f) { return ChannelBits(f) + f.m_AlphaBits; }
bool IsPlain(const CPixelFormat& f) { return f.m_Kind == CPixelFormat::KIND_PLAIN; }
bool SameChannels(const CPixelFormat& a, const CPixelFormat& b) {
    return a.m_RedBits == b.m_RedBits && a.m_GreenBits == b.m_GreenBits && a.m_BlueBits == b.m_BlueBits &&
           a.m_AlphaBits == b.m_AlphaBits && a.m_BitsPerPixel == b.m_BitsPerPixel;
}

template <class Pred>
int32_t FindFirst(const std::vector<CPixelFormat>& formats, Pred pred) {
    for (size_t i = 0; i < formats.size(); ++i)
        if (pred(formats[i]))
            return static_cast<int32_t>(i);
    return -1;
}

// The plain format of the size class with the fewest (bFewest) or most alpha bits; the first of equals wins.
template <class Pred>
int32_t FindByAlpha(const std::vector<CPixelFormat>& formats, bool bFewest, Pred inClass) {
    int32_t best = -1;
    for (size_t i = 0; i < formats.size(); ++i) {
        const CPixelFormat& f = formats[i];
        if (!IsPlain(f) || !inClass(f))
            continue;
        if (best < 0 || (bFewest ? f.m_AlphaBits < formats[best].m_AlphaBits
                                 : f.m_AlphaBits > formats[best].m_AlphaBits))
            best = static_cast<int32_t>(i);
    }
    return best;
}

}  // namespace

void FitVideoModeToDisplay(CVideoMode& mode, const CDisplayMode& desktop, const std::vector<CDisplayMode>& modes,
                           const std::function<void(CVideoMode&)>& hook) {
    CLogger& log = CLogger::GetInstance();
    // With both flags set the mode ends up fullscreen, as the second test overwrites the first.
    // The hook runs after both and can still change the result.
    if (mode.m_flags[VIDEO_FLAG_FORCE_WINDOWED])
        mode.m_bFullscreen = false;
    if (mode.m_flags[VIDEO_FLAG_FORCE_FULLSCREEN])
        mode.m_bFullscreen = true;
    if (hook)
        hook(mode);

    log.BeginBlock("CGraphics::AdjustVideoMode");
    LogMode("Before", mode);
    // A target larger than the desktop in either direction goes fullscreen, whatever the flags or
    // the hook decided.
    if (mode.m_nScreenWidth > desktop.m_nWidth || mode.m_nScreenHeight > desktop.m_nHeight)
        mode.m_bFullscreen = true;

    if (mode.m_bFullscreen) {
        // A request for 24 colour bits looks for a 32-bit display mode. If the size exists only in
        // other depths, the last one listed is taken; -1 remains when the size is missing
        // altogether.
        const int32_t wanted = mode.m_nBitsPerPixel > 16 ? 32 : 16;
        int32_t depth = -1;
        bool bWantedFound = false;
        for (const CDisplayMode& m : modes) {
            if (m.m_nWidth != mode.m_nScreenWidth || m.m_nHeight != mode.m_nScreenHeight)
                continue;
            if (m.m_nBitsPerPixel == wanted)
                bWantedFound = true;
            else
                depth = m.m_nBitsPerPixel;
        }
        if (bWantedFound)
            depth = wanted;

        bool bFound = false;
        uint32_t best = 0;
        for (const CDisplayMode& m : modes) {
            if (m.m_nWidth != mode.m_nScreenWidth || m.m_nHeight != mode.m_nScreenHeight || m.m_nBitsPerPixel != depth)
                continue;
            const uint32_t rate = static_cast<uint32_t>(m.m_nRefreshRate);
            if (!bFound || rate > best)
                best = rate;
            bFound = true;
        }

        uint32_t refresh = static_cast<uint32_t>(mode.m_nRefreshRate);
        if (bFound) {
            // The rate is only ever lowered: with a best of 60 Hz a request for 75 becomes 60,
            // while with a best of 144 a request for 60 stays 60. The comparison is unsigned, so a
            // negative request counts as huge and takes the best rate.
            if (best < refresh)
                refresh = best;
            mode.m_nBitsPerPixel = depth < 24 ? 16 : 24;
            mode.m_nRefreshRate = static_cast<int32_t>(refresh);
        } else if (mode.m_nScreenWidth < desktop.m_nWidth && mode.m_nScreenHeight < desktop.m_nHeight) {
            // On a 1920x1080 desktop a missing 800x600 mode becomes a window, but a missing
            // 1920x600 throws, since both sides must be smaller. The flags are rewritten so that
            // fitting the mode again does not force it back to fullscreen.
            mode.m_bFullscreen = false;
            mode.m_flags[VIDEO_FLAG_FORCE_WINDOWED] = true;
            mode.m_flags[VIDEO_FLAG_FORCE_FULLSCREEN] = false;
            // A window shares the desktop's surface, so it takes the desktop's depth, not the missing mode's.
            mode.m_nBitsPerPixel = WindowedColorBits(desktop);
        } else {
            // The block is closed before the throw, because the EndBlock at the end of the
            // function is not reached.
            log.EndBlock();
            throw CException("Engine::Graphics::CGraphics::AdjustVideoMode(...) : Unsupported video mode %dx%dx%d",
                             mode.m_nScreenWidth, mode.m_nScreenHeight, depth);
        }
    } else {
        mode.m_nBitsPerPixel = WindowedColorBits(desktop);
    }
    LogMode("After", mode);
    log.EndBlock();
}

CWindowPlacement ComputeWindowPlacement(const CVideoMode& mode, const CDisplayMode& desktop, int32_t nOrientation) {
    int32_t dw = desktop.m_nWidth;
    int32_t dh = desktop.m_nHeight;
    if (nOrientation & 1)
        std::swap(dw, dh);

    CWindowPlacement p;
    if (mode.m_bFullscreen) {
        p.m_nStyle = WINDOW_STYLE_POPUP;
        p.m_nExStyle = WINDOW_EXSTYLE_APPWINDOW;
        if (mode.m_bTopmost) {
            p.m_nExStyle |= WINDOW_EXSTYLE_TOPMOST;
            p.m_bTopmost = true;
        }
    } else {
        p.m_nExStyle = WINDOW_EXSTYLE_APPWINDOW;
        // A window covering the whole desktop goes without a frame; one smaller in either
        // direction gets the framed style.
        p.m_nStyle = (mode.m_nScreenWidth >= dw && mode.m_nScreenHeight >= dh) ? WINDOW_STYLE_POPUP_VISIBLE
                                                                                : WINDOW_STYLE_FRAMED;
    }
    // The frame the window system adds is none here: the outer rectangle is the client rectangle.
    p.m_nLeft = mode.m_nWindowX;
    p.m_nTop = mode.m_nWindowY;
    p.m_nRight = mode.m_nWindowX + mode.m_nScreenWidth;
    p.m_nBottom = mode.m_nWindowY + mode.m_nScreenHeight;
    if (mode.m_flags[VIDEO_FLAG_KEEP_RECT] || mode.m_bFullscreen)
        return p;

    // The centring offsets move the rectangle from the mode's own offsets; without centring it stays there.
    int32_t x = 0, y = 0;
    if (mode.m_flags[VIDEO_FLAG_CENTRE]) {
        // An 800-pixel window on a 1920-pixel desktop moves by 560. A window as large as the
        // desktop or larger gets 0 instead of a negative offset. Both edges take the same shift,
        // so the size stays.
        x = dw > mode.m_nScreenWidth ? (dw - mode.m_nScreenWidth) / 2 : 0;
        y = dh > mode.m_nScreenHeight ? (dh - mode.m_nScreenHeight) / 2 : 0;
    }
    p.m_nLeft += x;
    p.m_nTop += y;
    p.m_nRight += x;
    p.m_nBottom += y;
    return p;
}

// The old coordinates are copied first because each result needs the other axis. Subtracting 1
// turns pixel 0 into the last pixel: in a 640x480 box one turn takes (10, 20) to (20, 469), and
// two turns take it to (629, 459).
void RotateInBox(int32_t& x, int32_t& y, int32_t nWidth, int32_t nHeight, int32_t nTurns) {
    const int32_t ox = x, oy = y;
    switch (nTurns & 3) {
    case 1: x = oy; y = nHeight - 1 - ox; break;
    case 2: x = nWidth - 1 - ox; y = nHeight - 1 - oy; break;
    case 3: x = nWidth - 1 - oy; y = ox; break;
    default: break;
    }
}

bool HasMapping(const CVideoMode& mode) {
    return mode.m_nViewportRight - mode.m_nViewportLeft > 0 && mode.m_nViewportBottom - mode.m_nViewportTop > 0 &&
           mode.m_nWidth > 0 && mode.m_nHeight > 0;
}

void MapLogicalToScreen(const CVideoMode& mode, int32_t nOrientation, int32_t x, int32_t y, int32_t& sx, int32_t& sy) {
    if (!HasMapping(mode)) {
        sx = x;
        sy = y;
        return;
    }
    // 64-bit products: a large coordinate times the viewport size must not wrap.
    const int64_t vw = mode.m_nViewportRight - mode.m_nViewportLeft;
    const int64_t vh = mode.m_nViewportBottom - mode.m_nViewportTop;
    // With a viewport from 240 to 1680 and a logical width of 800, x = 400 gives 240 + 1440 * 400
    // / 800 = 960. Multiplying before dividing keeps the fraction of the scale.
    sx = mode.m_nViewportLeft + static_cast<int32_t>(vw * x / mode.m_nWidth);
    sy = mode.m_nViewportTop + static_cast<int32_t>(vh * y / mode.m_nHeight);
    // Turns by the complement of the orientation: 1 becomes 3 turns, 3 becomes 1, while 0 and 2
    // stay.
    RotateInBox(sx, sy, mode.m_nScreenWidth, mode.m_nScreenHeight, (4 - (nOrientation & 3)) & 3);
}

void MapScreenToLogical(const CVideoMode& mode, int32_t nOrientation, int32_t x, int32_t y, int32_t& lx, int32_t& ly) {
    if (!HasMapping(mode)) {
        lx = x;
        ly = y;
        return;
    }
    RotateInBox(x, y, mode.m_nScreenWidth, mode.m_nScreenHeight, nOrientation & 3);
    const int64_t vw = mode.m_nViewportRight - mode.m_nViewportLeft;
    const int64_t vh = mode.m_nViewportBottom - mode.m_nViewportTop;
    // At orientation 0, pixel 960 in a viewport from 240 to 1680 with a logical width of 800 gives
    // 720 * 800 / 1440 = 400. Pixels outside the viewport are not clamped, so the result can lie
    // outside the logical screen.
    lx = static_cast<int32_t>((static_cast<int64_t>(x) - mode.m_nViewportLeft) * mode.m_nWidth / vw);
    ly = static_cast<int32_t>((static_cast<int64_t>(y) - mode.m_nViewportTop) * mode.m_nHeight / vh);
}

CFloatRect ComputeMapToScreen(const CVideoMode& mode, bool bFullTarget, const Geometry::CMatrix23* pInverseView) {
    CFloatRect r;
    if (bFullTarget || !HasMapping(mode)) {
        r = {0.0f, 0.0f, static_cast<float>(mode.m_nWidth), static_cast<float>(mode.m_nHeight)};
    } else {
        // Logical units per target pixel, the inverse of the scale in MapLogicalToScreen: 800 over
        // a 1440-pixel viewport is about 0.556.
        const float sx = static_cast<float>(mode.m_nWidth) /
                         static_cast<float>(mode.m_nViewportRight - mode.m_nViewportLeft);
        const float sy = static_cast<float>(mode.m_nHeight) /
                         static_cast<float>(mode.m_nViewportBottom - mode.m_nViewportTop);
        r = {-static_cast<float>(mode.m_nViewportLeft) * sx, -static_cast<float>(mode.m_nViewportTop) * sy,
             static_cast<float>(mode.m_nViewportRight) * sx, static_cast<float>(mode.m_nViewportBottom) * sy};
    }
    if (pInverseView) {
        const Geometry::CMatrix23& m = *pInverseView;
        r.m_fLeft = m.a * r.m_fLeft + m.tx;
        r.m_fRight = m.a * r.m_fRight + m.tx;
        r.m_fTop = m.d * r.m_fTop + m.ty;
        r.m_fBottom = m.d * r.m_fBottom + m.ty;
    }
    return r;
}

int32_t ChooseTextureFormatIndex(const std::vector<CPixelFormat>& formats, const CPixelFormat& wanted,
                                 int32_t nColorBits, int32_t nAlphaBits) {
    int32_t i = -1;
    // These kinds match only their own kind and, except for ETC, the same subtype. When the list
    // has none, i stays -1 and the search goes on among the plain formats.
    switch (wanted.m_Kind) {
    case CPixelFormat::KIND_DXT:
        i = FindFirst(formats, [&](const CPixelFormat& f) {
            return f.m_Kind == CPixelFormat::KIND_DXT && f.m_DxtType == wanted.m_DxtType;
        });
        break;
    case CPixelFormat::KIND_YUV:
        i = FindFirst(formats, [&](const CPixelFormat& f) {
            return f.m_Kind == CPixelFormat::KIND_YUV && f.m_YuvType == wanted.m_YuvType;
        });
        break;
    case CPixelFormat::KIND_ATC:
        i = FindFirst(formats, [&](const CPixelFormat& f) {
            return f.m_Kind == CPixelFormat::KIND_ATC && f.m_AtcType == wanted.m_AtcType;
        });
        break;
    case CPixelFormat::KIND_ETC:
        i = FindFirst(formats, [&](const CPixelFormat& f) { return f.m_Kind == CPixelFormat::KIND_ETC; });
        break;
    case CPixelFormat::KIND_PVRTC:
        i = FindFirst(formats, [&](const CPixelFormat& f) {
            return f.m_Kind == CPixelFormat::KIND_PVRTC && f.m_PvrtcType == wanted.m_PvrtcType;
        });
        break;
    default:
        break;
    }
    if (i >= 0)
        return i;

    // A plain format without colour channels is an alpha-only request, which first looks for the
    // same alpha width.
    if (IsPlain(wanted) && ChannelBits(wanted) == 0) {
        i = FindFirst(formats, [&](const CPixelFormat& f) {
            return IsPlain(f) && ChannelBits(f) == 0 && f.m_AlphaBits == wanted.m_AlphaBits;
        });
        if (i >= 0)
            return i;
    }

    const int32_t alpha = nAlphaBits < 0 ? 8 : nAlphaBits;
    // Each test scans the whole list before the next begins, so an exact match late in the list
    // beats a looser one near its start. The last test demands colour channels, or an alpha-only
    // format could answer a colour request.
    if (nColorBits <= 16) {
        auto small = [](const CPixelFormat& f) { return IsPlain(f) && TotalBits(f) <= 16; };
        if ((i = FindFirst(formats, [&](const CPixelFormat& f) { return small(f) && f == wanted; })) >= 0)
            return i;
        if ((i = FindFirst(formats, [&](const CPixelFormat& f) { return small(f) && SameChannels(f, wanted); })) >= 0)
            return i;
        if ((i = FindFirst(formats, [&](const CPixelFormat& f) {
                 return small(f) && ChannelBits(f) > 0 && f.m_AlphaBits == alpha;
             })) >= 0)
            return i;
    } else {
        // The two comparisons with the wanted format accept plain formats of any size; only the
        // alpha tests insist on more than 16 bits. More alpha than asked is accepted last.
        auto large = [](const CPixelFormat& f) { return IsPlain(f) && TotalBits(f) > 16; };
        if ((i = FindFirst(formats, [&](const CPixelFormat& f) { return IsPlain(f) && f == wanted; })) >= 0)
            return i;
        if ((i = FindFirst(formats, [&](const CPixelFormat& f) { return IsPlain(f) && SameChannels(f, wanted); })) >= 0)
            return i;
        if ((i = FindFirst(formats, [&](const CPixelFormat& f) { return large(f) && f.m_AlphaBits == alpha; })) >= 0)
            return i;
        if ((i = FindFirst(formats, [&](const CPixelFormat& f) { return large(f) && f.m_AlphaBits > alpha; })) >= 0)
            return i;
    }

    // Without alpha wanted the fewest alpha bits win, otherwise the most. If the list holds just
    // 5-6-5 and 4-4-4-4, an 8-8-8 request at 32 colour bits with alpha 0 gets 5-6-5, and an
    // 8-8-8-8 request with alpha 8 gets 4-4-4-4.
    const bool bFewest = alpha == 0;
    if ((i = FindByAlpha(formats, bFewest, [](const CPixelFormat& f) { return TotalBits(f) >= 16; })) >= 0)
        return i;
    if ((i = FindByAlpha(formats, bFewest, [](const CPixelFormat& f) { return TotalBits(f) < 16; })) >= 0)
        return i;
    // Reached when the list has no plain format at all; the first entry then stands in.
    return 0;
}

std::vector<std::string> FormatTableRows(const std::vector<CPixelFormat>& formats) {
    std::vector<std::string> rows;
    const size_t count = formats.size();
    // Rounds up: 10 formats give 3 rows, with indexes 0, 3, 6, 9 in the first and 1, 4, 7 in the
    // second. An empty list gives no rows.
    const size_t nRows = (count + 3) / 4;
    for (size_t r = 0; r < nRows; ++r) {
        std::string line;
        for (size_t c = 0; c < 4; ++c) {
            const size_t index = r + c * nRows;
            if (index >= count)
                break;
            const char* name = CPixelFormat::GetName(formats[index]);
            char cell[64];
            // Names are right-aligned to 10 characters; snprintf cuts whatever would overrun the
            // cell.
            std::snprintf(cell, sizeof(cell), "%10s ", name ? name : "UNKNOWN");
            line += cell;
        }
        rows.push_back(line);
    }
    return rows;
}

void LogFormatTable(const char* blockName, const std::vector<CPixelFormat>& formats) {
    CLogger& log = CLogger::GetInstance();
    log.BeginBlock(blockName);
    for (const std::string& row : FormatTableRows(formats))
        log.Printf("%s", row.c_str());
    log.EndBlock();
}

}  // namespace Engine::Graphics
