// The edit service's construction and its project flow: new, close, open, save, save as, and the
// question before changes are discarded, with the modified flag through edits, undo and saves.
#include <gtest/gtest.h>

#include "effect/EffectItemFile.h"
#include "foundation/Application.h"
#include "foundation/Timer.h"
#include "project/FileHistory.h"
#include "project/Object.h"
#include "tests/project/EditTestSupport.h"

namespace {

namespace fs = std::filesystem;
using EditTest::readFile;
using EditTest::writeFile;
using Platform::MessageBox::ResultCancel;
using Platform::MessageBox::ResultNo;
using Platform::MessageBox::ResultOk;
using Platform::MessageBox::ResultYes;

// Compared in full, which tells this question from the boxes that report a missing file or a
// failed save.
constexpr const char* kSaveQuestion = "現在の編集データは更新されています\nプロジェクトを保存しますか？";

class EditProjectFlowTest : public EditTest::EditFixture {
 protected:
  // Empties the recorded requests as it reads them, so each call returns only the boxes shown
  // since the last one.
  std::vector<std::string> boxTexts() {
    std::vector<std::string> texts;
    for (const auto& r : boxes.requests) texts.push_back(r.text);
    boxes.requests.clear();
    return texts;
  }
  // Counts over all layers, but only in the current scene.
  size_t objectCount() {
    size_t n = 0;
    for (const auto& entry : service().currentScene->layers) n += entry->objects.size();
    return n;
  }
};

TEST_F(EditProjectFlowTest, ABuiltServiceHasTheRootSceneAndItsHooks) {
  Edit::EditService& s = service();
  ASSERT_NE(s.currentScene, nullptr);
  EXPECT_EQ(s.currentScene->id, 0);
  EXPECT_EQ(s.project.scenes.size(), 1u);
  EXPECT_EQ(s.project.findScene(0), s.currentScene);
  // The scene itself serves as the undo history, so whatever replaces the current scene has to
  // switch the history too.
  EXPECT_EQ(undo->currentHistory(), s.currentScene);
  EXPECT_FALSE(undo->isModified());
  EXPECT_EQ(events->applicationBeginListeners.size(), 1u);
  EXPECT_EQ(events->applicationEndListeners.size(), 1u);
  EXPECT_TRUE(System::Application::hooks().stopAutoBackup);
  EXPECT_TRUE(System::Application::hooks().exceptionBackup);
  EXPECT_TRUE(System::Application::hooks().saveRecoveryFile);
  // The main window asks before it closes; an unmodified project closes at once.
  ASSERT_TRUE(System::Application::hooks().confirmSaveChanges);
  // True means that the caller may go on, not that something was saved.
  EXPECT_TRUE(System::Application::hooks().confirmSaveChanges());
  // The hooks and the event lists outlive the service, so its destruction has to take its entries
  // out; one left behind would call into a destroyed object.
  edit.reset();
  EXPECT_FALSE(System::Application::hooks().exceptionBackup);
  EXPECT_FALSE(System::Application::hooks().confirmSaveChanges);
  EXPECT_TRUE(events->applicationBeginListeners.empty());
}

TEST_F(EditProjectFlowTest, TheModifiedFlagFollowsEditsUndoAndSaves) {
  Edit::EditService& s = service();
  std::vector<bool> told;
  struct Listener : Event::EventInstance {
  } listener;
  events->modifiedListeners.add(&listener, [&](bool m) { told.push_back(m); });
  addObject(0, 0, 9);
  EXPECT_TRUE(undo->isModified());
  dialogs.save = [this](std::wstring& p) { p = (install / "saved.knp2").wstring(); };
  EXPECT_TRUE(s.saveProjectOverwrite());  // no name yet: asks for one
  EXPECT_FALSE(undo->isModified());
  EXPECT_EQ(s.project.path, (install / "saved.knp2").wstring());
  EXPECT_EQ(s.projectHistory.getPath(0), s.project.path);
  // The undone state no longer matches the file just written, so going back counts as a
  // modification as well.
  undo->undo();
  EXPECT_TRUE(undo->isModified());
  EXPECT_TRUE(s.saveProject(s.project.path, true));  // a silent save is no save of the user's
  EXPECT_TRUE(undo->isModified());
  EXPECT_TRUE(s.saveProjectOverwrite());  // has a name now: no dialog
  EXPECT_EQ(dialogs.pathShown.size(), 1u);
  EXPECT_FALSE(undo->isModified());
  // One entry per change of the flag: the edit, the first save, the undo, the last save. The
  // silent save between the last two leaves the flag set and tells nobody.
  EXPECT_EQ(told, (std::vector<bool>{true, false, true, false}));
  // Three saves ran but only two show a status; the silent one does not touch it. Each status ends
  // with an empty text that clears it.
  EXPECT_EQ(dialogs.status, (std::vector<std::wstring>{L"Saving...", L"", L"Saving...", L""}));
}

TEST_F(EditProjectFlowTest, TheSaveQuestionAnsweredEachWay) {
  // modified, named and writable prepare the project, while answer and dialogOk play the user. The
  // last three are expectations: result is the return value, asked whether a box appears, and
  // saved whether the target file exists afterwards.
  struct Case {
    const char* what;
    bool modified;
    bool named;
    int answer;
    bool dialogOk;
    bool writable;
    bool result;
    bool asked;
    bool saved;
  };
  // No lets the caller go on with nothing written. Yes does so only if the save goes through, so a
  // cancelled file dialog or a failed write ends like Cancel, with false and the changes still
  // there.
  const Case cases[] = {
      {"unmodified", false, true, ResultYes, true, true, true, false, false},
      {"yes", true, true, ResultYes, true, true, true, true, true},
      {"yes, named in the dialog", true, false, ResultYes, true, true, true, true, true},
      {"yes, dialog cancelled", true, false, ResultYes, false, true, false, true, false},
      {"yes, save fails", true, true, ResultYes, true, false, false, true, false},
      {"no", true, true, ResultNo, true, true, true, true, false},
      {"cancel", true, true, ResultCancel, true, true, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Destroys the service of the previous case; service() then builds a new one with an unnamed,
    // empty project.
    edit.reset();
    Edit::EditService& s = service();
    // Cases such as "no" and "cancel" end with the flag set, so it is put back before the next one
    // starts.
    undo->setModified(false);
    // The folder "missing" is never created, so a write into it fails without any change of
    // permissions.
    const fs::path target = c.writable ? install / "q.knp2" : install / "missing" / "q.knp2";
    // A file left by an earlier case would make the exists check true for a case that saves
    // nothing. Removing a path that is not there is no error.
    fs::remove(target);
    if (c.named) s.project.path = target.wstring();
    dialogs.ok = c.dialogOk;
    dialogs.save = [&](std::wstring& p) { p = target.wstring(); };
    if (c.modified) addObject(0, 0, 9);
    boxes.script = {c.answer};
    EXPECT_EQ(s.confirmSaveChanges(), c.result);
    const std::vector<std::string> texts = boxTexts();
    if (c.asked) {
      ASSERT_FALSE(texts.empty());
      EXPECT_EQ(texts[0], kSaveQuestion);
    } else {
      EXPECT_TRUE(texts.empty());
    }
    EXPECT_EQ(fs::exists(target), c.saved);
    // Declining to save does not clear the flag; only a file that was written does.
    EXPECT_EQ(undo->isModified(), c.modified && !c.saved);
    if (!c.writable) {
      // The question is the first box and the failure report the last, which is why this looks at
      // back().
      EXPECT_EQ(texts.back(), "プロジェクトの保存に失敗しました");  // shown at once
    }
    boxes.script.clear();
  }
}

TEST_F(EditProjectFlowTest, TheSaveQuestionIsAWarningWithCancelTheDefault) {
  Edit::EditService& s = service();
  addObject(0, 0, 9);
  boxes.script = {ResultCancel};
  // With Cancel as the default button, confirming the box unread neither saves nor discards
  // anything.
  EXPECT_FALSE(s.confirmSaveChanges());
  ASSERT_EQ(boxes.requests.size(), 1u);
  EXPECT_EQ(boxes.requests[0].caption, "Kinelo Cutlay2");
  EXPECT_EQ(boxes.requests[0].flags, 0x3u | 0x30 | 0x200 | 0x2000);  // no main window: task-modal
}

TEST_F(EditProjectFlowTest, OpeningAskedCancelledOrMissingKeepsTheProject) {
  Edit::EditService& s = service();
  // The two projects are told apart by where their object starts: 0 in the open one, 50 in this
  // file.
  const fs::path other = makeProjectFile("other.knp2", {50});
  addObject(0, 0, 9);
  // No answer is scripted because the missing file has to be reported before the question;
  // otherwise the user would settle their changes for an open that cannot happen.
  EXPECT_FALSE(s.loadProject((install / "none.knp2").wstring(), {.askSave = true, .adoptPath = true}));
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"指定のファイルが存在しません"});  // before any question
  boxes.script = {ResultCancel};
  EXPECT_FALSE(s.loadProject(other.wstring(), {.askSave = true, .adoptPath = true}));
  EXPECT_EQ(boxTexts(), std::vector<std::string>{kSaveQuestion});
  EXPECT_EQ(startsOfLayer0(), std::vector<int32_t>{0});
  EXPECT_TRUE(undo->isModified());

