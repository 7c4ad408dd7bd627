/*
 * Holds effect items whose value refers to something outside the item: a figure, font, scene, file
 * or colour table entry. The file, mask and media items keep a choice in a few fields where
 * picking one source resets the others, so a text read by fromString, a setter call and toString
 * agree on which source is in use. Scene questions go to the current ReferenceHost and pictures to
 * the current ReferenceImageSource; both may be absent, and each use then falls back to an empty
 * or default result. Name tables arrive through install calls at start-up and are read through
 * atomic pointers.
 */
#include "effect/EffectItemReference.h"

#include <atomic>
#include <cmath>

#include "effect/EffectContext.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemControlFactory.h"
#include "effect/ItemText.h"
#include "effect/ReferenceHost.h"
#include "effect/ReferenceImageSource.h"
#include "effect/TextTranslator.h"
#include "effect/TimelineObject.h"
#include "foundation/FileName.h"
#include "foundation/Text.h"

namespace Effect {

namespace {

// Takes the path by value because expandVariable rewrites its argument in place; the caller's
// string stays untouched.
std::wstring expanded(std::wstring path) {
  System::FileName::expandVariable(path);
  return path;
}

// What the file-name part of a path is, for the controls: after the last separator.
std::wstring fileNamePart(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"/\\");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// A dot anywhere is enough: "a.svg" passes and so does "v1.0". The disk is not consulted, so a
// missing file is still kept as a path, while a dotless unknown name is ignored by the fromString
// methods.
bool looksLikePath(const std::string& text) { return text.find('.') != std::string::npos; }

// The empty test guards text[0]; a leading "*" marks a temporary image, whose name needs no dot.
bool looksLikeMediaPath(const std::string& text) { return looksLikePath(text) || (!text.empty() && text[0] == '*'); }

std::optional<int32_t> findScene(const std::wstring& name) {
  ReferenceHost* host = ReferenceHost::current();
  return host ? host->findSceneByName(name) : std::nullopt;
}

// Without a host no scene exists, so both setScene methods then drop the requested id.
bool hasScene(int32_t id) {
  ReferenceHost* host = ReferenceHost::current();
  return host && host->hasScene(id);
}

std::wstring sceneName(int32_t id) {
  ReferenceHost* host = ReferenceHost::current();
  return host ? host->getSceneName(id) : std::wstring();
}

std::optional<ReferenceHost::Duration> sceneLastFrame(int32_t id) {
  ReferenceHost* host = ReferenceHost::current();
  return host ? host->getSceneLastFrame(id) : std::nullopt;
}

// The rendered scene's length and rate.
ReferenceHost::Duration renderedScene(const EffectContext& context) {
  ReferenceHost* host = ReferenceHost::current();
  return host && context.scene ? host->getSceneLastFrame(*context.scene) : ReferenceHost::Duration{};
}

// One frame lasts scale / rate seconds: 60 frames at rate 30, scale 1 give 2.0. The cast comes
// first so that the whole product and quotient are computed in double and a fraction of a second
// is not cut off.
double seconds(int64_t frames, const ReferenceHost::Duration& d) {
  return static_cast<double>(frames) * d.scale / d.rate;
}

// The seconds between the object's start and the context's frame.
double objectAge(const EffectContext& context) {
  // With no object the age counts from frame 0. The subtraction below is widened to 64 bits so
  // that it cannot overflow, and it goes negative for a frame before the object's start.
  const int32_t start = context.object ? context.object->start : 0;
  return seconds(int64_t{context.frame} - start, renderedScene(context));
}

// A function-local static, so figureNames can hand out a reference that stays valid when nothing
// has been installed.
const EffectItemSelect::SharedList& emptyList() {
  static const EffectItemSelect::SharedList list;
  return list;
}

// These pointers are borrowed: nothing here deletes what they point to, so the installer must keep
// it alive while items use it. Each release store pairs with an acquire load, so a thread that
// sees the pointer also sees the finished table behind it.
std::atomic<const EffectItemSelect::SharedList*> g_figureNames{nullptr};
std::atomic<EffectItemFontSelect::FontSource (*)()> g_fontSource{nullptr};
std::atomic<const std::vector<std::wstring>*> g_colorSpaces{nullptr};

}  // namespace

// ---- file or list ----

EffectItemComboFile::EffectItemComboFile(EffectItemList& owner, uint8_t type, std::wstring label,
                                         std::shared_ptr<const EffectItemSelect::SharedList> list,
                                         const wchar_t* filter, int32_t index)
    : EffectItem(owner, type, std::move(label)), list(std::move(list)), filter(filter), index(index) {}

// The list and filter belong to how the item was built, not to its value, so they stay as they
// are; equals ignores them for the same reason.
void EffectItemComboFile::copyValue(const EffectItem& other) {
  const auto& source = other.to<EffectItemComboFile>();
  index = source.index;
  path = source.path;
}

bool EffectItemComboFile::equals(const EffectItem& other) const {
  const auto& source = other.to<EffectItemComboFile>();
  return index == source.index && path == source.path;
}

// A figure item clones into a plain file-or-list item with its type code.
std::unique_ptr<EffectItem> EffectItemComboFile::clone() const { return std::make_unique<EffectItemComboFile>(*this); }

std::string EffectItemComboFile::toString() const {
  if (index >= 0) return System::toNarrow(list->getName(index));
  return System::toNarrow(path);
}

void EffectItemComboFile::fromString(const std::string& text) {
  // Figure names are file names and keep their bytes that are not UTF-8, as paths do.
  const std::wstring wide = System::toWideKeepingBytes(text);
  // The list is tried before the path test, so a listed name that contains a dot still selects the
  // list entry. Each branch resets the other source, which keeps index at -1 exactly while a path
  // is chosen here.
  if (const int32_t* v = list->lookupValue(wide)) {
    path.clear();
    index = *v;
  } else if (looksLikePath(text)) {
    path = expanded(wide);
    index = -1;
  }
}

void EffectItemComboFile::fromLegacyParameter(const std::string& text, const std::wstring&, const wchar_t*, bool) {
  int32_t v = 0;
  // The length limit separates old list numbers from names. "5" selects value 5 if the list has it
  // and otherwise the smallest value; "100" has three characters and is read as a name or path
  // instead.
  if (text.size() <= 2 && ItemText::readInt(text, v) == ItemText::ParseResult::ok) {
    path.clear();
    index = list->lookupName(v) ? v : list->smallestValue();
    return;
  }
  fromString(text);
}

std::shared_ptr<Component::EffectItemBaseControl> EffectItemComboFile::createControl(
    EffectItemControlFactory& factory) {
  return factory.createComboFileControl(*this);
}

const wchar_t* EffectItemComboFile::getFilePath() const { return path.c_str(); }

void EffectItemComboFile::setFilePath(const std::wstring& newPath) {
  if (newPath.empty()) return;
  path = expanded(newPath);
  index = -1;
}

std::wstring EffectItemComboFile::getDisplayName() const {
  if (index >= 0) return translateName(list->getName(index), list->translationContext);
  return fileNamePart(path);
}

// ---- figure ----

EffectItemFigureSelect::EffectItemFigureSelect(EffectItemList& owner, std::wstring label, const wchar_t* defaultName,
                                               uint8_t type)
    : EffectItemComboFile(owner, type, std::move(label), EffectItemSelect::unownedList(figureNames()),
                          L"SvgFile (*.svg)\0*.svg\0", 1) {
  if (defaultName) {
    // An unknown name is refused; the item the base put into its owner's list goes with it.
    try {
      index = list->findValue(defaultName);
    } catch (...) {
      // The rethrow ends this object's lifetime, so an entry left in the owner's list would point
      // to a destroyed item.
      std::erase(owner, this);
      throw;
    }
  }
}

void EffectItemFigureSelect::installFigureNames(const EffectItemSelect::SharedList* names) {
  g_figureNames.store(names, std::memory_order_release);
}

const EffectItemSelect::SharedList& EffectItemFigureSelect::figureNames() {
  const EffectItemSelect::SharedList* names = g_figureNames.load(std::memory_order_acquire);
  return names ? *names : emptyList();
}

// ---- mask ----

EffectItemMaskSelect::EffectItemMaskSelect(EffectItemList& owner, std::wstring label)
    : EffectItem(owner, 17, std::move(label)) {}

// fitToObject is a link to another item of the effect rather than part of the value, so the target
// keeps its own link.
void EffectItemMaskSelect::copyValue(const EffectItem& other) {
  const auto& source = other.to<EffectItemMaskSelect>();
  figure = source.figure;
  scene = source.scene;
  path = source.path;
}

bool EffectItemMaskSelect::equals(const EffectItem& other) const {
  const auto& source = other.to<EffectItemMaskSelect>();
  return figure == source.figure && scene == source.scene && path == source.path;
}

std::unique_ptr<EffectItem> EffectItemMaskSelect::clone() const {
  return std::make_unique<EffectItemMaskSelect>(*this);
}

std::string EffectItemMaskSelect::toString() const {
  // The fields are public and both may be set; scene >= 0 then wins, in the same order as
  // getDisplayName. Keep the two methods in step, or the row would show a different source from
  // the one saved.
  if (figure >= 0 && scene < 0) return System::toNarrow(EffectItemFigureSelect::figureNames().getName(figure));
  if (scene >= 0) return System::toNarrow(sceneName(scene));
  return System::toNarrow(path);
}

void EffectItemMaskSelect::fromString(const std::string& text) {
  // An empty text leaves the current mask in place; it does not reset it.
  if (text.empty()) return;
  // Figure names and paths are file names and keep their bytes that are not UTF-8; scene names are
  // read from the project as text.
  const std::wstring wide = System::toWideKeepingBytes(text);
  // Order decides between equal names: a figure hides a scene of the same name, and a scene called
  // "a.png" is taken before a file of that name. A text that matches none of the three changes
  // nothing.
  if (const int32_t* v = EffectItemFigureSelect::figureNames().lookupValue(wide)) {
    path.clear();
    scene = -1;
    figure = *v;
  } else if (const std::optional<int32_t> id = findScene(System::toWide(text))) {
    setScene(*id);
  } else if (looksLikeMediaPath(text)) {
    path = expanded(wide);
    figure = -1;
    scene = -1;
  }
}

std::shared_ptr<Component::EffectItemBaseControl> EffectItemMaskSelect::createControl(
    EffectItemControlFactory& factory) {
  return factory.createMaskSelectControl(*this);
}

const wchar_t* EffectItemMaskSelect::getFilePath() const { return path.c_str(); }

void EffectItemMaskSelect::setFilePath(const std::wstring& newPath) {
  if (newPath.empty()) return;
  path = expanded(newPath);
  figure = -1;
  scene = -1;
}

void EffectItemMaskSelect::setScene(int32_t id) {
  path.clear();
  if (hasScene(id)) {
    scene = id;
    figure = -1;
  } else {
    scene = -1;
    // The fallback is the list's smallest value rather than a fixed number, so it follows whatever
    // figure list is installed.
    figure = EffectItemFigureSelect::figureNames().smallestValue();
  }
}

std::wstring EffectItemMaskSelect::getDisplayName() const {
  if (figure >= 0 && scene < 0) {
    const EffectItemSelect::SharedList& names = EffectItemFigureSelect::figureNames();
    return translateName(names.getName(figure), names.translationContext);
  }
  if (scene >= 0) return sceneName(scene);
  // A temporary image has no file name worth showing, so its row carries one translated label
  // instead of the "*" name.
  if (!path.empty() && path[0] == L'*') return translateName(L"仮想バッファ", nullptr);
  return fileNamePart(path);
}

double EffectItemMaskSelect::getSceneTime(const EffectContext& context) const {
  const double age = objectAge(context);
  // Stretching needs the check, its value switched on and an object to measure; without any one of
  // them the scene plays at its own speed.
  if (!fitToObject || !fitToObject->value || !context.object) return age;
  const std::optional<ReferenceHost::Duration> mask = sceneLastFrame(scene);
  if (!mask) return age;
  // Both end and the scene's last frame are inclusive, hence the + 1 on each length. Example at 30
  // frames per second: an object on frames 0 to 59 lasts 2 s and a scene with last frame 119 lasts
  // 4 s, so at frame 30 the age is 1 s and the scene is shown at 4 * 1 / 2 = 2 s.
  const double objectLength = seconds(int64_t{context.object->end} - context.object->start + 1, renderedScene(context));
  const double sceneLength = seconds(mask->frames + 1, *mask);
  // The test prevents a division by zero or a reversed time when the object has no positive
  // length.
  return objectLength > 0 ? sceneLength * age / objectLength : 0.0;
}

std::shared_ptr<Media::ResourceBuffer> EffectItemMaskSelect::getImage(const EffectContext& context, int32_t width,
                                                                      int32_t height) const {
  ReferenceImageSource* source = ReferenceImageSource::current();
  if (!source) return nullptr;
  return source->getMaskImage(*this, context, width, height);
}

void EffectItemMaskSelect::requestImage(const EffectContext& context) const {
  if (ReferenceImageSource* source = ReferenceImageSource::current()) source->requestMaskImage(*this, context);
}

// ---- media file ----

EffectItemMediaFile::EffectItemMediaFile(EffectItemList& owner, std::wstring label)
    : EffectItem(owner, 22, std::move(label)) {
  // The filter is asked for once, at construction; with no host installed at that moment it stays
  // empty.
  if (ReferenceHost* host = ReferenceHost::current()) filter = host->getMediaFileFilter();
}

void EffectItemMediaFile::copyValue(const EffectItem& other) {
  const auto& source = other.to<EffectItemMediaFile>();
  path = source.path;
  scene = source.scene;
  // Taking the count along spares the copy another length query for the same source.
  frameCount = source.frameCount;
}

bool EffectItemMediaFile::equals(const EffectItem& other) const {
  const auto& source = other.to<EffectItemMediaFile>();
  // frameCount is a cached property of the source, so an item that has already been rendered still
  // equals one that has not.
  return scene == source.scene && path == source.path;
}

std::unique_ptr<EffectItem> EffectItemMediaFile::clone() const { return std::make_unique<EffectItemMediaFile>(*this); }

std::string EffectItemMediaFile::toString() const {
  // The path takes precedence over the scene, as it does in refreshFrameCount and getSourceTime.
  if (!path.empty()) return System::toNarrow(path);
  if (scene >= 0) return System::toNarrow(sceneName(scene));
  return {};
}

void EffectItemMediaFile::fromString(const std::string& text) {
  if (text.empty()) return;
  const std::wstring wide = System::toWide(text);
  if (const std::optional<int32_t> id = findScene(wide)) {
    setScene(*id);
  } else if (looksLikeMediaPath(text)) {
    path = expanded(wide);
    scene = -1;
    // Every change of source must return the count to 0; otherwise refreshFrameCount would keep
    // the old source's count and getSourceTime would decide on looping by it.
    frameCount = 0;
  }
}

std::shared_ptr<Component::EffectItemBaseControl> EffectItemMediaFile::createControl(
    EffectItemControlFactory& factory) {
  return factory.createMediaFileControl(*this);
}

const wchar_t* EffectItemMediaFile::getFilePath() const { return path.c_str(); }

void EffectItemMediaFile::setFilePath(const std::wstring& newPath) {
  path = expanded(newPath);
  scene = -1;
  frameCount = 0;
}

void EffectItemMediaFile::setScene(int32_t id) {
  path.clear();
  scene = hasScene(id) ? id : -1;
  frameCount = 0;
}

void EffectItemMediaFile::refreshFrameCount() {
  // A known count is kept until the source changes. A failed lookup leaves 0, so the next call
  // asks the host again.
  if (frameCount > 0) return;
  if (!path.empty()) {
    if (path[0] == L'*') {
      frameCount = 1;
    } else if (ReferenceHost* host = ReferenceHost::current()) {
      if (const auto video = host->getVideoLength(path)) frameCount = static_cast<int32_t>(video->frames);
    }
  } else if (scene >= 0) {
    // The scene's frames run 0 .. last frame: a scene of two frames must loop over both.
    if (const auto last = sceneLastFrame(scene)) frameCount = static_cast<int32_t>(last->frames + 1);
  }
}

std::shared_ptr<Media::ResourceBuffer> EffectItemMediaFile::getImage(const EffectContext& context, bool loop) {
  // The count has to be known before the item is handed over, because getSourceTime is const and
  // cannot fetch it; with a count of 0 it would not wrap the time.
  refreshFrameCount();
  ReferenceImageSource* source = ReferenceImageSource::current();
  return source ? source->getMediaImage(*this, context, loop) : nullptr;
}

void EffectItemMediaFile::requestImage(const EffectContext& context, bool loop) {
  refreshFrameCount();
  if (ReferenceImageSource* source = ReferenceImageSource::current()) source->requestMediaImage(*this, context, loop);
}

double EffectItemMediaFile::getSourceTime(const EffectContext& context, bool loop) const {
  double t = objectAge(context);
  // A still image or an unknown count has nothing to wrap, so the plain age is returned and the
  // host is not asked.
  if (!loop || frameCount <= 1) return t;
  double length = 0;
  ReferenceHost* host = ReferenceHost::current();
  if (!path.empty()) {
    if (host && path[0] != L'*') {
      // A video's frames value is already a count, while a scene reports its last frame index and
      // needs the + 1 below.
      if (const auto video = host->getVideoLength(path)) length = seconds(video->frames, *video);
    }
  } else if (const auto last = sceneLastFrame(scene)) {
    length = seconds(last->frames + 1, *last);
  }
  // Example: a scene with last frame 59 at 30 frames per second lasts 2 s, so an age of 5 s
  // becomes 1 s. If no length was found, the age stays unwrapped, since fmod by 0 gives NaN.
  if (length > 0) t = std::fmod(t, length);
  return t;
}

// ---- font ----

namespace {
struct FontList {
  EffectItemSelect::SharedList list;
  int32_t defaultFont = 0;
};

const FontList& fontList() {
  // Built once, on the first call, and thread-safe as a local static. Constructing a font item
  // already triggers it, so the font source must be installed earlier: without one, the empty list
  // is what stays for the rest of the run.
  static const FontList fonts = [] {
    FontList built;
    EffectItemFontSelect::FontSource (*source)() = g_fontSource.load(std::memory_order_acquire);
    if (!source) return built;
    const EffectItemFontSelect::FontSource from = source();
    for (size_t i = 0; i < from.families.size(); ++i) {
      // A font's value is its position in the family list, which is why defaultFont can be stored
      // as the same index.
      built.list.add(static_cast<int32_t>(i), from.families[i]);
      if (from.families[i] == from.defaultFamily) built.defaultFont = static_cast<int32_t>(i);
    }
    return built;
  }();
  return fonts;
}
}  // namespace

EffectItemFontSelect::EffectItemFontSelect(EffectItemList& owner, std::wstring label, const wchar_t* defaultName)
    : EffectItemSelect(owner, std::move(label), getDefaultFont(), unownedList(getFontList()), 18) {
  if (defaultName) {
    // An unknown name is refused; the item the base put into its owner's list goes with it.
    try {
      // Replaces the default font that the base constructor received; with no name given, that
      // default stays.
      value = list->findValue(defaultName);
    } catch (...) {
      std::erase(owner, this);
      throw;
    }
  }
}

std::unique_ptr<EffectItem> EffectItemFontSelect::clone() const {
  return std::make_unique<EffectItemFontSelect>(*this);
}

std::shared_ptr<Component::EffectItemBaseControl> EffectItemFontSelect::createControl(
    EffectItemControlFactory& factory) {
  return factory.createFontSelectControl(*this);
}

void EffectItemFontSelect::installFontSource(FontSource (*source)()) {
  g_fontSource.store(source, std::memory_order_release);
}

const EffectItemSelect::SharedList& EffectItemFontSelect::getFontList() { return fontList().list; }

int32_t EffectItemFontSelect::getDefaultFont() { return fontList().defaultFont; }

// ---- scene and layer range ----

EffectItemScene::EffectItemScene(EffectItemList& owner, std::wstring label, int32_t value)
    : EffectItemInteger(owner, std::move(label), value, 0, 0x7FFFFFFF, 13) {}

EffectItemLayerRange::EffectItemLayerRange(EffectItemList& owner, std::wstring label, int32_t value, int32_t minValue,
                                           int32_t maxValue)
    : EffectItemInteger(owner, std::move(label), value, minValue, maxValue, 14) {}

// ---- YUV ----

EffectItemYUV::EffectItemYUV(EffectItemList& owner, std::wstring label) : EffectItem(owner, 20, std::move(label)) {}

void EffectItemYUV::copyValue(const EffectItem& other) {
  const auto& source = other.to<EffectItemYUV>();
  colorSpace = source.colorSpace;
  range = source.range;
}

bool EffectItemYUV::equals(const EffectItem& other) const {
  const auto& source = other.to<EffectItemYUV>();
  return colorSpace == source.colorSpace && range == source.range;
}

std::unique_ptr<EffectItem> EffectItemYUV::clone() const { return std::make_unique<EffectItemYUV>(*this); }

std::string EffectItemYUV::toString() const {
  // Both defaults are written as an empty text, which fromString reads back as 0 and 0.
  if (colorSpace == 0 && range == 0) return {};
  std::string text;
  if (colorSpace != 0) {
    const std::vector<std::wstring>* names = g_colorSpaces.load(std::memory_order_acquire);
    const size_t count = names ? names->size() : 0;
    // Entries are numbered from 1, so colorSpace 2 writes names[1]. A number beyond the installed
    // table writes the automatic label instead of reading outside the vector.
    text = colorSpace >= 1 && static_cast<size_t>(colorSpace) <= count
               ? System::toNarrow((*names)[static_cast<size_t>(colorSpace) - 1])
               : System::toNarrow(L"自動");
  }
  // The comma is written even when no name precedes it: range 1 with colour space 0 gives ",1",
  // and the reader finds an empty name and then the range.
  if (range != 0) text += "," + std::to_string(range);
  return text;
}

void EffectItemYUV::fromString(const std::string& text) {
  // Both fields are reset first, so unlike the mask and media items an empty text here sets the
  // defaults rather than keeping the old value.
  colorSpace = 0;
  range = 0;
  if (text.empty()) return;
  const size_t comma = text.find(',');
  // Without a comma, find gives npos and substr returns the whole text as the name.
  const std::wstring name = System::toWide(text.substr(0, comma));
  if (const std::vector<std::wstring>* names = g_colorSpaces.load(std::memory_order_acquire); names && !name.empty()) {
    for (size_t i = 0; i < names->size(); ++i) {
      if ((*names)[i] == name) {
        colorSpace = static_cast<int32_t>(i + 1);
        break;
      }
    }
  }
  if (comma == std::string::npos) return;
  int32_t v = 0;
  // The number goes through a local and is stored only on success, so a damaged range leaves the 0
  // set above and the colour space already found.
  if (ItemText::readInt(std::string_view(text).substr(comma + 1), v) == ItemText::ParseResult::ok) range = v;
}

namespace {
std::atomic<ReferenceImageSource*> g_imageSource{nullptr};
}  // namespace

// The source is borrowed, not owned: it must outlive the calls made through current(), and
// installing null makes getImage return null and requestImage do nothing.
void ReferenceImageSource::install(ReferenceImageSource* source) {
  g_imageSource.store(source, std::memory_order_release);
}

ReferenceImageSource* ReferenceImageSource::current() { return g_imageSource.load(std::memory_order_acquire); }

const std::vector<std::wstring>& EffectItemYUV::colorSpaceNames() {
  // Gives callers a valid reference to an empty list until names are installed.
  static const std::vector<std::wstring> none;
  const std::vector<std::wstring>* names = g_colorSpaces.load(std::memory_order_acquire);
  return names ? *names : none;
}

void EffectItemYUV::installColorSpaceNames(const std::vector<std::wstring>* names) {
  g_colorSpaces.store(names, std::memory_order_release);
}

}  // namespace Effect
