#include "error_log.h"

#include "error_log_text.h"

#include <string>

namespace toolkit {

namespace {

// A creator shares the file with nobody until its header is written, so no other process can
// append before the header or take a new, empty file for an old one.
constexpr DWORD whileCreating = 0;
constexpr DWORD whileAppending = FILE_SHARE_READ | FILE_SHARE_WRITE;
// How long a report waits for a creator in another process to finish before it gives up.
constexpr ULONGLONG creatorWaitMs = 5000;

ScopedFile openFile(const char* path, DWORD disposition, DWORD share, DWORD& error) {
    HANDLE file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, share, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    error = GetLastError();
    return ScopedFile(file == INVALID_HANDLE_VALUE ? nullptr : file);
}

OVERLAPPED wholeFile() {
    return OVERLAPPED{}; // from offset 0, with the largest length
}

} // namespace

LogFile LogFile::locked(ScopedFile file) {
    LogFile log;
    OVERLAPPED from = wholeFile();
    // Every writer locks the whole file, beyond its end included, for its whole entry: entries of
    // processes that fail at the same moment neither mix nor overwrite each other.
    if (!LockFileEx(file.get(), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &from))
        return log;
    log.file_ = std::move(file);
    LARGE_INTEGER none{};
    if (!SetFilePointerEx(log.file_.get(), none, nullptr, FILE_END))
        return LogFile();
    return log;
}

LogFile::~LogFile() {
    if (!file_)
        return;
    OVERLAPPED from = wholeFile();
    UnlockFileEx(file_.get(), 0, MAXDWORD, MAXDWORD, &from);
}

void LogFile::write(std::string_view bytes) const {
    if (!file_)
        return;
    while (!bytes.empty()) {
        DWORD written = 0;
        if (!WriteFile(file_.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                       nullptr) ||
            written == 0)
            return;
        bytes.remove_prefix(written);
    }
}

} // namespace toolkit

using toolkit::LogFile;

LogFile HTML_INI(const char* path, std::string_view title) {
    DWORD error = 0;
    toolkit::ScopedFile file = toolkit::openFile(path, CREATE_NEW, toolkit::whileCreating, error);
    if (!file) {
        SetLastError(error);
        return {};
    }
    LogFile log = LogFile::locked(std::move(file));
    log.write(logHeader(title));
    return log;
}

LogFile HTML_ERRORLOG() {
    // A relative name: the current directory of this moment decides where the log is.
    const std::string path(logFileName);
    const ULONGLONG deadline = GetTickCount64() + toolkit::creatorWaitMs;
    for (;;) {
        if (LogFile log = HTML_INI(path.c_str(), logTitle())) {
            HTML_LINE(log);
            return log;
        }
        if (const DWORD error = GetLastError();
            error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            return {};
        DWORD error = 0;
        toolkit::ScopedFile file =
            toolkit::openFile(path.c_str(), OPEN_EXISTING, toolkit::whileAppending, error);
        if (file)
            return LogFile::locked(std::move(file));
        // Another process is creating it, or has just removed it: try again, for a while.
        const bool transient = error == ERROR_SHARING_VIOLATION || error == ERROR_FILE_NOT_FOUND;
        if (!transient || GetTickCount64() > deadline)
            return {};
        Sleep(10);
    }
}

bool HTML_LINETEXT(const LogFile& log, std::string_view text) {
    log.write(logLine(text));
    return true;
}

bool HTML_LINE(const LogFile& log) {
    log.write(logRule);
    return true;
}
