#include "project/FileHistory.h"

#include <algorithm>
#include <array>
#include <regex>
#include <string_view>

#include "foundation/Application.h"
#include "foundation/File.h"
#include "foundation/FileName.h"
#include "foundation/IniFile.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "project/EditHooks.h"
#include "project/EditService.h"
#include "project/ModelLock.h"
#include "project/Scene.h"

namespace Edit {

namespace {

constexpr int32_t kHistoryKeys = 100;

// The text after the last '/' or '\'.
std::wstring_view fileNamePart(std::wstring_view path) {
  const size_t slash = path.find_last_of(L"/\\");
  return slash == std::wstring_view::npos ? path : path.substr(slash + 1);
}

const std::wregex& backupPattern() {
  static const std::wregex pattern(
      L"^(AutoBackup|ExceptionBackup)_([0-9]+)-([0-9]+)-([0-9]+)_([0-9]+)-([0-9]+)-([0-9]+)-([0-9]+)\\.knp2$");
  return pattern;
}

// A backup's time stamp, as its seven numbers in digits without leading zeros, for ordering.
struct Stamp {
  std::wstring path;
  std::wstring name;
  std::array<std::wstring, 7> numbers;
};

bool newerThan(const Stamp& a, const Stamp& b) {
  for (size_t i = 0; i < a.numbers.size(); ++i) {
    const std::wstring& x = a.numbers[i];
    const std::wstring& y = b.numbers[i];
    if (x.size() != y.size()) return x.size() > y.size();
    if (x != y) return x > y;
  }
  return a.name > b.name;
}

}  // namespace

// ---- FileHistory ----

void FileHistory::addPath(const std::wstring& path) {
  if (fileNamePart(path).empty()) return;
  std::erase(entries_, path);
  entries_.insert(entries_.begin(), path);
  changed_ = true;
  trim();
}

void FileHistory::trim() {
  while (static_cast<int64_t>(entries_.size()) > std::max(max, 0)) {
    removeEntry(entries_.back());
    entries_.pop_back();
    changed_ = true;
  }
}

std::wstring FileHistory::getPath(int32_t n) const {
  if (n < 0 || n >= static_cast<int32_t>(entries_.size())) return {};
  return entries_[n];
}

// ---- ProjectHistory ----

std::wstring ProjectHistory::filePath() {
  std::wstring path = L"%AppData%/history.ini";
  System::FileName::expandVariable(path);
  return path;
}

void ProjectHistory::load() {
  entries_.clear();
  changed_ = false;
  try {
    System::IniFile file;
    file.loadFile(filePath());
    const System::IniFile::SectionRef section = file.getSection("project");
    for (int32_t i = 1; i <= kHistoryKeys; ++i) {
      const System::IniFile::VALUE* value = section.keys().find(std::to_string(i));
      if (!value) continue;
      // One bad entry costs only itself: the rest of the user's list stays.
      try {
        entries_.push_back(value->toString());
      } catch (const std::exception& e) {
        System::Log::warn("Edit::ProjectHistory::load", "history entry %d skipped: %s", i, e.what());
      }
    }
  } catch (const std::exception&) {
    // A missing or unreadable list leaves what was read.
  }
}

void ProjectHistory::save() {
  // Unchanged, the file stays as it is: entries this run could not read are not lost by a rewrite.
  if (!changed_) return;
  const std::wstring path = filePath();
  System::Log::verbose("System::IniFile::Save::Save", L"saveFile : %ls", path.c_str());
  try {
    System::File file;
    file.open(path, 1);
    file.write(std::string("[project]\r\n"));
    for (size_t i = 0; i < entries_.size(); ++i) System::IniFile::writeValue(file, std::to_string(i + 1), entries_[i]);
    file.close();
  } catch (const std::exception&) {
    // The list is not worth an error; the previous file stays in place.
  }
}

// ---- BackupHistory ----

BackupHistory::Kind BackupHistory::kindOf(const std::wstring& path) {
  const std::wstring name(fileNamePart(path));
  std::wsmatch match;
  if (!std::regex_match(name, match, backupPattern())) return Kind::None;
  return match[1].str() == L"AutoBackup" ? Kind::Auto : Kind::Exception;
}

void BackupHistory::load() {
  entries_.clear();
  try {
    std::vector<Stamp> stamps;
    for (const System::File::FileInfo& info : System::File::enumFiles(L"%Backup%/*.knp2")) {
      Stamp stamp{info.path, std::wstring(fileNamePart(info.path)), {}};
      std::wsmatch match;
      if (!std::regex_match(stamp.name, match, backupPattern())) continue;
      for (size_t i = 0; i < stamp.numbers.size(); ++i) {
        std::wstring digits = match[i + 2].str();
        digits.erase(0, std::min(digits.find_first_not_of(L'0'), digits.size()));
        stamp.numbers[i] = std::move(digits);
      }
      stamps.push_back(std::move(stamp));
    }
    std::sort(stamps.begin(), stamps.end(), newerThan);
    for (Stamp& s : stamps) entries_.push_back(std::move(s.path));
  } catch (const std::exception&) {
    // An unreadable folder lists nothing more.
  }
}

void BackupHistory::removeEntry(const std::wstring& path) { System::File::remove(path); }

void BackupHistory::trim() {
  // A limit of 0 or less switches automatic backups off; it never deletes what is there.
  if (max <= 0) return;
  int32_t autoCount = 0;
  int32_t exceptionCount = 0;
  std::vector<std::wstring> kept;
  for (std::wstring& path : entries_) {
    int32_t& count = kindOf(path) == Kind::Exception ? exceptionCount : autoCount;
    if (++count > max) {
      removeEntry(path);
    } else {
      kept.push_back(std::move(path));
    }
  }
  entries_ = std::move(kept);
}

void BackupHistory::restartTimer() {
  if (service_.AutoBackup == 0 || service_.AutoBackupInterval <= 0 || service_.AutoBackupFileMax <= 0) {
    stopTimer();
    return;
  }
  minutes = 0;
  timer.set(60000, [this] {
    ++minutes;
    try {
      autoBackupProject();
    } catch (const std::exception& e) {
      System::Log::error("Edit::BackupHistory::autoBackupProject", "%s", e.what());
    }
  });
}

void BackupHistory::stopTimer() { timer.clear(); }

void BackupHistory::autoBackupProject() {
  if (System::Application::abortFlag()) return;
  if (EditService::editCounter() == lastEditCount) return;
  if (minutes < service_.AutoBackupInterval) return;
  if (service_.currentScene && service_.currentScene->playing) return;
  if (const auto& running = EditHooks::instance().isOutputRunning; running && running()) return;
  // A question shown inside an update scope spins the loop: the model may be half-changed.
  if (ModelLock::threadDepth() > 0) return;

  minutes = 0;
  lastEditCount = EditService::editCounter();
  const std::wstring name = System::FileName::makeTimeStampFileName(L"%Backup%/", L"AutoBackup", L"knp2");
  System::Log::info("Edit::BackupHistory::autoBackupProject", L"auto backup : %ls", name.c_str());
  // Listed, and older ones trimmed away, only once the new backup is safely written.
  if (service_.saveProject(name, true)) addPath(name);
}

}  // namespace Edit
