/*
 * Runs small test plug-ins through CommonPluginService and checks what they register, how crashes
 * and refusals are shown, and what the edit functions do to the scene. The fixture installs
 * plug-in files into a scratch folder and start scans them; pin then gives access to a state
 * structure inside the loaded plug-in. Edit tests set a function pointer there, and the plug-in's
 * menu callback calls it, so a test's lambda runs as the plug-in's edit callback. Undo steps, logs
 * and recorded message boxes are examined once the callback has returned.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <thread>

#include "foundation/HandOffQueue.h"
#include "foundation/SettingService.h"
#include "foundation/Text.h"
#include "plugin/CommonFileDropHandle.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "tests/plugin/AviBuilder.h"
#include "tests/plugin/CommonPluginTestSupport.h"
#include "tests/support/HandOffReceiver.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MessageBoxRecorder.h"

namespace {

namespace fs = std::filesystem;
using Plugin::CommonPluginService;

std::vector<std::wstring> names(const std::vector<std::unique_ptr<Plugin::CommonMenuHandle>>& menus) {
  std::vector<std::wstring> list;
  for (const auto& m : menus) list.push_back(m->name);
  return list;
}

// The type must match exactly, while text may stand anywhere in the line, so callers can leave out
// the parts that vary.
bool hasLine(const TestSupport::LogCapture& log, const std::string& type, const std::string& text) {
  for (const auto& line : log.lines()) {
    if (line.type == type && line.text.find(text) != std::string::npos) return true;
  }
  return false;
}

class CommonPluginTest : public PluginTest::CommonPluginFixture {};

TEST_F(CommonPluginTest, ThePluginRegistersEveryKindAndItsTablesBecomeUsable) {
  const fs::path full = installGeneral("common_plugin");
  installGeneral("common_no_table", "sub");
  TestSupport::LogCapture log;
  // The recorder collects message boxes, so that any error shown during the scan can be reported
  // as a test failure below.
  TestSupport::MessageBoxRecorder boxes;
  CommonPluginService& service = start();
  for (const auto& r : boxes.requests) ADD_FAILURE() << r.text;
  // The state belongs to the loaded plug-in, so it can be fetched only after start.
  COMMON_TEST_STATE& s = pin(full);

  ASSERT_EQ(service.plugins().size(), 2u);
  const Plugin::CommonPlugin& plugin = *service.plugins()[0];
  EXPECT_EQ(plugin.key, L"common_plugin");
  EXPECT_EQ(plugin.name, L"Test General");
  EXPECT_EQ(plugin.information, L"general plug-in of the tests");  // setPluginInformation replaced the table's
  // Without GetCommonPluginTable: the key names it and the file name informs.
  const Plugin::CommonPlugin& bare = *service.plugins()[1];
  EXPECT_EQ(bare.name, L"common_no_table");
  EXPECT_EQ(bare.information, L"common_no_table.knx2");

  // Equal names from two plug-ins are kept side by side, not merged, which is why each list has
  // four entries.
  EXPECT_EQ(names(service.importMenus()),
            (std::vector<std::wstring>{L"import plain", L"import param", L"import plain", L"import param"}));
  EXPECT_EQ(names(service.exportMenus()),
            (std::vector<std::wstring>{L"export plain", L"export param", L"export plain", L"export param"}));
  EXPECT_EQ(names(service.layerMenus()),
            (std::vector<std::wstring>{L"layer plain", L"layer param", L"layer plain", L"layer param"}));
  EXPECT_EQ(names(service.objectMenus()),
            (std::vector<std::wstring>{L"object plain", L"object param", L"object plain", L"object param"}));
  EXPECT_EQ(names(service.editMenus()),
            (std::vector<std::wstring>{L"edit plain", L"edit param", L"edit plain", L"edit param"}));
  // Both plug-ins register the same entries: load order, then registration order.
  ASSERT_EQ(service.configMenus().size(), 4u);
  // Each plug-in registers two configuration menus, so entries 0 and 1 belong to the first one and
  // its handle is entry 1.
  EXPECT_EQ(plugin.configHandle, service.configMenus()[1].get());  // the last registration wins
  EXPECT_TRUE(hasLine(log, "INFO", "register import menu param [import param]"));
  EXPECT_TRUE(hasLine(log, "INFO", "create edit handle [common_plugin]"));
  EXPECT_TRUE(hasLine(log, "INFO", "register cache clear handler [common_plugin]"));
  ASSERT_NE(s.edit, nullptr);
  EXPECT_EQ(s.edit->plugin, &plugin);
  EXPECT_EQ(s.enumEffects, 0);  // nothing is enumerated during the scan

  // The information list: both plug-ins, kind 9.
  const auto info = service.getPluginInfoList();
  ASSERT_EQ(info.size(), 2u);
  EXPECT_EQ(info[0].kindLabel, L"汎用プラグイン");
  EXPECT_EQ(info[0].kind, 9);

  // The handed-over tables and the drop handlers joined the other services.
  bool inputFound = false;
  bool dropFound = false;
  for (const auto& reader : input().readers()) {
    inputFound |= reader->name == L"Common Input";
    // A drop handler appears among the input readers; the cast tells it from a table handed over
    // under the same name.
    dropFound |= reader->name == L"xyz drop" && dynamic_cast<Plugin::CommonFileDropHandle*>(reader.get());
  }
  EXPECT_TRUE(inputFound);
  EXPECT_TRUE(dropFound);
  ASSERT_EQ(Plugin::FilterPluginService::get().plugins().size(), 2u);
  EXPECT_EQ(Plugin::FilterPluginService::get().plugins()[0]->name, L"Common Filter");

  // Menus run in both forms; the parameter form gets its own parameter.
  service.importMenuCallback(0);
  service.importMenuCallback(1);
  service.editMenuCallback(1);
  service.callEditSection(*service.layerMenus()[0]);
  // The state has a counter for each callback: here 0 and 5 are the plain and parameter forms of
  // import, 9 is the parameter form of edit and 2 the plain form of layer.
  EXPECT_EQ(s.menuCalls[0], 1);
  EXPECT_EQ(s.menuCalls[5], 1);
  EXPECT_EQ(s.menuCalls[9], 1);
  EXPECT_EQ(s.menuCalls[2], 1);
  // Index 4 is the first one past the four registered menus, and each of the three callbacks must
  // throw for it.
  for (auto call : {&CommonPluginService::importMenuCallback, &CommonPluginService::exportMenuCallback,
                    &CommonPluginService::editMenuCallback}) {
    EXPECT_THROW((service.*call)(4), System::Error);
  }
  try {
    service.exportMenuCallback(-1);
  } catch (const System::Error& e) {
    EXPECT_NE(std::string(e.what()).find("not found export menu."), std::string::npos) << e.what();
  }
}

TEST_F(CommonPluginTest, ACrashInRegisterPluginKeepsWhatItRegisteredAndIsShown) {
  installGeneral("common_crash");
  TestSupport::MessageBoxRecorder boxes;
  CommonPluginService& service = start();
  ASSERT_EQ(boxes.requests.size(), 1u);
  const std::string& text = boxes.requests[0].text;
  // rfind with position 0 can match only at the start, so this demands that the message begins
  // with the text.
  EXPECT_EQ(text.rfind("Failed to register common plugin.\n\n", 0), 0u) << text;
  EXPECT_NE(text.find("0xC0000005"), std::string::npos) << text;
  EXPECT_NE(text.find("common_crash.knx2"), std::string::npos) << text;
  EXPECT_EQ(service.plugins().size(), 1u);
  // The menu was registered before the fault and stays, as does the plug-in itself. A crash does
  // not roll the registration back.
  EXPECT_EQ(names(service.importMenus()), (std::vector<std::wstring>{L"crash import"}));
}

TEST_F(CommonPluginTest, RegisteringAfterTheScanFailsThroughTheGuardAndRegistersNothing) {
  installGeneral("common_late");
  installGeneral("common_no_register");
  TestSupport::MessageBoxRecorder boxes;
  TestSupport::LogCapture log;
  CommonPluginService& service = start();
  // The plug-in without RegisterPlugin stays loaded; its failure names the missing export.
  ASSERT_EQ(boxes.requests.size(), 1u);
  EXPECT_NE(boxes.requests[0].text.find("GetProcAddress"), std::string::npos) << boxes.requests[0].text;
  // Both plug-ins stay in the list, although one has no registration function.
  EXPECT_EQ(service.plugins().size(), 2u);

  // The refusal ends the callback and is shown; the menu command itself goes on.
  EXPECT_NO_THROW(service.importMenuCallback(0));
  ASSERT_EQ(boxes.requests.size(), 2u) << "the late registration was not refused";
  EXPECT_NE(boxes.requests[1].text.find("callback"), std::string::npos) << boxes.requests[1].text;
  EXPECT_TRUE(hasLine(log, "ERROR", "not register except initialize"));
  // The count is still the one from the scan, so the refused call left no half-registered menu
  // behind.
  EXPECT_EQ(service.importMenus().size(), 1u);
}

TEST_F(CommonPluginTest, AnUntrustedPluginIsNeverLoaded) {
  const fs::path path = installGeneral("common_plugin");
  // The false makes the trust question answer no. The plug-in is asked about once, by its file
  // name, and nothing of it is registered.
  CommonPluginService& service = start(false);
  EXPECT_TRUE(service.plugins().empty());
  EXPECT_EQ(askedTrust(), (std::vector<std::wstring>{L"common_plugin.knx2"}));
  EXPECT_TRUE(service.importMenus().empty());
}

// ---- edit callbacks ----

class CommonEditTest : public PluginTest::CommonPluginFixture {
 protected:
  // The order matters: the file has to be installed before start scans the folder, and the state
  // can be pinned only once the plug-in is loaded.
  void SetUp() override {
    CommonPluginFixture::SetUp();
    installed = installGeneral("common_plugin");
    start();
    s = &pin(installed);
    // The plug-in holds a plain function pointer, so the lambda captures nothing and gets the test
    // back through context. With no body set, the callback just records its thread.
    s->onEdit = [](EDIT_SECTION* edit, void* context) {
      auto* self = static_cast<CommonEditTest*>(context);
      self->lastEditThread = std::this_thread::get_id();
      if (self->body) self->body(*edit);
    };
    s->context = this;
  }
  // The hooks are cleared before the fixture is taken down, while s is still valid, so that
  // nothing called on the way can enter this test's bodies.
  void TearDown() override {
    s->onEdit = nullptr;
    s->onProject = nullptr;
    CommonPluginFixture::TearDown();
  }
  // Runs body as the plug-in's edit callback (the plain edit menu).
  void runEdit(std::function<void(EDIT_SECTION&)> run) {
    // The body is set just for this one call. Otherwise a later callback could run it again, after
    // the locals it refers to have gone.
    body = std::move(run);
    common().editMenuCallback(0);
    body = nullptr;
  }
  // Calls the function that the plug-in exports under this name. The result tells whether the edit
  // ran: false means refused.
  bool callEditFromPlugin() { return reinterpret_cast<bool (*)()>(pinned(0).symbol("CallEdit"))(); }

 public:
  // These members are public because the project test reaches them through a reference to this
  // class. Each TEST_F body belongs to a derived class, and protected access would not permit
  // that.
  fs::path installed;
  COMMON_TEST_STATE* s = nullptr;
  std::function<void(EDIT_SECTION&)> body;
  std::function<void(PROJECT_FILE&, bool load)> projectBody;
  // Written by each edit callback, so a test can tell which thread the callback ran on.
  std::thread::id lastEditThread;
};

TEST_F(CommonEditTest, ACallFromAWorkerRunsOnTheUiThreadAndAReaderIsRefusedAtOnce) {
  TestSupport::HandOffReceiver receiver;
  int runs = 0;
  body = [&runs](EDIT_SECTION&) { ++runs; };
  std::atomic<bool> done{false};
  bool answer = false;
  std::thread worker([&] {
    answer = callEditFromPlugin();
    done = true;
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The worker waits until this thread takes its command, so the queue has to be drained here;
  // joining straight away would leave both waiting. The deadline ends the loop if no answer comes.
  while (!done && std::chrono::steady_clock::now() < deadline) {
    receiver.drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  worker.join();
  EXPECT_TRUE(answer);
  EXPECT_EQ(runs, 1);
  // The test's main thread plays the UI thread, so the callback must have run here and not on the
  // worker.
  EXPECT_EQ(lastEditThread, std::this_thread::get_id());

  // A thread inside a read scope hears false at once, without waiting for the UI thread.
  auto refused = std::async(std::launch::async, [this] {
    Edit::ReadSection scope = editService().getReadSection();
    return callEditFromPlugin();
  });
  // Nothing drains the queue during this wait. A call that waited for the UI thread instead of
  // being refused would not be ready, and the assertion would fail.
  ASSERT_EQ(refused.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_FALSE(refused.get());
  EXPECT_EQ(runs, 1);

  // On the UI thread inside an edit (a plug-in calling from its callback) the call is refused too.
  bool nested = true;
  // nested starts as true, so false at the end proves that the inner call was made and refused.
  body = [this, &nested](EDIT_SECTION&) { nested = callEditFromPlugin(); };
  common().editMenuCallback(0);
  EXPECT_FALSE(nested);
  // Without anybody taking commands the call cannot run.
  body = nullptr;
}

TEST_F(CommonEditTest, GetEditInfoCopiesOnlyTheBytesAskedFor) {
  scene().width = 640;
  scene().height = 360;
  scene().videoRate = 24;
  struct Case {
    int32_t size;
    size_t written;
  };
  // The size is limited to the range from 0 to the structure's 76 bytes: -1 writes nothing and 200
  // writes 76.
  for (const Case c : {Case{8, 8}, Case{0, 0}, Case{-1, 0}, Case{76, 76}, Case{200, 76}}) {
    uint8_t buffer[200];
    std::memset(buffer, 0xAB, sizeof(buffer));
    s->edit->get_edit_info(reinterpret_cast<EDIT_STATE_INFO*>(buffer), c.size);
    // Ends as the index of the last altered byte plus one. The check below allows less than
    // c.written, because a written byte may happen to equal the filler 0xAB.
    size_t changed = 0;
    for (size_t i = 0; i < sizeof(buffer); ++i) {
      if (buffer[i] != 0xAB) changed = i + 1;
    }
    EXPECT_LE(changed, c.written) << c.size;
    // The first 8 bytes hold width and height; the other fields mean something only after a full
    // copy.
    if (c.written >= 8) {
      EDIT_STATE_INFO info;
      // Copying into a real structure avoids reading its fields from a byte buffer that may not be
      // aligned for them.
      std::memcpy(&info, buffer, sizeof(info));
      EXPECT_EQ(info.width, 640);
      EXPECT_EQ(info.height, 360);
      if (c.written == 76) {
        EXPECT_EQ(info.rate, 24);
        EXPECT_EQ(info.select_range_start, -1);
        EXPECT_EQ(info.scene_id, 0);
      }
    }
  }
}

TEST_F(CommonEditTest, ChangesOfOneCallbackAreOneUndoStepEvenWhenItCrashes) {
  const auto object = scene().createObject(L"図形", 0, 0, 99);
  scene().relayoutObjects();
  // X is set twice in one callback. A single undo then returns to 0.0 and not to 12, which shows
  // that the callback is one step.
  runEdit([&](EDIT_SECTION& e) {
    OBJECT_HANDLE h = e.find_object(0, 0);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(e.set_object_item_value(h, u"図形", u"X", "12"));
    EXPECT_TRUE(e.set_object_item_value(h, u"図形", u"X", "34.0"));
    EXPECT_STREQ(e.get_object_item_value(h, u"図形", u"X"), "34.0");
    EXPECT_FALSE(e.set_object_item_value(h, u"図形", u"None", "1"));
  });
  auto& x = ProjectTest::asTest(*object->effects[0]).x;
  EXPECT_EQ(x.toString(), "34.0");
  undoService().undo();
  EXPECT_EQ(x.toString(), "0.0");
  undoService().redo();
  EXPECT_EQ(x.toString(), "34.0");

  // A fault after create_object and a change of X: the fault is shown with the plug-in and its
  // code, the project is as before the callback, no undo step is added, and the program goes on.
  const size_t steps = scene().undoGroups.size();
  for (const char* menu : {"edit", "layer"}) {
    // Armed again for each menu. The plug-in then crashes after the body has run, when there are
    // already changes to take back.
    s->crashAfterEdit = 1;
    body = [](EDIT_SECTION& e) {
      EXPECT_NE(e.create_object(u"図形", 2, 10, 20), nullptr);
      EXPECT_TRUE(e.set_object_item_value(e.find_object(0, 0), u"図形", u"X", "56"));
    };
    TestSupport::MessageBoxRecorder boxes;
    if (std::string(menu) == "edit") {
      EXPECT_NO_THROW(common().editMenuCallback(0));
    } else {
      EXPECT_NO_THROW(common().callEditSection(*common().layerMenus()[0]));
    }
    body = nullptr;
    ASSERT_EQ(boxes.requests.size(), 1u) << menu;
    EXPECT_NE(boxes.requests[0].text.find("callback() structured exception"), std::string::npos)
        << boxes.requests[0].text;
    EXPECT_NE(boxes.requests[0].text.find("Code: 0xC0000005"), std::string::npos) << boxes.requests[0].text;
    EXPECT_NE(boxes.requests[0].text.find("common_plugin"), std::string::npos) << boxes.requests[0].text;
    // Creating an object on layer 2 may have added layers. Both results are accepted: the layer is
    // missing, or it exists without objects.
    EXPECT_TRUE(scene().layers.size() <= 2 || scene().layers[2]->objects.empty()) << menu;
    EXPECT_EQ(x.toString(), "34.0") << menu;
    EXPECT_EQ(scene().undoGroups.size(), steps) << menu;
  }
  // The step before the faulty callbacks is still the one undo takes back.
  undoService().undo();
  EXPECT_EQ(x.toString(), "0.0");
}

// Every object of the scene as (layer, start, end), in order.
std::vector<std::array<int32_t, 3>> objectSpans(const Edit::Scene& scene) {
  std::vector<std::array<int32_t, 3>> spans;
  for (const auto& layer : scene.layers) {
    for (const auto& object : layer->objects) spans.push_back({object->layer, object->start, object->end});
  }
  // Sorting makes two lists comparable even if undo puts the objects back in another order.
  std::sort(spans.begin(), spans.end());
  return spans;
}

TEST_F(CommonEditTest, UndoOfACallbackRestoresExactlyTheProjectBeforeIt) {
  scene().createObject(L"図形", 0, 0, 9);
  scene().relayoutObjects();
  struct Case {
    const char* what;
    std::function<void(EDIT_SECTION&)> body;
  };
  // Each case touches an object more than once or reuses its place, so reversing the changes in
  // the wrong order would leave an extra object or lose one.
  const Case cases[] = {
      {"create and delete",
       [](EDIT_SECTION& e) {
         OBJECT_HANDLE a = e.create_object(u"図形", 5, 100, 10);
         ASSERT_NE(a, nullptr);
         e.delete_object(a);
       }},
      {"create a and b, delete b, move a",
       [](EDIT_SECTION& e) {
         OBJECT_HANDLE a = e.create_object(u"図形", 5, 100, 10);
         OBJECT_HANDLE b = e.create_object(u"図形", 6, 200, 10);
         ASSERT_NE(a, nullptr);
         ASSERT_NE(b, nullptr);
         e.delete_object(b);
         EXPECT_TRUE(e.move_object(a, 7, 300));
       }},
      {"delete the old object, create one in its place",
       [](EDIT_SECTION& e) {
         e.delete_object(e.find_object(0, 0));
         EXPECT_NE(e.create_object(u"図形", 0, 0, 5), nullptr);
       }},
  };
  for (const Case& c : cases) {
    const auto before = objectSpans(scene());
    runEdit(c.body);
    const auto after = objectSpans(scene());
    undoService().undo();
    EXPECT_EQ(objectSpans(scene()), before) << c.what;
    undoService().redo();
    EXPECT_EQ(objectSpans(scene()), after) << c.what;
    undoService().undo();
    // An ASSERT, because the next case starts from this state. The second undo brings back the
    // scene that all cases share.
    ASSERT_EQ(objectSpans(scene()), before) << c.what;
  }
}

TEST_F(CommonEditTest, ProjectDataIsKeptPerPluginAndReadsBackFromTheFile) {
  s->onProject = [](PROJECT_FILE* file, int32_t load, void* context) {
    auto& self = *static_cast<CommonEditTest*>(context);
    if (self.projectBody) self.projectBody(*file, load != 0);
  };
  std::vector<std::string> seen;
  // Saving stores awkward values on purpose: text with a line break and what looks like a section
  // header, a key with an equals sign, a key that the file format itself uses, and a string that
  // is not hexadecimal.
  projectBody = [&seen](PROJECT_FILE& f, bool load) {
    if (!load) {
      const uint8_t bytes[3] = {0x00, 0x7f, 0xff};
      f.setParamBinary("bin", bytes, 3);
      f.setParamString("mode", "2");
      f.setParamString("text", "line\r\n[scene.0]");
      f.setParamString("k=ey", "v");
      f.setParamString("plugin.name", "other");
      f.setParamString("bad", "zz");
      return;
    }
    const char* mode = f.getParamString("mode");
    seen.push_back(mode ? mode : "(none)");
  };
  // A new project: the handlers see no data.
  editService().closeProject();
  ASSERT_EQ(seen, (std::vector<std::string>{"(none)"}));

  const std::wstring path = (root / "p.knp2").wstring();
  ASSERT_TRUE(editService().saveProject(path, true));
  EXPECT_EQ(s->saveCalls, 1);
  const auto& stored = editService().project.pluginData.at("common_plugin");
  // Binary data is kept as lower-case hexadecimal text, two digits a byte, so 00 7f ff becomes
  // 007fff.
  EXPECT_EQ(stored.at("bin"), "007fff");
  const std::string text = PluginTest::readText(path);
  EXPECT_NE(text.find("plugin.name=common_plugin"), std::string::npos) << text;
  // The plug-in's own value under this key must not reach the file, where the key names the
  // plug-in that the data belongs to.
  EXPECT_EQ(text.find("plugin.name=other"), std::string::npos) << text;

  // Opening calls every load handler twice: without data, then with the file's.
  seen.clear();
  TestSupport::LogCapture log;
  bool binaryRead = false;
  bool shortRead = true;
  bool badRead = true;
  uint8_t back[3] = {};
  projectBody = [&](PROJECT_FILE& f, bool load) {
    if (!load) return;
    const char* mode = f.getParamString("mode");
    seen.push_back(mode ? mode : "(none)");
    // The first of the two load calls has no data, so the reads below run only in the second.
    if (!mode) return;
    binaryRead = f.getParamBinary("bin", back, 3);
    // The stored value has three bytes, and a request for one or two must fail. Both aim at the
    // buffer that was just filled, so the checks of back afterwards would also notice a refused
    // read that had written something.
    shortRead = f.getParamBinary("bin", back + 1, 1) || f.getParamBinary("bin", back, 2);
    uint8_t one = 0;
    // The stored text "zz" is no hexadecimal number, so the read returns false and logs a warning.
    badRead = f.getParamBinary("bad", &one, 1);
    EXPECT_STREQ(f.getParamString("text"), "line\r\n[scene.0]");
    EXPECT_STREQ(f.getParamString("k=ey"), "v");
    EXPECT_EQ(System::fromUtf16(f.getProjectFilePath()), path);
  };
  ASSERT_TRUE(editService().loadProject(path, {.askSave = false, .adoptPath = true, .fromBackup = false}));
  EXPECT_EQ(seen, (std::vector<std::string>{"(none)", "2"}));
  EXPECT_TRUE(binaryRead);
  EXPECT_EQ(back[0], 0x00);
  EXPECT_EQ(back[1], 0x7f);
  EXPECT_EQ(back[2], 0xff);
  EXPECT_FALSE(shortRead);
  EXPECT_FALSE(badRead);
  EXPECT_TRUE(hasLine(log, "WARN", "invalid hex format"));

  // clearParams drops the section at the next save; a size above 4096 ends the handler.
  projectBody = [](PROJECT_FILE& f, bool load) {
    if (load) return;
    f.clearParams();
    static uint8_t big[4097];
    // One byte over the limit. The error ends the handler and is logged, while the save around it
    // still succeeds; the parameters cleared before it stay cleared.
    f.setParamBinary("big", big, 4097);
  };
  ASSERT_TRUE(editService().saveProject(path, true));
  EXPECT_EQ(editService().project.pluginData.count("common_plugin"), 0u);
  EXPECT_EQ(PluginTest::readText(path).find("plugin.0"), std::string::npos);
  EXPECT_TRUE(hasLine(log, "ERROR", "invalid binary size"));
  projectBody = nullptr;
}

TEST_F(CommonEditTest, TheEditSectionReachesProjectDataThroughItsHandle) {
  runEdit([this](EDIT_SECTION& e) {
    // The handle must be the one the plug-in got at registration; any other address, such as the
    // edit section's below, gives a null pointer.
    PROJECT_FILE* file = e.get_project_file(s->edit);
    ASSERT_NE(file, nullptr);
    file->setParamString("from", "edit");
    EXPECT_EQ(e.get_project_file(reinterpret_cast<EDIT_ACCESS_TABLE*>(&e)), nullptr);  // not a handle
  });
  EXPECT_EQ(editService().project.pluginData["common_plugin"]["from"], "edit");
}

TEST_F(CommonEditTest, ClearCacheRunsTheHandlersInOneScope) {
  // Starts at -1, so the 1 expected below also proves that the handler ran. One level means that
  // clearCache opened a single scope around it.
  int depth = -1;
  body = [&depth](EDIT_SECTION& e) {
    depth = Edit::ModelLock::threadDepth();
    e.set_scene_name(u"cleared");
  };
  common().clearCache();
  body = nullptr;
  EXPECT_EQ(s->clearCacheCalls, 1);
  EXPECT_EQ(depth, 1);
  EXPECT_EQ(scene().name, L"cleared");
}

TEST_F(CommonEditTest, AFileDropRunsTheHandlerWithTheDropPosition) {
  std::shared_ptr<Plugin::InputPlugin> drop;
  std::shared_ptr<Plugin::InputPlugin> dropParam;
  // The handlers are found by reader name, in their plain and their parameter form.
  for (const auto& reader : input().readers()) {
    if (reader->name == L"xyz drop") drop = reader;
    if (reader->name == L"xyw drop") dropParam = reader;
  }
  ASSERT_TRUE(drop && dropParam);
  drop->fileDrop(L"/tmp/a.xyz", 3, 40);
  EXPECT_EQ(s->dropCalls, 1);
  EXPECT_EQ(std::u16string(s->dropPath), u"/tmp/a.xyz");
  EXPECT_EQ(s->dropLayer, 3);
  EXPECT_EQ(s->dropFrame, 40);
  dropParam->fileDrop(L"/tmp/b.xyw", 1, 2);
  EXPECT_EQ(s->dropParamCalls, 1);
  EXPECT_EQ(std::u16string(s->dropPath), u"/tmp/b.xyw");
  // After the drop the position comes from the timeline again (none here).
  runEdit([](EDIT_SECTION& e) {
    // Both start at 7 because the call needs somewhere to write; the test asks only for the false
    // result.
    int32_t layer = 7;
    int32_t frame = 7;
    EXPECT_FALSE(e.get_mouse_layer_frame(&layer, &frame));
  });
}

TEST_F(CommonEditTest, EnumerationsListEffectsAndModules) {
  int32_t count = 0;
  s->edit->enum_effect_name(&count,
                            [](void* param, const KCHAR*, int32_t, int32_t) { ++*static_cast<int32_t*>(param); });
  EXPECT_EQ(count, 0);  // no effect registry here
  std::vector<std::pair<int32_t, std::u16string>> modules;
  // The lambda captures nothing, since a C function pointer is expected; the vector travels
  // through the param pointer instead. Names are copied into strings there.
  s->edit->enum_module_info(&modules, [](void* param, MODULE_INFO* info) {
    static_cast<std::vector<std::pair<int32_t, std::u16string>>*>(param)->emplace_back(info->type, info->name);
  });
  bool general = false;
  bool filter = false;
  for (const auto& [type, name] : modules) {
    general |= type == 9 && name == u"Test General";
    filter |= type == 8 && name == u"Common Filter";
  }
  EXPECT_TRUE(general);
  EXPECT_TRUE(filter);
}

}  // namespace

namespace {

// Objects are compared as one value of layer, first frame and last frame. The output operator lets
// gtest print readable numbers on a mismatch.
struct Span {
  int32_t layer;
  int32_t start;
  int32_t end;
  bool operator==(const Span&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Span& s) { return out << s.layer << ":" << s.start << "-" << s.end; }
// For a handle that names no object this gives -1, -1, 0, which the tests of deleted objects rely
// on.
Span spanOf(EDIT_SECTION& e, OBJECT_HANDLE h) {
  const OBJECT_LAYER_FRAME f = e.get_object_layer_frame(h);
  return {f.layer, f.start, f.end};
}

TEST_F(CommonEditTest, ObjectsAreFoundCreatedAndMovedByTheTimelinesRules) {
  scene().createObject(L"図形", 0, 10, 20);
  scene().createObject(L"図形", 0, 40, 50);
  scene().zoom.setValue(10000);  // 80 pixels are 80 frames
  scene().relayoutObjects();
  TestSupport::LogCapture log;
  runEdit([&](EDIT_SECTION& e) {
    // find_object: the first object ending at or after the frame.
    struct Find {
      int32_t frame;
      int32_t start;  // -1: none
    };
    // Frame 20 still belongs to the object from 10 to 20, frame 21 already gives the next one, and
    // 51 lies behind the last.
    for (const Find f : {Find{0, 10}, Find{20, 10}, Find{21, 40}, Find{50, 40}, Find{51, -1}}) {
      OBJECT_HANDLE h = e.find_object(0, f.frame);
      if (f.start < 0) {
        EXPECT_EQ(h, nullptr) << f.frame;
      } else {
        ASSERT_NE(h, nullptr) << f.frame;
        EXPECT_EQ(spanOf(e, h).start, f.start) << f.frame;
      }
    }
    EXPECT_EQ(e.find_object(-1, 0), nullptr);
    EXPECT_EQ(e.find_object(99, 0), nullptr);

    // Without a length the object starts after the one covering the frame and stops before the next.
    OBJECT_HANDLE slid = e.create_object(u"図形", 0, 15, 0);
    ASSERT_NE(slid, nullptr);
    // Frame 15 is covered by the object from 10 to 20, so the start slides to 21. The usual 80
    // frames would reach 101, but the object at 40 cuts the end to 39.
    EXPECT_EQ(spanOf(e, slid), (Span{0, 21, 39}));
    // With a length a covered frame fails.
    EXPECT_EQ(e.create_object(u"図形", 0, 45, 30), nullptr);
    // An unknown effect, a negative layer and the first layer number past the limit all give a
    // null pointer.
    EXPECT_EQ(e.create_object(u"無い効果", 1, 0, 10), nullptr);
    EXPECT_EQ(e.create_object(u"図形", -1, 0, 10), nullptr);
    EXPECT_EQ(e.create_object(u"図形", Edit::Scene::kLayerLimit, 0, 10), nullptr);
    OBJECT_HANDLE free = e.create_object(u"図形", 1, 0, 0);
    EXPECT_EQ(spanOf(e, free), (Span{1, 0, 80}));

    // Moving onto its own range succeeds, onto another object fails and changes nothing.
    OBJECT_HANDLE first = e.find_object(0, 0);
    // The new range 5 to 15 overlaps the object's old one, 10 to 20, which must not count as a
    // collision.
    EXPECT_TRUE(e.move_object(first, 0, 5));
    EXPECT_EQ(spanOf(e, first), (Span{0, 5, 15}));
    // From 35 it would cover 35 to 45, which collides with both the slid object and the one at 40.
    EXPECT_FALSE(e.move_object(first, 0, 35));
    EXPECT_EQ(spanOf(e, first), (Span{0, 5, 15}));
    EXPECT_FALSE(e.move_object(first, -1, 0));
    EXPECT_TRUE(e.move_object(first, 2, 0));
    EXPECT_EQ(spanOf(e, first), (Span{2, 0, 10}));
    EXPECT_EQ(e.count_object_effect(first, u"図形"), 1);
    EXPECT_EQ(e.count_object_effect(first, u"図形:0"), 0);  // counted by the exact name

    // Names.
    EXPECT_EQ(e.get_object_name(first), nullptr);
    e.set_object_name(first, u"名前");
    EXPECT_EQ(std::u16string(e.get_object_name(first)), u"名前");
    e.set_layer_name(5, u"五");
    EXPECT_EQ(std::u16string(e.get_layer_name(5)), u"五");
    EXPECT_EQ(e.get_layer_name(6), nullptr);
    e.set_layer_name(Edit::Scene::kLayerLimit, u"no");
    // An empty name is not kept as such: the name read back must have some text.
    e.set_scene_name(u"");
    EXPECT_NE(std::u16string(e.get_scene_name()), u"");

    // The alias text of an object reads back as one.
    const char* alias = e.get_object_alias(first);
    ASSERT_NE(alias, nullptr);
    EXPECT_EQ(std::string(alias).rfind("[Object]\r\n", 0), 0u) << alias;
    EXPECT_NE(std::string(alias).find("frame=0,10"), std::string::npos) << alias;
    OBJECT_HANDLE copy = e.create_object_from_alias(alias, 3, 100, 0);
    ASSERT_NE(copy, nullptr);
    // The alias holds frames 0 to 10; without a length the copy keeps that extent and moves it to
    // 100.
    EXPECT_EQ(spanOf(e, copy), (Span{3, 100, 110}));
  });
  EXPECT_TRUE(hasLine(log, "WARN", "create object failed (object overlap)"));
  EXPECT_TRUE(hasLine(log, "WARN", "invalid layer number (10000)"));
  // All of it was one step.
  undoService().undo();
  // The two original objects are back on layer 0 and the slid one is gone, although the callback
  // had also moved one of them to another layer.
  EXPECT_EQ(scene().layers[0]->objects.size(), 2u);
  EXPECT_TRUE(scene().layers[1]->objects.empty());
}

TEST_F(CommonEditTest, AnObjectListAliasSlidesOnlyWithoutALength) {
  scene().createObject(L"図形", 0, 0, 9);
  scene().relayoutObjects();
  const char* list =
      "[0]\r\nlayer=0\r\nframe=0,4\r\n[0.0]\r\neffect.name=図形\r\n"
      "[1]\r\nlayer=1\r\nframe=2,6\r\n[1.0]\r\neffect.name=図形\r\n";
  runEdit([&](EDIT_SECTION& e) {
    // With a length given, the covered frame 5 is an error and nothing is placed.
    EXPECT_EQ(e.create_object_from_alias(list, 0, 5, 5), nullptr);
    OBJECT_HANDLE placed = e.create_object_from_alias(list, 0, 5, 0);
    ASSERT_NE(placed, nullptr);
    // Frames 0 to 9 are taken, so the list starts at 10: its first object covers 10 to 14. The
    // second keeps its distance of 2 and covers 12 to 16. The returned handle is that of the first
    // object.
    EXPECT_EQ(spanOf(e, placed), (Span{0, 10, 14}));
    EXPECT_EQ(spanOf(e, e.find_object(1, 0)), (Span{1, 12, 16}));
  });
}

TEST_F(CommonEditTest, HandlesOfDeletedObjectsAnswerNothingAcrossUndoAndRedo) {
  scene().createObject(L"図形", 0, 0, 9);
  scene().relayoutObjects();
  OBJECT_HANDLE handle = nullptr;
  TestSupport::LogCapture log;
  runEdit([&](EDIT_SECTION& e) {
    handle = e.find_object(0, 0);
    e.set_focus_object(handle);
    EXPECT_EQ(e.get_focus_object(), handle);
    e.delete_object(handle);
    // The handle is dead already within the callback that deleted the object, not just after it.
    // Reads give empty answers and the move gives false.
    EXPECT_EQ(spanOf(e, handle), (Span{-1, -1, 0}));
    EXPECT_EQ(e.get_object_alias(handle), nullptr);
    EXPECT_FALSE(e.move_object(handle, 0, 0));
  });
  EXPECT_TRUE(hasLine(log, "WARN", "invalid object handle"));
  undoService().undo();
  runEdit([&](EDIT_SECTION& e) {
    // Undo put the same object back: its handle names it again.
    EXPECT_EQ(spanOf(e, handle), (Span{0, 0, 9}));
  });
  undoService().redo();
  // Releasing every reference frees the object; the handle still names nothing, without a read
  // of freed memory.
  scene().clear();
  // The undo history also holds references to the object, so clearing the scene alone would not
  // free it.
  scene().undoGroups.clear();
  runEdit([&](EDIT_SECTION& e) {
    EXPECT_EQ(spanOf(e, handle), (Span{-1, -1, 0}));
    EXPECT_EQ(e.get_object_name(handle), nullptr);
    // A setter and a delete on a dead handle have to return without an effect or a fault.
    e.set_object_name(handle, u"x");
    e.delete_object(handle);
    EXPECT_EQ(e.count_object_effect(handle, u"図形"), 0);
  });
}

TEST_F(CommonEditTest, SceneSettersRefuseWhatTheSceneDialogRefuses) {
  scene().width = 1920;
  scene().height = 1080;
  scene().videoRate = 30;
  scene().videoScale = 1;
  scene().audioRate = 48000;
  TestSupport::LogCapture log;
  struct Case {
    std::function<void(EDIT_SECTION&)> set;
    int32_t width, height, rate, scale, audio;
  };
  // The cases build on each other: a refused call leaves the values of the last accepted one, so
  // the expected numbers depend on this order.
  const Case cases[] = {
      {[](EDIT_SECTION& e) { e.set_scene_size(0, 100); }, 1920, 1080, 30, 1, 48000},
      {[](EDIT_SECTION& e) { e.set_scene_size(16385, 100); }, 1920, 1080, 30, 1, 48000},
      {[](EDIT_SECTION& e) { e.set_scene_size(640, 480); }, 640, 480, 30, 1, 48000},
      {[](EDIT_SECTION& e) { e.set_scene_frame_rate(0, 1); }, 640, 480, 30, 1, 48000},
      {[](EDIT_SECTION& e) { e.set_scene_frame_rate(24000, 0); }, 640, 480, 30, 1, 48000},
      {[](EDIT_SECTION& e) { e.set_scene_frame_rate(24000, 1001); }, 640, 480, 24000, 1001, 48000},
      {[](EDIT_SECTION& e) { e.set_scene_sample_rate(0); }, 640, 480, 24000, 1001, 48000},
      {[](EDIT_SECTION& e) { e.set_scene_sample_rate(3072001); }, 640, 480, 24000, 1001, 48000},
      {[](EDIT_SECTION& e) { e.set_scene_sample_rate(44100); }, 640, 480, 24000, 1001, 44100},
  };
  for (const Case& c : cases) {
    runEdit(c.set);
    EXPECT_EQ(scene().width, c.width);
    EXPECT_EQ(scene().height, c.height);
    EXPECT_EQ(scene().videoRate, c.rate);
    EXPECT_EQ(scene().videoScale, c.scale);
    EXPECT_EQ(scene().audioRate, c.audio);
  }
  // One warning for each refused call: two sizes, two frame rates and two sample rates.
  EXPECT_EQ(log.count("WARN"), 6u);
}

TEST_F(CommonEditTest, CursorRangeAndGridFollowTheirLimits) {
  scene().createObject(L"図形", 0, 0, 99);
  scene().relayoutObjects();
  struct Range {
    int32_t start, end;
    int32_t wantStart, wantEnd;
  };
  // Each range starts from the one before. A reversed pair is swapped, and -1 keeps the old bound:
  // after 10 to 50, an end of 30 gives 10 to 30. A start of 40 lies past that end, so the end
  // becomes the last frame, 99. Two times -1 clears the range, and with none set a missing start
  // is 0.
  const Range ranges[] = {{50, 10, 10, 50}, {-1, 30, 10, 30}, {40, -1, 40, 99}, {-1, -1, -1, -1}, {-1, 5, 0, 5}};
  for (const Range r : ranges) {
    runEdit([&](EDIT_SECTION& e) { e.set_select_range(r.start, r.end); });
    EXPECT_EQ(scene().rangeStart, r.wantStart) << r.start << "," << r.end;
    EXPECT_EQ(scene().rangeEnd, r.wantEnd) << r.start << "," << r.end;
  }
  runEdit([](EDIT_SECTION& e) {
    // Layer 50 and frame 500 lie outside the scene, so the cursor stops at the last existing layer
    // and at the last frame, 99.
    e.set_cursor_layer_frame(50, 500);
    e.set_grid_bpm(90.0f, 3, 0.5f);
  });
  EXPECT_EQ(scene().cursorFrame, 99);
  EXPECT_EQ(scene().cursorLayer, static_cast<int32_t>(scene().layers.size()) - 1);
  EXPECT_EQ(scene().tempoBpm, 90.0f);
  EXPECT_EQ(scene().tempoBeat, 3);
  // The beat also goes into the program's settings, not just into the scene.
  EXPECT_EQ(Setting::SettingService::get().TempoBeatTime, 3);
}

TEST_F(CommonEditTest, MediaInformationOfATestMadeAvi) {
  PluginTest::AviLayout layout;
  layout.frames = 60;
  layout.audioStreams = {1};
  const fs::path avi = root / "clip.avi";
  PluginTest::writeText(avi, PluginTest::makeAvi(layout));
  runEdit([&](EDIT_SECTION& e) {
    const std::u16string path = System::toUtf16(avi.wstring());
    MEDIA_INFO info{};
    ASSERT_TRUE(e.get_media_info(path.c_str(), &info, sizeof(info)));
    EXPECT_EQ(info.video_track_num, 1);
    EXPECT_EQ(info.audio_track_num, 1);
    EXPECT_EQ(info.width, 4);
    EXPECT_EQ(info.height, 2);
    // The clip's 60 frames last two seconds.
    EXPECT_DOUBLE_EQ(info.total_time, 2.0);
    MEDIA_INFO part;
    // The filler shows which fields were written: with a size of 4 only the first one changes, and
    // the next keeps 0x5A5A5A5A.
    std::memset(&part, 0x5A, sizeof(part));
    ASSERT_TRUE(e.get_media_info(path.c_str(), &part, 4));
    EXPECT_EQ(part.video_track_num, 1);
    EXPECT_EQ(part.audio_track_num, 0x5A5A5A5A);
    std::memset(&part, 0x5A, sizeof(part));
    // A negative size copies nothing, yet the call still succeeds because the file could be read.
    ASSERT_TRUE(e.get_media_info(path.c_str(), &part, -1));
    EXPECT_EQ(part.video_track_num, 0x5A5A5A5A);
    EXPECT_FALSE(e.get_media_info(u"/no/such/file.avi", &info, sizeof(info)));
  });
}

}  // namespace
