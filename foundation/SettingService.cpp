/*
 * Loads the program's settings at start and fits them to the machine. The constructor reads
 * system.conf, takes the desktop's metrics, loads the user's settings and the style and effect
 * files, scales the style sizes for the screen and finally runs the style registry. That order
 * matters: scaling needs both the user's HighDpiMode and the loaded style tables. The user's file
 * is written back when it is destroyed, while the layered files are not.
 */
#include "foundation/SettingService.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string_view>

#include "foundation/Exception.h"
#include "foundation/Log.h"
#include "foundation/NumberText.h"
#include "foundation/StyleValues.h"
#include "foundation/Text.h"
#include "platform/system/SystemInfo.h"

namespace Setting {

namespace {

constexpr const char* kSystemPlace = "Setting::SettingService::System::System";

// "Layout" values that count things rather than measure them: never scaled for the screen.
constexpr std::string_view kLayoutCounts[] = {"ExplorerWindowNum"};
// "Font" values that name a face only.
constexpr std::string_view kFontFaces[] = {"DefaultFamily"};

std::atomic<bool>& userSettingsSaveFailed() {
  static std::atomic<bool> failed{false};
  return failed;
}

// Must be filled before a SettingService is built, since the constructor reads it once; while it
// is empty the platform is asked instead.
SettingService::DesktopQuery& desktopQuery() {
  static SettingService::DesktopQuery query;
  return query;
}

void loadLayered(System::IniFile& file, const wchar_t* name) {
  file.loadFile(std::wstring(L"%AppData%/") + name);
  file.loadFile(std::wstring(L"%AppInstall%/") + name, {.merge = true});
  // loadDisplaySettings rewrites sizes in the loaded tables. If they were saved, each start would
  // scale them again: at 1.25, 15 becomes 19 and then 24.
  file.saveOnDestroy = false;
}

template <size_t N>
bool isOneOf(const std::string& key, const std::string_view (&list)[N]) {
  return std::find(std::begin(list), std::end(list), key) != std::end(list);
}

// The integer scaled by the factor, halves away from zero, and at least 1.
int32_t scaledSize(int32_t value, float scale) {
  const double v = std::round(static_cast<double>(value) * static_cast<double>(scale));
  return static_cast<int32_t>(std::clamp(v, 1.0, static_cast<double>(INT32_MAX)));
}

}  // namespace

// An exception must not leave a destructor, so a failed save is logged and remembered in a flag
// outside the object, which can still be read once the object is gone.
UserSettingFile::~UserSettingFile() {
  if (!saveOnDestroy) return;
  saveOnDestroy = false;  // saved here, where a failure can be reported
  try {
    Save(path());
  } catch (const std::exception& e) {
    userSettingsSaveFailed() = true;
    System::Log::error("Setting::UserSettingFile", L"the settings were not saved: %ls\n%ls", path().c_str(),
                       System::toWide(e.what()).c_str());
  }
}

bool UserSettingFile::saveFailed() { return userSettingsSaveFailed(); }

void SettingService::setDesktopQuery(DesktopQuery query) { desktopQuery() = std::move(query); }

// Steps of a quarter second: 0 gives 250 ms and 3 gives 1000 ms.
int32_t SettingService::keyRepeatDelayFromSetting(uint32_t delaySetting) {
  return static_cast<int32_t>(((delaySetting + 1u) * 1000u) / 4u);
}

// The setting plus 2 is the number of repeats per second: 0 gives 500 ms, and 31 gives 1000 / 33 =
// 30 ms.
int32_t SettingService::keyRepeatIntervalFromSetting(uint32_t speedSetting) {
  return static_cast<int32_t>(1000u / (speedSetting + 2u));
}

// Picks the nearest step: 600 ms is 2.4 quarters, rounds to 2 and gives setting 1, which reads
// back as 500 ms.
uint32_t SettingService::keyDelaySettingFromMilliseconds(int32_t milliseconds) {
  const long step = std::lround(milliseconds / 250.0) - 1;
  return static_cast<uint32_t>(std::clamp(step, 0L, 3L));
}

// 40 ms is 25 repeats per second and gives 23. An interval of 0 or less has no rate and counts as
// the fastest setting, which also avoids the division by 0.
uint32_t SettingService::keySpeedSettingFromMilliseconds(int32_t milliseconds) {
  if (milliseconds <= 0) return 31;
  const long speed = std::lround(1000.0 / milliseconds) - 2;
  return static_cast<uint32_t>(std::clamp(speed, 0L, 31L));
}

SettingService::SettingService() {
  // ---- system part ----
  loadLayered(systemConf, L"system.conf");

  counterFrequency = Platform::SystemInfo::performanceFrequency();
  startCounter = Platform::SystemInfo::performanceCounter();

  const DesktopQuery& query = desktopQuery();
  const Platform::DesktopMetrics::Metrics metrics = query ? query() : Platform::DesktopMetrics::query();
  readSystemMetrics(metrics);

  UserSettingFile& user = userSettings();
  user.loadFile(L"%AppData%/kinelo2.ini");
  user.saveOnDestroy = true;

  // ---- style and effect settings, the "Edit" group ----
  loadLayered(styleConf, L"style.conf");
  loadLayered(effectConf, L"effect.conf");
  editBinding_ = std::make_unique<System::Config::Binding>(editConfig_, user);

  // An unknown resolution counts as 96 dpi, which means no scaling.
  loadDisplaySettings(metrics.dpi > 0 ? metrics.dpi : 96.0);

  // Worker threads read their priority through this lookup, which never inserts into the table.
  System::Process::setPriorityLookup([this](const char* name) {
    try {
      return configSection.find(name).toInt(0);
    } catch (const std::exception&) {
      return 0;  // a value that does not convert leaves the priority as it is
    }
  });

  runStyleRegistry(*this);
}

SettingService::~SettingService() {
  // The lookup captured this, so it is withdrawn before any member goes. The binding is then
  // dropped while editConfig_ still exists.
  System::Process::setPriorityLookup(nullptr);
  editBinding_.reset();
}

// Metrics the desktop could not give leave the fields at their earlier values. For times that
// means 0 or less; for the drag threshold and screen sizes only a negative number, while 0 is
// raised to 1.
void SettingService::readSystemMetrics(const Platform::DesktopMetrics::Metrics& m) {
  // The desktop gives milliseconds; they go through the settings of old so that the delays keep
  // their steps and limits (250..1000 ms, 30..500 ms).
  if (m.keyRepeatDelay > 0)
    keyRepeatDelay = keyRepeatDelayFromSetting(keyDelaySettingFromMilliseconds(m.keyRepeatDelay));
  if (m.keyRepeatInterval > 0) {
    keyRepeatInterval = keyRepeatIntervalFromSetting(keySpeedSettingFromMilliseconds(m.keyRepeatInterval));
  }
  if (m.caretBlinkTime > 0) caretBlinkTime = m.caretBlinkTime;
  if (m.dragThreshold >= 0) {
    dragWidth = std::max(m.dragThreshold, 1);
    dragHeight = std::max(m.dragThreshold, 1);
  }
  if (m.screenWidth >= 0) screenWidth = std::max(m.screenWidth, 1);
  if (m.screenHeight >= 0) screenHeight = std::max(m.screenHeight, 1);
  if (m.doubleClickTime > 0) doubleClickTime = m.doubleClickTime;

  uint64_t kilobytes = 0;
  if (const int error = Platform::SystemInfo::installedMemoryKilobytes(kilobytes); error != 0) {
    errno = error;
    // Built for its log line only: a machine whose memory is unknown still starts.
    (void)System::makeLastErrorException("GetPhysicallyInstalledSystemMemory", kSystemPlace);
  } else {
    // Shifting by 10 turns kilobytes into megabytes: 16777216 becomes 16384. The cap keeps the
    // cast in range.
    memoryMegabytes = static_cast<int32_t>(std::min<uint64_t>(kilobytes >> 10, INT32_MAX));
  }

  cpuName = System::toWide(Platform::SystemInfo::processorBrand());
}

// Must run once per load of styleConf, as it replaces the sizes by their scaled values. With
// HighDpiMode 0 or at 96 dpi, both uiScale and the tables stay untouched.
void SettingService::loadDisplaySettings(double systemDpi) {
  if (userSettings().getOrAddValue("Direct3D", "HighDpiMode").toInt(0) == 0) return;
  if (systemDpi == 96.0) return;
  uiScale = static_cast<float>(systemDpi / 96.0);

  System::IniFile::KeyTable& layout = styleConf.getOrAddSection(layoutSection.name);
  for (auto* entry : layout.entries()) {
    if (isOneOf(entry->first, kLayoutCounts)) continue;
    const auto v = System::NumberText::parseInt32(entry->second.text.c_str());
    // Text that does not start with an integer in range is not a size and stays as it is.
    if (!v) continue;
    entry->second.text = std::to_string(scaledSize(*v, uiScale));
  }

  System::IniFile::KeyTable& font = styleConf.getOrAddSection(fontSection.name);
  for (auto* entry : font.entries()) {
    if (isOneOf(entry->first, kFontFaces)) continue;
    // A font value is a size, optionally followed by a comma and a second piece that is carried
    // over unscaled: at 144 dpi "12,Arial" becomes "18,Arial".
    const std::vector<std::string> pieces = System::splitString(entry->second.text, ',');
    if (pieces.empty()) continue;
    const auto v = System::NumberText::parseInt32(pieces[0].c_str());
    if (!v) continue;
    std::string text = std::to_string(scaledSize(*v, uiScale));
    if (pieces.size() >= 2) {
      text += ',';
      text += pieces[1];
    }
    entry->second.text = std::move(text);
  }
}

}  // namespace Setting
