#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "foundation/Config.h"
#include "foundation/IniFile.h"
#include "foundation/Singleton.h"
#include "platform/window/DesktopMetrics.h"

namespace Setting {

// The user settings file "%AppData%/kinelo2.ini": one table shared by every configuration group,
// written once when its last holder goes (at the very end of shutdown).
class UserSettingFile : public System::IniFile {
 public:
  UserSettingFile() = default;
};

// One section of a settings file: lookups with defaults add the missing key to the in-memory table
// (the read-only settings files are never written back).
struct SectionHandle {
  const char* name = "";
  System::IniFile* file = nullptr;

  System::IniFile::VALUE& get(const char* key) const { return file->getOrAddValue(name, key); }
  // Reads without inserting: safe from worker threads. The shared undefined value when missing.
  const System::IniFile::VALUE& find(const char* key) const { return file->getSection(name).findValue(key); }
  System::IniFile::SectionRef section() const { return file->getSection(name); }
};

// The read-only settings files "system.conf", "style.conf" and "effect.conf" (the copy in "%AppData%"
// first, the installed one merged under it), the user settings file, facts about the machine and the
// user's input settings, and the defaults of new projects. Its construction also scales the style's
// sizes for high-DPI screens and then evaluates the style values. Built first at start-up, destroyed
// last. Built and destroyed on the UI thread; afterwards its tables are read without a lock (readers
// on worker threads use SectionHandle::find, which inserts nothing).
class SettingService {
 public:
  using DesktopQuery = std::function<Platform::DesktopMetrics::Metrics()>;

  SettingService();
  ~SettingService();
  SettingService(const SettingService&) = delete;
  SettingService& operator=(const SettingService&) = delete;

  // Where the desktop's input settings, screen and DPI come from; the desktop itself unless replaced
  // (an embedding host or a test). An empty function restores the desktop.
  static void setDesktopQuery(DesktopQuery query);

  // The repeat delay for a keyboard delay setting 0..3 and the repeat interval for a speed setting
  // 0..31, as the desktop settings dialog of old numbered them.
  static int32_t keyRepeatDelayFromSetting(uint32_t delaySetting);
  static int32_t keyRepeatIntervalFromSetting(uint32_t speedSetting);
  // The nearest of those settings for a delay or interval in milliseconds.
  static uint32_t keyDelaySettingFromMilliseconds(int32_t milliseconds);
  static uint32_t keySpeedSettingFromMilliseconds(int32_t milliseconds);

  static SettingService* instance() { return System::Singleton<SettingService>::instance(); }
  // Throws when the service does not exist.
  static SettingService& get() { return System::Singleton<SettingService>::get(); }
  UserSettingFile& userSettings() { return System::Singleton<UserSettingFile>::get(); }

  // ---- system part ----
  System::IniFile systemConf;
  SectionHandle configSection{"Config", &systemConf};
  SectionHandle frameRateSection{"FrameRate", &systemConf};
  SectionHandle keyCodeSection{"KeyCode", &systemConf};
  SectionHandle presetExcludeSection{"PresetExclude", &systemConf};
  int64_t startCounter = 0;
  int64_t counterFrequency = 0;
  int32_t keyRepeatDelay = 500;
  int32_t keyRepeatInterval = 100;
  int32_t caretBlinkTime = 500;
  int32_t doubleClickTime = 500;
  int32_t dragWidth = 6;
  int32_t dragHeight = 6;
  int32_t screenWidth = 1920;
  int32_t screenHeight = 1080;
  int32_t memoryMegabytes = 0;
  float uiScale = 1.0f;
  std::wstring cpuName;

  // ---- style and effect settings ----
  System::IniFile styleConf;
  SectionHandle colorSection{"Color", &styleConf};
  SectionHandle layoutSection{"Layout", &styleConf};
  SectionHandle fontSection{"Font", &styleConf};
  SectionHandle formatSection{"Format", &styleConf};
  System::IniFile effectConf;

  // ---- group "Edit": defaults of new projects and scenes ----
  int32_t ProjectWidth = 1920;
  int32_t ProjectHeight = 1080;
  int32_t ProjectVideoRate = 30;
  int32_t ProjectVideoScale = 1;
  int32_t ProjectAudioRate = 44100;
  float TempoBeatPerMinute = 120.0f;
  int32_t TempoBeatTime = 4;
  float TempoOffsetTime = 0.0f;
  int32_t GridWidth = 200;
  int32_t GridHeight = 200;
  std::wstring GridX = L"16,-16";
  std::wstring GridY = L"16,-16";
  float GridStep = 200.0f;
  float GridRange = 10000.0f;
  int32_t EnableEnterSubmit = 0;
  int32_t DragAutoScrollRatio = 50;

 private:
  void readSystemMetrics(const Platform::DesktopMetrics::Metrics& metrics);
  void loadDisplaySettings(double systemDpi);

  // Keeps the user settings file alive until this service ends.
  System::Singleton<UserSettingFile> userSettingFile_;

  System::Config editConfig_{"Edit"};
  System::Config::Int projectWidth_{editConfig_, "ProjectWidth", &ProjectWidth, 1920};
  System::Config::Int projectHeight_{editConfig_, "ProjectHeight", &ProjectHeight, 1080};
  System::Config::Int projectVideoRate_{editConfig_, "ProjectVideoRate", &ProjectVideoRate, 30};
  System::Config::Int projectVideoScale_{editConfig_, "ProjectVideoScale", &ProjectVideoScale, 1};
  System::Config::Int projectAudioRate_{editConfig_, "ProjectAudioRate", &ProjectAudioRate, 44100};
  System::Config::Float tempoBeatPerMinute_{editConfig_, "TempoBeatPerMinute", &TempoBeatPerMinute, 120.0f};
  System::Config::Int tempoBeatTime_{editConfig_, "TempoBeatTime", &TempoBeatTime, 4};
  System::Config::Float tempoOffsetTime_{editConfig_, "TempoOffsetTime", &TempoOffsetTime, 0.0f};
  System::Config::Int gridWidth_{editConfig_, "GridWidth", &GridWidth, 200};
  System::Config::Int gridHeight_{editConfig_, "GridHeight", &GridHeight, 200};
  System::Config::String gridX_{editConfig_, "GridX", &GridX, L"16,-16"};
  System::Config::String gridY_{editConfig_, "GridY", &GridY, L"16,-16"};
  System::Config::Float gridStep_{editConfig_, "GridStep", &GridStep, 200.0f};
  System::Config::Float gridRange_{editConfig_, "GridRange", &GridRange, 10000.0f};
  System::Config::Int enableEnterSubmit_{editConfig_, "EnableEnterSubmit", &EnableEnterSubmit, 0};
  System::Config::Int dragAutoScrollRatio_{editConfig_, "DragAutoScrollRatio", &DragAutoScrollRatio, 50};
  std::unique_ptr<System::Config::Binding> editBinding_;
};

}  // namespace Setting
