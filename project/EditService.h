#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/EventService.h"
#include "foundation/Singleton.h"
#include "project/EditHooks.h"
#include "project/EditSettings.h"
#include "project/FileHistory.h"
#include "project/ModelLock.h"
#include "project/ObjectClipboard.h"
#include "project/Project.h"
#include "project/ReadSection.h"
#include "project/UpdateSection.h"

namespace Effect {
class EffectBase;
}
namespace Undo {
class UndoService;
}
namespace Window {
class WindowMouse;
}

namespace Edit {

class Object;
class Scene;

// The process-wide service that owns the open project and what the editing commands share: the
// current scene, the model lock, the "Edit" options, the recent-project and backup lists. Every
// change and every read of the model opens its scope through it. It decides which project a run
// starts with and keeps the work through crashes and restarts (the recovery, restart and resume
// files in "%AppData%").
// Threads: the UI thread makes every change (inside beginEdit's scope), moves the cursor, changes
// the selection and runs the project flow; any thread opens read scopes and looks scenes up inside
// them.
class EditService : public Event::EventInstance, public EditSettings {
 public:
  // Command-line option keys of parseCommandLine.
  enum CommandLineKey : int32_t { ProjectFileOption = 1, RestartOption = 2, RecoveredOption = 3 };
  using CommandLine = std::map<int32_t, std::wstring>;

  // Builds the histories (loaded at once), subscribes to application begin and end, fills the
  // application's exit hooks and event command 13, and opens the empty project's root scene.
  EditService();
  // Writes the "Edit" options and the project history; stops the backup timer.
  ~EditService();
  EditService(const EditService&) = delete;
  EditService& operator=(const EditService&) = delete;

  static EditService* instance() { return System::Singleton<EditService>::instance(); }
  // Throws when the service does not exist.
  static EditService& get() { return System::Singleton<EditService>::get(); }

  // ---- command menus ----
  // Appends "切り取り", "コピー", "貼り付け" (at the cursor), "削除" and "複製"; greyed without
  // targets (paste: with an empty clipboard).
  void updateCutMenu(CommandMenu& menu);
  // Appends "グループ化" (at least two selected) and "グループ解除" (every target grouped).
  void updateGroupMenu(CommandMenu& menu);
  // Whether the entries that add or delete a section point at the cursor act on some target. A
  // point is deleted only where one lies exactly on the cursor.
  bool canCreateSectionAtCursor() const;
  bool canDeleteSectionAtCursor() const;
  // The enable tests of the command menus, read without allocating. Targets: the selected objects,
  // or with none selected the focus object when it lies on a layer.
  bool hasTargets() const;
  bool hasObjectClipboard() const { return !objectClipboard.objects.empty(); }
  // Two or more selected objects (a lone focus object does not count).
  bool hasMultipleSelection() const;
  // Every target is in a group (and there is one).
  bool areTargetsGrouped() const;
  // Some target has start < cursor <= end.
  bool canSplitAtCursor() const;

  // ---- scopes and lookups ----
  // The prologue of every command: raises the edit counter, stops playback and opens the update
  // scope on the current scene.
  UpdateSection beginEdit();
  // A read scope on the current scene, from any thread.
  ReadSection getReadSection();

  std::shared_ptr<Scene> findScene(int32_t id) const { return project.findScene(id); }
  // The scene (the project keeps it alive), or the program's logic error "invalid scene index".
  Scene* findSceneOrThrow(int32_t id) const;
  // The scene's name; empty for an id not in the project.
  std::wstring getSceneName(int32_t id) const;
  std::wstring getSceneDisplayName(int32_t id) const;
  // The current scene's layer name when set, else the default name.
  std::wstring getLayerName(int32_t index) const;

  // Raised before every update scope a command opens; the automatic backup compares it.
  static uint64_t editCounter();

