// The PROJECT_FILE functions: the current data owner's keys and values in the open project.
#include <cstdio>
#include <cstring>
#include <vector>

#include "foundation/Exception.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "plugin/CommonEditFunctions.h"
#include "plugin/CommonPluginService.h"
#include "plugin/PluginGuard.h"
#include "project/EditService.h"

namespace Plugin {

namespace {

// Counts raw bytes, not stored characters: a value of the full 4096 bytes is kept as 8192 hex
// digits.
constexpr int32_t kMaxBinarySize = 4096;

using Values = std::unordered_map<std::string, std::string>;

// The owner's entry; created when asked to, else null when it has none.
Values* ownerValues(bool create) {
  CommonPluginService* service = CommonPluginService::instance();
  Edit::EditService* edit = Edit::EditService::instance();
  // An empty data owner gives null even when create is set, so nothing is stored under an empty
  // name.
  if (!service || !edit || service->edit.dataOwner.empty()) return nullptr;
  auto& data = edit->project.pluginData;
  if (create) return &data[service->edit.dataOwner];
  const auto found = data.find(service->edit.dataOwner);
  return found == data.end() ? nullptr : &found->second;
}

// Null for a null key, an owner without an entry or an absent key; looking up creates nothing. The
// pointer leads straight to the stored string, so its text lasts until that key is overwritten or
// the owner's entry erased.
const std::string* findValue(const char* key) {
  Values* values = key ? ownerValues(false) : nullptr;
  if (!values) return nullptr;
  const auto found = values->find(key);
  return found == values->end() ? nullptr : &found->second;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void copyToPlugin(void* target, const void* source, size_t size, const char* place) {
  // An empty vector's data() may be null, which memcpy must not be given even for zero bytes.
  if (size == 0) return;
  callPluginGuarded([target, source, size] { std::memcpy(target, source, size); }, "memcpy", place,
                    std::wstring(L"unknown"));
}

const char* getParamString(const char* key) {
  return hostCall<const char*>(nullptr, [key]() -> const char* {
    const std::string* value = findValue(key);
    return value ? value->c_str() : nullptr;
  });
}

void setParamString(const char* key, const char* value) {
  hostCall([key, value] {
    if (!key) return;
    // A null value is stored as an empty string and does not remove the key: getParamString then
    // answers "" and not null.
    if (Values* values = ownerValues(true)) (*values)[key] = value ? value : "";
  });
}

bool getParamBinary(const char* key, void* data, int32_t size) {
  return hostCall(false, [key, data, size] {
    constexpr const char* place = "Plugin::CommonPlugin::getParamBinary";
    const std::string* value = findValue(key);
    // The length must match exactly: size 3 needs 6 digits. The size < 0 test stands before the
    // cast, which would turn -1 into a huge number.
    if (!value || size < 0 || !data || value->size() != 2 * static_cast<size_t>(size)) return false;
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(size));
    bool valid = true;
    for (int32_t i = 0; i < size; ++i) {
      const int high = hexDigit((*value)[2 * i]);
      if (high < 0) {
        System::Log::warn(place, "invalid hex format");
        valid = false;
        break;
      }
      // A second character that is no digit ends the number, as a base-16 reading stops there.
      const int low = hexDigit((*value)[2 * i + 1]);
      // '1f' gives 1 * 16 + 15 = 31, while '4g' gives 4 and still counts as valid.
      bytes.push_back(static_cast<uint8_t>(low < 0 ? high : high * 16 + low));
    }
    // Reached after a bad digit too: for '0a1fzz' and size 3 the bytes 10 and 31 are copied, the
    // third byte of the target stays as it was and the answer is false.
    copyToPlugin(data, bytes.data(), bytes.size(), place);
    return valid;
  });
}

void setParamBinary(const char* key, const void* data, int32_t size) {
  hostCall([key, data, size] {
    constexpr const char* place = "Plugin::CommonPlugin::setParamBinary";
    // Tested before the key and data, so a bad size raises an error even when the key is null.
    if (size > kMaxBinarySize || size < 0) throw System::makeException(place, "invalid binary size");
    if (!key || (size > 0 && !data)) return;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (size > 0) {
      uint8_t* to = bytes.data();
      callPluginGuarded([to, data, size] { std::memcpy(to, data, static_cast<size_t>(size)); }, "memcpy", place,
                        std::wstring(L"unknown"));
    }
    std::string text;
    text.reserve(bytes.size() * 2);
    char pair[3];
    for (uint8_t b : bytes) {
      // The padding to two digits keeps the pairs aligned for getParamBinary: 10 must become '0a',
      // not 'a'.
      std::snprintf(pair, sizeof(pair), "%02x", b);
      text += pair;
    }
    if (Values* values = ownerValues(true)) (*values)[key] = std::move(text);
  });
}

void clearParams() {
  hostCall([] {
    CommonPluginService* service = CommonPluginService::instance();
    Edit::EditService* edit = Edit::EditService::instance();
    if (service && edit) edit->project.pluginData.erase(service->edit.dataOwner);
  });
}

const KCHAR* getProjectFilePath() {
  return hostCall<const KCHAR*>(nullptr, []() -> const KCHAR* {
    CommonPluginService* service = CommonPluginService::instance();
    Edit::EditService* edit = Edit::EditService::instance();
    if (!service) return nullptr;
    // The text is kept in the service so that the returned pointer outlives this call; the next
    // call replaces it. Without an edit service the answer is an empty path, not null.
    service->edit.projectPath = edit ? System::toUtf16(edit->project.path) : std::u16string();
    return service->edit.projectPath.c_str();
  });
}

}  // namespace

PROJECT_FILE makeProjectFile() {
  PROJECT_FILE file{};
  file.getParamString = getParamString;
  file.setParamString = setParamString;
  file.getParamBinary = getParamBinary;
  file.setParamBinary = setParamBinary;
  file.clearParams = clearParams;
  file.getProjectFilePath = getProjectFilePath;
  return file;
}

}  // namespace Plugin