  // A failed save before opening keeps the project too.
  s.project.path = (install / "missing" / "p.knp2").wstring();
  // Yes starts a save into a folder that does not exist. Going on after its failure would lose the
  // very changes the user asked to keep.
  boxes.script = {ResultYes};
  EXPECT_FALSE(s.loadProject(other.wstring(), {.askSave = true, .adoptPath = true}));
  EXPECT_EQ(startsOfLayer0(), std::vector<int32_t>{0});

  // The project's path still cannot be written, so this load gets through only because No skips
  // the save.
  boxes.script = {ResultNo};
  EXPECT_TRUE(s.loadProject(other.wstring(), {.askSave = true, .adoptPath = true}));
  EXPECT_EQ(startsOfLayer0(), std::vector<int32_t>{50});
  EXPECT_FALSE(undo->isModified());
}

TEST_F(EditProjectFlowTest, OpeningAdoptsThePathAndListsIt) {
  Edit::EditService& s = service();
  // The last argument is the path recorded inside the file. It equals the real one here, so the
  // project does not count as moved.
  const fs::path file = makeProjectFile("a.knp2", {10, 30}, (install / "a.knp2").wstring());
  struct Listener : Event::EventInstance {
  } listener;
  std::vector<std::string> calls;
  events->projectLoadListeners.add(&listener, [&] {
    calls.push_back("first");
    throw System::Error("plug-in failed");
  });
  events->projectLoadListeners.add(&listener, [&] { calls.push_back("second"); });
  TestSupport::LogCapture log;
  // A throwing listener does not make the load fail: the result is true, and the path and the
  // history are set as usual.
  EXPECT_TRUE(s.loadProject(file.wstring(), {.adoptPath = true}));
  EXPECT_EQ(startsOfLayer0(), (std::vector<int32_t>{10, 30}));
  EXPECT_EQ(s.project.path, file.wstring());
  EXPECT_EQ(s.projectHistory.getPathList(), std::vector<std::wstring>{file.wstring()});
  EXPECT_EQ(dialogs.status, (std::vector<std::wstring>{L"Loading...", L""}));
  // Closing and then loading each call the listeners; the failing one stops the rest each time.
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "first"}));
  EXPECT_EQ(log.texts("INFO", "Edit::EditService::loadProject"),
            std::vector<std::string>{"load project file : " + file.string()});
  EXPECT_EQ(log.texts("INFO", "Edit::EditService::updateScene").back(), "set current scnene [Root](0)");
  EXPECT_FALSE(undo->isModified());
  EXPECT_EQ(undo->currentHistory(), s.currentScene);
}

