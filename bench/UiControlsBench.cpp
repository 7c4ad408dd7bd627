// The repaint of a window component crowded with 300 controls (text, icon, picture and check
// buttons, scroll and track bars, a zoom gauge, static texts, 50 slider inputs, 50 text edits and a
// list of 50 items) into the main window's back buffer at 1920x1080, the repaint of one button
// after its hover changed, and typing one character into a 5,000-character multi-line edit.
// Needs an X display (run under xvfb-run); without one the benchmarks report an error.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/EventService.h"
#include "foundation/SettingService.h"
#include "graphics/Direct2DService.h"
#include "graphics/ImageResource.h"
#include "graphics/ImageService.h"
#include "platform/window/MainLoop.h"
#include "platform/window/Window.h"
#include "ui/control/ButtonControl.h"
#include "ui/control/CheckButtonControl.h"
#include "ui/control/EditControl.h"
#include "ui/control/ListItemControl.h"
#include "ui/control/ScrollBarControl.h"
#include "ui/control/SliderInputControl.h"
#include "ui/control/TextControl.h"
#include "ui/control/TrackBarControl.h"
#include "ui/control/ZoomGaugeControl.h"
#include "ui/window/Icons.h"
#include "ui/window/WindowClient.h"
#include "ui/window/WindowMouseService.h"
#include "ui/window/WindowService.h"

namespace {

constexpr int32_t kWidth = 1920, kHeight = 1080;
using Window::StyleBrushList;

// A list row 24 pixels high that paints just a filled background, so the list's cost here holds no
// text drawing.
class Item : public Window::WindowControlRenderTarget, public Control::ListItemBase {
 public:
  explicit Item(Control::ListItemControl& owner)
      : WindowControlRenderTarget(owner.itemContainer, 0, 0, 0, 24), ListItemBase(owner, *this) {}
  void paint() override {
    if (!Control::canPaint(*this)) return;
    Control::PaintScope scope(*this);
    Control::fillControl(*this, brushes[StyleBrushList::Grouping]);
  }
};

// 150 controls in rows at the top, 50 sliders and 50 edits below them, then the list of 50 items.
class Crowd : public Window::WindowClientRenderTarget {
 public:
  Crowd()
      : WindowClientRenderTarget(L"Crowd", "Window.bench.crowd", {0, 0, 1, 1, 4, true}, Window::WindowKind::Docked),
        list(*this) {
    // Fifteen columns 120 apart and ten rows 40 apart: the last control, 149, sits at x = 8 + 14 *
    // 120 = 1688, y = 8 + 9 * 40 = 368, above the rows that start at 408. The switch on i % 10
    // gives 30 text buttons, 30 icon buttons and 15 of each other kind.
    for (int32_t i = 0; i < 150; ++i) {
      const int32_t x = 8 + (i % 15) * 120, y = 8 + (i / 15) * 40;
      switch (i % 10) {
        case 0:
        case 1: {
          auto& b = add<Control::TextButtonControl>(x, y, 110, 28, i % 3);
          b.text = L"ボタン " + std::to_wstring(i);
          break;
        }
        case 2:
        case 3: {
          auto& b = add<Control::IconButtonControl>(x, y, 28, 28);
          b.icon = i % 2 ? &Media::Icons::Cross : &Media::Icons::List;
          b.framed = true;
          break;
        }
        case 4: {
          auto& b = add<Control::BitmapButtonControl>(x, y, 28, 28);
          b.bitmap = &bitmaps[Window::StyleBitmapList::Gear];
          break;
        }
        case 5: {
          auto& b = add<Control::CheckButtonControl>(x, y, 28, 28);
          b.checked = true;
          break;
        }
        case 6: {
          auto& bar = add<Control::ScrollBarControl>(x, y, 110, 20);
          bar.maximum = 1000;
          bar.setViewRange(200, 400);
          break;
        }
        case 7: {
          // The constructor call carries no y or height, so both are set through the anchors
          // afterwards.
          auto& track = add<Control::TrackBarControl>(x, 110);
          track.anchorY = y;
          track.anchorH = 24;
          track.setRange(1000);
          track.setMarkedRange(100, 600);
          track.updatePosition(300);
          break;
        }
        case 8: add<Control::ZoomGaugeControl>(x, y, 110, 24).litCount = 12; break;
        default: add<Control::TextControl>(x, y, 110, 24, L"テキスト " + std::to_wstring(i), i % 4); break;
      }
    }
    // Sliders and edits alternate in five rows of 20. The last one, 99, is at x = 1813, y = 496
    // and ends at 516, clear of the list placed at 530.
    for (int32_t i = 0; i < 100; ++i) {
      const int32_t x = 8 + (i % 20) * 95, y = 408 + (i / 20) * 22;
      if (i % 2 == 0) {
        // A slider spans to its parent's right edge: each sits in a node of its width.
        auto& box = add<Control::LayoutControl>(x, y, 90, 20);
        // The parent is the box and not the list, so add() cannot make it. It is pushed after its
        // box, and the destructor, which works from the back, therefore removes it first.
        auto slider = std::make_unique<Control::SliderInputControl>(box, 0, 0, 20);
        slider->setRange(0, -100, 100, 0.01);
        slider->setValue(0.25 * i);
        controls.push_back(std::move(slider));
      } else {
        // Position, size and text are assigned directly as fields, so the text layout and then the
        // scroll state are brought up to date by hand.
        auto& edit = add<Control::EditControl>();
        edit.anchorX = x;
        edit.anchorY = y;
        edit.anchorW = 90;
        edit.anchorH = 20;
        edit.text = L"テキスト " + std::to_wstring(i);
        edit.updateTextLayout();
        edit.updateScroll();
      }
    }
    items = std::make_unique<Control::ListItemControl>(list, 530);
    // Each row attaches to the container inside the list control, which must therefore exist
    // first. Fifty rows of 24 pixels come to 1,200, more than the window's full height, so part of
    // the list lies out of view.
    for (int i = 0; i < 50; ++i) items->items.push_back(std::make_unique<Item>(*items));
  }
  // The rows go first because they hang on the list control. The controls are popped one by one
  // since std::vector does not promise the order in which it destroys its elements.
  ~Crowd() override {
    items.reset();
    // Children (the sliders in their nodes) go before their parents.
    while (!controls.empty()) controls.pop_back();
  }

