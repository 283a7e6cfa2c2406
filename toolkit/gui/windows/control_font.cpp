/*
 * Keeps one font setting for the whole process and builds a new GDI font from it at each request,
 * so a changed setting reaches only fonts made afterwards.
 */
#include "control_font.h"

#include "system_failure.h"

#include <string>

namespace toolkit {

namespace {
struct FontSetting {
    std::string face = "Arial";
    int points = 9;
};
FontSetting& defaultFont() {
    static FontSetting setting;
    return setting;
}
} // namespace

void setDefaultFont(const char* face, int points) {
    defaultFont() = {face, points};
}

ScopedFont createControlFont() {
    const FontSetting& font = defaultFont();
    // Stays in force where no screen DC can be had.
    int dpi = 96;
    {
        ScreenDC screen;
        if (screen.get())
            dpi = GetDeviceCaps(screen.get(), LOGPIXELSY);
    }
    // A negative height asks for the character height: points × dpi / 72, truncated.
    const int height = -(font.points * dpi / 72);
    // At 96 dpi, 9 points give 9 * 96 / 72 = 12, so the height is -12; at 120 dpi it is -15.
    HFONT handle = CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                               OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                               DEFAULT_PITCH | FF_DONTCARE, font.face.c_str());
    if (!handle)
        windowCreationFailed();
    return ScopedFont(handle);
}

} // namespace toolkit
