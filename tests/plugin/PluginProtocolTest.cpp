/*
 * Loads built test plug-ins through Plugin::PluginModule and checks which exports run, in what
 * order, and how refusals, crashes and failing host calls come back as C++ exceptions. The loading
 * tests start the module service first, then load either directly or through loadError, which
 * turns the thrown error into text. A Pinned copy, opened before the load, keeps the plug-in's own
 * record of calls readable after the module is gone. Log lines taken by LogCapture are the second
 * source of evidence. The guard test at the end needs neither the service nor a plug-in file.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "foundation/Text.h"
#include "platform/system/DynamicLibrary.h"
#include "plugin/PluginGuard.h"
#include "plugin/PluginModule.h"
#include "tests/plugin/PluginTestSupport.h"
#include "tests/support/LogCapture.h"

namespace {

using PluginTest::pluginFile;

constexpr const char* kPlace = "Plugin::TestPlugin::TestPlugin";
constexpr const char* kUnloadPlace = "Plugin::TestPlugin::~TestPlugin";

// What the test plug-ins record (plugins/test_plugin.c).
struct TEST_TABLE {
  char calls[256];
  DWORD build;
  LOG_HANDLE* log;
  CONFIG_HANDLE* config;
};

// Keeps a plug-in mapped after the loader let it go, so that its records can still be read.
class Pinned {
 public:
  // The loader maps a file once and counts its openings, so this handle and the one in
  // PluginModule share the same static data. Pin before loading: otherwise the image could be
  // unmapped with the module, and its records lost.
  explicit Pinned(const std::string& name) {
    std::string reason;
    handle_ = Platform::DynamicLibrary::open(pluginFile(name).string(), reason);
    EXPECT_NE(handle_, nullptr) << reason;
  }
  ~Pinned() {
    std::string reason;
    if (handle_) Platform::DynamicLibrary::close(handle_, reason);
  }
  TEST_TABLE& table() const {
    std::string reason;
    auto get = reinterpret_cast<TEST_TABLE* (*)()>(Platform::DynamicLibrary::symbol(handle_, "GetTestTable", reason));
    // Calling the export appends "GetTestTable;" to the record, and the line below cuts that one
    // entry off the end. Repeated calls of table() therefore leave the record as it was, while a
    // GetTestTable call made by a test itself stays visible.
    TEST_TABLE* t = get();
    // GetTestTable notes its own call; the test reads what came before.
    t->calls[std::strlen(t->calls) - std::strlen("GetTestTable;")] = '\0';
    return *t;
  }

 private:
  void* handle_ = nullptr;
};

class PluginProtocolTest : public PluginTest::ModuleServiceTest {
 protected:
  // The error that loading the plug-in throws, or "" when it loads.
  std::string loadError(const std::string& name) {
    try {
      // The module lives inside the try block, so it is unloaded again before the text is
      // returned, whether or not the load succeeded. A test that wants to look at the plug-in
      // afterwards has to hold a Pinned.
      Plugin::PluginModule module(pluginFile(name).wstring(), kPlace, kUnloadPlace);
      module.getProcAddress("GetTestTable");
      return "";
    } catch (const std::exception& e) {
      return e.what();
    }
  }
  // The ERROR line the error builders wrote for a structured exception.
  static std::string structuredLine(const TestSupport::LogCapture& log) {
    // Gives the first match, so a capture should cover a single failing load; with two, the later
    // line would be hidden.
    for (const auto& line : log.lines()) {
      if (line.type == "ERROR" && line.text.find("structured exception in") != std::string::npos) return line.text;
    }
    return "";
  }
};

TEST_F(PluginProtocolTest, ExportsAreCalledInOrderWithTheHostBuild) {
  startService();
  TestSupport::LogCapture log;
  Pinned pin("every_export");
  {
    Plugin::PluginModule module(pluginFile("every_export").wstring(), kPlace, kUnloadPlace);
    // This looks the export up without calling it, which is why GetTestTable is absent from the
    // calls expected next.
    EXPECT_NE(module.getProcAddress("GetTestTable"), nullptr);
    EXPECT_STREQ(pin.table().calls, "RequiredVersion;InitializeLogger;InitializeConfig;InitializePlugin;");
    EXPECT_EQ(pin.table().build, 2003700u);
    EXPECT_NE(pin.table().log, nullptr);
    EXPECT_NE(pin.table().config, nullptr);
  }
  const std::string path = pluginFile("every_export").string();
  // The whole list is compared, so a second INFO line under kPlace would fail too. Unloading is
  // given kUnloadPlace, which keeps its lines out of this filter.
  EXPECT_EQ(log.texts("INFO", kPlace), std::vector<std::string>{"LoadLibrary: " + path});
  // UninitializePlugin ran before the module was closed: it logged through its handle.
  EXPECT_EQ(log.texts("INFO", "Plugin::every_export.knf2"), std::vector<std::string>{"UninitializePlugin"});
}

TEST_F(PluginProtocolTest, APluginWithoutInitialisersReachesItsTableExport) {
  startService();
  Pinned pin("no_exports");
  Plugin::PluginModule module(pluginFile("no_exports").wstring(), kPlace, kUnloadPlace);
  auto get = reinterpret_cast<void* (*)()>(module.getProcAddress("GetTestTable"));
  EXPECT_NE(get(), nullptr);
  // findProcAddress answers a missing export with null, where getProcAddress throws; optional
  // exports need the first form.
  EXPECT_EQ(module.findProcAddress("InitializePlugin"), nullptr);
  EXPECT_STREQ(pin.table().calls, "GetTestTable;");  // the call above, nothing before it
}

TEST_F(PluginProtocolTest, RefusalsNameTheirReason) {
  startService();
  struct Case {
    const char* plugin;
    const char* error;  // the start of the error's message
    const char* calls;  // what the plug-in saw
  } cases[] = {
      {"version_next", "version not supported", "RequiredVersion;"},
      {"version_top_bit", "version not supported", "RequiredVersion;"},
      {"initialize_false", "initialize plugin failed", "InitializePlugin;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plugin);
    // Pinned anew for each case, so the record belongs to this plug-in alone and outlives the
    // failed load inside loadError.
    Pinned pin(c.plugin);
    const std::string error = loadError(c.plugin);
    // rfind with start position 0 can match only at index 0, so a result of 0 means "starts with";
    // text found further in gives npos. The same idiom is used for the other message checks.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    EXPECT_NE(error.find(pluginFile(c.plugin).string()), std::string::npos) << error;
    // A version refusal stops after RequiredVersion: InitializePlugin is not in the record, so the
    // plug-in gets no chance to set itself up against a host it does not support.
    EXPECT_STREQ(pin.table().calls, c.calls);
  }
  EXPECT_NE(loadError("version_next").find("プラグインはこの本体バージョンをサポートしていません"), std::string::npos);
  EXPECT_NE(loadError("initialize_false").find("Plugin: " + pluginFile("initialize_false").string()),
            std::string::npos);
}

TEST_F(PluginProtocolTest, LoaderFailuresNameTheCall) {
  startService();
  const std::string missing = loadError("not_there");
  EXPECT_EQ(missing.rfind("LoadLibrary() failed.", 0), 0u) << missing;
  EXPECT_NE(missing.find("not_there.knf2"), std::string::npos) << missing;  // the loader's own reason
  EXPECT_NE(missing.find(kPlace), std::string::npos);

  Plugin::PluginModule module(pluginFile("no_exports").wstring(), kPlace, kUnloadPlace);
  try {
    module.getProcAddress("GetFilterPluginTable");
    // FAIL() records the failure and returns from the test, so the handler below does not mistake
    // it for the expected exception.
    FAIL() << "a missing export was found";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()).rfind("GetProcAddress() failed.", 0), 0u) << e.what();
  }
}

TEST_F(PluginProtocolTest, FaultsAndExceptionsInPluginCodeBecomeErrorsOfTheProgram) {
  startService();
  // A read through null, a division by zero and a C++ throw each reach the host as a structured
  // exception with its Windows code. The two faults are traced to the plug-in's own file; for the
  // throw the module is reported as "unknown", though the plug-in path is still given.
  struct Case {
    const char* plugin;
    const char* code;
    const char* module;  // the module named for the fault
  } cases[] = {
      {"null_read", "0xC0000005", "null_read.knf2"},
      {"divide_by_zero", "0xC0000094", "divide_by_zero.knf2"},
      {"throwing", "0xE06D7363", "unknown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plugin);
    // Declared inside the loop so that structuredLine sees this case's line and not that of the
    // case before.
    TestSupport::LogCapture log;
    const std::string error = loadError(c.plugin);
    // The thrown message and the logged line begin alike but differ after "structured exception":
    // only the log line goes on with the place, code, address and module.
    EXPECT_EQ(error.rfind("(bool (*)(DWORD))initializeProc() structured exception", 0), 0u) << error;
    const std::string line = structuredLine(log);
    const std::string path = pluginFile(c.plugin).string();
    EXPECT_EQ(line.rfind("(bool (*)(DWORD))initializeProc() structured exception in "
                         "Plugin::ModuleService::InitializePlugin() [Code: " +
                             std::string(c.code) + " Address: 0x",
                         0),
              0u)
        << line;
    EXPECT_NE(line.find(std::string("Module: ") + c.module + " Plugin: " + path + "]"), std::string::npos) << line;
  }
  // The thread goes on, and its next guarded calls work.
  EXPECT_EQ(loadError("every_export"), "");
  // A second fault on the same thread must be caught like the first, and a good plug-in must still
  // load after it.
  EXPECT_NE(loadError("null_read"), "");
  EXPECT_EQ(loadError("no_exports"), "");
}

TEST_F(PluginProtocolTest, AFailingHostCallReturnsToThePluginAndFailsTheCallAfterwards) {
  startService();
  Pinned pin("host_failure");
  std::string error;
  {
    TestSupport::LogCapture capture;
    // The log sink fails for the plug-in's line, as a failing host function would.
    System::Log::setSink([](const System::Log::Type&, const char*, const char* text) {
      // Throws for this one text and drops all others, so the failure arises within the plug-in's
      // call to the host and not in the loader's own logging.
      if (std::string(text) == "host call that fails") throw std::runtime_error("sink failed");
    });
    error = loadError("host_failure");
  }
  EXPECT_EQ(error.rfind("(bool (*)(DWORD))initializeProc() structured exception\n\n[Note]\nCode: 0xE06D7363", 0), 0u)
      << error;
  // "after host call;" is the point of the test: the exception did not unwind through the
  // plug-in's frames. The plug-in ran on to its end, and the stored error was raised once
  // InitializePlugin had returned to the guard.
  EXPECT_STREQ(pin.table().calls, "InitializeLogger;InitializePlugin;after host call;");
}

TEST(PluginGuardTest, ResultsPassThroughAndNestedGuardsKeepTheirOwnErrors) {
  const std::wstring plugin = L"test.knf2";
  // Both ways of naming a call are covered: function and place as separate arguments after the
  // callable, or a GuardedCallSite before it.
  EXPECT_EQ(Plugin::callPluginGuarded([] { return 42; }, "answer", "Test::run", plugin), 42);
  EXPECT_TRUE(Plugin::callPluginGuarded(
      Plugin::GuardedCallSite{"flag", "Test::run"}, [] { return true; }, plugin));

  bool innerFailed = false;
  // The outer call's plug-in code calls a host function that makes a guarded call which fails.
  Plugin::callPluginGuarded(
      [&] {
        // hostCall marks the step from plug-in code back into the host. The error deferred in the
        // inner call has to surface when that inner call ends; were it kept for the outer one,
        // innerFailed would stay false and the outer call would throw out of the test.
        Plugin::hostCall([&] {
          try {
            Plugin::callPluginGuarded([] { Plugin::deferHostError(std::make_exception_ptr(std::runtime_error("x"))); },
                                      "inner", "Test::inner");
          } catch (const std::exception&) {
            innerFailed = true;
          }
        });
      },
      "outer", "Test::outer", plugin);
  EXPECT_TRUE(innerFailed);
}

}  // namespace