  // Makes a control directly under the window's list and keeps ownership in controls. The returned
  // reference stays valid as the vector grows, because the control itself lives on the heap.
  template <class T, class... Args>
  T& add(Args&&... args) {
    auto control = std::make_unique<T>(list, std::forward<Args>(args)...);
    T& made = *control;
    controls.push_back(std::move(control));
    return made;
  }

  // The background is filled before the children are painted, as it would cover them otherwise.
  void paint() override {
    const Window::MouseRect& r = rect();
    DrawScope scope(*this, r.left, r.top, r.left + r.width, r.top + r.height, true);
    fillArea(brushes[StyleBrushList::Background]);
    Window::WindowControl::paintChildren(list);
  }
  void resize() override {
    Window::WindowControl::layoutChildren(list);
    // Scrolling to the current position applies it again to the rows after the layout has changed.
    items->scrollList(items->scrollPosition());
  }
  void recreateClient() override {}

  // Declared before the two owners below, so it is destroyed after them; the controls are built
  // with a reference to it.
  Window::WindowControlList list;
  std::vector<std::unique_ptr<Window::WindowControl>> controls;
  std::unique_ptr<Control::ListItemControl> items;
};

// Brings up the services in order, then the crowded window. Without a display the constructor
// returns at once, leaving the optionals empty and crowd null, so a benchmark must check ready()
// before it touches either.
struct MainWindow {
  MainWindow() {
    if (!Platform::MainLoop::initializeToolkit(nullptr, nullptr)) return;
    settings.emplace();
    (*settings)->userSettings().removeSection("Window.bench.crowd");
    events.emplace();
    direct2D.emplace();
    images.emplace();
    Media::ImageService::setResourceFinder(Media::ImageResource::finder());
    mouse.emplace();
    service.emplace();
    Window::WindowService& s = **service;
    Platform::moveWindow(s.mainWindow(), 0, 0, kWidth, kHeight);
    // The resize takes effect through window events, so the loop is pumped without blocking until
    // the client width matches. It gives up after 1,000 passes, so a window that never reaches the
    // width cannot hang the run.
    for (int i = 0; i < 1000 && Platform::getClientRect(s.mainWindow()).width() != kWidth; ++i) {
      Platform::MainLoop::iterate(false);
    }
    crowd = std::make_unique<Crowd>();
    s.updateLayout();
  }
  ~MainWindow() {
    // The crowd is a client of the window service, so it goes first. The finder is cleared while
    // the image service still exists; the remaining services then fall in reverse order of
    // declaration.
    crowd.reset();
    service.reset();
    Media::ImageService::setResourceFinder(nullptr);
    Platform::MainLoop::cancelQuit();
  }
  // The service is the last optional filled, so its presence means that the ones before it were
  // filled too.
  bool ready() const { return service.has_value(); }

