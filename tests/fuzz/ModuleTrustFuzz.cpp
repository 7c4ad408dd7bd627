// libFuzzer entry of the trust list (module.ini): any bytes are the list a start reads. A plug-in is
// then found, asked about and accepted, and the list is written (or left as it is when every entry
// read was used and none changed): the next start reads back exactly the entries of the files this
// run used, and trusts the accepted plug-in without asking.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/FileName.h"
#include "foundation/Log.h"
#include "platform/system/Checksum.h"
#include "plugin/ModuleService.h"
#include "plugin/TrustQuestions.h"
#include "tests/fuzz/FuzzFolder.h"

namespace {

class Answers final : public Plugin::TrustQuestions {
 public:
  explicit Answers(bool accept) : accept_(accept) {}
  bool confirmTrustModule(const std::wstring&) override {
    ++asked;
    return accept_;
  }
  bool confirmInstallFile(const std::wstring&, const std::wstring&, bool) override { return false; }
  bool confirmInstallPackage(const std::wstring&, const std::vector<Plugin::PackageFileEntry>&, const std::wstring&,
                             const std::wstring&, const std::wstring&) override {
    return false;
  }
  bool confirmUninstallPackage(void*, const std::wstring&, const std::vector<Plugin::PackageFileEntry>&,
                               const std::wstring&, const std::wstring&) override {
    return false;
  }
  int asked = 0;

 private:
  bool accept_;
};

constexpr std::string_view kPluginBytes = "fuzz plug-in\n";

std::filesystem::path expanded(const wchar_t* path) {
  std::wstring text = path;
  System::FileName::expandVariable(text);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzSupport::makeFolder();
  System::FileName::initializeVariableList(FuzzSupport::folder().wstring());
  std::ofstream(expanded(L"%Plugin%/fuzz.knf2"), std::ios::binary) << kPluginBytes;
  System::Log::setSink([](const System::Log::Type&, const char*, const char*) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path list = expanded(L"%AppData%/module.ini");
  const std::wstring plugin = expanded(L"%Plugin%/fuzz.knf2").wstring();
  static const std::string hash = Platform::Checksum::sha256(kPluginBytes.data(), kPluginBytes.size());
  FuzzSupport::writeInput(list, data, size);
  std::vector<std::pair<std::string, Plugin::ModuleService::TrustEntry>> used;
  {
    Plugin::ModuleService service;
    service.setTrustQuestions(std::make_unique<Answers>(true));
    if (!service.checkTrustPlugin(plugin, hash)) std::abort();
    for (const auto* entry : service.trustTable().entries()) {
      if (entry->second.used) used.emplace_back(entry->first, entry->second);
    }
    service.saveTrustList();
  }
  Plugin::ModuleService next;
  const auto& entries = next.trustTable().entries();
  if (entries.size() != used.size()) std::abort();
  for (size_t i = 0; i < used.size(); ++i) {
    if (entries[i]->first != used[i].first || entries[i]->second.trust != used[i].second.trust ||
        entries[i]->second.hash != used[i].second.hash) {
      std::abort();
    }
  }
  auto refusing = std::make_unique<Answers>(false);
  Answers& answers = *refusing;
  next.setTrustQuestions(std::move(refusing));
  if (!next.checkTrustPlugin(plugin, hash) || answers.asked != 0) std::abort();
  return 0;
}
