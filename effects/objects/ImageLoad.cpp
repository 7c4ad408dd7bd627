/*
 * Supplies the picture of an image object from the caches: the chosen file itself, or the member
 * of a numbered sequence due at the frame's time. In sequence mode a lazy scan maps numbers to
 * listed names, updateInformation publishes a duration made from the first and last numbers, and
 * the shared input base turns the frame's time into a source position that getSequenceFile looks
 * up in the map. A change of the file discards the scan first and fits the object's length
 * afterwards. sequenceMutex_ is taken before the base's information lock, not inside it.
 */
#include "effects/objects/ImageLoad.h"

#include <cmath>
#include <limits>
#include <regex>

#include "effect/EffectContext.h"
#include "effect/ItemControlSetup.h"
#include "effect/MessageHost.h"
#include "effects/objects/AudioLoad.h"
#include "foundation/File.h"
#include "foundation/FileName.h"
#include "foundation/MessageBox.h"
#include "foundation/Text.h"
#include "foundation/TranslateService.h"
#include "graphics/ImageBuffer.h"
#include "graphics/ResourceBuffer.h"
#include "project/EditCommand.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/UpdateSection.h"
#include "render/CacheService.h"
#include "render/cache/MediaFileHooks.h"

namespace Effect {

namespace {

// Prefix (with the folder), the digits, and the extension with its dot.
const std::wregex& sequencePattern() {
  // The lazy prefix leaves the whole last run of digits to the second group: "a/shot2_0010.png"
  // splits into "a/shot2_", "0010" and ".png".
  static const std::wregex pattern(L"^(.*?)([0-9]+)(\\.[^.]+)$", std::regex::ECMAScript);
  return pattern;
}

// Raises for digits beyond int32, which end the scan.
int32_t parseNumber(const std::wstring& digits) {
  // The limit is tested after each digit, so the 64-bit value cannot overflow however long the run
  // is. Leading zeros vanish: "0012" gives 12.
  int64_t value = 0;
  for (wchar_t c : digits) {
    value = value * 10 + (c - L'0');
    if (value > std::numeric_limits<int32_t>::max()) throw std::out_of_range("sequence number");
  }
  return static_cast<int32_t>(value);
}

}  // namespace

ImageLoad::ImageLoad()
    : EffectBase(L"画像ファイル", EffectKind::Input, EffectMedia::Video, EffectMenuClass::Video),
      filter_(mediaFileFilter(Cache::MediaFileFilter::Image)) {
  // No file item is handed over, because this class handles the file's events itself; that is why
  // file.reportsEvents is set here and not by initialize.
  initialize(InputMediaKind::Video, number, speed, nullptr, &loop);
  ownPictureOnly = true;
  file.reportsEvents = true;
  sequence.reportsEvents = true;
  updateItemState();
}

std::shared_ptr<EffectBase> ImageLoad::create() const { return std::make_shared<ImageLoad>(); }

// ---- sequence ----

void ImageLoad::markNotScanned() {
  std::lock_guard lock(sequenceMutex_);
  scanned_ = false;
}

// Set before the work, so a scan that finds nothing or fails is not repeated until something
// clears the flag. The chosen file's number is the lower bound: choosing 5 in a folder with 3, 5,
// 6 and 8 maps 5, 6 and 8, with 8 as the last number. When two names carry the same number, the
// one listed first stays.
void ImageLoad::scanSequence() {
  scanned_ = true;
  firstNumber_ = lastNumber_ = 0;
  numbers_.clear();
  folder_.clear();
  prefix_.clear();
  extension_.clear();
  std::wsmatch match;
  if (!sequence.value || !std::regex_match(file.path, match, sequencePattern())) return;
  try {
    prefix_ = match[1].str();
    extension_ = match[3].str();
    firstNumber_ = lastNumber_ = parseNumber(match[2].str());
    const size_t slash = prefix_.find_last_of(L'/');
    folder_ = slash == std::wstring::npos ? std::wstring() : prefix_.substr(0, slash + 1);
    std::wstring wildcard = prefix_ + L"*" + extension_;
    System::FileName::expandVariable(wildcard);
    for (const System::File::FileInfo& entry : System::File::findFiles(wildcard)) {
      std::wsmatch listed;
      if (!std::regex_match(entry.path, listed, sequencePattern())) continue;
      const int32_t d = parseNumber(listed[2].str());
      if (d < firstNumber_) continue;
      lastNumber_ = std::max(lastNumber_, d);
      // Listings ignore case: the name is the listed one, not the chosen file's spelling.
      numbers_.try_emplace(d, entry.path);
    }
  } catch (const std::exception&) {
    // An empty map is what callers take as "no sequence", so a partly filled one must not survive
    // the exception.
    numbers_.clear();
    firstNumber_ = lastNumber_ = 0;
  }
}

// The caller holds sequenceMutex_. The restored flag is consumed here, so the path is compared
// once after an undo or redo and not at each frame.
void ImageLoad::prepareSequence() {
  if (valuesRestored) {
    // An undo or redo may have brought back another path: rescan unless the map still names it.
    const auto first = numbers_.find(firstNumber_);
    if (numbers_.empty() || first == numbers_.end() || folder_ + first->second != file.path) {
      scanned_ = false;
      invalidateInformation();
    }
    valuesRestored = false;
  }
  if (!scanned_) scanSequence();
}

// Published anew at each call, since the duration depends on the scene's rate. Gaps count as
// frames: numbers 5, 6 and 8 at 30/1 last (8 - 5 + 1) / 30 s, four frames.
bool ImageLoad::updateInformation(const Edit::Scene* scene) {
  if (!sequence.value) return false;
  std::lock_guard lock(sequenceMutex_);
  prepareSequence();
  if (numbers_.empty()) return false;
  const auto [rate, scale] = sceneRate(scene);
  MediaInformation info;
  info.hasVideo = true;
  info.duration = static_cast<double>(lastNumber_ - firstNumber_ + 1) * scale / rate;
  info.frameRate = static_cast<double>(rate) / scale;
  info.firstNumber = firstNumber_;
  info.lastNumber = lastNumber_;
  info.generation = Cache::mediaGeneration();
  publishInformation(info);
  return true;
}

std::wstring ImageLoad::getSequenceFile(const EffectContext& context) {
  // Must come first: getVideoPosition works from the information published here. The lock is
  // released in between, so another thread may rescan, and the map is tested again once it is
  // retaken.
  if (!updateInformation(context.scene)) return file.path;
  const double x = getVideoPosition(context);
  const auto [rate, scale] = sceneRate(context.scene);
  std::lock_guard lock(sequenceMutex_);
  if (numbers_.empty()) return file.path;
  // The small addend keeps a product just under a whole frame from falling back one number. With
  // numbers 5, 6 and 8 at 30/1, two frames in gives 7, which shows 6; four frames in gives 9,
  // which is clamped to 8.
  const double b = firstNumber_ + std::trunc(rate * x / scale + 1e-9);
  const int32_t i =
      static_cast<int32_t>(std::clamp(b, static_cast<double>(firstNumber_), static_cast<double>(lastNumber_)));
  // The greatest number present at or below i.
  auto found = numbers_.upper_bound(i);
  // Reached when the chosen file's own number was not listed and the first one present lies above
  // i.
  if (found == numbers_.begin()) return file.path;
  --found;
  return folder_ + found->second;
}

size_t ImageLoad::getSequenceFileCount() {
  std::lock_guard lock(sequenceMutex_);
  prepareSequence();
  return numbers_.size();
}

// ---- pictures ----

std::shared_ptr<Media::ResourceBuffer> ImageLoad::inputVideo(EffectContext& context) {
  if (file.path.empty() || !cacheService) return nullptr;
  // The cache's own picture, shared by every object of the file: the filters of the object work on
  // a copy of it (Render::RenderObject::filterByGroup), the output only reads it.
  if (!sequence.value) return cacheService->vram.getResource(file.path);
  // Without a numbered file the object shows nothing; the fallback to the chosen path inside
  // getSequenceFile is not used for drawing.
  if (!updateInformation(context.scene)) return nullptr;
  const std::wstring shown = getSequenceFile(context);
  return Cache::makeResourceBuffer(cacheService->image.getImage(shown), Media::YUVParameters{}, shown);
}

// Asks for the same entry that inputVideo will read: the vram cache for a still image, the image
// cache for a sequence.
void ImageLoad::preInputVideo(EffectContext& context) {
  if (file.path.empty() || !cacheService) return;
  if (!sequence.value) {
    cacheService->vram.preLoad(file.path);
  } else if (updateInformation(context.scene)) {
    cacheService->image.preLoad(getSequenceFile(context));
  }
}

// Height in the upper 16 bits, width in the lower: 1920 x 1080 gives 0x04380780. 0 means no size
// is known, which includes a sequence.
uint32_t ImageLoad::getSourceSize() {
  if (sequence.value || file.path.empty() || !cacheService) return 0;
  const auto image = cacheService->image.getImage(file.path);
  if (!image) return 0;
  return static_cast<uint32_t>(image->height) << 16 | (static_cast<uint32_t>(image->width) & 0xFFFF);
}

// ---- editing ----

std::wstring ImageLoad::getDisplayName() {
  if (file.path.empty()) return EffectBase::getDisplayName();
  const size_t slash = file.path.find_last_of(L"/\\");
  return slash == std::wstring::npos ? file.path : file.path.substr(slash + 1);
}

bool ImageLoad::acceptDropFile(const std::wstring& path) {
  return System::FileName::findFilterIndex(filter_.c_str(), path) != 0;
}

// These three items only act on the time within a sequence, so a still image greys them out.
void ImageLoad::updateItemState() {
  number.disabled = !sequence.value;
  speed.disabled = !sequence.value;
  loop.disabled = !sequence.value;
}

void ImageLoad::setupItemControl(ItemControlSetup& setup) { attachFileHover(*this, file, setup); }

// Expects file.path to be set and the old scan discarded. A still image has no duration to fit, so
// it succeeds at once; a sequence fails when no numbered file is found.
bool ImageLoad::finishFileChange(EffectItemEvent& event) {
  if (!sequence.value) return true;
  invalidateInformation();
  if (!updateInformation(event.scope ? event.scope->scene.get() : nullptr)) return false;
  fitObjectLength(event, true);
  return true;
}

bool ImageLoad::onChanged(EffectItemEvent& event) {
  if (event.item == &sequence) {
    if (event.scope) {
      if (const auto object = std::dynamic_pointer_cast<Edit::Object>(event.object)) {
        Edit::EditCommand::setEffectFlags(*event.scope, object);
      }
    }
    // The path is unchanged here, so a scan already made for it is kept.
    if (!sequence.value) return true;
    invalidateInformation();
    if (!updateInformation(event.scope ? event.scope->scene.get() : nullptr)) return false;
    fitObjectLength(event, true);
    return true;
  }
  if (event.item == &speed) return sequence.value && onSpeedChanged(event);
  if (event.item == &file) {
    // Before finishFileChange, or the new sequence would get the numbers of the previous path.
    markNotScanned();
    invalidateInformation();
    if (file.path.empty()) return false;
    if (!openMediaInformation(file.path, InputMediaKind::Video)) {
      // Cleared so that the object does not keep a path no reader opens.
      file.path.clear();
      Dialog::postNotice(L"%ls", L"このファイルには対応していません");
      return false;
    }
    return finishFileChange(event);
  }
  return false;
}

bool ImageLoad::showImageInformation() {
  if (file.path.empty()) return false;
  const auto image = openMediaInformation(file.path, InputMediaKind::Video);
  if (!image) {
    showToolTip(file.path);
    return true;
  }
  std::wstring text = System::formatString(L"%ls\nImage: %d x %d ", file.path.c_str(), image->width, image->height);
  if (sequence.value) {
    // Counts the files present, not the span of numbers: 5, 6 and 8 show as 3.
    text += System::formatString(L"(%d file) ", static_cast<int32_t>(getSequenceFileCount()));
  }
  text += L"\nPlugin: ";
  text += Translate::TranslateService::isActive()
              ? Translate::TranslateService::get().translateText(Translate::TranslateService::Table::Menu,
                                                                 image->readerName.c_str())
              : image->readerName;
  showToolTip(text);
  return true;
}

bool ImageLoad::onItemEvent(EffectItemEvent& event) {
  switch (event.kind) {
    case ItemEventKind::Changed: return onChanged(event);
    case ItemEventKind::FileGiven: {
      markNotScanned();
      invalidateInformation();
      // Variables are expanded in a copy, leaving the event's path as it was given.
      std::wstring path = event.filePath;
      System::FileName::expandVariable(path);
      file.path = std::move(path);
      return finishFileChange(event);
    }
    case ItemEventKind::Split:
    case ItemEventKind::DragStart:
    // Only a sequence has source times to move when the object is cut or dragged.
    case ItemEventKind::DragEnd: return sequence.value && onObjectRangeChanged(event);
    case ItemEventKind::FileHover: return showImageInformation();
    default: return false;
  }
}

}  // namespace Effect
