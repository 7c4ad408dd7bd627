#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/SettingService.h"
#include "graphics/ImageResource.h"
#include "graphics/ImageService.h"
#include "project/Object.h"
#include "tests/graphics/DrawTestSupport.h"
#include "tests/project/EditTestSupport.h"
#include "tests/ui/window/MouseTestSupport.h"
#include "ui/preview/AnchorControl.h"
#include "ui/window/WindowMouseService.h"

namespace PreviewTest {

using Anchor::AnchorDrag;
using Anchor::AnchorEventKind;
using Anchor::AnchorItem;
namespace fs = std::filesystem;

inline const auto kWindow = reinterpret_cast<Platform::WindowHandle>(uintptr_t{0x1000});

// A test effect that records the anchor events it is sent and moves its "X" by the drag's dx.
class AnchorRecordingEffect : public ProjectTest::TestEffect {
 public:
  AnchorRecordingEffect() : TestEffect({L"図形", 1, 1, 1}) {}
  bool anchorEvent(AnchorDrag& event) override {
    // Kept without the object and effect: a record holding this effect would keep it alive for good.
    events.push_back(event);
    events.back().object.reset();
    events.back().effect.reset();
    if (event.event == AnchorEventKind::Drag) x.offsetAllValues(event.dx);
    return handles;
  }
  std::vector<AnchorDrag> events;
  bool handles = false;
};

class TestAnchorControl final : public Anchor::AnchorControl {
 public:
  using AnchorControl::AnchorControl;
  void paint() override {
    if (!getTarget()) return;
    {
      DrawScope scope(*this, controlRect.left, controlRect.top, controlRect.left + controlRect.width,
                      controlRect.top + controlRect.height, true);
      fillArea(brushes[Window::StyleBrushList::Background]);
    }
    drawAnchors();
    ++paints;
  }
  int paints = 0;
};

// The edit service, undo and the mouse service on a stand-in desktop, with a back buffer of a window
// double (320 x 240 unless given) and the style colours the tests read back.
class PreviewFixture : public EditTest::EditFixture {
 protected:
  explicit PreviewFixture(int32_t width = 320, int32_t height = 240)
      : window(width, height), source{0, 0, width, height}, list(kWindow, target, 100, &source, &source) {
    // The style settings of the build, in the scratch data folder the edit fixture made.
    fs::copy_file(fs::read_symlink("/proc/self/exe").parent_path() / "style.conf", appData / "style.conf");
    settings.emplace();
    mouse.emplace();
    for (const auto& [key, value] : {std::pair{"Background", "101010"},
                                     {"Anchor", "ff0000"},
                                     {"AnchorEdge", "000000"},
                                     {"AnchorHover", "00ff00"},
                                     {"AnchorSelect", "0000ff"}}) {
      (*settings)->styleConf.getOrAddValue("Color", key).text = value;
    }
    auto fake = std::make_unique<MouseTest::FakeMouseSystem>(**mouse);
    desktop = fake.get();
    (*mouse)->setSystem(std::move(fake));
    Media::Direct2DService::Get().imageFactory = &images;
    Resource::StrokeStyleResource::setList(&strokeStyles);
    Media::ImageService::setResourceFinder(Media::ImageResource::finder());
    target.createRenderTarget(window);
    service();
  }
  ~PreviewFixture() override {
    Resource::StrokeStyleResource::setList(nullptr);
    Media::ImageService::setResourceFinder(nullptr);
    Media::Direct2DService::Get().imageFactory = nullptr;
    (*mouse)->setSystem(nullptr);
  }

  // An object on the layer with a recording effect as its first effect.
  std::pair<std::shared_ptr<Edit::Object>, std::shared_ptr<AnchorRecordingEffect>> makeObject(int32_t layer) {
    auto object = addObject(layer, 0, 99);
    auto effect = std::make_shared<AnchorRecordingEffect>();
    object->effects[0] = effect;
    return {object, effect};
  }

  int32_t undoGroups() { return static_cast<int32_t>(service().currentScene->undoGroups.size()); }

  std::optional<System::Singleton<Setting::SettingService>> settings;
  std::optional<System::Singleton<Window::WindowMouseService>> mouse;
  System::Singleton<Media::Direct2DService> direct2D;
  System::Singleton<Media::ImageService> imageService;
  DrawTest::CpuImageFactory images;
  Resource::StrokeStyleList strokeStyles;
  MouseTest::FakeMouseSystem* desktop = nullptr;
  DrawTest::TestWindow window;
  Media::RenderTargetWindow target;
  Window::MouseRect source;
  Window::WindowControlList list;
};

}  // namespace PreviewTest
