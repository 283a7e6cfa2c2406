// Looks at the windows of a running program from outside, for scripts (the run's screenshots).
//   peek rect TITLE [SECONDS]        waits for the window; prints "LEFT TOP WIDTH HEIGHT"
//   peek centre TITLE CLASS CAPTION  prints the screen point "X Y" at the centre of a child
//   peek text TITLE CLASS            prints a child's text as it holds it, in UTF-8
//   peek close TITLE                 asks the window to close and waits until it is gone
// Exit code 1 when a window is not there.
#include "processes.h"
#include "window_lookup.h"
#include "x_input.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace e2e;

namespace {

int notThere(const std::string& what) {
    std::fprintf(stderr, "peek: no %s\n", what.c_str());
    return 1;
}

int run(const std::vector<std::string>& args) {
    if (args.size() < 2)
        return 2;
    const std::string& command = args[0];
    const std::string& title = args[1];
    const Millis timeout = args.size() > 2 && command == "rect"
                               ? std::chrono::seconds(std::stoi(args[2]))
                               : Millis(10s);
    HWND window = waitForAnyWindow(title, timeout);
    if (!window)
        return notThere("window \"" + title + "\"");

    if (command == "rect") {
        const RECT r = windowRect(window);
        std::printf("%ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
        return 0;
    }
    if (command == "close") {
        PostMessageA(window, WM_CLOSE, 0, 0);
        return waitUntil([&] { return !IsWindow(window) || !IsWindowVisible(window); })
                   ? 0
                   : notThere("end of \"" + title + "\" after WM_CLOSE");
    }
    if (args.size() < 3)
        return 2;
    HWND control = child(window, args[2], args.size() > 3 ? args[3] : "");
    if (!control)
        return notThere(args[2] + " in \"" + title + "\"");
    if (command == "centre") {
        const POINT p = centreOf(control);
        std::printf("%ld %ld\n", p.x, p.y);
        return 0;
    }
    if (command == "text") {
        // The text's own line ends, untranslated.
        _setmode(_fileno(stdout), _O_BINARY);
        const std::string content = utf8Text(control);
        std::fwrite(content.data(), 1, content.size(), stdout);
        return 0;
    }
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    const int code = run(std::vector<std::string>(argv + 1, argv + argc));
    if (code == 2)
        std::fprintf(stderr, "usage: peek rect|centre|text|close TITLE ...\n");
    return code;
}
