/*
 * Copies rectangles of the screen into bitmaps in memory, to count how far one differs from an
 * icon or to hand out its colours. Both readers size a Picture to the rectangle, fill it through
 * copyTheScreen and then read its pixels directly. The top byte of a pixel carries no colour, so
 * it is masked off before use.
 */
#include "pixels.h"

#include "window_lookup.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <stdexcept>

namespace e2e {

HWND iconControl(HWND box) {
    for (HWND c : children(box))
        if (className(c) == "Static" && (style(c) & SS_TYPEMASK) == SS_ICON && IsWindowVisible(c))
            return c;
    return nullptr;
}

namespace {
// A top-down 32-bit picture of the given size in a memory device context.
struct Picture {
    int width, height;
    HDC dc = CreateCompatibleDC(nullptr);
    std::uint32_t* pixels = nullptr;
    HBITMAP bitmap;
    HGDIOBJ previous;

    Picture(int w, int h) : width(w), height(h) {
        BITMAPINFO info{};
        // The negative height puts the top row first; at 32 bits a pixel the rows have no padding,
        // so pixel (x, y) is pixels[y * width + x].
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        bitmap = dc ? CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&pixels),
                                       nullptr, 0)
                    : nullptr;
        // The destructor does not run when the constructor throws, so the device context is freed
        // here.
        if (!bitmap) {
            if (dc)
                DeleteDC(dc);
            throw std::runtime_error("cannot make a picture in memory");
        }
        previous = SelectObject(dc, bitmap);
    }
    ~Picture() {
        // The bitmap must be out of the device context before it can be deleted.
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
};

// The screen's rectangle, as large as the picture, copied into it; false where it cannot be read.
bool copyTheScreen(const Picture& picture, const RECT& r) {
    HDC screen = GetDC(nullptr);
    const BOOL copied =
        BitBlt(picture.dc, 0, 0, picture.width, picture.height, screen, r.left, r.top, SRCCOPY);
    ReleaseDC(nullptr, screen);
    // GDI may batch its calls; the flush completes them before the pixels are read through the
    // pointer.
    GdiFlush();
    return copied != FALSE;
}
} // namespace

long pixelsUnlikeIcon(HWND hwnd, LPCSTR systemIcon) {
    const RECT r = windowRect(hwnd);
    Picture seen(r.right - r.left, r.bottom - r.top);
    const bool copied = copyTheScreen(seen, r);
    HICON icon = LoadIconA(nullptr, systemIcon);
    if (!copied || !icon)
        throw std::runtime_error("cannot read the screen or load the icon");

    // Drawn as a static control draws its icon, over the background seen in its corner.
    Picture expected(seen.width, seen.height);
    const std::uint32_t background = seen.pixels[0];
    std::fill(expected.pixels, expected.pixels + seen.width * seen.height, background);
    DrawIconEx(expected.dc, 0, 0, icon, seen.width, seen.height, 0, nullptr, DI_NORMAL);
    GdiFlush();
    // Adds 1 for each pair of pixels with different colours: a 32 by 32 window gives 0 to 1024.
    return static_cast<long>(std::inner_product(
        seen.pixels, seen.pixels + seen.width * seen.height, expected.pixels, 0L, std::plus<>(),
        [](std::uint32_t a, std::uint32_t b) { return (a & 0xFFFFFF) != (b & 0xFFFFFF); }));
}

std::vector<std::uint32_t> screenPixels(const RECT& r) {
    Picture seen(r.right - r.left, r.bottom - r.top);
    if (!copyTheScreen(seen, r))
        throw std::runtime_error("cannot read the screen");
    std::vector<std::uint32_t> pixels(seen.pixels, seen.pixels + seen.width * seen.height);
    for (std::uint32_t& pixel : pixels)
        pixel &= 0xFFFFFF;
    return pixels;
}

} // namespace e2e
