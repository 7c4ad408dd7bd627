#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "effect/EffectService.h"
#include "foundation/IniFile.h"
#include "plugin/InputService.h"
#include "ui/window/WindowMenuManager.h"

namespace Edit {
class EditService;
class Object;
class Scene;
struct RenderVideoDisplay;
}  // namespace Edit
namespace Render {
class RenderService;
}
namespace Plugin {
class CommonPluginService;
struct CommonMenuHandle;
}  // namespace Plugin

namespace Menu {

// Fills one top menu of the main menu bar. build appends the items in table order, each with its
// command and its default key registered with the shortcut manager; it runs at start-up and again
// after every language change, on the same object. UI thread only.
class MenuBase {
 public:
  explicit MenuBase(Window::WindowMenu& target) : target(&target) {}
  virtual ~MenuBase() = default;
  MenuBase(const MenuBase&) = delete;
  MenuBase& operator=(const MenuBase&) = delete;

  virtual void build() = 0;

  Window::WindowMenu* target;
};

// "ファイル": the project's life cycle.
class FileMenu final : public MenuBase {
 public:
  using MenuBase::MenuBase;
  void build() override;
};

// "編集": cursor moves, object and selection commands, media nudges, the text command, layer and
// scene commands, the general plug-ins' entries ("プラグイン", when they registered any), undo and
// redo, and the cache.
class EditMenu final : public MenuBase {
 public:
  // A frame-range selection; -1 ends are unset.
  struct FrameRange {
    int32_t start = -1;
    int32_t end = -1;
    bool operator==(const FrameRange&) const = default;
  };
  // The text setting window as the text command reaches it; the window fills it while it exists.
  struct ObjectTextEditor {
    std::function<bool(Edit::Object& object)> findTextItem;  // whether the object has a text to edit
    std::function<bool()> isHidden;
    std::function<void()> show;
    // The edit control's caret shown and blinking, the keyboard focus and the input method moved to
    // it, and a repaint.
    std::function<void()> focusEditControl;
  };

  using MenuBase::MenuBase;
  void build() override;

  static ObjectTextEditor& textEditor();

  // The range after "現在のフレームを選択開始フレームにする" / "...終了フレームにする" at the cursor.
  static FrameRange rangeStartAt(FrameRange range, int32_t cursor, int32_t lastFrame);
  static FrameRange rangeEndAt(FrameRange range, int32_t cursor);
  // The current scene's range set from the cursor, or cleared; the time gauge and the frame-range
  // listeners hear of a change only.
  static void setRangeStartAtCursor();
  static void setRangeEndAtCursor();
  static void clearRange();
  // The object on the cursor frame of the first layer that has one, counting on from the layer
  // after the focus object's when that lies on the cursor frame; null when no layer has one.
  static std::shared_ptr<Edit::Object> findFocusCycleObject(const Edit::Scene& scene);
  static void cycleFocusAtCursor();
  // The next (direction 1) or previous (-1) object of the focus object's layer, or null.
  static std::shared_ptr<Edit::Object> findNeighbour(const Edit::Scene& scene, int32_t direction);
  // It becomes the focus object and the cursor moves to its start.
  static void focusNeighbour(int32_t direction);
  // "テキストを編集": the one selected object, else the focus object, becomes the focus object and
  // its text is edited in the text setting window. Two or more selected objects change nothing; an
  // object without a text only loses the selection.
  static void editObjectText();
};

// "表示": the window list, the zoom of the edit preview and of the timeline, the display aids and
// playback. Its check conditions read the render service's display switches through the menu.
class DisplayMenu final : public MenuBase {
 public:
  explicit DisplayMenu(Window::WindowMenu& target);
  void build() override;

  // The zoom presets of a "PreviewZoom" value in their order: parts that are not numbers and
  // negative ones left out; 0 stands for fitting the window.
  static std::vector<int32_t> parseZoomList(const System::IniFile::VALUE& value);
  // One step of the preview's zoom in (x 1.1) or out (x 0.9), rounded, within 10..4000.
  static int32_t zoomStep(int32_t zoom, bool in);

  Edit::EditService* editService;
  Render::RenderService* renderService;

 private:
  bool renderSwitch(int32_t Edit::RenderVideoDisplay::*value) const;
};

// "設定": the settings pages (those still to come greyed) and the plug-ins' own settings.
class SettingMenu final : public MenuBase {
 public:
  using MenuBase::MenuBase;
  void build() override;
};
// "その他": the information lists of what is loaded, the data folders in the file manager, the
// web site and the version box. None of its items has a shortcut.
class EtcMenu final : public MenuBase {
 public:
  using Rows = std::vector<std::vector<std::wstring>>;
  struct PluginGroups {
    std::vector<Plugin::InputService::PluginInfo> input, output, filter, scriptModule, common;
  };

  using MenuBase::MenuBase;
  void build() override;

  // The rows of "プラグイン情報": name, information and kind text, in the order input, output,
  // filter plug-ins, script modules, general plug-ins; entries without information left out.
  static Rows pluginRows(const PluginGroups& groups);
  // The rows of "スクリプト情報" from the registry's list of the script folder's files.
  static Rows scriptRows(const std::vector<Effect::EffectService::ScriptFileInfo>& scripts);
};

// A sub-menu listing one registry of the general plug-ins' menu entries, only when it has entries;
// built once, each entry registered with the shortcut manager without a key.
using CommonPluginRegistry =
    const std::vector<std::unique_ptr<Plugin::CommonMenuHandle>>& (Plugin::CommonPluginService::*)() const;
using CommonPluginRunner = void (Plugin::CommonPluginService::*)(int32_t index);
void addCommonPluginMenu(Window::WindowMenu& menu, const wchar_t* text, CommonPluginRegistry registry,
                         CommonPluginRunner run);
// The general plug-ins' "インポート" and "エクスポート" sub-menus (each only when it has entries).
void addCommonPluginImportExport(Window::WindowMenu& menu);

// The five main menus, made and built in bar order right after the window components exist, and
// rebuilt in the same order after a language change. Needs the window service's menu bar.
class MainMenus {
 public:
  MainMenus();
  MainMenus(const MainMenus&) = delete;
  MainMenus& operator=(const MainMenus&) = delete;

  // Builds the five menus again in order.
  void build();
  // After a language change: the bar emptied and retitled, the five builds, the layout, playback
  // stopped and one update scope that refreshes every window.
  void rebuild();

  FileMenu file;
  EditMenu edit;
  DisplayMenu display;
  SettingMenu setting;
  EtcMenu etc;
};

}  // namespace Menu
