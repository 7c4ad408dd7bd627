// The services behind the object and scene lists in the ui tests: the main window of the popup
// fixture, the window's section filling it (hidden until the test shows it), distinct row colours,
// the stand-in effect registry, images, undo, the edit service and the key state the selection
// asks about.
#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <utility>

#include "foundation/Singleton.h"
#include "graphics/ImageResource.h"
#include "graphics/ImageService.h"
#include "project/EditHooks.h"
#include "project/EditService.h"
#include "project/UndoService.h"
#include "tests/project/ProjectTestSupport.h"
#include "tests/ui/window/PopupTestSupport.h"
#include "ui/window/WindowClient.h"
#include "ui/window/WindowMouseKeyState.h"

namespace ToolListTest {

constexpr uint32_t kBody = 0x202020, kSelect = 0x2060e0, kPress = 0x806020, kHover = 0x404040;

class ToolListFixture : public PopupTest::PopupFixture {
 protected:
  void setUpServices(const char* windowSection) {
    PopupFixture::SetUp();
    System::IniFile& user = (*settings)->userSettings();
    for (const auto& [key, value] :
         {std::pair{"left", "0"}, {"top", "0"}, {"right", "1"}, {"bottom", "1"}, {"area", "4"}, {"hide", "1"}}) {
      user.getOrAddValue(windowSection, key).text = value;
    }
    for (const auto& [key, rgb] : {std::pair{"ButtonBody", kBody},
                                   {"ButtonBodySelect", kSelect},
                                   {"ButtonBodyPress", kPress},
                                   {"ButtonBodyHover", kHover}}) {
      char text[8];
      std::snprintf(text, sizeof text, "%06x", rgb);
      (*settings)->styleConf.getOrAddValue("Color", key).text = text;
    }
    Edit::EffectLookup::install(&registry);
    images.emplace();
    Media::ImageService::setResourceFinder(Media::ImageResource::finder());
    undo.emplace();
    edit.emplace();
    (*undo)->setCurrentHistory((*edit)->currentScene);
    // The selection's end asks the mouse service about Ctrl and the key hold, as in the program.
    keyState.emplace(**mouse);
    Edit::EditHooks::instance().mouse = &*keyState;
  }
  void tearDownServices() {
    Edit::EditHooks::instance().mouse = nullptr;
    keyState.reset();
    edit.reset();
    undo.reset();
    Media::ImageService::setResourceFinder(nullptr);
    images.reset();
    Edit::EffectLookup::install(nullptr);
    PopupFixture::TearDown();
  }

  void show(Window::WindowClient& client) {
    (*service)->switchClientVisible(&client);
    (*service)->updateLayout();
    ASSERT_FALSE(client.hidden());
  }
  void settle() {
    runUntil([n = 0]() mutable { return ++n > 10; });
  }
  void moveTo(Platform::Point p) {
    Platform::SyntheticInput::movePointer(p.x, p.y);
    settle();
  }
  // Whether the screen comes to show the colour at the point.
  bool shows(const std::function<Platform::Point()>& point, uint32_t rgb) {
    return runUntil([&] {
      const Platform::Point p = point();
      return screenPixel(p.x, p.y) == rgb;
    });
  }

  ProjectTest::FakeRegistry registry;
  std::optional<System::Singleton<Media::ImageService>> images;
  std::optional<System::Singleton<Undo::UndoService>> undo;
  std::optional<System::Singleton<Edit::EditService>> edit;
  std::optional<Window::WindowMouseKeyState> keyState;
};

}  // namespace ToolListTest
