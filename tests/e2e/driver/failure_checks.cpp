/*
 * Starts a program that fails on purpose and checks what comes of it: one stop message, a log
 * entry that agrees with it, and an end with exit code 0. The FailureCase builders and the entry
 * functions make the expected texts, with placeholders where maskDateAndTime blanks the log's date
 * and time. A FailureJudge counts time from its construction and polls the program's windows
 * through look(), reporting each broken rule once. The expect functions run it in a fixed order:
 * wait for the box, inspect it, answer OK, watch the process end. The log is compared after that,
 * against a ScratchFolder that belongs to the one test.
 */
#include "failure_checks.h"

#include "failing_program_lines.h"
#include "files.h"
#include "pixels.h"
#include "window_lookup.h"
#include "x_input.h"

#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <regex>
#include <stdexcept>

namespace e2e {

ScratchFolder::ScratchFolder(const std::string& under) {
    // A new folder: Wine's process ids repeat from prefix to prefix, so a folder that a killed
    // run left behind may bear the name already.
    static std::atomic<int> counter{0};
    for (;;) {
        // The process id keeps apart test programs that run at once, and the counter keeps apart
        // the folders of one test program. The counter moves on with every attempt, so a name
        // already taken is followed by a fresh one.
        unixPath_ = under + "/fennoria-errorlog-" + std::to_string(GetCurrentProcessId()) + "-" +
                    std::to_string(counter++);
        // Under Wine, drive Z: is the Unix root, so both paths name the same folder.
        windowsPath_ = "Z:" + unixPath_;
        for (char& c : windowsPath_)
            if (c == '/')
                c = '\\';
        if (CreateDirectoryA(windowsPath_.c_str(), nullptr))
            return;
        // Only a taken name is worth another turn. Any other error, such as a missing parent
        // folder, would come back on each turn and the loop would not end.
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            throw std::runtime_error("cannot create " + windowsPath_);
    }
}

ScratchFolder::~ScratchFolder() {
    // The log and what a failing program leaves beside it, such as the file that names its
    // watch; a test that makes the log read-only or the folder unwritable gives the folder back
    // its permissions before it ends.
    struct SearchCloser {
        void operator()(HANDLE search) const noexcept { FindClose(search); }
    };
    WIN32_FIND_DATAA found;
    HANDLE first = FindFirstFileA((windowsPath_ + "\\*").c_str(), &found);
    if (first != INVALID_HANDLE_VALUE) {
        // Owns the search handle for this block only, so the search is closed before
        // RemoveDirectoryA, which an open handle on the folder could hinder.
        const std::unique_ptr<void, SearchCloser> search(first);
        do {
            // Passes over "." and ".." as well as real subfolders. RemoveDirectoryA removes only
            // an empty folder, so one with a subfolder stays behind.
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                continue;
            const std::string file = windowsPath_ + "\\" + found.cFileName;
            // DeleteFileA refuses a read-only file, so the attribute is cleared first.
            SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(file.c_str());
        } while (FindNextFileA(first, &found));
    }
    RemoveDirectoryA(windowsPath_.c_str());
}

namespace {

std::vector<Level> fromTheButton(std::vector<Level> inner) {
    inner.push_back({"(b)MAIN", failingLine::action});
    inner.push_back({"_ACTIVATEWINDOW", 0});
    inner.push_back({"MAIN", failingLine::main});
    return inner;
}

// The text in after follows each line's own line break: empty for the stop message, "<BR>\r\n" for
// the log, where every call line is thus followed by a line "<BR>".
std::string callLines(const std::vector<Level>& levels, const char* after) {
    std::string lines;
    for (const Level& level : levels)
        lines += "Called from " + level.name + "(" + std::to_string(level.line) + ")\r\n" + after;
    return lines;
}

const char version[] = "Fennoria Runtime 1.0 Fennoria Toolkit 1.0";

} // namespace

std::string FailureCase::stopText() const {
    return (toolkit ? std::string(version) + "\r\n" : "") + message + "\r\n\r\n" +
           callLines(levels, "");
}

// Must agree byte for byte with a log that went through maskDateAndTime, hence the placeholders. A
// toolkit failure has a plain head with "Error:" and the version; the others have the message
// inside the "updated" paragraph and no version.
std::string FailureCase::entry() const {
    if (toolkit)
        return "Date:<date>  Time: <time><BR>\r\nError: " + std::string(version) + "<BR>\r\n" +
               message + "<BR>\r\n" + callLines(levels, "<BR>\r\n") + "<HR>\r\n";
    return "<p class=\"updated\">Date:<date>  Time: <time><BR>\r\n" + message + "</p><BR>\r\n" +
           callLines(levels, "<BR>\r\n") + "<HR>\r\n";
}

FailureCase exceptionCase() {
    return {"exception", "Error C++/1  Kaputt: <b> & \"c\"", false,
            fromTheButton({{"THROW_EXCEPTION", failingLine::throwException}})};
}

// 3221225477 is 0xC0000005, the Win32 exception code of an access violation, printed as an
// unsigned decimal.
FailureCase accessViolationCase() {
    return {"access", "Error WIN32/3221225477  Access violation: write", false,
            fromTheButton({{"ACCESS_VIOLATION", failingLine::accessViolation}})};
}

FailureCase integerDivisionCase() {
    return {"intdivide", "Error WIN32/3221225620  Integer division by zero: /", false,
            fromTheButton({{"INTEGER_DIVISION", failingLine::integerDivision}})};
}

FailureCase misuseCase() {
    return {"misuse", "Window: Form_T already defined. Program Terminated", true,
            fromTheButton({{"_DEFINEMODALWINDOW", 0}, {"DEFINE_TWICE", failingLine::defineTwice}})};
}

// The recursion gives failingDepth + 1 levels of DEEP: the innermost at the line that fails, the
// rest at the line that calls deeper. A depth of 3 would give four DEEP lines, then the three of
// fromTheButton.
FailureCase togetherCase() {
    std::vector<Level> levels{{"DEEP", failingLine::deepest}};
    for (int depth = 0; depth < failingDepth; ++depth)
        levels.push_back({"DEEP", failingLine::deeper});
    return {"together", "Error C++/1  Deep down", false, fromTheButton(levels)};
}

// Compared as a whole with the start of the log, so each space and line break counts.
std::string logHeader() {
    const std::string title = "Fennoria Runtime 1.0 - Fennoria Toolkit Errorlog File";
    return "<HTML><HEAD><TITLE>" + title +
           "</TITLE></HEAD><style> body{ font-family: sans-serif;background-color: "
           "#ffffff;font-size: 75%;color: #000000;}h1{font-family: sans-serif;font-size: "
           "150%;color: #0000cc;font-weight: bold;background-color: "
           "#f0f0f0;}.updated{font-family: sans-serif;color: #cc0000;font-size: "
           "110%;}.normaltext{font-family: sans-serif;font-size: 100%;color: "
           "#000000;font-weight: normal;text-transform: none;text-decoration: "
           "none;}</style><BODY>\r\n<H1 Align=Center>" +
           title + "</H1><BR>\r\n<HR>\r\n";
}

// Writes the header first, because the file is then opened with OPEN_EXISTING. Sharing lets the
// program still open the log, while the lock keeps its reads and writes out until release().
HeldLog::HeldLog(const ScratchFolder& folder) {
    writeFile(folder.log(), logHeader());
    file_ = CreateFileA(folder.log().c_str(), GENERIC_READ | GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
    // A zeroed OVERLAPPED starts the range at byte 0, and the greatest length in both halves takes
    // it far past the present end, so appended bytes are locked too. Without
    // LOCKFILE_FAIL_IMMEDIATELY the call waits for a lock held elsewhere.
    OVERLAPPED whole{};
    if (file_ == INVALID_HANDLE_VALUE ||
        !LockFileEx(file_, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole))
        throw std::runtime_error("cannot hold the log");
}

// May be called again: the handle is reset after the first time. The range unlocked has to be
// exactly the one that was locked.
void HeldLog::release() {
    if (file_ == INVALID_HANDLE_VALUE)
        return;
    OVERLAPPED whole{};
    UnlockFileEx(file_, 0, MAXDWORD, MAXDWORD, &whole);
    CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
}

// Only a well-formed stamp is masked, month first and with a 24-hour clock. "Date:02/28/24  Time:
// 23:59:07" becomes the placeholders, while "Date:13/01/24" stays as it is and makes the
// comparison with the expected entry fail.
std::string maskDateAndTime(const std::string& log) {
    static const std::regex dateAndTime(
        R"(Date:(0[1-9]|1[0-2])/(0[1-9]|[12][0-9]|3[01])/[0-9]{2}  Time: ([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9])");
    return std::regex_replace(log, dateAndTime, "Date:<date>  Time: <time>");
}

namespace {

// The stop message's call lines as the log has them, each followed by a line "<BR>".
std::string loggedCallLines(const std::string& stopText) {
    // The first blank line parts the message from the calls; adding 4 steps over its two line
    // breaks. "M\r\n\r\nCalled from MAIN(7)\r\n" gives "Called from MAIN(7)\r\n<BR>\r\n".
    const std::size_t levels = stopText.find("\r\n\r\n");
    if (levels == std::string::npos)
        return {};
    return std::regex_replace(stopText.substr(levels + 4), std::regex("\r\n"), "\r\n<BR>\r\n");
}

} // namespace

// Takes the call lines from the stop message that was really shown, so the log is held to the same
// calls and line numbers without the test knowing them.
std::string entryOf(const std::string& message, const std::string& stopText) {
    return "<p class=\"updated\">Date:<date>  Time: <time><BR>\r\n" + message + "</p><BR>\r\n" +
           loggedCallLines(stopText) + "<HR>\r\n";
}

std::string toolkitEntryOf(const std::string& message, const std::string& stopText) {
    return "Date:<date>  Time: <time><BR>\r\nError: " + std::string(version) + "<BR>\r\n" +
           message + "<BR>\r\n" + loggedCallLines(stopText) + "<HR>\r\n";
}

// Only a beginning: it stops after the innermost level, and the levels that follow are left open.
std::string toolkitStopStart(const std::string& message, const std::string& operation) {
    return std::string(version) + "\r\n" + message + "\r\n\r\nCalled from " + operation + "(0)\r\n";
}

// Each member is made from the one before it, so process, window and button have to be declared in
// that order. A window that does not come leaves both handles null instead of throwing.
FailingProgram::FailingProgram(const std::string& mode, const std::string& folder, bool hasWindow)
    : process(buildDir() + "\\failing_program.exe", folder, mode),
      window(hasWindow ? waitForWindow(process, "Failing Program") : nullptr),
      button(window ? child(window, "Button", "Fail") : nullptr) {}

// Posted, not sent: a sent BM_CLICK would return only after the button's handler, which is where
// the program fails. The assertion leaves this function alone, so the caller goes on after a
// missing button.
void FailingProgram::pressButton() const {
    ASSERT_TRUE(button) << "the failing program's button";
    PostMessageA(button, BM_CLICK, 0, 0);
}

// How often a judge looks at the program's windows.
constexpr Millis lookEvery = 5ms;

// The clock starts here, so a judge has to be made right at the failure for the due time of the
// stop message to mean anything.
FailureJudge::FailureJudge(const Process& process, Disabled disabled)
    : process_(process), disabled_(disabled), begin_(std::chrono::steady_clock::now()) {}

Millis FailureJudge::since() const {
    return std::chrono::duration_cast<Millis>(std::chrono::steady_clock::now() - begin_);
}

// look() meets the same broken rule again every few milliseconds, so a text already noted is
// dropped. The failure does not end the test, and later rules are still judged.
void FailureJudge::breaks(const std::string& rule) {
    if (std::ranges::find(broken_, rule) != broken_.end())
        return;
    broken_.push_back(rule);
    ADD_FAILURE() << rule << ", " << since().count() << " ms after the failure";
}

namespace {
// Where a user sees it: visible, not minimized, and on a monitor, not moved off every screen.
bool onScreen(HWND hwnd) {
    return IsWindowVisible(hwnd) && !IsIconic(hwnd) &&
           MonitorFromWindow(hwnd, MONITOR_DEFAULTTONULL) != nullptr;
}
} // namespace

// One look at the process and its windows; false once the process has ended, which stops every
// polling loop. It records the first stop message in box_, and the other methods rely on that.
bool FailureJudge::look() {
    if (!process_.running()) {
        // An end with no box seen is not reported here; stopMessage() reports the missing message.
        if (box_ && !okPressed_)
            breaks("an end before the stop message's OK");
        return false;
    }
    // Read without a message: a thread of the program that answers none cannot hold the judge.
    const std::vector<HWND> windows = topLevelWindows(process_.pid());
    std::vector<HWND> boxes;
    for (HWND hwnd : windows)
        if (IsWindowVisible(hwnd) && className(hwnd) == "#32770" &&
            keptText(hwnd) == "Program Error")
            boxes.push_back(hwnd);
    if (boxes.size() > 1)
        breaks("two stop messages at once");
    for (HWND box : boxes) {
        // The due time is judged only when the first box is found. Its handle is kept, so a
        // different box counts as a second one even if the first has gone by then.
        if (!box_) {
            box_ = box;
            if (since() > deadline(Millis(toolkit::stopMessageDueMs)))
                breaks("the stop message later than its due time");
        } else if (box != box_) {
            breaks(okPressed_ ? "a stop message after the OK" : "a second stop message");
        }
    }
    // Suspended while expectOnScreenAgain waits, since the box is expected to be off the screen
    // for that time.
    if (box_ && !okPressed_ && !comingBack_ && !onScreen(box_))
        breaks("the stop message not on screen");
    if (box_ && !okPressed_ && IsWindowVisible(box_) && !IsWindowEnabled(box_))
        breaks("the stop message disabled");
    if (box_ && !okPressed_ && IsWindowVisible(box_))
        for (HWND hwnd : windows)
            if (hwnd != box_ && takesInput(hwnd))
                breaks("a window of the program enabled under the stop message: " +
                       className(hwnd) + " \"" + keptText(hwnd) + "\"");
    return true;
}

bool FailureJudge::takesInput(HWND hwnd) const {
    if (!IsWindowVisible(hwnd) || !IsWindowEnabled(hwnd))
        return false;
    if (disabled_ == Disabled::everyWindow)
        return true;
    // A thread that answers nothing takes no input either: whatever input it gets waits behind
    // the request to disable its windows, sent before. One that answers has handled the request
    // by then, so its window must read disabled.
    constexpr UINT answerWithinMs = 50;
    DWORD_PTR answer = 0;
    // WM_NULL asks nothing of the window; only the reply matters. No reply within 50 ms, or a
    // thread the system holds for hung, counts as taking no input.
    if (!SendMessageTimeoutA(hwnd, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, answerWithinMs,
                             &answer))
        return false;
    // Read anew, because the first reading may date from before the thread handled the request to
    // disable its window.
    return IsWindowEnabled(hwnd) != FALSE;
}

// Looks until a box is found, the process ends or the bound is up. It then goes on judging for
// keptUnderTheBox, so that a second box or a window left enabled shows up before the caller
// answers.
HWND FailureJudge::stopMessage() {
    const Millis giveUp = deadline(watchBound);
    while (!box_ && since() < giveUp && look())
        std::this_thread::sleep_for(lookEvery);
    if (!box_) {
        ADD_FAILURE() << "no stop message";
        return nullptr;
    }
    hold(keptUnderTheBox);
    return box_;
}

// Keeps judging for the time given, which is not stretched by deadline(), and stops early when the
// process ends.
void FailureJudge::hold(Millis time) {
    for (const Millis from = since(); since() - from < time && look();)
        std::this_thread::sleep_for(lookEvery);
}

// Needs a box already found. Only the on-screen rule rests during the wait; look() still applies
// the others. The flag is cleared before the final check, so later looks demand a visible box
// again.
void FailureJudge::expectOnScreenAgain(Millis within) {
    comingBack_ = true;
    for (const Millis from = since();
         !onScreen(box_) && since() - from < deadline(within) && look();)
        std::this_thread::sleep_for(lookEvery);
    comingBack_ = false;
    if (!onScreen(box_))
        breaks("the stop message not on screen again within " + std::to_string(within.count()) +
               " ms");
}

// Posts the command that the OK button would send, so it works without real mouse input or a box
// that can be reached on the screen.
void FailureJudge::pressOkAndWatchTheEnd(Millis bound) {
    answerAndWatchTheEnd([](HWND box) { PostMessageA(box, WM_COMMAND, IDOK, 0); }, bound);
}

// Goes through the real mouse, so the click lands on whatever window lies uppermost at the
// button's centre.
void FailureJudge::clickOkAndWatchTheEnd(Millis bound) {
    answerAndWatchTheEnd([](HWND box) { clickAt(centreOf(GetDlgItem(box, IDOK))); }, bound);
}

void FailureJudge::answerAndWatchTheEnd(void (*answer)(HWND box), Millis bound) {
    // Set before the answer: the program may end at once, and look() would otherwise count that as
    // an end before the OK.
    okPressed_ = true;
    answer(box_);
    const Millis ok = since();
    while (since() - ok <= deadline(bound) && look())
        std::this_thread::sleep_for(lookEvery);
    // A timeout of 0 only asks whether the process has ended. The message below names the bound as
    // given, though the loop waited for it as stretched by deadline().
    const std::optional<DWORD> code = process_.waitExit(0ms);
    if (!code)
        breaks("no end within " + std::to_string(bound.count()) + " ms of the OK");
    else
        EXPECT_EQ(*code, 0u);
}

// For a failure whose whole stop text is known beforehand. The owner has to be the program's
// window, or none where the program was started without one.
void expectStopMessageAndExit(const FailingProgram& program, const std::string& expected) {
    FailureJudge judge(program.process);
    HWND box = judge.stopMessage();
    ASSERT_TRUE(box) << "no stop message";
    EXPECT_EQ(text(box), "Program Error");
    EXPECT_EQ(text(GetDlgItem(box, 0xFFFF)), expected);
    EXPECT_EQ(GetWindow(box, GW_OWNER), program.window);
    EXPECT_TRUE(exStyle(box) & WS_EX_TOPMOST);
    EXPECT_TRUE(GetDlgItem(box, IDOK));
    EXPECT_FALSE(GetDlgItem(box, IDCANCEL));
    // The log is complete before the message shows; nothing of the program runs after it.
    judge.pressOkAndWatchTheEnd();
}

std::optional<std::string> expectOnlyStopMessageAndExit(const Process& process,
                                                        const std::string& textStart) {
    FailureJudge judge(process);
    HWND box = judge.stopMessage();
    if (!box)
        return std::nullopt;
    EXPECT_EQ(text(box), "Program Error");
    const std::string stopText = text(GetDlgItem(box, 0xFFFF));
    // Only the beginning is compared; substr cuts a shorter text without throwing, and the
    // comparison then fails.
    EXPECT_EQ(stopText.substr(0, textStart.size()), textStart) << stopText;
    HWND icon = iconControl(box);
    // The box can be visible before its icon is painted, so the pixels are polled. A box without
    // an icon fails at once.
    EXPECT_TRUE(icon && waitUntil([&] { return pixelsUnlikeIcon(icon, IDI_HAND) == 0; }))
        << "not the stop icon";
    std::vector<HWND> buttons;
    for (HWND c : children(box))
        if (className(c) == "Button")
            buttons.push_back(c);
    EXPECT_EQ(buttons.size(), 1u) << "more buttons than OK";
    EXPECT_TRUE(GetDlgItem(box, IDOK));
    EXPECT_TRUE(exStyle(box) & WS_EX_TOPMOST);
    // Counts message boxes of any title, whereas look() counts only those titled "Program Error".
    int boxes = 0;
    for (HWND hwnd : topLevelWindows(process.pid()))
        boxes += IsWindowVisible(hwnd) && className(hwnd) == "#32770";
    EXPECT_EQ(boxes, 1) << "another message box beside it";
    judge.pressOkAndWatchTheEnd();
    return stopText;
}

std::optional<std::string> expectOneStopMessageAndEntry(const Process& process,
                                                        const ScratchFolder& folder,
                                                        const std::string& message,
                                                        const std::string& failing,
                                                        const std::string& orAlone) {
    // Returns after the process has ended or its bound is up, so the log is read at the end of the
    // run. The stop text was taken while the box still stood.
    const auto stopText = expectOnlyStopMessageAndExit(process, message + "\r\n\r\n");
    if (stopText)
        expectTextAndEntry(folder, *stopText, message, failing, orAlone);
    return stopText;
}

void expectTextAndEntry(const ScratchFolder& folder, const std::string& stopText,
                        const std::string& message, const std::string& failing,
                        const std::string& orAlone) {
    const std::string start = message + "\r\n\r\n";
    EXPECT_TRUE(stopText.starts_with(start)) << stopText;
    // substr throws when it starts past the end, so a text shorter than the expected start is cut
    // at its own end and leaves no calls.
    const std::string calls = stopText.substr(std::min(stopText.size(), start.size()));
    // The other operation is accepted only as the single level, with a line that is not 0: for
    // "T", "Called from T(12)\r\n" passes, but "T(0)" or a second call line does not. The name
    // goes into the pattern unescaped.
    const bool claimedByTheOther =
        !orAlone.empty() &&
        std::regex_match(calls, std::regex("Called from " + orAlone + "\\([1-9][0-9]*\\)\r\n"));
    // An empty failing demands a stop message without calls; otherwise the innermost call has to
    // be that operation, at whatever line.
    EXPECT_TRUE(
        claimedByTheOther ||
        (failing.empty() ? calls.empty() : calls.starts_with("Called from " + failing + "(")))
        << stopText;
    // The whole log is compared, so a second entry or a stray byte fails too. An unreadable log
    // shows as "(none)".
    EXPECT_EQ(maskDateAndTime(readFile(folder.log()).value_or("(none)")),
              logHeader() + entryOf(message, stopText));
}

void expectEndWithoutPartialEntry(const FailingProgram& program, const ScratchFolder& folder) {
    // A process that still runs gives no value, which does not equal 0, so this fails for a hang
    // as well as for another exit code.
    EXPECT_EQ(program.process.waitExit(watchBound), 0u);
    const std::string log = maskDateAndTime(readFile(folder.log()).value_or(""));
    static const std::regex oneWholeEntry(
        "(<p class=\"updated\">Date:<date>  Time: <time><BR>\r\n[^\r\n]*</p><BR>\r\n"
        "|Date:<date>  Time: <time><BR>\r\nError: [^\r\n]*<BR>\r\n[^\r\n]*<BR>\r\n)"
        "(Called from [^\r\n]*\\([0-9]+\\)\r\n<BR>\r\n)*<HR>\r\n");
    // No log, an empty one, the header alone, or the header with one entry all pass. regex_match
    // has to cover everything after the header, so an entry cut short or followed by another
    // fails.
    EXPECT_TRUE(log.empty() || log == logHeader() ||
                (log.starts_with(logHeader()) &&
                 std::regex_match(log.substr(logHeader().size()), oneWholeEntry)))
        << log;
}

// The window belongs to the test's process and to the thread that makes it; that same thread has
// to call activate() and destroy it.
ForeignWindow::ForeignWindow()
    : hwnd_(CreateWindowExA(0, "STATIC", "Foreign", WS_POPUP | WS_CAPTION | WS_VISIBLE, 700, 500,
                            200, 100, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr)) {
    if (!hwnd_)
        throw std::runtime_error("cannot create the test's own window");
}

ForeignWindow::~ForeignWindow() {
    DestroyWindow(hwnd_);
}

void ForeignWindow::activate() const {
    SetForegroundWindow(hwnd_);
    // The test's own thread takes its activation messages.
    MSG msg;
    // Twenty rounds of 10 ms give the activation about 200 ms to arrive. It is a fixed wait and
    // does not check that the window became the foreground one.
    for (int round = 0; round < 20; ++round) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        Sleep(10);
    }
}

} // namespace e2e
