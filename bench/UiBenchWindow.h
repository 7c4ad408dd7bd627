// The services behind a docked window in the ui benchmarks: the settings with the window's layout
// defaults and its section filling the main window, events, drawing, images, the mouse, the window
// service with its main window at the benchmark's size, undo and the edit service. Needs an X display.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <utility>

#include "foundation/EventService.h"
#include "foundation/SettingService.h"
#include "graphics/Direct2DService.h"
#include "graphics/ImageResource.h"
#include "graphics/ImageService.h"
#include "platform/window/MainLoop.h"
#include "platform/window/Window.h"
#include "project/EditService.h"
#include "project/UndoService.h"
#include "ui/window/WindowMouseService.h"
#include "ui/window/WindowService.h"

struct UiBenchServices {
  using Values = std::initializer_list<std::pair<const char*, const char*>>;

  // `layout` gives the style's "Layout" keys the window needs where the style has none.
  UiBenchServices(const char* windowSection, Values layout, int32_t width, int32_t height) {
    if (!Platform::MainLoop::initializeToolkit(nullptr, nullptr)) return;
    settings.emplace();
    System::IniFile& style = (*settings)->styleConf;
    for (const auto& [key, value] : layout) {
      if (style.getOrAddValue("Layout", key).text.empty()) style.getOrAddValue("Layout", key).text = value;
    }
    System::IniFile& user = (*settings)->userSettings();
    user.removeSection(windowSection);
    for (const auto& [key, value] :
         {std::pair{"left", "0"}, {"top", "0"}, {"right", "1"}, {"bottom", "1"}, {"area", "4"}}) {
      user.getOrAddValue(windowSection, key).text = value;
    }
    events.emplace();
    direct2D.emplace();
    images.emplace();
    Media::ImageService::setResourceFinder(Media::ImageResource::finder());
    mouse.emplace();
    service.emplace();
    Window::WindowService& s = **service;
    Platform::moveWindow(s.mainWindow(), 0, 0, width, height);
    for (int i = 0; i < 1000 && Platform::getClientRect(s.mainWindow()).width() != width; ++i) {
      Platform::MainLoop::iterate(false);
    }
    undo.emplace();
    edit.emplace();
  }
  ~UiBenchServices() {
    edit.reset();
    undo.reset();
    service.reset();
    Media::ImageService::setResourceFinder(nullptr);
    Platform::MainLoop::cancelQuit();
  }
  UiBenchServices(const UiBenchServices&) = delete;
  UiBenchServices& operator=(const UiBenchServices&) = delete;

  std::optional<System::Singleton<Setting::SettingService>> settings;
  std::optional<System::Singleton<Event::EventService>> events;
  std::optional<System::Singleton<Media::Direct2DService>> direct2D;
  std::optional<System::Singleton<Media::ImageService>> images;
  std::optional<System::Singleton<Window::WindowMouseService>> mouse;
  std::optional<System::Singleton<Window::WindowService>> service;
  std::optional<System::Singleton<Undo::UndoService>> undo;
  std::optional<System::Singleton<Edit::EditService>> edit;
};