TEST_F(EditProjectFlowTest, AProjectOnTheLastLayerWithATranslucentBackgroundAndABrokenNameComesBackWhole) {
  Edit::EditService& s = service();
  constexpr int32_t kLast = Edit::Scene::kLayerLimit - 1;
  // 128/255 is a value that an 8-bit channel holds exactly, while 0.5 falls between two steps; the
  // comparison after loading is for equality.
  s.currentScene->background = {0.0f, 0.0f, 1.0f, 128.0f / 255.0f};
  addObject(0, 0, 9);
  {
    // The scope has to close with this block, since a save inside an open update scope is refused.
    Edit::UpdateSection scope = s.beginEdit();
    scope.relayout = true;
    scope.scene->createObject(L"図形", kLast, 5, 50);
    scope.scene->layers[kLast]->layer->name = L"最後";
  }
  // The name contains line breaks, a section header and a key=value line. Written unescaped into a
  // line-based list, it would be read back as structure and not as one path.
  const fs::path file = install / "two\nlines\r\n[project]\r\n9=x.knp2";  // Linux allows any of it
  dialogs.save = [&](std::wstring& p) { p = file.wstring(); };
  ASSERT_TRUE(s.saveProjectOverwrite());
  s.projectHistory.save();

  // A second history object reads the saved list, so the path compared here comes from storage and
  // not from memory.
  Edit::ProjectHistory reread;
  reread.load();
  EXPECT_EQ(reread.getPathList(), std::vector<std::wstring>{file.wstring()});
  // Opens through the path that was read back; a name damaged on the way would find no file.
  ASSERT_TRUE(s.loadProject(reread.getPath(0), {.adoptPath = true}));
  const Edit::Scene& scene = *s.currentScene;
  EXPECT_EQ(scene.background, (std::array<float, 4>{0.0f, 0.0f, 1.0f, 128.0f / 255.0f}));
  ASSERT_EQ(scene.layerEntry(kLast).objects.size(), 1u);
  EXPECT_EQ(scene.layerEntry(kLast).objects[0]->start, 5);
  EXPECT_EQ(scene.layerEntry(kLast).layer->name, L"最後");
  EXPECT_EQ(startsOfLayer0(), std::vector<int32_t>{0});
  EXPECT_TRUE(notices().empty());
}