  // ---- focus and selection (current scene, no scope, no undo) ----
  // Stores a different focus object and tells the focus-object listeners.
  void setFocusObject(const std::shared_ptr<Object>& object);
  // Shows point index of the focus object in the settings panel, unless it shows it already.
  void setFocusObjectSection(const std::shared_ptr<Object>& object, int32_t index);
  // False when already selected. An object on a locked layer is not added, but true is returned
  // (and the listeners are told) all the same.
  bool selectObject(const std::shared_ptr<Object>& object, bool notify);
  void clearSelection(bool notify);
  // A Ctrl click (not a double click) on a selected object marks it for toggling off.
  void setSelectionFocusByCtrl(const std::shared_ptr<Object>& object);
  // A click on an object in a view: selects it (with its group when asked) and makes the control
  // the holder of Ctrl when no control holds a key.
  void clickSelectObject(Window::WindowMouse* control, const std::shared_ptr<Object>& object, bool withGroup);
  // A control's key hold ended: toggles the Ctrl-clicked object off, or clears the selection once the
  // keyboard focus has gone elsewhere.
  void holdSelection(Window::WindowMouse* control);

  // ---- cursor ----
  // The cursor of the current scene, clamped to its frames, without a scope or undo; listeners of
  // list 0 hear of it. Leaving the focus object's frames focuses the object under the cursor on the
  // same layer (list 3) when "MoveFrameFollowFocusObject" is on.
  void setCursorFrame(int32_t frame);
  // The cursor layer of the current scene, clamped to its layer entries, without a scope or undo;
  // listeners of list 4 hear of a change. False when it stays where it is.
  bool setCursorLayer(int32_t layer);
  // A custom move: "<n>f" moves n frames, "<n>" or "<n>.<m>" that many seconds; direction +1 or -1.
  // Any other text, or a number out of range, does nothing.
  void moveCursorByText(const std::wstring& text, int32_t direction);

  // ---- project flow ----
  // Asks with the scene dialog; on OK replaces the project by a new one with those settings.
  bool createProject(int32_t width, int32_t height, int32_t rate, int32_t scale, int32_t audioRate,
                     const std::array<float, 4>& background);
  // A new empty project with its root scene; the modified flag is cleared.
  void closeProject();
  struct LoadOptions {
    bool askSave = false;     // ask first about unsaved changes
    bool adoptPath = false;   // the opened file becomes the project's path (moved effect-item files are rebased)
    bool fromBackup = false;  // keep only the stored folder, so that the next save asks for a name
  };
  // Opens a project file. A file that cannot be read leaves an empty project.
  bool loadProject(const std::wstring& path, LoadOptions options);
  // Writes the project. Silent saves (backups, recovery, restart, resume) set no status text and
  // leave the modified flag and the project history alone. False when the file could not be written
  // (the failure is shown at once, or posted for a silent save) or the save was refused because an
  // update scope is open on this thread.
  bool saveProject(const std::wstring& path, bool silent);
  bool saveProjectAs();
  // Saves under the project's path, or asks for one when it has no file name.
  bool saveProjectOverwrite();
  // True when the caller may discard the project: nothing unsaved, saved now, or not wanted. False
  // on Cancel and when the asked-for save failed.
  bool confirmSaveChanges();