  std::optional<System::Singleton<Setting::SettingService>> settings;
  std::optional<System::Singleton<Event::EventService>> events;
  std::optional<System::Singleton<Media::Direct2DService>> direct2D;
  std::optional<System::Singleton<Media::ImageService>> images;
  std::optional<System::Singleton<Window::WindowMouseService>> mouse;
  std::optional<System::Singleton<Window::WindowService>> service;
  std::unique_ptr<Crowd> crowd;
};

void BM_ControlsRepaintBackBuffer(benchmark::State& state) {
  MainWindow w;
  if (!w.ready()) return state.SkipWithError("no display");
  Window::WindowService& s = **w.service;
  // One drawing open around all of them: nothing is shown until it closes.
  Media::RenderTarget::DrawScope outer(s, 0, 0, s.width, s.height, true);
  for (auto _ : state) w.crowd->paint();
  // Counting the list's controls for each pass makes the reported rate controls per second, not
  // whole repaints.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(w.crowd->list.controls.size()));
}
BENCHMARK(BM_ControlsRepaintBackBuffer)->Unit(benchmark::kMicrosecond);

void BM_ButtonRepaintAfterHoverChange(benchmark::State& state) {
  MainWindow w;
  if (!w.ready()) return state.SkipWithError("no display");
  Window::WindowService& s = **w.service;
  // The cast relies on the crowd's order: control 0 takes case 0 of the switch and is a text
  // button. Another kind in first place would make it invalid.
  auto& button = static_cast<Control::TextButtonControl&>(*w.crowd->controls.front());
  Media::RenderTarget::DrawScope outer(s, 0, 0, s.width, s.height, true);
  for (auto _ : state) {
    // Flipping the flag directly makes successive paints alternate between the two looks without
    // any mouse event.
    button.hovered = !button.hovered;
    button.paint();
  }
}
BENCHMARK(BM_ButtonRepaintAfterHoverChange)->Unit(benchmark::kMicrosecond);

// One character typed and taken back in a focused edit of 100 lines of 49 characters: each edit
// lays its line out again, scrolls to the caret and repaints the edit.
void BM_EditTypeIntoLongText(benchmark::State& state) {
  MainWindow w;
  if (!w.ready()) return state.SkipWithError("no display");
  Window::WindowService& s = **w.service;
  // Declared after the window, so it is destroyed before the crowd whose list it joins.
  Control::EditControl edit(w.crowd->list);
  edit.anchorX = 8;
  edit.anchorY = 700;
  edit.anchorW = 600;
  edit.anchorH = 300;
  edit.updateLayout();
  for (int line = 0; line < 100; ++line) edit.text += std::wstring(49, static_cast<wchar_t>(L'a' + line % 26)) + L"\n";
  edit.updateTextLayout();
  edit.cursor = edit.anchor = 2500;
  edit.setFocus(true);
  Media::RenderTarget::DrawScope outer(s, 0, 0, s.width, s.height, true);
  for (auto _ : state) {
    edit.onChar(L'x');
    // Character 8 is backspace. It removes the x just typed, so the text is back at 5,000
    // characters before the next iteration and does not grow with the iteration count.
    edit.onChar(8);
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_EditTypeIntoLongText)->Unit(benchmark::kMicrosecond);

}  // namespace
