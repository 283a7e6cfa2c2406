// The HTML error log "ErrorLog.Htm" in the current directory: appended to by every failure's
// handling.
#pragma once

#include "scoped_win.h"

#include <string>
#include <string_view>

namespace toolkit {

// The open log, locked against every other writer for as long as it is held where the file
// system allows locks, positioned at its end; or no file at all (the -1 handle), on which
// writing does nothing.
class LogFile {
  public:
    LogFile() = default;
    LogFile(LogFile&&) = default;
    LogFile& operator=(LogFile&&) = default;
    ~LogFile();

    // Takes an opened file and locks the whole of it, waiting for another writer's lock until
    // the deadline (GetTickCount64) at most; no file when that writer still holds it then.
    static LogFile locked(ScopedFile file, unsigned long long deadline);
    explicit operator bool() const { return file_ != nullptr; }
    // What was kept and the bytes, straight to the file in one write; false when they did not all
    // arrive. Bytes that did not all arrive (a full disk takes what fits, then refuses the rest)
    // are cut back: the file ends where it ended before them, and nothing before is touched.
    bool write(std::string_view bytes) const;
    // Kept until the next write, which takes it along: an entry goes to the file in one write, so
    // that a process ended in the middle of its handling leaves no part of one.
    void keep(std::string_view bytes) const;
    HANDLE handle() const { return file_.get(); }

  private:
    ScopedFile file_;
    bool locked_ = false;
    mutable LARGE_INTEGER end_{}; // where the file ends after the last write that arrived whole
    mutable std::string kept_;
};

} // namespace toolkit

// Opens the log for appending, or creates it with its header and first rule.
toolkit::LogFile HTML_ERRORLOG();
// Creates the file (which must not exist) and writes the header.
toolkit::LogFile HTML_INI(const char* path, std::string_view title);
// The text without trailing spaces, then "<BR>" and CR LF; written with the next rule.
bool HTML_LINETEXT(const toolkit::LogFile& log, std::string_view text);
// "<HR>" and CR LF, which ends an entry: written with the entry's lines.
bool HTML_LINE(const toolkit::LogFile& log);
