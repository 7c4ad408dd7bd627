#pragma once

#include <cstdint>

#include "foundation/Config.h"
#include "foundation/SettingService.h"
#include "foundation/Singleton.h"

namespace Cache {

// One cache's size setting in section "Cache" of the user settings file, in megabytes: read when
// built, written back when it goes. UI thread.
class CacheSizeSetting {
 public:
  CacheSizeSetting(const char* key, int32_t defaultMegabytes)
      : size_(config_, key, &megabytes, defaultMegabytes), binding_(config_, *userSettingFile_) {}
  CacheSizeSetting(const CacheSizeSetting&) = delete;
  CacheSizeSetting& operator=(const CacheSizeSetting&) = delete;

  int32_t megabytes = 0;

 private:
  System::Singleton<Setting::UserSettingFile> userSettingFile_;
  System::Config config_{"Cache"};
  System::Config::Int size_;
  System::Config::Binding binding_;
};

}  // namespace Cache