TEST_F(EditProjectFlowTest, ABackupKeepsOnlyTheFolderAndIsNotListed) {
  Edit::EditService& s = service();
  // Lies in the backup folder but records /work/proj/film.knp2 as the project's own path.
  const fs::path file = makeProjectFile("Backup/AutoBackup_2024-01-01_10-00-00-000.knp2", {5}, L"/work/proj/film.knp2");
  EXPECT_TRUE(s.loadProject(file.wstring(), {.askSave = true, .adoptPath = true, .fromBackup = true}));
  // Only the folder of the recorded path is kept. With the file name still in it, a plain save
  // would write the restored state over film.knp2 without asking.
  EXPECT_EQ(s.project.path, L"/work/proj/");
  EXPECT_TRUE(s.projectHistory.getPathList().empty());
  dialogs.ok = false;
  EXPECT_FALSE(s.saveProjectOverwrite());  // no file name: the dialog asks, in the old folder
  EXPECT_EQ(dialogs.pathShown, std::vector<std::wstring>{L"/work/proj/"});
}

TEST_F(EditProjectFlowTest, AFileThatCannotBeReadLeavesAnEmptyProjectWithoutItsName) {
  Edit::EditService& s = service();
  addObject(0, 0, 9);
  const fs::path broken = install / "broken.knp2";
  writeFile(broken, "[project]\r\n[scene.0]\r\nvideo.width=10\r\n");  // no scene id
  // Unlike a missing file or a cancelled question, this failure comes after the old project was
  // closed, so false does not mean that the old project is still open.
  EXPECT_FALSE(s.loadProject(broken.wstring(), {.adoptPath = true}));
  EXPECT_EQ(notices(), std::vector<std::string>{"プロジェクトの読み込みに失敗しました"});
  EXPECT_EQ(s.project.scenes.size(), 1u);
  EXPECT_EQ(objectCount(), 0u);
  EXPECT_EQ(s.project.path, L"");  // a later save cannot replace the broken file
  EXPECT_TRUE(s.projectHistory.getPathList().empty());
  EXPECT_EQ(readFile(broken), "[project]\r\n[scene.0]\r\nvideo.width=10\r\n");
}

TEST_F(EditProjectFlowTest, ClosingLeavesAFreshRootScene) {
  Edit::EditService& s = service();
  addObject(0, 0, 9);
  // With scene 4 current, closing has to return to scene 0 and drop the rest, not just empty the
  // scene in use.
  s.updateScene(4);
  s.project.path = L"/p/x.knp2";
  s.project.pluginData["plug"]["k"] = "v";
  s.closeProject();
  EXPECT_EQ(s.project.scenes.size(), 1u);
  EXPECT_EQ(s.currentScene->id, 0);
  EXPECT_EQ(objectCount(), 0u);
  EXPECT_EQ(s.project.path, L"");
  EXPECT_TRUE(s.project.pluginData.empty());
  EXPECT_FALSE(undo->isModified());
  // The old scenes are gone, so a history still pointing at one of them would leave undo without a
  // valid target.
  EXPECT_EQ(undo->currentHistory(), s.currentScene);
}

