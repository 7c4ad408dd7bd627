// "表示": the window list, the zoom of the edit preview and of the timeline, the display aids and
// playback.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "foundation/NumberText.h"
#include "project/EditCommandAttributes.h"
#include "project/EditService.h"
#include "project/Scene.h"
#include "render/RenderService.h"
#include "ui/menu/MainMenus.h"
#include "ui/preview/PreviewEditComponent.h"
#include "ui/timeline/EditComponent.h"
#include "ui/window/WindowService.h"

namespace Menu {

namespace {

constexpr wchar_t kScenePreviewTitle[] = L"シーン再生";
constexpr char kExplorerPrefix[] = "Window.explorer";

// Looks the window up by title on each call, so menu callbacks can hold a string instead of a
// pointer that might outlive its window. Gives null when there is no window service or no client
// of that title, and callers have to check for it.
Window::WindowClient* clientOf(const std::wstring& title) {
  const Window::WindowService* windows = Window::WindowService::instance();
  const Window::WindowService::WindowClientReference* reference = windows ? windows->findClient(title) : nullptr;
  return reference ? reference->client : nullptr;
}

// A window that does not exist counts as not shown, so its menu check is off and scene playback
// does not start.
bool isShown(const Window::WindowClient* client) { return client && !client->hidden(); }

void addWindowItem(Window::WindowMenu& menu, Window::WindowClient& client, bool explorer) {
  // Two titles are in play: title() is the key the callbacks capture by value for clientOf, while
  // getTitle() supplies the visible label.
  const std::wstring title = client.title();
  Window::MenuItem item = menu.insertItem(client.getTitle().c_str(), [title] {
    if (Window::WindowClient* current = clientOf(title)) Window::WindowService::get().switchClientVisible(current);
  });
  if (explorer) {
    // The explorer's title follows its folder.
    item.manager->labelMap.insert(item.id, [title] {
      const Window::WindowClient* current = clientOf(title);
      // Falls back to the lookup title when the window can no longer be found.
      return current ? current->getTitle() : title;
    });
  }
  item.setCheckCondition([title] { return isShown(clientOf(title)); }).setShortcut(0);
}

Component::PreviewEditComponent* editPreview() { return Component::PreviewEditComponent::instance(); }

void setPreviewZoom(int32_t zoom) {
  if (Component::PreviewEditComponent* preview = editPreview()) preview->picture().setZoom(zoom);
}

void stepPreviewZoom(bool in) {
  Component::PreviewEditComponent* preview = editPreview();
  if (!preview) return;
  Component::PreviewControl& picture = preview->picture();
  // A stored zoom of 0 means fitted to the window and cannot be scaled, so the step starts from
  // the zoom the fit currently gives: at a fit zoom of 62, zooming in sets 68 and ends the
  // fitting.
  picture.setZoom(DisplayMenu::zoomStep(picture.zoom() != 0 ? picture.zoom() : picture.getFitZoom(), in));
}

void stepTimelineZoom(int32_t steps) {
  Component::EditComponent* timeline = Component::EditComponent::instance();
  const Edit::EditService* edit = Edit::EditService::instance();
  if (!timeline || !edit || !edit->currentScene) return;
  const Edit::Scene& scene = *edit->currentScene;
  // The step is computed from the scene's present zoom and applied around the cursor frame.
  // Without a current scene there is neither value, hence the return above.
  timeline->setZoomAtFrame(Edit::FrameZoom(Edit::FrameZoom::stepZoom(scene.zoom.value, steps)), scene.cursorFrame,
                           false);
}

void stepLayerHeight(int32_t steps) {
  if (Component::EditComponent* timeline = Component::EditComponent::instance()) timeline->stepLayerHeight(steps);
}

// The timeline's tempo grid and waveforms: the option flipped and the timeline repainted.
void flipTimelineOption(void (*command)(int32_t&, bool), int32_t Component::EditComponent::*option) {
  Component::EditComponent* timeline = Component::EditComponent::instance();
  if (!timeline) return;
  // The command gets the option by reference together with its new state: 0 asks for true, any
  // other value for false. The repaint follows, so it already sees the changed option.
  command(timeline->*option, timeline->*option == 0);
  timeline->refreshAll();
}

bool timelineOption(int32_t Component::EditComponent::*option) {
  const Component::EditComponent* timeline = Component::EditComponent::instance();
  return timeline && timeline->*option != 0;
}

// Stops or starts depending on whether the player is running. toStart matters only when stopping,
// type and fillFirst only when starting; a running playback is stopped whatever type was asked
// for.
void togglePlayback(Render::RenderTaskType type, bool toStart, bool fillFirst) {
  Render::RenderService* render = Render::RenderService::instance();
  if (!render) return;
  Render::MoviePlayer& player = render->player;
  if (player.isPlaying()) {
    player.stop(toStart);
  } else {
    player.play(type, fillFirst);
  }
}

// The edit preview's keys: the scene preview first when its option asks for it and it is shown.
void playPreview(bool toStart, bool fillFirst) {
  const Component::PreviewEditComponent* preview = editPreview();
  // The scene preview takes over only if the edit preview component exists, since the option is
  // read from it, but the edit preview itself may be hidden. With the option set and the scene
  // preview not shown, the key falls through to edit playback.
  if (preview && preview->ShortcutScenePlaybackPriority != 0 && isShown(clientOf(kScenePreviewTitle))) {
    togglePlayback(Render::RenderTaskType::ScenePlayback, toStart, fillFirst);
    return;
  }
  // A hidden edit preview ignores the key altogether, so it does not stop a running playback
  // either.
  if (!preview || preview->isHidden()) return;
  togglePlayback(Render::RenderTaskType::EditPlayback, toStart, fillFirst);
}

void playScene(bool toStart, bool fillFirst) {
  if (!isShown(clientOf(kScenePreviewTitle))) return;
  togglePlayback(Render::RenderTaskType::ScenePlayback, toStart, fillFirst);
}

}  // namespace

DisplayMenu::DisplayMenu(Window::WindowMenu& target)
    : MenuBase(target), editService(Edit::EditService::instance()), renderService(Render::RenderService::instance()) {}

std::vector<int32_t> DisplayMenu::parseZoomList(const System::IniFile::VALUE& value) {
  std::vector<int32_t> zooms;
  for (const System::IniFile::VALUE& part : value.split(",")) {
    // A part that is not a number reads as -1, so it gives no item either.
    const int32_t zoom = System::NumberText::parseInt32(part.text.c_str()).value_or(-1);
    // Zero is kept because it stands for the window-size entry; negative numbers are dropped.
    // "50,abc,-3,0,100" gives 50, 0 and 100, in that order.
    if (zoom >= 0) zooms.push_back(zoom);
  }
  return zooms;
}

int32_t DisplayMenu::zoomStep(int32_t zoom, bool in) {
  // Steps are relative to the present zoom, so in and out do not cancel exactly: 100 goes in to
  // 110, and 110 goes out to 99.
  const float scaled = static_cast<float>(zoom) * (in ? 1.1f : 0.9f);
  // The limits hold for any starting value: 10 zoomed out would be 9 and stays 10, while 3900
  // zoomed in would be 4290 and becomes 4000.
  return std::clamp(static_cast<int32_t>(std::lround(scaled)), 10, 4000);
}

// The member pointer picks the switch, so one function serves the check marks and the toggles
// alike. Without a render service each switch reads as off.
bool DisplayMenu::renderSwitch(int32_t Edit::RenderVideoDisplay::*value) const {
  return renderService && renderService->videoWorker.settings.values.*value != 0;
}

void DisplayMenu::build() {
  Window::WindowMenu& menu = *target;
  // The media explorers go to their own sub-menu, made even when there is none.
  const auto isExplorer = [](const Window::WindowClient& client) {
    // Compares only the prefix, so a section name with something after it, such as a number, still
    // counts as an explorer.
    return std::strncmp(client.settingsSection(), kExplorerPrefix, std::strlen(kExplorerPrefix)) == 0;
  };
  // One snapshot feeds both loops below, so ordinary windows and explorers each keep the service's
  // order although they land in different menus.
  const std::vector<Window::WindowClient*> clients = Window::WindowService::get().clientsInOrder();
  for (Window::WindowClient* client : clients) {
    if (!isExplorer(*client)) addWindowItem(menu, *client, false);
  }
  Window::WindowMenu explorers = menu.insertSubMenu(L"メディアエクスプローラー");
  for (Window::WindowClient* client : clients) {
    if (isExplorer(*client)) addWindowItem(explorers, *client, true);
  }
  menu.insertSeparator();

  Window::WindowMenu zoom = menu.insertSubMenu(L"プレビュー編集の拡大表示");
  Setting::SettingService& settings = Setting::SettingService::get();
  // The list is read while the menu is built; a later change of the setting does not alter the
  // items already made.
  for (const int32_t value : parseZoomList(settings.systemConf.getOrAddValue("Config", "PreviewZoom"))) {
    // Room enough for any int32_t: the longest text, "2147483647%", has 11 characters.
    wchar_t text[32];
    if (value == 0) {
      std::swprintf(text, 32, L"WindowSize");
    } else {
      std::swprintf(text, 32, L"%d%%", value);
    }
    // The value is captured by copy, as the loop variable is gone when the item is chosen.
    zoom.insertItem(text, [value] { setPreviewZoom(value); }).setShortcut(0);
  }
  zoom.insertSeparator();
  zoom.insertItem(L"ズームイン", [] { stepPreviewZoom(true); }).setShortcut(0x6B);
  zoom.insertItem(L"ズームアウト", [] { stepPreviewZoom(false); }).setShortcut(0x6D);

  Window::WindowMenu layer = menu.insertSubMenu(L"レイヤー編集の拡大表示");
  layer.insertItem(L"ズームイン(レイヤー)", [] { stepTimelineZoom(1); }).setShortcut(0xDE);
  layer.insertItem(L"ズームアウト(レイヤー)", [] { stepTimelineZoom(-1); }).setShortcut(0xDC);
  layer.insertSeparator();
  layer.insertItem(L"レイヤーの縦幅を大きく", [] { stepLayerHeight(1); }).setShortcut(0x40DE);
  layer.insertItem(L"レイヤーの縦幅を小さく", [] { stepLayerHeight(-1); }).setShortcut(0x40DC);
  menu.insertSeparator();

  using Timeline = Component::EditComponent;
  menu.insertItem(L"グリッド(BPM)の表示",
                  [] { flipTimelineOption(Edit::EditCommand::setTempoGrid, &Timeline::TempoGrid); })
      .setCheckCondition([] { return timelineOption(&Timeline::TempoGrid); })
      .setShortcut(0);
  using Display = Edit::RenderVideoDisplay;
  // Makes an item that toggles one render switch. The menu reference is used only while building;
  // the stored callbacks hold this, so the DisplayMenu object has to live as long as its items.
  // The new state is worked out at the click, not at build time.
  const auto renderItem = [this, &menu](const wchar_t* text, void (*command)(bool), int32_t Display::*value) {
    menu.insertItem(text, [this, command, value] { command(!renderSwitch(value)); })
        .setCheckCondition([this, value] { return renderSwitch(value); })
        .setShortcut(0);
  };
  renderItem(L"グリッド(XY軸)の表示", Edit::EditCommand::setGridXY, &Display::GridXY);
  renderItem(L"グリッド(カメラ制御)の表示", Edit::EditCommand::setCameraGrid, &Display::CameraGrid);
  menu.insertItem(L"音声波形の表示",
                  [] { flipTimelineOption(Edit::EditCommand::setWaveform, &Timeline::DisplayWaveform); })
      .setCheckCondition([] { return timelineOption(&Timeline::DisplayWaveform); })
      .setShortcut(0);
  renderItem(L"編集視点(カメラ制御)表示", Edit::EditCommand::setCameraFreeView, &Display::CameraFreeView);
  renderItem(L"クリッピングオブジェクトの視覚化", Edit::EditCommand::setVisibleClippingObjectView,
             &Display::VisibleClippingObject);
  menu.insertItem(L"音量レベルメーターの表示",
                  [this] {
                    if (!renderService) return;
                    Render::MoviePlayer::Settings& player = renderService->player.settings;
                    // The edit and scene settings go to the command together, which is why both
                    // windows are refreshed below.
                    Edit::EditCommand::setVisibleLevelMeter(player.VisibleLevelMeter, player.VisibleLevelMeterScene);
                    if (Component::PreviewEditComponent* preview = editPreview()) {
                      // The layout is redone before painting, so the picture is drawn into the new
                      // arrangement.
                      preview->layout();
                      preview->paint();
                    }
                    // The scene preview is reached through its window client and skipped when no
                    // such window exists.
                    if (Window::WindowClient* scene = clientOf(kScenePreviewTitle)) {
                      scene->resize();
                      scene->paint();
                    }
                  })
      .setCheckCondition([this] { return renderService && renderService->player.settings.VisibleLevelMeter != 0; })
      .setShortcut(0);
  menu.insertSeparator();

  Window::WindowMenu play = menu.insertSubMenu(L"プレビュー再生");
  // The arguments are toStart, then fillFirst. The first two items start playback alike and differ
  // only in how they stop a running one: with toStart true or false.
  play.insertItem(L"プレビュー再生・停止", [] { playPreview(true, false); }).setShortcut(0x20);
  play.insertItem(L"プレビュー再生・一時停止", [] { playPreview(false, false); }).setShortcut(0x4020);
  play.insertItem(L"再生バッファの最大まで取得して再生", [] { playPreview(true, true); }).setShortcut(0x6020);
  play.insertSeparator();
  // These go straight to the scene preview and do nothing unless its window is shown, regardless
  // of the edit preview's priority option.
  play.insertItem(L"シーン再生・停止", [] { playScene(true, false); }).setShortcut(0);
  play.insertItem(L"シーン再生・一時停止", [] { playScene(false, false); }).setShortcut(0);
  play.insertItem(L"再生バッファの最大まで取得してシーン再生", [] { playScene(true, true); }).setShortcut(0);
}

}  // namespace Menu
