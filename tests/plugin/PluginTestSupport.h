#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/FileName.h"
#include "foundation/SettingService.h"
#include "foundation/Singleton.h"
#include "plugin/ModuleService.h"
#include "plugin/PluginHandles.h"
#include "tests/support/TestSupport.h"

namespace PluginTest {

namespace fs = std::filesystem;

// A built test plug-in (see plugins/test_plugin.c).
inline fs::path pluginFile(const std::string& name) { return fs::path(KINELO_TEST_PLUGIN_DIR) / (name + ".knf2"); }

inline std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Answers every trust question from a script (then with answer) and records what was asked.
class RecordingQuestions : public Plugin::TrustQuestions {
 public:
  struct Asked {
    std::string kind;   // "trust", "file", "package", "uninstall"
    std::wstring text;  // the key or the package name
    std::vector<Plugin::PackageFileEntry> entries;
    bool exists = false;
  };

  explicit RecordingQuestions(std::vector<Asked>& asked, bool answer = true) : asked_(asked), answer_(answer) {}
  std::deque<bool> script;
  // Runs while each trust question is open, before it is answered.
  std::function<void()> whileAsking;

  bool confirmTrustModule(const std::wstring& key) override {
    if (whileAsking) whileAsking();
    return answer({"trust", key, {}, false});
  }
  bool confirmInstallFile(const std::wstring&, const std::wstring& key, bool exists) override {
    return answer({"file", key, {}, exists});
  }
  bool confirmInstallPackage(const std::wstring&, const std::vector<Plugin::PackageFileEntry>& entries,
                             const std::wstring& name, const std::wstring&, const std::wstring&) override {
    return answer({"package", name, entries, false});
  }
  bool confirmUninstallPackage(void*, const std::wstring&, const std::vector<Plugin::PackageFileEntry>& entries,
                               const std::wstring& name, const std::wstring&) override {
    return answer({"uninstall", name, entries, false});
  }

 private:
  bool answer(Asked asked) {
    asked_.push_back(std::move(asked));
    if (script.empty()) return answer_;
    const bool next = script.front();
    script.pop_front();
    return next;
  }
  std::vector<Asked>& asked_;
  bool answer_;
};

// A data folder of its own ("install/data" below a scratch folder), the settings with a small
// "style.conf", the two handle registries, and the module service, started by startService once the
// test has laid out its files.
class ModuleServiceTest : public testing::Test {
 protected:
  void SetUp() override {
    root = TestSupport::makeScratchFolder(testing::UnitTest::GetInstance()->current_test_info()->name());
    install = root / "install";
    data = install / "data";
    fs::create_directories(data);
    writeText(install / "style.conf",
              "[Layout]\r\nSettingItemHeight=18\r\nExplorerHeaderHeight=28\r\nListItemHeight=24\r\nGap=12\r\n"
              "[Color]\r\nAccent=ff8000\r\nPair=ff0000,00ff00\r\nBad=zz\r\n"
              "[Font]\r\nDefaultFamily=Test Sans\r\nSmall=9,Test Mono\r\nSizeOnly=9\r\n");
    System::FileName::resetVariableList();
    System::FileName::initializeVariableList(install.wstring());
    Setting::SettingService::setDesktopQuery([] { return Platform::DesktopMetrics::Metrics{}; });
    settings_ = std::make_unique<System::Singleton<Setting::SettingService>>();
    logHandles_ = std::make_unique<System::Singleton<Plugin::LogHandleRegistry>>();
    configHandles_ = std::make_unique<System::Singleton<Plugin::ConfigHandleRegistry>>();
  }

  void TearDown() override {
    stopService();
    configHandles_.reset();
    logHandles_.reset();
    settings_.reset();
    Setting::SettingService::setDesktopQuery(nullptr);
    System::FileName::resetVariableList();
  }

  // The service with a recording question slot (answering answer) and a counted restart.
  Plugin::ModuleService& startService(bool answer = true) {
    service_ = std::make_unique<System::Singleton<Plugin::ModuleService>>();
    auto questions = std::make_unique<RecordingQuestions>(asked, answer);
    questions_ = questions.get();
    (*service_)->setTrustQuestions(std::move(questions));
    (*service_)->restartApplication = [this] {
      ++restarts;
      return true;
    };
    return **service_;
  }
  // Ends the service as shutdown does (running what is pending).
  void stopService() {
    service_.reset();
    questions_ = nullptr;
  }
  Plugin::ModuleService& service() { return **service_; }
  RecordingQuestions& questions() { return *questions_; }

  // Keys of the trust questions asked, in order.
  std::vector<std::wstring> askedTrust() const {
    std::vector<std::wstring> keys;
    for (const auto& a : asked) {
      if (a.kind == "trust") keys.push_back(a.text);
    }
    return keys;
  }

  fs::path root, install, data;
  std::vector<RecordingQuestions::Asked> asked;
  int restarts = 0;

 private:
  std::unique_ptr<System::Singleton<Setting::SettingService>> settings_;
  std::unique_ptr<System::Singleton<Plugin::LogHandleRegistry>> logHandles_;
  std::unique_ptr<System::Singleton<Plugin::ConfigHandleRegistry>> configHandles_;
  std::unique_ptr<System::Singleton<Plugin::ModuleService>> service_;
  RecordingQuestions* questions_ = nullptr;
};

}  // namespace PluginTest
