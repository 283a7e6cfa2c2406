// Owners of Win32 handles: each releases its handle exactly once, when it goes out of scope.
#pragma once

#include <memory>
#include <type_traits>
#include <windows.h>

namespace toolkit {

struct WindowDestroyer {
    void operator()(HWND hwnd) const noexcept {
        // A window may already be gone with its owner; destroying it again would only fail.
        if (IsWindow(hwnd))
            DestroyWindow(hwnd);
    }
};
using ScopedWindow = std::unique_ptr<std::remove_pointer_t<HWND>, WindowDestroyer>;

struct GdiObjectDeleter {
    void operator()(HGDIOBJ object) const noexcept { DeleteObject(object); }
};
using ScopedFont = std::unique_ptr<std::remove_pointer_t<HFONT>, GdiObjectDeleter>;

struct KeyCloser {
    void operator()(HKEY key) const noexcept { RegCloseKey(key); }
};
using ScopedKey = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCloser>;

struct FileCloser {
    void operator()(HANDLE file) const noexcept { CloseHandle(file); }
};
// Holds nothing rather than INVALID_HANDLE_VALUE: reset it only with a handle that opened.
using ScopedFile = std::unique_ptr<std::remove_pointer_t<HANDLE>, FileCloser>;

// The screen's device context, as long as a measurement needs it.
class ScreenDC {
  public:
    ScreenDC() : dc_(GetDC(nullptr)) {}
    ~ScreenDC() {
        if (dc_)
            ReleaseDC(nullptr, dc_);
    }
    ScreenDC(const ScreenDC&) = delete;
    ScreenDC& operator=(const ScreenDC&) = delete;
    HDC get() const { return dc_; }

  private:
    HDC dc_;
};

} // namespace toolkit
