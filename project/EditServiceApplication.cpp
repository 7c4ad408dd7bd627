// Which project a run starts with, and how the work survives a fatal error, a termination signal
// and a restart: the recovery, restart and resume files of "%AppData%".
#include <algorithm>
#include <cerrno>

#include "foundation/Application.h"
#include "foundation/Exception.h"
#include "foundation/File.h"
#include "foundation/FileName.h"
#include "foundation/Log.h"
#include "foundation/MessageBox.h"
#include "foundation/Text.h"
#include "platform/system/Process.h"
#include "project/EditService.h"

namespace Edit {

namespace {

// UI thread only.
std::vector<std::wstring>& givenCommandLine() {
  // Created on first use, so setCommandLine works however early it is called.
  static std::vector<std::wstring> arguments;
  return arguments;
}

std::wstring appDataFile(const wchar_t* name) {
  std::wstring path = std::wstring(L"%AppData%/") + name;
  System::FileName::expandVariable(path);
  return path;
}

}  // namespace

std::wstring EditService::recoverFilePath() { return appDataFile(L"recover.knp2"); }
std::wstring EditService::restartFilePath() { return appDataFile(L"restart.knp2"); }
std::wstring EditService::resumeFilePath() { return appDataFile(L"resume.knp2"); }

void EditService::setCommandLine(std::vector<std::wstring> arguments) { givenCommandLine() = std::move(arguments); }

EditService::CommandLine EditService::parseCommandLine() {
  // A given list replaces the process's arguments completely; the two are not merged.
  if (!givenCommandLine().empty()) return parseCommandLine(givenCommandLine());
  int error = 0;
  const std::vector<std::string> arguments = Platform::Process::commandLineArguments(error);
  // Even a start without arguments yields the program's own name, so an empty list means the call
  // failed.
  if (arguments.empty()) {
    errno = error;
    throw System::makeLastErrorException("CommandLineToArgvW", "Edit::EditService::parseCommandLine");
  }
  std::vector<std::wstring> wide;
  wide.reserve(arguments.size());
  for (const std::string& a : arguments) wide.push_back(System::toWide(a));
  return parseCommandLine(wide);
}

EditService::CommandLine EditService::parseCommandLine(const std::vector<std::wstring>& arguments) {
  CommandLine options;
  // Index 0 is the program itself. A list passed to setCommandLine needs such an entry too, or its
  // first argument is skipped.
  for (size_t i = 1; i < arguments.size(); ++i) {
    const std::wstring& argument = arguments[i];
    if (!argument.empty() && argument[0] == L'-') {
      if (argument == L"-restart") {
        options[RestartOption] = L"";
        System::Log::info("Edit::EditService::parseCommandLine", "option : restart");
      }
      // Unknown options are ignored, and an argument starting with "-" is not tried as a path.
      continue;
    }
    // Variables are expanded only to test the extension; the argument is stored as it was given.
    // With several matching paths the last one wins.
    std::wstring copy = argument;
    System::FileName::expandVariable(copy);
    if (System::FileName::getExtension(copy) != L"knp2") continue;
    options[ProjectFileOption] = argument;
    System::Log::info("Edit::EditService::parseCommandLine", L"project : %ls", argument.c_str());
  }
  return options;
}

bool EditService::restoreProject(const std::wstring& path) {
  // The default options neither ask about unsaved changes nor adopt the path, so the application's
  // own file does not become the project's file.
  if (!loadProject(path, {})) return false;
  // The restored work is not saved anywhere the user knows of: closing it must ask.
  setModified(true);
  return true;
}

// The first source that applies wins: recovery, "-restart", a project path, the resume file, then
// an empty project. After a successful recovery, "-restart" and a path are both ignored; a
// declined or failed one falls through to them.
void EditService::applicationBegin() {
  CommandLine options = parseCommandLine();

  const std::wstring recover = recoverFilePath();
  if (System::File::exists(recover)) {
    if (Dialog::showConfirm(L"前回アプリケーションが正常に終了しませんでした\n\nプロジェクトを復元しますか？") &&
        restoreProject(recover)) {
      options[RecoveredOption] = L"";
    }
    // Removed whatever the answer was, so the next start does not ask about the same file again.
    System::File::remove(recover);
  }

  if (options.count(RecoveredOption)) {
    // The recovered project stays.
  } else if (options.count(RestartOption)) {
    const std::wstring restart = restartFilePath();
    // Without the file, the empty project opened by the constructor stays.
    if (System::File::exists(restart)) {
      if (!restoreProject(restart)) closeProject();
      System::File::remove(restart);
    }
  } else if (options.count(ProjectFileOption)) {
    if (!loadProject(options[ProjectFileOption], {.adoptPath = true})) closeProject();
  } else if (EditResume != 0) {
    const std::wstring resume = resumeFilePath();
    // Unlike the other two files, this one is not removed after loading; applicationEnd overwrites
    // it and applicationRecovery deletes it.
    if (System::File::exists(resume) && !restoreProject(resume)) closeProject();
  } else {
    closeProject();
  }

  applyHistoryLimits();
  backupHistory.restartTimer();
  // There is no crash-recovery registration with the system here: the automatic backups, the
  // exception backup and the termination-signal save keep the work.
}

void EditService::applyHistoryLimits() {
  // The limit is set before trim so that the list is cut to the new value: an option of 250 counts
  // as 100, and -5 as 0.
  projectHistory.max = std::clamp(HistoryFileMax, 0, 100);
  projectHistory.trim();
  backupHistory.max = std::clamp(AutoBackupFileMax, 0, 100);
  backupHistory.trim();
}

void EditService::applicationRecovery() {
  // Set first, because applicationEnd tests this flag and then writes no resume file.
  System::Application::setAbortFlag();
  const std::wstring name = System::FileName::makeTimeStampFileName(L"%Backup%/", L"ExceptionBackup", L"knp2");
  System::Log::info("Edit::EditService::applicationRecovery", L"exception backup : %ls", name.c_str());
  saveProject(name, true);
  System::File::copy(name, recoverFilePath());  // nothing to copy when the save failed
  // An older resume file would otherwise be opened at the next start if the user declined the
  // recovery.
  System::File::remove(resumeFilePath());
}

bool EditService::restartApplication() {
  const std::wstring restart = restartFilePath();
  // Without its project the new process would start empty: no restart then.
  if (!saveProject(restart, true)) return false;
  // The file must be complete before this point, since the new process reads it. When the start
  // fails, it is deleted again.
  if (restartProcess ? restartProcess() : System::Application::restart()) return true;
  System::File::remove(restart);
  return false;
}

void EditService::applicationEnd() {
  // The timer is stopped first, so no automatic backup starts during the resume save.
  backupHistory.stopTimer();
  if (EditResume != 0 && !System::Application::abortFlag()) saveProject(resumeFilePath(), true);
}

void EditService::saveRecoveryFile() {
  // An unmodified project writes nothing. The mere presence of this file makes the next start ask
  // about recovery.
  if (isModified()) saveProject(recoverFilePath(), true);
}

}  // namespace Edit
