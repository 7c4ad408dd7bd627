#include "foundation/SettingService.h"

#include <chrono>

#include "foundation/Text.h"

namespace Setting {

namespace {

void loadLayered(System::IniFile& file, const wchar_t* name) {
  file.loadFile(std::wstring(L"%AppData%/") + name);
  file.loadFile(std::wstring(L"%AppInstall%/") + name, true);
  file.saveOnDestroy = false;
}

}  // namespace

SettingService::SettingService() {
  loadLayered(systemConf, L"system.conf");
  counterFrequency = 1000000000;
  startCounter = std::chrono::steady_clock::now().time_since_epoch().count();

  UserSettingFile& user = userSettings();
  user.loadFile(L"%AppData%/kinelo2.ini");
  user.saveOnDestroy = true;

  loadLayered(styleConf, L"style.conf");
  loadLayered(effectConf, L"effect.conf");
  editBinding_ = std::make_unique<System::Config::Binding>(editConfig_, user);

  // Worker threads read their priority through this lookup, which never inserts into the table.
  System::Process::setPriorityLookup([this](const char* name) {
    try {
      return configSection.find(name).toInt(0);
    } catch (const std::exception&) {
      return 0;  // a value that does not convert leaves the priority as it is
    }
  });
}

SettingService::~SettingService() {
  System::Process::setPriorityLookup(nullptr);
  editBinding_.reset();
}

}  // namespace Setting
