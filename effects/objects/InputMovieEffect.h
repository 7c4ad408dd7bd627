#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "effect/EffectBase.h"
#include "effect/EffectItemTimeRangeConverter.h"

namespace Cache {
struct MediaFileInformation;
}
namespace Edit {
class Scene;
}

namespace Effect {

class EffectItemCheck;
class EffectItemFile;
class EffectItemNumber;
struct TimelineObject;

// What a media object knows of its source. generation is the media generation it was read at
// (0: never read, or the source changed since).
struct MediaInformation {
  double duration = 0;   // seconds
  double frameRate = 0;  // frames per second; 0 for sound
  int32_t firstNumber = 0;
  int32_t lastNumber = 0;
  int32_t trackCount = 0;
  uint32_t generation = 0;
  bool hasVideo = false;
  bool hasAudio = false;
  bool isYUY2 = false;
  bool isYC48 = false;
};

// How the source is read: for its pictures or for its sound.
enum class InputMediaKind : int32_t { Video = 1, Audio = 2 };

// The machinery the media input objects share: their source's information and its refresh, the
// mapping of object time to source time (position, per-section speeds, play range, loop, reverse
// play), the object's length and play range after source, speed and frame-range changes, the
// information tooltip of the file item, and their item-event dispatch.
// Threads: the time mapping runs on the render workers under the model's shared lock; the item
// events, the display conversions and the item state on the UI thread. Any of them may refresh
// the information: each reads into a record of its own and publishes it whole under
// informationMutex_, so no reader ever sees half of a refresh.
class InputMovieEffect : public EffectItemTimeRangeConverter {
 public:
  using PlayRange = std::pair<double, double>;
  // Speeds of less than a tenth (in single precision) leave the object's length alone.
  static constexpr double kLengthSpeedThreshold = 0.09999989718198776;

  // The source frame number (from 1) of a play position, when the source has a frame rate.
  double toDisplayValue(double seconds) override;
  double fromDisplayValue(double value) override;
  // Makes the information current (a file is opened only when the media generation moved or the
  // source changed); whether the source can be played as the object's media kind. The scene is
  // the image sequence's.
  virtual bool updateInformation(const Edit::Scene* scene);

  // The information as last published.
  MediaInformation information() const;
  // Forces the next use to read the source again.
  void invalidateInformation();

  PlayRange getPlayRange() const;
  // Source time before loop and clamping.
  double getRawPosition(const EffectContext& context) const;
  double applyLoop(const EffectContext& context, double x, PlayRange range) const;
  double getVideoPosition(const EffectContext& context) const;
  // duration + 1 once the object has run out of source.
  double getAudioPosition(const EffectContext& context) const;
  double getAudioSpeed(const EffectContext& context) const;
  double getAudioElapsed(const EffectContext& context) const;
  double getPositionValue(int32_t index) const;
  void setPositionValue(double seconds, int32_t index);

  // The editing reactions; each runs inside the event's update scope.
  void fitObjectLength(EffectItemEvent& event, bool force);
  void resetPlayRange(EffectItemEvent& event, PlayRange range);
  bool onSpeedChanged(EffectItemEvent& event);
  bool onObjectRangeChanged(EffectItemEvent& event);
  bool onFilePathSet(EffectItemEvent& event);
  bool onFileItemChanged(EffectItemEvent& event);
  bool showInformation();
  // Speed, file, file given, split and drags, hover.
  bool dispatchItemEvent(EffectItemEvent& event);

  // The shared effect operations.
  std::wstring mediaDisplayName(EffectBase& effect) const;
  bool acceptsMediaFile(const std::wstring& path) const;
  float mediaWaveformPosition(const EffectContext& context) const;

  // Whether the position item's values are a range, a start only, or animated source times.
  bool positionIsRange() const;
  bool positionIsStartOrRange() const;
  bool speedIsConstant() const;
  bool loopIsOn() const;
  // The scene rate and scale of the object being rendered or edited.
  static std::pair<int32_t, int32_t> sceneRate(const Edit::Scene* scene);

  InputMediaKind mediaKind = InputMediaKind::Video;
  EffectItemNumber* positionItem = nullptr;
  EffectItemNumber* speedItem = nullptr;
  EffectItemFile* fileItem = nullptr;  // null when the source is not a file item of this machinery
  EffectItemCheck* loopItem = nullptr;

 protected:
  InputMovieEffect() = default;
  ~InputMovieEffect() override = default;
  InputMovieEffect(const InputMovieEffect&) = delete;
  InputMovieEffect& operator=(const InputMovieEffect&) = delete;

  // Called once by each object constructor after its items are built.
  void initialize(InputMediaKind kind, EffectItemNumber& position, EffectItemNumber& speed, EffectItemFile* file,
                  EffectItemCheck* loop);
  void publishInformation(const MediaInformation& information);
  // The file item's path, or empty.
  std::wstring filePath() const;
  // Clears the file item's path and tells the user the file is not supported.
  void refuseFile();
  // The frame range of the object given n frames (the start moves on a start drag unless the
  // setting keeps it), with its undo record for a panel change.
  void setObjectLength(EffectItemEvent& event, int32_t frames, bool keepStart, bool pushUndo);
  // Pushes the effect's undo record unless the event is a creation or a split, and flags the scope.
  void recordEffectChange(EffectItemEvent& event);

 private:
  // getRawPosition over a frame range and time, with this object's items.
  double rawPosition(const MediaInformation& info, const TimelineObject& range, double t, int32_t rate,
                     int32_t scale) const;
  double loopAndReverse(const MediaInformation& info, double x, PlayRange range, int32_t rate, int32_t scale) const;
  PlayRange playRange(const MediaInformation& info) const;
  double positionValue(const MediaInformation& info, int32_t index) const;

  mutable std::mutex informationMutex_;
  MediaInformation information_;
};

// What the media caches' reader tells of a file, opened as the kind's media; none for an empty
// path, a file no reader opens, or while no reader is hooked in.
std::optional<Cache::MediaFileInformation> openMediaInformation(const std::wstring& path, InputMediaKind kind);

// The text of a file's information tooltip: path and length, then the video and audio lines the
// file has, then the reader's name.
std::wstring formatMediaInformation(const std::wstring& path, const Cache::MediaFileInformation& file,
                                    InputMediaKind kind);

// The media objects whose files may carry several tracks: the track item and the chosen track.
class InputMultiTrackMovieEffect : public InputMovieEffect {
 public:
  // The track reader names carry one digit: track numbers above this one have no name.
  static constexpr int32_t kMaxTrack = 50;

  // min(trackCount - 1, the item's value, kMaxTrack) when the source has several tracks, else 0.
  uint32_t getChosenTrack();
  // The item's maximum and enabled state from the source's track count.
  void updateTrackItemState();

  EffectItemInteger* trackItem = nullptr;

 protected:
  InputMultiTrackMovieEffect() = default;
  ~InputMultiTrackMovieEffect() override = default;
};

}  // namespace Effect
