#include "error_log.h"

#include "error_log_text.h"
#include "failure_limits.h"

#include <string>

namespace toolkit {

namespace {

// A creator shares the file with nobody until its entry is written, so no other process can
// append before the header or take a new, empty file for an old one.
constexpr DWORD whileCreating = 0;
constexpr DWORD whileAppending = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr DWORD retryMs = 10;

ScopedFile openFile(const char* path, DWORD access, DWORD disposition, DWORD share, DWORD& error) {
    HANDLE file =
        CreateFileA(path, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    error = GetLastError();
    return ScopedFile(file == INVALID_HANDLE_VALUE ? nullptr : file);
}

OVERLAPPED wholeFile() {
    return OVERLAPPED{}; // from offset 0, with the largest length
}

bool timeIsUp(ULONGLONG deadline) {
    return GetTickCount64() >= deadline;
}

// A new file that cannot take its header goes again: a log never stays without one.
void removeOnClose(HANDLE file) {
    FILE_DISPOSITION_INFO dispose{TRUE};
    SetFileInformationByHandle(file, FileDispositionInfo, &dispose, sizeof dispose);
}

} // namespace

LogFile LogFile::locked(ScopedFile file, unsigned long long deadline) {
    LogFile log;
    // Every writer locks the whole file, beyond its end included, for its whole entry: entries of
    // processes that fail at the same moment neither mix nor overwrite each other.
    for (;;) {
        OVERLAPPED from = wholeFile();
        if (LockFileEx(file.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                       MAXDWORD, &from)) {
            log.locked_ = true;
            break;
        }
        // Any other answer is a file system without byte-range locks: the entry is written
        // without the lock rather than lost.
        if (GetLastError() != ERROR_LOCK_VIOLATION)
            break;
        if (timeIsUp(deadline))
            return log;
        Sleep(retryMs);
    }
    log.file_ = std::move(file);
    LARGE_INTEGER none{};
    if (!SetFilePointerEx(log.file_.get(), none, &log.end_, FILE_END))
        return LogFile();
    return log;
}

LogFile::~LogFile() {
    if (!file_ || !locked_)
        return;
    OVERLAPPED from = wholeFile();
    UnlockFileEx(file_.get(), 0, MAXDWORD, MAXDWORD, &from);
}

void LogFile::keep(std::string_view bytes) const {
    if (file_)
        kept_ += bytes;
}

bool LogFile::write(std::string_view bytes) const {
    if (!file_)
        return false;
    kept_ += bytes;
    std::string_view rest = kept_;
    bool whole = true;
    while (whole && !rest.empty()) {
        DWORD written = 0;
        whole = WriteFile(file_.get(), rest.data(), static_cast<DWORD>(rest.size()), &written,
                          nullptr) &&
                written != 0;
        rest.remove_prefix(written);
    }
    kept_.clear();
    if (whole) {
        LARGE_INTEGER none{};
        SetFilePointerEx(file_.get(), none, &end_, FILE_CURRENT);
    } else if (SetFilePointerEx(file_.get(), end_, nullptr, FILE_BEGIN)) {
        SetEndOfFile(file_.get());
    }
    return whole;
}

} // namespace toolkit

using toolkit::LogFile;

LogFile HTML_INI(const char* path, std::string_view title) {
    DWORD error = 0;
    toolkit::ScopedFile file = toolkit::openFile(path, GENERIC_READ | GENERIC_WRITE | DELETE,
                                                 CREATE_NEW, toolkit::whileCreating, error);
    if (!file) {
        SetLastError(error);
        return {};
    }
    // Nobody else can have it open: the lock is granted at once, or refused by the file system.
    LogFile log = LogFile::locked(std::move(file), 0);
    if (!log.write(logHeader(title))) {
        toolkit::removeOnClose(log.handle());
        SetLastError(ERROR_WRITE_FAULT);
        return {};
    }
    return log;
}

LogFile HTML_ERRORLOG() {
    // A relative name: the current directory of this moment decides where the log is.
    const std::string path(logFileName);
    const ULONGLONG deadline = GetTickCount64() + toolkit::logPatienceMs;
    for (;;) {
        if (LogFile log = HTML_INI(path.c_str(), logTitle())) {
            // The first rule, or the new file goes again, as without its header.
            if (!log.write(logRule)) {
                toolkit::removeOnClose(log.handle());
                return {};
            }
            return log;
        }
        if (const DWORD error = GetLastError();
            error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            return {};
        DWORD error = 0;
        toolkit::ScopedFile file = toolkit::openFile(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                                     OPEN_EXISTING, toolkit::whileAppending, error);
        if (file)
            return LogFile::locked(std::move(file), deadline);
        // Another process is creating it or holds it without sharing, or has just removed it:
        // try again, for a while.
        const bool transient = error == ERROR_SHARING_VIOLATION || error == ERROR_FILE_NOT_FOUND;
        if (!transient || toolkit::timeIsUp(deadline))
            return {};
        Sleep(toolkit::retryMs);
    }
}

bool HTML_LINETEXT(const LogFile& log, std::string_view text) {
    log.keep(logLine(text));
    return true;
}

bool HTML_LINE(const LogFile& log) {
    log.write(logRule);
    return true;
}
