#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effect/EffectItem.h"
#include "effect/EffectKind.h"
#include "effect/OutputView.h"
#include "foundation/IniFile.h"

namespace Anchor {
class AnchorDrag;
}

namespace Component {
class EffectSetting;
}

namespace Edit {
class Scene;
class UpdateSection;
}  // namespace Edit

namespace System {
class File;
}

namespace Media {
class AudioBuffer;
class RenderBuffer;
class ResourceBuffer;
struct WaveformBuffer;
}  // namespace Media

namespace Effect {

class EffectBase;
class EffectDefine;
class EffectItemInteger;
class EffectItemTimeRangeConverter;
class ItemControlSetup;
struct EffectContext;
struct TimelineObject;

// The kinds of item events; the numbers are the codes plug-ins see.
enum class ItemEventKind : int32_t {
  None = 0,
  Changed = 1,    // an item changed in the settings panel
  FileGiven = 2,  // a file given to a new object
  Split = 3,      // the object was split
  DragStart = 4,
  DragEnd = 5,
  AudioSeparated = 6,  // an audio track was separated off
  PluginSet = 7,       // a plug-in set an item
  FileHover = 100,     // the pointer rests on a file item
};

// An item event handed to an effect.
struct EffectItemEvent {
  ItemEventKind kind = ItemEventKind::None;
  Edit::UpdateSection* scope = nullptr;  // the open update scope
  EffectItem* item = nullptr;
  std::shared_ptr<TimelineObject> object;
  std::shared_ptr<EffectBase> effect;
  std::shared_ptr<TimelineObject> splitSource;  // Split
  std::wstring filePath;                        // FileGiven
  int32_t value = 0;  // AudioSeparated: the audio track; DragStart, DragEnd: the frame before the drag
};

// Receives the paths of an effect's file and folder items.
class FileCollector {
 public:
  virtual ~FileCollector() = default;
  virtual void addFile(const std::wstring& path) = 0;
  // A file or folder item of the effect; by default its path goes to addFile.
  virtual void addFileItem(EffectItem& item);
};

// The common base of every effect instance. An object carries its effect chain as shared pointers
// to it. The header is what the registry, the menus, the project files and the settings panel read;
// the virtual interface is what the scene walk, the panel, the previews and the commands call.
// Threads: the render operations run on the video or audio object worker under the model's shared
// lock, one object at a time per worker; everything that changes items or flags runs on the UI
// thread inside the edit scope.
class EffectBase {
 public:
  virtual ~EffectBase() = default;
  EffectBase(const EffectBase&) = delete;
  EffectBase& operator=(const EffectBase&) = delete;