  // ---- scenes ----
  // Makes the scene the edited one (created when missing), optionally recording the switch. The
  // caller holds an update scope and notifies the scene change.
  void selectScene(int32_t id, bool pushHistory);
  void updateScene(int32_t id);
  void renameScene(int32_t id);
  void openSceneSetting(int32_t id);
  void settingScene(int32_t id, const std::wstring& name, const VideoSetting& video, int32_t audioRate,
                    const OutputSetting& output);
  bool createSceneFromCurrent(int32_t before);
  bool createScene(const std::wstring& name, int32_t width, int32_t height, int32_t rate, int32_t scale,
                   int32_t audioRate, const std::array<float, 4>& background, int32_t before);
  void duplicateScene(int32_t id);
  // Asks first when the scene holds any object; the root scene is never deleted. No undo.
  void deleteScene(int32_t id);
  void copyScene(int32_t id);
  void pasteScene(int32_t before);
  void selectSceneOfEffect(const Object& object);
  void selectSceneOfItem(Effect::EffectBase& effect);
  void selectNextScene();
  void selectPreviousScene();
  bool loadScene(const std::wstring& path, int32_t before);
  bool loadCuoScene(const std::wstring& path);
  bool saveScene(int32_t id);
  // The scenes in display order but the root and the displayed one.
  std::vector<std::shared_ptr<Scene>> collectReferableScenes() const;
  // A movie dropped on the timeline or the preview: the current scene takes its picture size, rate
  // and sample rate. Any other file, or one the input service cannot open, changes nothing. No undo.
  void updateSceneSetting(const std::wstring& path);
  // Whether a drop of that many files on the timeline or the preview first adjusts the scene to the
  // file ("AdjustSceneByDropFile"): one file, on a scene that is still empty.
  bool shouldAdjustSceneByDropFile(size_t droppedFiles) const;

  // ---- application begin, recovery and restart ----
  // The process's arguments after the program's own: "-restart" and the last "*.knp2" path.
  static CommandLine parseCommandLine();
  static CommandLine parseCommandLine(const std::vector<std::wstring>& arguments);
  // The arguments parseCommandLine reads; by default the process's own (an embedding host or a
  // test gives others). An empty list restores the default.
  static void setCommandLine(std::vector<std::wstring> arguments);
  // The application-begin listener: restores a crashed, restarted or resumed project, or opens the
  // command line's, or starts a new one; then applies the history limits and starts the backups.
  void applicationBegin();
  // The exception backup: sets the abort flag, writes "%Backup%/ExceptionBackup_<time>.knp2" and
  // copies it to "%AppData%/recover.knp2"; the resume file goes.
  void applicationRecovery();
  // Saves "%AppData%/restart.knp2" and, when that worked, restarts the program (which ends the
  // message loop). A failed save or start leaves the program running with its project.
  bool restartApplication();
  // The limits of both lists from the options (clamped to 0..100), trimmed at once.
  void applyHistoryLimits();

  static std::wstring recoverFilePath();
  static std::wstring restartFilePath();
  static std::wstring resumeFilePath();

  // Starts the program anew and ends the message loop; System::Application::restart unless a test
  // replaces it.
  std::function<bool()> restartProcess;

  Undo::UndoService* undoService;
  Project project;
  ObjectClipboard objectClipboard;  // the copies of copyObject and the cut commands
  ProjectHistory projectHistory;
  BackupHistory backupHistory{*this};
  std::shared_ptr<Scene> currentScene;  // changed only inside an update scope
  ModelLock modelLock;

 private:
  // The application-end listener: stops the backups and writes the resume file when asked for.
  void applicationEnd();
  // A termination signal: the modified project goes to the recovery file, without a question.
  void saveRecoveryFile();
  // Opens a file of the application's own (recovery, restart, resume) as a modified project.
  bool restoreProject(const std::wstring& path);
  // Calls the project-load or project-save listeners until the first one fails (that failure ends
  // the calls and is dropped).
  void fireProjectListeners(const Event::ListenerList<>& list);
  void setStatusText(const wchar_t* text);
  void logCurrentScene();
  bool isModified() const;
  void setModified(bool modified);
  // Reads a new scene with the reader inside an update scope and shows it; a failure removes it again
  // and posts the notice.
  bool loadSceneInto(const char* place, const std::function<void(Scene& scene)>& read);
  // Switches to a scene of the history at index n (0 = newest), without recording the switch.
  bool moveInSceneHistory(size_t n, const char* text, const char* place);
};

// The base of user-interface components that edit the model: it gives them the edit service, which
// must exist while they do.
class EditInstance {
 protected:
  EditInstance() : editService(&EditService::get()) {}
  ~EditInstance() = default;

  EditService* editService;
};

}  // namespace Edit
