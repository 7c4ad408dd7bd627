#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "effect/EffectBase.h"
#include "effect/EffectItemSelect.h"
#include "plugin/sdk/kinelo2_plugin.h"

namespace Edit {
class UpdateSection;
}

namespace Plugin {

class FilterPlugin;

// What a filter plug-in declared for one item record, read once when the registry builds the
// prototype: the kind, the label and the defaults every instance starts from, and the record the
// host writes the current value into before each call.
struct FilterItemDeclaration {
  enum class Kind { Track, Check, Color, Select, Text, String, File, Folder, Data, Group, Button };

  Kind kind = Kind::Track;
  std::wstring name;
  void* record = nullptr;
  double value = 0;  // track: value, min, max, step
  double minimum = 0;
  double maximum = 0;
  double step = 1;
  bool flag = false;   // check: the value; group: starts open
  uint32_t color = 0;  // 0x00RRGGBB
  int32_t choice = 0;  // select
  std::shared_ptr<const Effect::EffectItemSelect::SharedList> list;
  std::shared_ptr<const std::wstring> filter;  // file
  std::wstring text;                           // text, string, file, folder
  std::vector<uint8_t> bytes;                  // data
  void (*callback)(EDIT_SECTION*) = nullptr;
};

// The effect a filter plug-in becomes: a filter (or, with FILTER_PLUGIN_FLAG_INPUT, a custom object)
// whose items are built from the plug-in's records and whose work is done by func_proc_video and
// func_proc_audio. Before every call the current item values are written into the records; during
// the call the plug-in reads and replaces the picture or sound through the host functions of
// FILTER_PROC_VIDEO and FILTER_PROC_AUDIO, which act on the calling thread's running call.
// Threads: the processing operations run on the render threads under the model's shared lock, each
// holding the plug-in's call mutex; data bytes a plug-in changed reach the model on the UI thread.
class FilterPluginEffect final : public Effect::EffectBase {
 public:
  // Runs a "button" item's callback inside the update scope the press opened, as the general
  // plug-ins' edit section does; while empty a button does nothing.
  using ButtonCall = std::function<void(Edit::UpdateSection& scope, void (*callback)(EDIT_SECTION*))>;
  static void setButtonCall(ButtonCall call);
  // Hands a function to the UI thread; while empty, bytes a plug-in changes are not stored.
  using UiPost = std::function<void(std::function<void()> task)>;
  static void setUiPost(UiPost post);

  // The registered prototype: reads the plug-in's item records. Throws "invalid item type" and
  // "invalid data size", and names a record's null text.
  explicit FilterPluginEffect(std::shared_ptr<FilterPlugin> plugin);
  // An instance starting from the declared defaults.
  FilterPluginEffect(std::shared_ptr<FilterPlugin> plugin,
                     std::shared_ptr<const std::vector<FilterItemDeclaration>> declarations);
  ~FilterPluginEffect() override;

  std::shared_ptr<Media::ResourceBuffer> inputVideo(Effect::EffectContext& context) override;
  std::shared_ptr<Media::ResourceBuffer> filterVideo(Effect::EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override;
  std::shared_ptr<Media::AudioBuffer> inputAudio(Effect::EffectContext& context) override;
  std::shared_ptr<Media::AudioBuffer> filterAudio(Effect::EffectContext& context,
                                                  std::shared_ptr<Media::AudioBuffer> sound) override;
  // Query 0: whether the sound can be split off (a plug-in of both media).
  int32_t getTrackInfo(int32_t query) override;
  bool onItemEvent(Effect::EffectItemEvent& event) override;
  void collectFiles(Effect::FileCollector& collector) override;
  bool acceptDropFile(const std::wstring& path) override;
  std::shared_ptr<Effect::EffectBase> create() const override;

  // Writes the current values into the plug-in's item records (the caller holds the call mutex).
  void updateTableItems(Effect::EffectContext& context);

  const FilterPlugin& plugin() const { return *plugin_; }

 private:
  std::shared_ptr<Media::ResourceBuffer> runVideo(Effect::EffectContext& context,
                                                  std::shared_ptr<Media::ResourceBuffer> picture, const char* place);
  std::shared_ptr<Media::AudioBuffer> runAudio(Effect::EffectContext& context,
                                               std::shared_ptr<Media::AudioBuffer> sound, const char* place);
  void buildItems();
  void pressButton(size_t index);
  // Hands the data bytes the plug-in changed during the call to the UI thread.
  void postDataChanges(const Effect::EffectContext& context);
  Effect::EffectItem* firstItem(FilterItemDeclaration::Kind kind) const;

  std::shared_ptr<FilterPlugin> plugin_;
  std::shared_ptr<const std::vector<FilterItemDeclaration>> declarations_;
  std::vector<std::unique_ptr<Effect::EffectItem>> owned_;  // in declaration order
};

}  // namespace Plugin
