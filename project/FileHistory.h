#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Timer.h"

namespace Edit {

class EditService;

// A bounded list of project file paths, newest first, shown in the File menu.
// Threads: UI thread only.
class FileHistory {
 public:
  FileHistory() = default;
  virtual ~FileHistory() = default;
  FileHistory(const FileHistory&) = delete;
  FileHistory& operator=(const FileHistory&) = delete;

  // Fill the list from its store, write it there, and let go of a path that trimming drops.
  virtual void load() {}
  virtual void save() {}
  virtual void removeEntry(const std::wstring& path) { static_cast<void>(path); }

  // Puts the path at the front (an equal entry, letter case included, moves there) and trims. A path
  // without a file name (nothing after its last separator) changes nothing.
  void addPath(const std::wstring& path);
  // Drops entries from the back while there are more than max, letting go of each first.
  virtual void trim();

  const std::vector<std::wstring>& getPathList() const { return entries_; }
  // The path at position n, or the empty text outside the list.
  std::wstring getPath(int32_t n) const;

  int32_t max = 100;

 protected:
  std::vector<std::wstring> entries_;
  // Whether the list differs from what load() read: a path added or trimmed away since.
  bool changed_ = false;
};

// The recently used projects, kept in "%AppData%/history.ini".
class ProjectHistory final : public FileHistory {
 public:
  // Keys "1" to "100" of section "project", in key order; missing keys are skipped, and an entry that
  // cannot be read (an empty value) is skipped with a warning. An unreadable file gives what was read.
  void load() override;
  // Writes the keys from "1" without gaps when the list changed since it was loaded; an error ends
  // the save quietly (the previous file stays).
  void save() override;

  static std::wstring filePath();
};

// The automatic and exception backups in "%Backup%", newest first, and the timer that writes the
// automatic ones. Each kind is trimmed to the limit on its own, so that automatic backups never push
// out the backup of a failed run; a limit of 0 or less keeps every file.
class BackupHistory final : public FileHistory {
 public:
  explicit BackupHistory(EditService& service) : service_(service) {}

  // The backup files of the folder by their time stamps, newest first.
  void load() override;
  // Deletes the file; a failure is ignored.
  void removeEntry(const std::wstring& path) override;
  void trim() override;

  // Starts the one-minute timer when automatic backups are on (with a positive interval and limit),
  // from minute 0; otherwise stops it.
  void restartTimer();
  void stopTimer();
  // One timer tick's attempt: a backup once the interval has passed and the project was edited
  // since the last one, unless the run is aborting, the scene plays, an output runs or an update
  // scope is open (a modal question inside it; the next tick tries again).
  void autoBackupProject();

  // Whether the file name is one of the two kinds of backup; Auto or Exception when it is.
  enum class Kind { None, Auto, Exception };
  static Kind kindOf(const std::wstring& path);

  uint64_t lastEditCount = 0;  // the edit counter at the last automatic backup
  System::Timer timer;
  int32_t minutes = 0;  // ticks since the timer started or the last backup

 private:
  EditService& service_;
};

}  // namespace Edit