  virtual std::shared_ptr<Media::ResourceBuffer> inputVideo(EffectContext& context);
  virtual void preInputVideo(EffectContext& context);
  virtual void outputVideo(EffectContext& context, Media::RenderBuffer& frame,
                           const std::shared_ptr<Media::ResourceBuffer>& picture);
  virtual void outputAnchor(EffectContext& context, int32_t width, int32_t height);
  virtual OutputView getOutputView(EffectContext& context);
  // The base releases the picture before it reports that it has no filter.
  virtual std::shared_ptr<Media::ResourceBuffer> filterVideo(EffectContext& context,
                                                             std::shared_ptr<Media::ResourceBuffer> picture);
  virtual void controlVideo(EffectContext& context);
  virtual std::shared_ptr<Media::AudioBuffer> inputAudio(EffectContext& context);
  virtual void preInputAudio(EffectContext& context);
  virtual void outputAudio(EffectContext& context, Media::AudioBuffer& mix,
                           const std::shared_ptr<Media::AudioBuffer>& sound);
  virtual std::shared_ptr<Media::AudioBuffer> filterAudio(EffectContext& context,
                                                          std::shared_ptr<Media::AudioBuffer> sound);
  virtual void controlAudio(EffectContext& context);
  // The input effect an object gets when this output is set on an object without effects.
  virtual const EffectDefine* getDefaultFigure() const;
  virtual std::wstring getDisplayName();
  // 0: nonzero when the sound can be split off into audio objects; 1: the number of audio tracks.
  virtual int32_t getTrackInfo(int32_t query);
  virtual EffectItemInteger& getLayerRange();
  // Width in the low 16 bits, height in the high 16 bits; 0 without a source.
  virtual uint32_t getSourceSize();
  // The media input part of the media objects (their time mapping and media information); null
  // for every other effect.
  virtual EffectItemTimeRangeConverter* getInputMovieEffect();
  virtual std::shared_ptr<Media::WaveformBuffer> getWaveform(EffectContext& context);
  virtual float getWaveformPosition(EffectContext& context);
  virtual bool isReferenceScene(const Edit::Scene& scene);
  virtual bool getReferenceSceneTime(const Edit::Scene& scene, int32_t frame, double& time);
  virtual int32_t getReferenceScene();
  virtual bool anchorEvent(Anchor::AnchorDrag& event);
  virtual bool onItemEvent(EffectItemEvent& event);
  // Tells the effect that the item changed inside the open scope, when the item reports events.
  static void notifyItemEvent(EffectItem& item, Edit::UpdateSection& scope,
                              const std::shared_ptr<TimelineObject>& object, const std::shared_ptr<EffectBase>& effect);
  virtual bool acceptDropFile(const std::wstring& path);
  virtual void onRegister(EffectDefine& define);
  virtual void updateItemState();
  // Called by the settings panel after it built the controls of the effect's items.
  virtual void setupItemControl(ItemControlSetup& setup);
  // Called by the settings panel's block of the effect once its rows are built, so that the effect
  // may adjust the rows of its items; nothing by default.
  virtual void setupSettingControls(Component::EffectSetting& block);
  virtual void collectFiles(FileCollector& collector);
  // A new instance of the same class with default item values (and a new id).
  virtual std::shared_ptr<EffectBase> create() const = 0;
  virtual void createResource();
  virtual void shareResource(const EffectBase& prototype);

  // The effect's block of "key=value" lines in a project, scene, alias or default-effect section
  // (the caller writes the section header): the name, the set header flags, then each stored item
  // with its hidden flag.
  void writeEffectSection(System::File& file) const;
  // The block of a preset: only the items whose labels are listed, in item order, without hidden flags.
  void writeEffectSection(System::File& file, const std::vector<std::wstring>& labels) const;
  // Reads a block back. An item whose text does not convert is skipped with a warning.
  void loadIniSectionParameter(const System::IniFile::SectionRef& section);
  // Reads an effect section of a legacy object file; old parameter names are translated through
  // the section "OldScript.<effect name>" of the effect settings.
  void loadCuoSectionParameter(const System::IniFile::SectionRef& section);
  // Copies every item value and hidden flag of another instance of the same effect (not the header
  // flags). Throws "different effect." or "different number of items." and then changes nothing.
  void setItemData(const EffectBase& other);

  int64_t id;
  const wchar_t* name;  // registry key and untranslated name; outlives every instance
  EffectKind kind;
  EffectMedia media;
  EffectMenuClass flag;        // menu class: the media for built-ins, SceneChange for scene-change scripts
  const wchar_t* label = L"";  // default menu group
  EffectItemList items;        // display order; the items belong to the concrete class
  bool hidden = false;         // "display.hide"
  bool locked = false;         // "display.lock"
  bool disabled = false;       // "effect.disable"
  bool filterObject = false;
  bool frameControl = false;
  bool valuesRestored = false;  // an undo or redo restored the item values
  // A control effect whose layers must see the camera's objects drawn first (scene changes, the
  // partial filter); the scene walk flushes the camera before it runs the control.
  bool flushCameraFirst = false;
  // An input whose picture comes from its own source alone: it reads nothing of the frame and
  // draws nothing into it, so the walk may hold its layer back to draw it together with others.
  bool ownPictureOnly = false;
  // The settings panel may switch the effect for another one with the same menu label (the
  // filter object, the scene changes).
  bool switchByLabel = false;
  // A video filter that never draws into the picture it is given (it changes only the view, or
  // draws a picture of its own): it may be handed a picture that a cache shares as it is, where
  // every other filter is given a copy.
  bool readsPictureOnly = false;

 protected:
  // Takes the next instance id; the label is empty and the flags clear until the class sets them.
  EffectBase(const wchar_t* name, EffectKind kind, EffectMedia media, EffectMenuClass flag);
};

}  // namespace Effect
