/*
 * Maps scene time to source time for effects that play a file, and keeps the object's length and
 * play range in step with edits. The deriving effect hands its items to initialize, which must run
 * before the other methods use them. updateInformation reads the file's properties into a copy
 * guarded by a lock; playRange, rawPosition and loopAndReverse then turn items and frame into
 * seconds, which the video and audio functions bound in different ways. Item events arrive through
 * dispatchItemEvent and end in new position values, a new object length, or both.
 */
#include "effects/objects/InputMovieEffect.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <limits>

#include "effect/EffectContext.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemFile.h"
#include "effect/EffectItemInteger.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectService.h"
#include "effect/MessageHost.h"
#include "effect/MovementBase.h"
#include "effect/MovementCatalog.h"
#include "foundation/FileName.h"
#include "foundation/FrameRate.h"
#include "foundation/MessageBox.h"
#include "foundation/NumberText.h"
#include "foundation/Text.h"
#include "foundation/TranslateService.h"
#include "project/EditCommand.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/UndoService.h"
#include "project/UpdateSection.h"
#include "render/CacheService.h"
#include "render/cache/MediaFileHooks.h"

namespace Effect {

namespace {

constexpr const wchar_t* kUnsupportedFile = L"このファイルには対応していません";
// Position items of this type hold image numbers instead of seconds; positionValue and
// setPositionValue convert between the two.
constexpr uint8_t kSequenceNumberType = 3;

bool isMovement(const EffectItemNumber& item, const wchar_t* name) {
  return std::wcscmp(item.movement->name, name) == 0;
}

// The section of a range that holds a frame: the number of offsets at or before frame - start.
int32_t sectionOfFrame(const TimelineObject& range, int32_t frame) {
  // Offsets are ascending and relative to the start, and an offset belongs to the section it
  // opens. With start 100 and offsets 10 and 30, frame 109 is in section 0, 110 in 1 and 130 in 2.
  // A frame before the start counts as section 0.
  const int64_t at = static_cast<int64_t>(frame) - range.start;
  return static_cast<int32_t>(std::upper_bound(range.sectionOffsets.begin(), range.sectionOffsets.end(), at) -
                              range.sectionOffsets.begin());
}

int32_t floorFrame(double t) {
  const double f = std::floor(t);
  // Written as a negated comparison so that NaN also ends here; converting it to an integer would
  // be undefined.
  if (!(f > std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (f >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(f);
}

const wchar_t* pixelFormatName(int32_t format) {
  switch (format) {
    case 87: return L"RGB32bit";
    case 88: return L"RGB24bit";
    case 107: return L"YUY2";
    case 11: return L"RGBA64bit(PA64)";
    case 10: return L"RGBA64bit(HF64)";
    case 13: return L"YC48";
    default: return L"";
  }
}

// The shortest decimal text: "%f" without trailing zeros and point.
std::wstring shortNumber(double value) {
  std::string text = System::NumberText::formatDouble("%f", value);
  // Trimming waits for a point, so the zeros of a whole number are not touched: "29.970000"
  // becomes "29.97" and "100.000000" becomes "100".
  if (text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  return System::toWide(text);
}

std::shared_ptr<Edit::Object> modelObject(const EffectItemEvent& event) {
  return std::dynamic_pointer_cast<Edit::Object>(event.object);
}

Edit::Scene* eventScene(const EffectItemEvent& event) { return event.scope ? event.scope->scene.get() : nullptr; }

}  // namespace

// Gives nothing for an empty path, while no reader hook is installed, or when the hook itself
// cannot open the file.
std::optional<Cache::MediaFileInformation> openMediaInformation(const std::wstring& path, InputMediaKind kind) {
  const auto& open = Cache::MediaFileHooks::instance().openInformation;
  if (path.empty() || !open) return std::nullopt;
  return open(path, kind == InputMediaKind::Audio ? Cache::MediaFileKind::Audio : Cache::MediaFileKind::Video);
}

// ---- information ----

MediaInformation InputMovieEffect::information() const {
  // Returns a copy, so a caller that takes it once computes with one consistent set of values even
  // if another thread publishes meanwhile.
  std::lock_guard lock(informationMutex_);
  return information_;
}

void InputMovieEffect::publishInformation(const MediaInformation& information) {
  std::lock_guard lock(informationMutex_);
  information_ = information;
}

void InputMovieEffect::invalidateInformation() {
  std::lock_guard lock(informationMutex_);
  // Only the stamp is reset: the old duration and rates stay readable until the next publish.
  information_.generation = 0;
}

bool InputMovieEffect::updateInformation(const Edit::Scene*) {
  // Read before the file is opened. If the generation moves on during the open, the result carries
  // the older stamp and is read again at the next call.
  const uint32_t generation = Cache::mediaGeneration();
  {
    std::lock_guard lock(informationMutex_);
    if (information_.generation == generation) {
      return mediaKind == InputMediaKind::Audio ? information_.hasAudio : information_.hasVideo;
    }
  }
  // The lock is not held while the file is opened, so readers of the information do not wait for
  // it. Two threads may both open the file; the later publish stands.
  MediaInformation info;
  info.generation = generation;
  const std::wstring path = filePath();
  if (const auto file = path.empty() ? std::nullopt : openMediaInformation(path, mediaKind)) {
    using Flags = Cache::MediaFileInformation;
    info.hasVideo = (file->flags & Flags::kHasVideo) != 0;
    info.hasAudio = (file->flags & Flags::kHasAudio) != 0;
    info.isYUY2 = info.hasVideo && file->pixelFormat == 107;
    info.isYC48 = info.hasVideo && file->pixelFormat == 13;
    if (file->flags & Flags::kMultiTrack) {
      // A video effect offers as many tracks as the larger of the two counts, so either kind of
      // track can be reached.
      info.trackCount = mediaKind == InputMediaKind::Audio ? file->audioTrackCount
                                                           : std::max(file->videoTrackCount, file->audioTrackCount);
    }
    if (mediaKind == InputMediaKind::Audio) {
      // A zero rate gives a duration of 0 instead of a division by zero. For video, 300 frames at
      // 30000/1001 last 300 * 1001 / 30000 = 10.01 s.
      info.duration = file->sampleRate ? static_cast<double>(file->sampleCount) / file->sampleRate : 0;
    } else {
      info.duration = file->rate ? static_cast<double>(file->frameCount) * file->scale / file->rate : 0;
      info.frameRate = file->scale ? static_cast<double>(file->rate) / file->scale : 0;
    }
  }
  // A failed open is published as well, so the file is not tried again until the generation
  // changes or the information is invalidated.
  publishInformation(info);
  return mediaKind == InputMediaKind::Audio ? info.hasAudio : info.hasVideo;
}

// Shows seconds as a frame number counted from 1: at 30 fps, 0 s is 1 and 2 s is 61. Without a
// frame rate the seconds pass through, and fromDisplayValue mirrors both cases.
double InputMovieEffect::toDisplayValue(double seconds) {
  if (!updateInformation(nullptr)) return seconds;
  const double rate = information().frameRate;
  return rate != 0 ? std::round(rate * seconds) + 1 : seconds;
}

double InputMovieEffect::fromDisplayValue(double value) {
  if (!updateInformation(nullptr)) return value;
  const double rate = information().frameRate;
  return rate != 0 ? (value - 1) / rate : value;
}

// ---- items ----

void InputMovieEffect::initialize(InputMediaKind kind, EffectItemNumber& position, EffectItemNumber& speed,
                                  EffectItemFile* file, EffectItemCheck* loop) {
  // The items are kept as pointers, so they must live as long as this object. The file and loop
  // items may be null, and the methods that use them test for it.
  mediaKind = kind;
  positionItem = &position;
  speedItem = &speed;
  fileItem = file;
  loopItem = loop;
  if (file) file->reportsEvents = true;
  speed.reportsEvents = true;
  position.setMovementDefine(movieRangeMovement());
  position.movementFilter = [](std::vector<MovementDefine*>& movements) {
    if (EffectService* registry = EffectService::instance()) {
      movements.push_back(&registry->findMovement(movieRangeMovement().name));
    }
  };
  // The cast rests on the type number alone: an item of type 2 has to be an
  // EffectItemTimeRangeNumber.
  if (position.type == 2) static_cast<EffectItemTimeRangeNumber&>(position).converter = this;
}

bool InputMovieEffect::positionIsRange() const { return isMovement(*positionItem, movieRangeMovement().name); }

// When true, the position item gives the source time at the object's start and the speed item
// advances it. Otherwise the position item's own movement gives the source time for each frame.
bool InputMovieEffect::positionIsStartOrRange() const {
  return positionIsRange() || isMovement(*positionItem, noMoveMovement().name);
}

bool InputMovieEffect::speedIsConstant() const { return isMovement(*speedItem, noMoveMovement().name); }

bool InputMovieEffect::loopIsOn() const { return loopItem && loopItem->value; }

std::wstring InputMovieEffect::filePath() const { return fileItem ? fileItem->path : std::wstring(); }

std::pair<int32_t, int32_t> InputMovieEffect::sceneRate(const Edit::Scene* scene) {
  // The fallback also keeps both numbers positive, which the divisions by rate and scale rely on.
  if (!scene || scene->videoRate <= 0 || scene->videoScale <= 0) return {30, 1};
  return {scene->videoRate, scene->videoScale};
}

double InputMovieEffect::positionValue(const MediaInformation& info, int32_t index) const {
  const double value = positionItem->valueAt(index);
  if (positionItem->type != kSequenceNumberType) return value;
  // With first number 5 at 30 fps, a start of 5 is 0 s and an end of 8 is (8 - 5 + 1) / 30 s.
  if (info.frameRate == 0) return 0;
  // The end of a range names the last number shown: the range ends after it.
  return (value - info.firstNumber + (index >= 1 ? 1 : 0)) / info.frameRate;
}

double InputMovieEffect::getPositionValue(int32_t index) const { return positionValue(information(), index); }

void InputMovieEffect::setPositionValue(double seconds, int32_t index) {
  if (positionItem->type == kSequenceNumberType) {
    const MediaInformation info = information();
    // Inverse of positionValue: 4/30 s with first number 5 gives 9, less 1 for the end index, so
    // 8. The small addend covers products that fall just short of a whole number.
    const double number = std::trunc(seconds * info.frameRate + info.firstNumber + 1e-9) - index;
    positionItem->setValue(number, index);
    return;
  }
  if (index == 0) {
    positionItem->setValue(seconds, 0);
    return;
  }
  if (index < 1 || static_cast<size_t>(index) >= positionItem->values.size()) return;
  // The end of a range rounds up, so that the range keeps its last frame.
  const double stored = std::ceil(seconds * positionItem->scale);
  positionItem->values[static_cast<size_t>(index)] = static_cast<int32_t>(
      std::clamp(stored, static_cast<double>(positionItem->minValue), static_cast<double>(positionItem->maxValue)));
}

// ---- time ----

InputMovieEffect::PlayRange InputMovieEffect::playRange(const MediaInformation& info) const {
  // Without a range the whole source plays.
  if (!positionIsRange()) return {0, info.duration};
  const double a = std::clamp(positionValue(info, 0), 0.0, std::max(info.duration, 0.0));
  const double end = positionValue(info, 1);
  // An end at or below 0, or past the duration, means "to the end of the source", and an end
  // before the start gives an empty range. For a 10 s source starting at 4 s, an end of 12 gives
  // 10 and an end of 2 gives 4.
  const double b = end > 0 && end <= info.duration ? std::max(end, a) : info.duration;
  return {a, b};
}

InputMovieEffect::PlayRange InputMovieEffect::getPlayRange() const { return playRange(information()); }

// Source seconds at scene frame t, neither looped nor limited: it may be negative or past the
// duration. The range is a parameter so that onObjectRangeChanged can ask about the layout before
// an edit.
double InputMovieEffect::rawPosition(const MediaInformation& info, const TimelineObject& range, double t, int32_t rate,
                                     int32_t scale) const {
  const double frame = static_cast<double>(scale) / rate;
  double p = positionValue(info, 0);
  // One scene frame lasts scale / rate seconds: 30 frames after the start at 30/1 and speed 200,
  // the source has advanced 2 s.
  if (speedIsConstant()) return p + (t - range.start) * frame * speedItem->valueAt(0) / 100;
  // A section's speed is the value at the point where it begins, constant inside it.
  const std::vector<int32_t>& offsets = range.sectionOffsets;
  const int32_t k = static_cast<int32_t>(offsets.size());
  const int32_t length = range.end - range.start;
  const int32_t i = sectionOfFrame(range, floorFrame(t));
  // Adds the source time of the sections already passed. With offsets 10 and 30 and speeds 100,
  // 200 and 50, frame 35 of the object has played 10 + 40 frames here, and the return below adds 5
  // * 0.5, so 52.5 frames' worth.
  for (int32_t j = 0; j < i; ++j) {
    int32_t sectionLength = length;
    if (k > 0) {
      if (j == 0) {
        sectionLength = offsets[0];
      } else if (j < k) {
        sectionLength = offsets[static_cast<size_t>(j)] - offsets[static_cast<size_t>(j) - 1];
      } else {
        sectionLength = length - offsets[static_cast<size_t>(k) - 1];
      }
    }
    p += sectionLength * frame * speedItem->valueAt(j) / 100;
  }
  double begin = range.start;
  if (i > k) {
    begin = static_cast<double>(range.end) + 1;
  } else if (i >= 1) {
    begin = static_cast<double>(range.start) + offsets[static_cast<size_t>(i) - 1];
  }
  return p + (t - begin) * frame * speedItem->valueAt(i) / 100;
}

double InputMovieEffect::getRawPosition(const EffectContext& context) const {
  const MediaInformation info = information();
  // The position moves by itself here, so the speed item takes no part in the result.
  if (!positionIsStartOrRange()) {
    const float value = static_cast<float>(positionItem->getValue(context));
    if (positionItem->type != kSequenceNumberType) return value;
    if (info.frameRate == 0) return 0;
    return static_cast<float>(value - static_cast<float>(info.firstNumber)) / info.frameRate;
  }
  const auto [rate, scale] = sceneRate(context.scene);
  // This path reads context.object, which therefore must be set.
  return rawPosition(info, *context.object, context.time + context.timeOverrun, rate, scale);
}

double InputMovieEffect::loopAndReverse(const MediaInformation& info, double x, PlayRange range, int32_t rate,
                                        int32_t scale) const {
  const auto [a, b] = range;
  const double firstSpeed = speedItem->valueAt(0);
  // Taken from the first section's speed only. A position that moves by itself already carries its
  // direction and is not turned round.
  const bool reverse = firstSpeed < 0 && positionIsStartOrRange();
  if (loopIsOn()) {
    const double d = b - a;
    // An empty range has nothing to repeat, and fmod by 0 would give NaN.
    if (d <= 0) return a;
    // fmod keeps the sign of x - a, so the remainder is moved into one period. Forwards it lands
    // in [a, b): for the range 2 to 5, x = 9 gives 3 and x = 1 gives 4. Backwards it stays at or
    // below a, because the shift to the range's end follows.
    const double r = std::fmod(x - a, d);
    if (reverse) {
      x = r > 0 ? r - d + a : r + a;
    } else {
      x = r < 0 ? r + d + a : r + a;
    }
  }
  if (reverse) {
    // Backwards from the range's end: one source frame before it, or for sound one scene frame of
    // source time at the playing speed, so the first block plays the range's last stretch.
    const double step =
        info.frameRate != 0 ? 1 / info.frameRate : std::fabs(firstSpeed) / 100 * static_cast<double>(scale) / rate;
    // Playing 0 to 10 s backwards at 30 fps, the first frame has x = 0 and shows 10 - 1/30 s.
    x += (b - a) - step;
  }
  return x;
}

double InputMovieEffect::applyLoop(const EffectContext& context, double x, PlayRange range) const {
  const auto [rate, scale] = sceneRate(context.scene);
  return loopAndReverse(information(), x, range, rate, scale);
}

double InputMovieEffect::getVideoPosition(const EffectContext& context) const {
  const MediaInformation info = information();
  const PlayRange range = playRange(info);
  const auto [rate, scale] = sceneRate(context.scene);
  const double x = loopAndReverse(info, getRawPosition(context), range, rate, scale);
  // Time past the object's end may read source beyond the chosen range, up to the end of the file.
  // In other cases the picture holds at the range's limits.
  const double upper = context.timeOverrun > 0 && positionIsStartOrRange() ? info.duration : range.second;
  return std::max(std::min(x, upper), range.first);
}

double InputMovieEffect::getAudioPosition(const EffectContext& context) const {
  const MediaInformation info = information();
  const PlayRange range = playRange(info);
  const auto [rate, scale] = sceneRate(context.scene);
  const double x = loopAndReverse(info, getRawPosition(context), range, rate, scale);
  // Sound is not held at the limits as a picture is: outside the range the answer is a position
  // past the end of the source.
  if (x < range.first || x >= range.second) return info.duration + 1;
  return x;
}

double InputMovieEffect::getAudioSpeed(const EffectContext& context) const {
  const int32_t section = context.position.section;
  const double f = speedItem->valueAt(section) / 100;
  // For a position that moves by itself, the direction comes from the section's two points: going
  // from 5 s to 2 s makes the speed negative.
  if (!positionIsStartOrRange() && positionItem->valueAt(section + 1) < positionItem->valueAt(section)) return -f;
  return f;
}

double InputMovieEffect::getAudioElapsed(const EffectContext& context) const {
  const auto [rate, scale] = sceneRate(context.scene);
  const double start = context.object ? context.object->start : 0;
  // The sign is dropped, so this grows even when playing backwards: 30 frames at 30/1 and speed
  // -200 give 2 s.
  return std::fabs(speedItem->valueAt(context.position.section) / 100) * (context.time - start) * scale / rate;
}

// ---- length and play range ----

void InputMovieEffect::recordEffectChange(EffectItemEvent& event) {
  // Callers run this before they write any item, so that undo is given the effect with its old
  // values. A given file and a split push no effect update here.
  if (event.kind != ItemEventKind::FileGiven && event.kind != ItemEventKind::Split && event.effect) {
    if (Undo::UndoService* undo = Undo::UndoService::instance()) undo->pushEffectUpdate(event.effect);
  }
  if (event.scope) {
    if (const auto object = modelObject(event)) Edit::EditCommand::setEffectFlags(*event.scope, object);
  }
}

void InputMovieEffect::resetPlayRange(EffectItemEvent& event, PlayRange range) {
  recordEffectChange(event);
  const double duration = information().duration;
  const double a = std::clamp(range.first, 0.0, std::max(duration, 0.0));
  // A range gets both ends, with the end kept between the start and the duration; a plain start
  // gets only the start. Any other movement keeps its values.
  if (positionIsRange()) {
    setPositionValue(a, 0);
    setPositionValue(std::min(duration, std::max(range.second, a)), 1);
  } else if (isMovement(*positionItem, noMoveMovement().name)) {
    setPositionValue(a, 0);
  }
}

void InputMovieEffect::setObjectLength(EffectItemEvent& event, int32_t frames, bool keepStart, bool pushUndo) {
  const auto object = modelObject(event);
  Edit::Scene* scene = eventScene(event);
  // Past this test event.scope is set, since the scene was taken from it.
  if (!object || !scene) return;
  if (pushUndo) {
    if (Undo::UndoService* undo = Undo::UndoService::instance()) undo->pushObjectUpdate(object);
  }
  Edit::EditCommand::setEffectFlags(*event.scope, object);
  event.scope->relayout = true;
  // The last argument is the opposite of keepStart: true lets the start move and holds the end.
  scene->correctMediaLength(*object, frames, !keepStart);
}

namespace {

// The object's length for a stretch of source played at a speed factor; none below the threshold.
std::optional<int32_t> framesFor(double seconds, double speed, int32_t rate, int32_t scale) {
  if (std::fabs(speed) <= InputMovieEffect::kLengthSpeedThreshold) return std::nullopt;
  // 10 s of source at a factor of 2 and 30/1 give 150 frames. The direction does not matter, and
  // even a tiny stretch keeps one frame.
  const double n = std::trunc(std::fabs(seconds / speed) * rate / scale + 1e-9);
  return static_cast<int32_t>(std::clamp(n, 1.0, static_cast<double>(std::numeric_limits<int32_t>::max())));
}

}  // namespace

void InputMovieEffect::fitObjectLength(EffectItemEvent& event, bool force) {
  const auto& object = event.object;
  // An object divided into sections keeps its length, as a new one would move its section points
  // against their values.
  if (!object || !object->sectionOffsets.empty()) return;
  Edit::Scene* scene = eventScene(event);
  if (!(positionIsStartOrRange() && speedIsConstant() && !loopIsOn())) {
    // With a loop, a varying speed or a self-moving position the source does not settle one
    // length, so a new file only resets the range.
    if (force && updateInformation(scene)) resetPlayRange(event, {0, information().duration});
    return;
  }
  if (!updateInformation(scene)) return;
  // Taken after updateInformation has succeeded, so the range and the length use the current
  // file's duration.
  const MediaInformation info = information();
  auto [a, b] = playRange(info);
  double p = positionIsRange() ? a : positionValue(info, 0);
  if (force) {
    // A new source plays whole from its start.
    resetPlayRange(event, {0, info.duration});
    p = 0;
    b = info.duration;
  }
  const auto [rate, scale] = sceneRate(scene);
  const auto frames = framesFor(b - p, speedItem->valueAt(0) / 100, rate, scale);
  if (!frames) return;
  // The object's end frame is inclusive, hence the + 1. Without force the object only loses the
  // frames for which the source has nothing left.
  if (!force && *frames >= static_cast<int64_t>(object->end) - object->start + 1) return;  // only shortening
  bool keepStart = true;
  if (event.kind == ItemEventKind::DragStart) {
    const Edit::EditService* edit = Edit::EditService::instance();
    // When the start was dragged, a setting decides which end stays in place; for other events the
    // start does.
    keepStart = edit && edit->CorrectMediaLengthFixedStart != 0;
  }
  setObjectLength(event, *frames, keepStart, event.kind == ItemEventKind::Changed);
}

bool InputMovieEffect::onSpeedChanged(EffectItemEvent& event) {
  const auto& object = event.object;
  if (!object || !object->sectionOffsets.empty()) return false;
  if (!(positionIsStartOrRange() && speedIsConstant() && !loopIsOn())) return false;
  Edit::Scene* scene = eventScene(event);
  if (!updateInformation(scene)) return false;
  const auto [a, b] = getPlayRange();
  const auto [rate, scale] = sceneRate(scene);
  const auto frames = framesFor(b - a, speedItem->valueAt(0) / 100, rate, scale);
  if (!frames) return false;
  // Unlike fitObjectLength without force, slowing down may lengthen the object: 10 s at 50 and
  // 30/1 needs 600 frames.
  setObjectLength(event, *frames, true, true);  // lengthening allowed
  return true;
}

// Rewrites the start and end positions after the object's range changed, so that the remaining
// scene frames keep showing the same source times. It handles only what one start and end can
// express: no loop, and sections that all play in the same direction.
bool InputMovieEffect::onObjectRangeChanged(EffectItemEvent& event) {
  const auto& object = event.object;
  if (!object || !positionIsStartOrRange() || loopIsOn()) return false;
  const double firstSpeed = speedItem->valueAt(0);
  const size_t speeds = speedItem->values.size();
  // The last value is left out because it closes the final section and is no section's speed.
  for (size_t i = 1; i + 1 < speeds; ++i) {
    if ((speedItem->valueAt(static_cast<int64_t>(i)) < 0) != (firstSpeed < 0)) return false;
  }
  if (!positionIsRange() && firstSpeed < 0) return false;
  const bool drag = event.kind == ItemEventKind::DragStart || event.kind == ItemEventKind::DragEnd;
  if (drag && positionIsRange()) {
    const Edit::EditService* edit = Edit::EditService::instance();
    if (edit && edit->FixedMovieTimeRange != 0) return false;
  }
  Edit::Scene* scene = eventScene(event);
  if (!updateInformation(scene)) return false;

  // The frame range the source times were laid out over, and whose items lay them out.
  TimelineObject reference;
  const InputMovieEffect* source = this;
  switch (event.kind) {
    case ItemEventKind::DragStart:
      reference.start = event.value;
      reference.end = object->end;
      reference.sectionOffsets = object->sectionOffsets;
      // Offsets count from the start, so the old layout needs them shifted back. If the start went
      // from 100 to 110, a point now at 20 was at 30, and both mean frame 130.
      for (int32_t& offset : reference.sectionOffsets) offset += object->start - event.value;
      break;
    case ItemEventKind::DragEnd:
      reference.start = object->start;
      reference.end = event.value;
      reference.sectionOffsets = object->sectionOffsets;
      break;
    case ItemEventKind::Split: {
      const auto* cut = dynamic_cast<const Edit::Object*>(event.splitSource.get());
      if (!cut || cut->effects.empty()) return false;
      // A split measures with the cut object's first effect, whose items still lay out the whole
      // uncut range.
      source = dynamic_cast<const InputMovieEffect*>(cut->effects.front()->getInputMovieEffect());
      if (!source) return false;
      reference.start = cut->start;
      reference.end = cut->end;
      reference.sectionOffsets = cut->sectionOffsets;
      break;
    }
    default: return false;
  }

  const MediaInformation info = information();
  const MediaInformation sourceInfo = source == this ? info : source->information();
  // Named, not bound: clang 14 cannot capture a structured binding.
  const std::pair<int32_t, int32_t> sceneRates = sceneRate(scene);
  const auto at = [&](int64_t frame) {
    return source->rawPosition(sourceInfo, reference, static_cast<double>(frame), sceneRates.first, sceneRates.second);
  };
  const auto [a, b] = playRange(info);
  double h = positionIsRange() ? a : positionValue(info, 0);
  double m = b;
  if (firstSpeed >= 0) {
    // Forwards at speed 100 and 30/1, with position 2 s at frame 100: a start dragged to 130 makes
    // the new start position 3 s.
    if (object->start != reference.start) h = at(object->start);
    m = object->end == reference.end ? b : at(static_cast<int64_t>(object->end) + 1);
  } else {
    // Backwards the object's end shows the range's start, and m - h shifts the raw time to the
    // range's end. For the range 2 to 6 s at speed -100 from frame 100, an end moved to 189 gives
    // (2 - 3) + 6 - 2 = 3 s as the new range start. In the same way, a moved object start changes
    // the range's end.
    if (object->end != reference.end) h = at(static_cast<int64_t>(object->end) + 1) + m - h;
    if (object->start != reference.start) m = at(object->start) + m - h;
  }

  recordEffectChange(event);
  const double duration = std::max(info.duration, 0.0);
  const double start = std::clamp(h, 0.0, duration);
  setPositionValue(start, 0);
  if (positionIsRange()) setPositionValue(std::clamp(m, start, duration), 1);
  // A drag may have pulled the object past the end of the source, so it is shortened here. A split
  // only removes frames and needs no fit.
  if (drag) fitObjectLength(event, false);
  return true;
}

// ---- file ----

void InputMovieEffect::refuseFile() {
  if (fileItem) fileItem->path.clear();
  Dialog::postNotice(L"%ls", kUnsupportedFile);
}

bool InputMovieEffect::onFilePathSet(EffectItemEvent& event) {
  // Before the new path is stored and fitted, since the information kept under the current
  // generation describes the old file.
  invalidateInformation();
  if (!fileItem) return false;
  std::wstring path = event.filePath;
  System::FileName::expandVariable(path);
  fileItem->path = std::move(path);
  fitObjectLength(event, true);
  return true;
}

bool InputMovieEffect::onFileItemChanged(EffectItemEvent& event) {
  invalidateInformation();
  if (filePath().empty()) return false;
  if (updateInformation(eventScene(event))) {
    fitObjectLength(event, true);
    return true;
  }
  // Clears the path, so the object goes back to having no file instead of keeping one that lacks
  // the needed sound or picture.
  refuseFile();
  return false;
}

std::wstring formatMediaInformation(const std::wstring& path, const Cache::MediaFileInformation& file,
                                    InputMediaKind kind) {
  using Flags = Cache::MediaFileInformation;
  double duration = 0;
  if (kind == InputMediaKind::Audio) {
    if (file.sampleRate) duration = static_cast<double>(file.sampleCount) / file.sampleRate;
  } else if (file.rate) {
    duration = static_cast<double>(file.frameCount) * file.scale / file.rate;
  }
  wchar_t time[16];
  System::formatTimeSeconds(time, duration);
  std::wstring text = System::formatString(L"%ls\nTotalTime: %ls\n", path.c_str(), time);
  if (file.flags & Flags::kHasVideo) {
    const double rate = Edit::toFrameRate(static_cast<int32_t>(file.rate), static_cast<int32_t>(file.scale));
    text += System::formatString(L"Video: %d x %d / %lsfps / %ls\n", file.width, file.height, shortNumber(rate).c_str(),
                                 pixelFormatName(file.pixelFormat));
  }
  if (file.flags & Flags::kHasAudio) {
    const wchar_t* format = file.audioFormatTag == 1 ? L"PCM" : file.audioFormatTag == 3 ? L"PCM(float)" : L"";
    // The sample rate is shown in thousands: 44100 appears as 44.1khz.
    text += System::formatString(L"Audio: %lskhz / %dch / %ls%dbit\n", shortNumber(file.sampleRate / 1000.0).c_str(),
                                 static_cast<int32_t>(file.channels), format, static_cast<int32_t>(file.bitsPerSample));
  }
  text += L"Plugin: ";
  if (Translate::TranslateService::isActive()) {
    text += Translate::TranslateService::get().translateText(Translate::TranslateService::Table::Menu,
                                                             file.readerName.c_str());
  } else {
    text += file.readerName;
  }
  return text;
}

bool InputMovieEffect::showInformation() {
  const std::wstring path = filePath();
  if (path.empty()) return false;
  const auto file = openMediaInformation(path, mediaKind);
  // A file that cannot be opened still shows its path.
  showToolTip(file ? formatMediaInformation(path, *file, mediaKind) : path);
  return true;
}

bool InputMovieEffect::dispatchItemEvent(EffectItemEvent& event) {
  switch (event.kind) {
    case ItemEventKind::Changed:
      if (event.item && event.item == speedItem) return onSpeedChanged(event);
      // The test of event.item matters: an effect without a file item has a null fileItem, which
      // an event without an item would otherwise equal.
      if (event.item && event.item == fileItem) return onFileItemChanged(event);
      return false;
    case ItemEventKind::FileGiven: return onFilePathSet(event);
    case ItemEventKind::Split:
    case ItemEventKind::DragStart:
    case ItemEventKind::DragEnd: return onObjectRangeChanged(event);
    case ItemEventKind::FileHover: return showInformation();
    default: return false;
  }
}

// ---- shared effect operations ----

std::wstring InputMovieEffect::mediaDisplayName(EffectBase& effect) const {
  const std::wstring path = filePath();
  // The qualified call skips virtual dispatch; an override of getDisplayName that calls this
  // function would otherwise recurse without end.
  if (path.empty()) return effect.EffectBase::getDisplayName();
  const size_t slash = path.find_last_of(L"/\\");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

bool InputMovieEffect::acceptsMediaFile(const std::wstring& path) const {
  return fileItem && fileItem->filter && System::FileName::findFilterIndex(fileItem->filter, path) != 0;
}

float InputMovieEffect::mediaWaveformPosition(const EffectContext& context) const {
  return static_cast<float>(getAudioPosition(context) * 128);
}

// ---- tracks ----

uint32_t InputMultiTrackMovieEffect::getChosenTrack() {
  if (!updateInformation(nullptr)) return 0;
  const int32_t tracks = information().trackCount;
  if (tracks <= 1 || !trackItem) return 0;
  // A stored choice may exceed what the present file has: value 5 in a file with 3 tracks gives
  // track 2.
  return static_cast<uint32_t>(std::clamp(std::min(tracks - 1, trackItem->value), 0, kMaxTrack));
}

void InputMultiTrackMovieEffect::updateTrackItemState() {
  if (!trackItem) return;
  const int32_t tracks = updateInformation(nullptr) ? information().trackCount : 0;
  if (tracks > 1) {
    // Track numbers start at 0, so 3 tracks allow 0 to 2. The item's value is left alone;
    // getChosenTrack limits it when it is read.
    trackItem->maxValue = std::min(tracks - 1, kMaxTrack);
    trackItem->disabled = false;
  } else {
    trackItem->maxValue = 0;
    trackItem->disabled = true;
  }
}

}  // namespace Effect