TEST_F(EditProjectFlowTest, CreatingAProjectAsksWithTheSceneDialog) {
  Edit::EditService& s = service();
  addObject(0, 0, 9);
  dialogs.ok = false;
  // The dialog comes before the old project is touched: on cancel its one object is still there.
  EXPECT_FALSE(s.createProject(1280, 720, 60, 1, 44100, {0, 0, 0, 0}));
  EXPECT_EQ(objectCount(), 1u);
  ASSERT_EQ(dialogs.sceneShown.size(), 1u);
  EXPECT_FALSE(dialogs.sceneShown[0].hasName);
  EXPECT_EQ(dialogs.sceneShown[0].video.width, 1280);
  EXPECT_EQ(dialogs.sceneShown[0].output.width, 0);
  EXPECT_TRUE(dialogs.sceneShown[0].output.audio);
  EXPECT_EQ(dialogs.titles[0], L"プロジェクトを新規作成");

  dialogs.ok = true;
  // What the dialog returns wins over the arguments: height 480 replaces 720, while the width of
  // 1280, which it leaves alone, goes through.
  dialogs.scene = [](Edit::SceneDialogValues& v) {
    v.video.height = 480;
    v.output = {L"", 640, 360, false};
  };
  EXPECT_TRUE(s.createProject(1280, 720, 60, 1, 44100, {1, 0, 0, 1}));
  EXPECT_EQ(objectCount(), 0u);
  const Edit::Scene& root = *s.currentScene;
  EXPECT_EQ(root.width, 1280);
  EXPECT_EQ(root.height, 480);
  EXPECT_EQ(root.videoRate, 60);
  EXPECT_EQ(root.audioRate, 44100);
  EXPECT_EQ(root.background[0], 1.0f);
  EXPECT_EQ(root.outputWidth, 640);
  EXPECT_FALSE(root.outputAudio);
  EXPECT_FALSE(undo->isModified());
  EXPECT_TRUE(s.backupHistory.timer.isSet());
}

TEST_F(EditProjectFlowTest, SaveAsToTheSamePathOpensNoScope) {
  Edit::EditService& s = service();
  const std::wstring path = (install / "same.knp2").wstring();
  s.project.path = path;
  // The counter goes up with each update scope. Saving to the path the project already has must
  // leave it as it is; a new path needs one scope to change the project, hence before + 1.
  const uint64_t before = Edit::EditService::editCounter();
  EXPECT_TRUE(s.saveProjectAs());
  EXPECT_EQ(Edit::EditService::editCounter(), before);
  EXPECT_EQ(dialogs.pathShown, std::vector<std::wstring>{path});
  EXPECT_EQ(dialogs.filtersShown, std::vector<std::wstring>{L"ProjectFile (*.knp2)|*.knp2|AllFile (*.*)|*.*|"});
  dialogs.save = [this](std::wstring& p) { p = (install / "other.knp2").wstring(); };
  EXPECT_TRUE(s.saveProjectAs());
  EXPECT_EQ(Edit::EditService::editCounter(), before + 1);
  EXPECT_EQ(s.project.path, (install / "other.knp2").wstring());
  // The latest save stands first; the earlier path moves down instead of being replaced.
  EXPECT_EQ(s.projectHistory.getPathList(), (std::vector<std::wstring>{(install / "other.knp2").wstring(), path}));
  // The file records its own new location, so the project has to take the new path before it is
  // written; with the old one inside, the next load would treat it as moved.
  EXPECT_NE(readFile(install / "other.knp2").find("file=" + (install / "other.knp2").string()), std::string::npos);
}

TEST_F(EditProjectFlowTest, FailedSavesReportFailure) {
  Edit::EditService& s = service();
  addObject(0, 0, 9);
  const std::wstring nowhere = (install / "missing" / "x.knp2").wstring();
  EXPECT_FALSE(s.saveProject(nowhere, false));
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"プロジェクトの保存に失敗しました"});  // at once
  EXPECT_TRUE(undo->isModified());
  EXPECT_TRUE(s.projectHistory.getPathList().empty());
  // The status text is cleared on the failure path as well, or "Saving..." would stay up.
  EXPECT_EQ(dialogs.status.back(), L"");
  // The second argument makes the save silent: its failure is posted as a notice and no box
  // interrupts the user.
  EXPECT_FALSE(s.saveProject(nowhere, true));
  EXPECT_TRUE(boxTexts().empty());
  EXPECT_EQ(notices(), std::vector<std::string>{"プロジェクトの保存に失敗しました"});  // posted
  // Inside an update scope nothing is written.
  {
    // The target folder is writable, so it is the open scope that makes this save fail.
    Edit::UpdateSection scope = s.beginEdit();
    EXPECT_FALSE(s.saveProject((install / "inside.knp2").wstring(), true));
  }
  EXPECT_FALSE(fs::exists(install / "inside.knp2"));
}

