#pragma once
// The log of a run: a plain UTF-8 text file, one time-stamped line per call, appended and
// written through at once so that a run that is killed leaves every line it wrote. When the
// program was started from a console the lines go to that console too. Logging never changes
// what the run does: a log that cannot be opened or written is silent from then on.

#include <string>

#include "UniqueHandle.h"

class RunLog {
 public:
  RunLog() = default;  // logs nowhere
  RunLog(RunLog&&) = default;
  RunLog& operator=(RunLog&&) = default;

  // Opens path for appending, creating it. On failure the log writes no file and error says
  // once why: Cannot open log file "<path>". <the system's reason>
  bool Open(const std::string& path, std::string* error);
  // Makes a new file at path, or at "<name> (2).<ext>", "<name> (3).<ext>" ... when something has
  // that name; never opens what is there, a link included. opened: the file made.
  bool OpenNew(const std::string& path, std::string* opened, std::string* error);
  // Attaches to the console of the process that started this one, if there is one, and
  // writes every further line there too. False when there is none (or this process has one).
  bool AttachParentConsole();
  // Writes every further line to handle as well (a console, or a file or pipe as UTF-8).
  void MirrorTo(UniqueFile handle);
  // Whether the lines written to the console (or redirected output) carry the time stamp, as
  // the file's always do; a check's findings are read there as a compiler's are, without one.
  void StampMirror(bool stamp) { stampMirror_ = stamp; }

  // text is in the ANSI code page; each of its lines becomes one time-stamped line.
  void Line(const std::string& text);

  bool fileOpen() const { return file_.valid(); }
  // A write to the file failed at least once (the run went on).
  bool writeFailed() const { return writeFailed_; }

 private:
  void WriteMirror(const std::wstring& line);

  UniqueFile file_;
  UniqueFile mirror_;
  bool writeFailed_ = false;
  bool stampMirror_ = true;
};

// The UTF-8 form of text in the ANSI code page.
std::string AnsiToUtf8(const std::string& text);
// "2026-12-16 16:20:01 " for a log line.
std::string LogTimeStamp();
