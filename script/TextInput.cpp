#include "script/TextInput.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cwctype>
#include <exception>
#include <mutex>
#include <optional>

#include "effect/EffectContext.h"
#include "effect/MovementBase.h"
#include "effect/MovementCatalog.h"
#include "effects/filters/FilterPass.h"
#include "effects/filters/SizeLimit.h"
#include "foundation/Exception.h"
#include "foundation/File.h"
#include "foundation/FileName.h"
#include "foundation/Log.h"
#include "foundation/MessageBox.h"
#include "foundation/Text.h"
#include "graphics/ResourceBuffer.h"
#include "graphics/TextDraw.h"
#include "project/EditCommand.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/UndoService.h"
#include "project/UpdateSection.h"
#include "render/RenderObject.h"

namespace Effect {

namespace {

constexpr TextInput::Decoration kDecorations[] = {
    {L"標準文字", 0, 0, true},
    {L"影付き文字", 0, 1.0f, true},
    {L"影付き文字(薄)", 0, 0.5f, true},
    {L"縁取り文字", 0.15f, 0, true},
    {L"縁取り文字(細)", 0.075f, 0, true},
    {L"縁取り文字(太)", 0.225f, 0, true},
    {L"縁取り文字(角)", 0.075f, 0, false},
};

constexpr TextInput::Alignment kAlignments[] = {
    {L"左寄せ[上]", -0.5f, -0.5f, 0, false},  {L"中央揃え[上]", 0, -0.5f, 0.5f, false},
    {L"右寄せ[上]", 0.5f, -0.5f, 1, false},   {L"左寄せ[中]", -0.5f, 0, 0, false},
    {L"中央揃え[中]", 0, 0, 0.5f, false},     {L"右寄せ[中]", 0.5f, 0, 1, false},
    {L"左寄せ[下]", -0.5f, 0.5f, 0, false},   {L"中央揃え[下]", 0, 0.5f, 0.5f, false},
    {L"右寄せ[下]", 0.5f, 0.5f, 1, false},    {L"縦書 上寄[右]", 0.5f, -0.5f, 0, true},
    {L"縦書 中央[右]", 0.5f, 0, 0.5f, true},  {L"縦書 下寄[右]", 0.5f, 0.5f, 1, true},
    {L"縦書 上寄[中]", 0, -0.5f, 0, true},    {L"縦書 中央[中]", 0, 0, 0.5f, true},
    {L"縦書 下寄[中]", 0, 0.5f, 1, true},     {L"縦書 上寄[左]", -0.5f, -0.5f, 0, true},
    {L"縦書 中央[左]", -0.5f, 0, 0.5f, true}, {L"縦書 下寄[左]", -0.5f, 0.5f, 1, true},
};

template <typename Row, size_t N>
std::shared_ptr<const EffectItemSelect::SharedList> namesOf(const Row (&rows)[N]) {
  auto list = std::make_shared<EffectItemSelect::SharedList>();
  for (size_t i = 0; i < N; ++i) list->add(static_cast<int32_t>(i), rows[i].name);
  return list;
}

// Built once, at the first text object.
const std::shared_ptr<const EffectItemSelect::SharedList>& decorationNames() {
  static const auto list = namesOf(kDecorations);
  return list;
}
const std::shared_ptr<const EffectItemSelect::SharedList>& alignmentNames() {
  static const auto list = namesOf(kAlignments);
  return list;
}

template <typename Row, size_t N>
const Row& rowOf(const Row (&rows)[N], int32_t value) {
  return rows[static_cast<size_t>(std::clamp<int32_t>(value, 0, static_cast<int32_t>(N) - 1))];
}

System::ColorRGBA rgbaOf(const std::array<float, 4>& c) { return {c[0], c[1], c[2], c[3]}; }
System::ColorRGBA rgbaOf(const EffectItemColor& item) {
  return {static_cast<float>(item.red) / 255, static_cast<float>(item.green) / 255, static_cast<float>(item.blue) / 255,
          1};
}

constexpr float kTransparent[4] = {0, 0, 0, 0};

// The seconds of a frame count at the scene's rate.
double secondsOf(double frames, const Edit::Scene* scene) {
  const double rate = scene && scene->videoRate > 0 ? scene->videoRate : 30;
  const double scale = scene && scene->videoScale > 0 ? scene->videoScale : 1;
  return frames * scale / rate;
}

constexpr size_t kNameLimit = 100;

// The text with each block from "<?" to the next "?>" replaced, left to right, by what the
// function makes of the code between them.
template <typename Replace>
std::wstring replaceBlocks(const std::wstring& source, Replace replace) {
  std::wstring out;
  size_t at = 0;
  while (true) {
    const size_t open = source.find(L"<?", at);
    const size_t close = open == std::wstring::npos ? std::wstring::npos : source.find(L"?>", open + 2);
    if (close == std::wstring::npos) break;
    out.append(source, at, open - at);
    out += replace(source.substr(open + 2, close - open - 2));
    at = close + 2;
  }
  out.append(source, at, std::wstring::npos);
  return out;
}

}  // namespace

const TextInput::Decoration& TextInput::decoration(int32_t value) { return rowOf(kDecorations, value); }
const TextInput::Alignment& TextInput::alignment(int32_t value) { return rowOf(kAlignments, value); }

TextInput::TextInput()
    : ScriptEffect(L"テキスト", EffectKind::Input, EffectMedia::Video, EffectMenuClass::Video),
      decorationSelect(items, L"文字装飾", 0, decorationNames(), 0, 0.4f),
      alignmentSelect(items, L"文字揃え", 0, alignmentNames(), 0.4f, 0.8f) {
  speed.reportsEvents = true;
  text.reportsEvents = true;
  perCharacter.reportsEvents = true;
  fitLength.reportsEvents = true;
}

std::shared_ptr<EffectBase> TextInput::create() const { return std::make_shared<TextInput>(); }

void TextInput::createResource() { createResourceWithDefaultEngine(); }

// ---- layout ----

std::wstring TextInput::expandScript(Render::RenderObject& context, const std::wstring& source) const {
  // The blocks of one expansion run on one state, made for it: a block sees the globals the blocks
  // before it left, and nothing of other texts, objects or frames.
  auto* engine = dynamic_cast<Plugin::LuaBase*>(resource() ? resource()->info.plugin.get() : nullptr);
  std::unique_lock<Plugin::LuaLock> lock;
  std::optional<Plugin::LuaBase::Lease> blocks;
  return replaceBlocks(source, [&](std::wstring code) -> std::wstring {
    if (!code.empty() && code.front() == L'=') code = L"mes(" + code.substr(1) + L")";
    try {
      if (engine && !blocks) {
        lock = std::unique_lock<Plugin::LuaLock>(engine->lock());
        blocks.emplace(*engine, scriptRecord().origin);
      }
      return runEffectScript(context, nullptr, System::toNarrow(code), 0, blocks ? &*blocks : nullptr).message;
    } catch (const System::RepeatedError&) {
      return {};
    } catch (const std::exception& e) {
      System::Log::warn("Effect::TextInput::expandScript", "script exception: %s", e.what());
      return {};
    }
  });
}

void TextInput::prepare(Media::TextDraw& engine, const std::wstring& expanded, EffectContext* context) const {
  const Decoration& look = decoration(decorationSelect.value);
  const Alignment& align = alignment(alignmentSelect.value);
  Media::TextDraw::Settings s;
  s.text = expanded.c_str();
  s.fontName = font.list->getName(font.value);
  s.edgeRatio = look.edgeRatio;
  s.shadowAlpha = look.shadowAlpha;
  s.roundJoins = look.roundJoins;
  s.bold = bold.value;
  s.italic = italic.value;
  s.vertical = align.vertical;
  s.lineAlignment = align.justification;
  if (context) {
    s.size = static_cast<float>(size.getValue(*context));
    s.characterSpacing = static_cast<float>(spacing.getValue(*context));
    s.lineSpacing = static_cast<float>(lineSpacing.getValue(*context));
    s.speed = static_cast<float>(speed.getValue(*context));
    const int32_t start = context->object ? context->object->start : 0;
    s.elapsed = static_cast<float>(secondsOf(context->time - start, context->scene));
    s.textColor = rgbaOf(color.toFloat4(*context));
    s.edgeColor = decorationSelect.value == 0 ? s.textColor : rgbaOf(edgeColor.toFloat4(*context));
  } else {
    s.size = static_cast<float>(size.valueAt(0));
    s.characterSpacing = static_cast<float>(spacing.valueAt(0));
    s.lineSpacing = static_cast<float>(lineSpacing.valueAt(0));
    s.speed = static_cast<float>(speed.valueAt(0));
    s.textColor = rgbaOf(color);
    s.edgeColor = decorationSelect.value == 0 ? s.textColor : rgbaOf(edgeColor);
  }
  engine.initialize(s);
}

std::shared_ptr<Media::ResourceBuffer> TextInput::inputVideo(EffectContext& context) {
  if (text.text.empty()) return nullptr;
  Render::RenderObject& video = context.video();
  const std::wstring expanded = expandScript(video, text.text);
  Media::TextDraw engine({});
  prepare(engine, expanded, &context);
  engine.layout(nullptr);
  if (perCharacter.value) {
    drawParts(engine, video);
    return nullptr;
  }
  return drawWhole(engine, video);
}

std::shared_ptr<Media::ResourceBuffer> TextInput::drawWhole(Media::TextDraw& engine, Render::RenderObject& context) {
  const uint32_t w = engine.imageWidth();
  const uint32_t h = engine.imageHeight();
  if (w == 0 || h == 0) return nullptr;
  const Alignment& align = alignment(alignmentSelect.value);
  // A text larger than a picture can be keeps its middle.
  const Filter::GrownSize cut = Filter::growWithinLimit(context, *this, w, h, w, h);
  std::shared_ptr<Media::ResourceBuffer> drawn = Media::ResourceBuffer::cleared(cut.width, cut.height, kTransparent);
  context.view.centerX = static_cast<float>(w) * align.anchorX;
  context.view.centerY = static_cast<float>(h) * align.anchorY;
  engine.drawToResource(*drawn, cut.x, cut.y);
  Filter::keepOnScreen(context, *drawn, w, h, cut.x, cut.y);
  if (!autoScroll.value) return drawn;
  // A text cut at the size limit scrolls what was kept of it.
  const uint32_t kw = drawn->width, kh = drawn->height;
  const int32_t start = context.object ? context.object->start : 0;
  const int32_t end = context.object ? context.object->end : 0;
  const double e = secondsOf(context.time - start, context.scene);
  const double t = secondsOf(static_cast<double>(end) - start + 1, context.scene);
  // The part already gone: the first columns (vertical: at the right, which the kept left part
  // leaves out), the top rows of several lines, or the first columns of one line.
  const bool rows = !align.vertical && engine.lines().size() > 1;
  const uint32_t extent = rows ? kh : kw;
  const double gone = t > 0 ? std::round(extent * e / t) : extent;
  if (!(gone < extent)) return nullptr;
  const auto g = static_cast<uint32_t>(std::max(gone, 0.0));
  std::shared_ptr<Media::ResourceBuffer> kept;
  if (align.vertical) {
    kept = std::make_shared<Media::ResourceBuffer>(kw - g, kh);
    kept->copyRegionFrom(*drawn, 0, 0, kw - g, kh);
    context.view.centerX = static_cast<float>(kw - g) * align.anchorX;
  } else if (rows) {
    kept = std::make_shared<Media::ResourceBuffer>(kw, kh - g);
    kept->copyRegionFrom(*drawn, 0, g, kw, kh - g);
    context.view.centerY = static_cast<float>(kh - g) * align.anchorY;
  } else {
    kept = std::make_shared<Media::ResourceBuffer>(kw - g, kh);
    kept->copyRegionFrom(*drawn, g, 0, kw - g, kh);
    context.view.centerX = static_cast<float>(kw - g) * align.anchorX;
  }
  return kept;
}

void TextInput::drawParts(Media::TextDraw& engine, Render::RenderObject& context) {
  context.num = engine.characterCount();
  const uint32_t aw = engine.atlasWidth();
  const uint32_t ah = engine.atlasHeight();
  if (aw == 0 || ah == 0) return;
  std::shared_ptr<Media::ResourceBuffer> atlas = Media::ResourceBuffer::cleared(aw, ah, kTransparent);
  engine.perCharacter = true;
  engine.characters().reserve(static_cast<size_t>(std::max(engine.characterCount(), 0)));
  engine.drawToResource(*atlas);

  const auto w = static_cast<float>(engine.imageWidth());
  const auto h = static_cast<float>(engine.imageHeight());
  const Alignment& align = alignment(alignmentSelect.value);
  const Edit::Scene* scene = context.scene;
  const double rate = scene && scene->videoRate > 0 ? scene->videoRate : 30;
  const double scale = scene && scene->videoScale > 0 ? scene->videoScale : 1;
  const int32_t start = context.object ? context.object->start : 0;
  const int32_t end = context.object ? context.object->end : 0;
  // A part is one character run through the object's filters and drawn by its output for the
  // object, as if it were an object of its own that begins when the character appears.
  const auto drawPart = [&](Render::RenderObject& part, std::unique_ptr<Media::ResourceBuffer> image, int32_t index,
                            float time) {
    part.index = index;
    part.partFrame = framesForSeconds(time, static_cast<int32_t>(rate), static_cast<int32_t>(scale));
    std::shared_ptr<Media::ResourceBuffer> piece = part.filterWithTarget(std::move(image), this, context);
    if (piece && part.view.target) part.applyPartialFilter(*part.view.target, piece);
  };

  if (!onPath.value) {
    context.view.centerX = w * align.anchorX;
    context.view.centerY = h * align.anchorY;
    const float ox = -(0.5f + align.anchorX) * w;
    const float oy = -(0.5f + align.anchorY) * h;
    engine.drawCharacters(*atlas, [&](std::unique_ptr<Media::ResourceBuffer> image, int32_t index, float time, float x,
                                      float y, float z) {
      Render::RenderObject part = context;
      part.view.x = ox + x;
      part.view.y = oy + y;
      part.view.z = z;
      part.view.centerX = part.view.centerY = part.view.centerZ = 0;
      drawPart(part, std::move(image), index, time);
    });
    atlas.reset();
    context.splitObject = true;
    context.applyPartialFilterAudio(static_cast<int32_t>(w), static_cast<int32_t>(h));
    return;
  }

  float along = align.vertical ? h : w;
  if (along <= 1) along = 1000000;
  const float cross = align.vertical ? -(0.5f + align.anchorX) * w : -(0.5f + align.anchorY) * h;
  // The object's placement at a fraction of its length.
  const auto placementAt = [&](float f) {
    Render::RenderObject probe = context;
    const double frame = start + static_cast<double>(end - start) * f;
    probe.frame = static_cast<int32_t>(frame);
    probe.time = frame;
    if (probe.object) Render::updateSectionPosition(probe.position, *probe.object, probe.frame, frame);
    return probe.callOutputEffect();
  };
  engine.drawCharacters(
      *atlas, [&](std::unique_ptr<Media::ResourceBuffer> image, int32_t index, float time, float x, float y, float z) {
        const auto iw = static_cast<float>(image->width);
        const auto ih = static_cast<float>(image->height);
        float f0, f1, offset;
        if (align.vertical) {
          f0 = std::clamp(y / along, 0.0f, 1.0f);
          f1 = std::clamp((y + ih) / along, 0.0f, 1.0f);
          offset = x + cross;
        } else {
          f0 = std::clamp(x / along, 0.0f, 1.0f);
          f1 = std::clamp((x + iw) / along, 0.0f, 1.0f);
          offset = y + cross;
        }
        const OutputView p0 = placementAt(f0);
        const OutputView p1 = placementAt(f1);
        float angle = 0;
        float dx = align.vertical ? offset : 0;
        float dy = align.vertical ? 0 : offset;
        if (p1.x != p0.x || p1.y != p0.y) {
          angle = std::atan2(p1.y - p0.y, p1.x - p0.x);
          if (align.vertical) {
            dx = std::sin(angle) * offset;
            dy = -std::cos(angle) * offset;
            angle -= 1.5707964f;
          } else {
            dx = -std::sin(angle) * offset;
            dy = std::cos(angle) * offset;
          }
        }
        Render::RenderObject part = context;
        part.view.x += p0.x + dx;
        part.view.y += p0.y + dy;
        part.view.z += p0.z + z;
        part.view.rotationZ += angle * 57.295776f;
        part.skipOutputPosition = true;
        drawPart(part, std::move(image), index, time);
      });
  atlas.reset();
  context.fixedSize = true;
  context.applyPartialFilterAudio(0, 0);
}

int32_t TextInput::framesForSeconds(double seconds, int32_t rate, int32_t scale) {
  if (scale <= 0) scale = 1;
  return static_cast<int32_t>(std::trunc(static_cast<double>(rate) * seconds / scale + 1e-9));
}

// ---- the timeline and the settings panel ----

std::wstring TextInput::displayNameOf(const std::wstring& source) {
  const bool plain =
      source.size() <= kNameLimit && std::none_of(source.begin(), source.end(), [](wchar_t c) { return c < 0x20; });
  if (plain) return source;
  std::wstring name = source.size() > kNameLimit ? source.substr(0, kNameLimit) + L"..." : source;
  for (wchar_t& c : name) {
    if (c == L'\n') {
      c = L'\u23CE';
    } else if (c < 0x20) {
      c = L' ';
    }
  }
  return name;
}

void TextInput::clearDisplayName() {
  std::lock_guard lock(nameMutex_);
  displayName_.clear();
}

std::wstring TextInput::getDisplayName() {
  if (text.text.empty()) return EffectBase::getDisplayName();
  std::lock_guard lock(nameMutex_);
  if (valuesRestored) {
    displayName_.clear();
    valuesRestored = false;
  }
  if (displayName_.empty()) displayName_ = displayNameOf(text.text);
  return displayName_;
}

void TextInput::updateItemState() {
  onPath.disabled = !perCharacter.value;
  autoScroll.disabled = perCharacter.value;
}

bool TextInput::acceptDropFile(const std::wstring& path) {
  std::wstring extension = System::FileName::getExtension(path);
  for (wchar_t& c : extension) c = static_cast<wchar_t>(std::towlower(c));
  return extension == L"txt";
}

bool TextInput::onItemEvent(EffectItemEvent& event) {
  switch (event.kind) {
    case ItemEventKind::PluginSet: clearDisplayName(); return true;
    case ItemEventKind::Changed:
      if (event.item == &perCharacter) {
        if (event.scope)
          Edit::EditCommand::setEffectFlags(*event.scope, std::dynamic_pointer_cast<Edit::Object>(event.object));
        return true;
      }
      clearDisplayName();
      return adjustLength(event);
    case ItemEventKind::DragStart:
    case ItemEventKind::DragEnd: return adjustLength(event);
    case ItemEventKind::FileGiven: {
      std::wstring contents;
      if (!System::File::read(event.filePath, contents)) {
        Dialog::postNotice(L"ファイルの読み込みに失敗しました");
        return false;
      }
      text.text = std::move(contents);
      clearDisplayName();
      return true;
    }
    default: return false;
  }
}

bool TextInput::adjustLength(EffectItemEvent& event) {
  if (!fitLength.value) return false;
  if (speed.movement != &noMoveMovement()) return false;
  const auto object = std::dynamic_pointer_cast<Edit::Object>(event.object);
  if (!object || !object->sectionOffsets.empty() || !event.scope) return false;
  Edit::Scene* scene = event.scope->scene.get();
  if (!scene) return false;
  // Without a frame to run them for, the script blocks take no room.
  const std::wstring plain = replaceBlocks(text.text, [](const std::wstring&) { return std::wstring(); });
  Media::TextDraw engine({});
  prepare(engine, plain, nullptr);
  engine.layout(nullptr);
  const double seconds = engine.displayTime();
  if (!(seconds > 0)) return false;
  const bool moveStart = event.kind == ItemEventKind::DragStart;
  if (event.kind != ItemEventKind::DragStart && event.kind != ItemEventKind::DragEnd) {
    if (Undo::UndoService* undo = Undo::UndoService::instance()) undo->pushObjectUpdate(object);
  }
  Edit::EditCommand::setEffectFlags(*event.scope, object);
  event.scope->relayout = true;
  scene->correctMediaLength(*object, framesForSeconds(seconds, scene->videoRate, scene->videoScale), moveStart);
  return true;
}

}  // namespace Effect