// An effect with a file item, so that a moved project asks to rebase it.
class FileEffect : public ProjectTest::TestEffect {
 public:
  explicit FileEffect(const ProjectTest::EffectSpec& s) : TestEffect(s) {}
  // Objects are built from the registered prototype through create(). Inherited unchanged, it
  // would not return a FileEffect, and the reference cast in the test below would throw.
  std::shared_ptr<Effect::EffectBase> create() const override { return std::make_shared<FileEffect>(spec); }
  // Joins items when constructed, after the entry the base class put there, so it is found at
  // index 1.
  Effect::EffectItemFile file{items, L"ファイル", L"", L"All\0*.*\0"};
};

TEST_F(EditProjectFlowTest, TheRebaseQuestionInsideTheLoadHoldsBackHandOffsAndBackups) {
  // Registered before the project is built or loaded, since both create the effect by this name.
  registry.prototypes[L"画像ファイル"] =
      std::make_shared<FileEffect>(ProjectTest::EffectSpec{L"画像ファイル", 1, 1, 1});
  const fs::path moved = install / "new" / "p.knp2";
  {
    Edit::Project p;
    Edit::Scene& root = *p.findOrCreateScene(0);
    auto& o = root.createObject(L"画像ファイル", 0, 0, 9);
    dynamic_cast<FileEffect&>(*o->effects[0]).file.path = L"/old/place/media.png";
    root.relayoutObjects();
    // The recorded path differs from the place the file is written to, and this mismatch is what
    // makes the load ask about rebasing.
    p.path = L"/old/place/p.knp2";
    fs::create_directories(moved.parent_path());
    Edit::Project::writeProjectFile(p, moved.wstring());
  }
  Edit::EditService& s = service();
  s.AutoBackupInterval = 1;
  s.backupHistory.restartTimer();
  // Already past the interval of 1, so a single timer call is enough to start a backup. It is set
  // after restartTimer, so that the restart cannot change it again.
  s.backupHistory.minutes = 5;
  std::vector<Event::EventCommandType> ran;
  onHandOff = [&](Event::EventCommandType c, intptr_t) { ran.push_back(c); };
  bool asked = false;
  boxes.onShow = [&](const Dialog::MessageBoxRequest& r) {
    // rfind with position 0 tests for a prefix; other boxes pass without setting asked.
    if (r.text.rfind("プロジェクトファイルのパスが変更されています。", 0) != 0) return;
    asked = true;
    // What the question's loop would run meanwhile.
    Event::HandOffQueue::instance().post(Event::EventCommandType::WaveformLoaded, 0);
    // A modal box runs its own message loop, so hand-offs and timer calls can arrive while the
    // project is half loaded. The test box has no such loop, so both are triggered by hand.
    receiver.drain();
    System::Timer::timerProc(s.backupHistory.timer.id());
  };
  EXPECT_TRUE(s.loadProject(moved.wstring(), {.adoptPath = true}));
  EXPECT_TRUE(asked);
  // The drain inside the question must deliver nothing, and the one after the load delivers the
  // same command: it is put off, not dropped.
  EXPECT_TRUE(ran.empty());
  EXPECT_TRUE(fs::is_empty(backupFolder));
  receiver.drain();
  EXPECT_EQ(ran, std::vector<Event::EventCommandType>{Event::EventCommandType::WaveformLoaded});
  const auto& loaded = s.currentScene->layerEntry(0).objects;
  ASSERT_EQ(loaded.size(), 1u);
  // The old project folder is replaced by the new one, /old/place/media.png becoming
  // new/media.png. The test creates no such file, so the path is rebased without the media being
  // there.
  EXPECT_EQ(std::wstring(loaded[0]->effects[0]->items[1]->getFilePath()), (install / "new" / "media.png").wstring());
  System::Timer::timerProc(s.backupHistory.timer.id());  // the held-back backup comes now
  EXPECT_FALSE(fs::is_empty(backupFolder));
}

}  // namespace
