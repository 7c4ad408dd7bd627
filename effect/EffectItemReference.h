#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effect/EffectItemInteger.h"
#include "effect/EffectItemSelect.h"

namespace Media {
class ResourceBuffer;
}

namespace Effect {

class EffectItemCheck;
struct EffectContext;

// A name of a list or a file (no code of its own): the figure items' base. index is the chosen
// list value, -1 while a file is chosen; the path is kept with its path variables expanded.
class EffectItemComboFile : public EffectItem {
 public:
  EffectItemComboFile(EffectItemList& owner, uint8_t type, std::wstring label,
                      std::shared_ptr<const EffectItemSelect::SharedList> list, const wchar_t* filter, int32_t index);

  void copyValue(const EffectItem& other) override;
  bool equals(const EffectItem& other) const override;
  std::unique_ptr<EffectItem> clone() const override;
  // The list value's name, else the path. Throws "invalid map<K, T> key" for an index the list lacks.
  std::string toString() const override;
  // A name of the list, else a text with a "." becomes the path; anything else is ignored.
  void fromString(const std::string& text) override;
  // A value of up to two characters is a list value (the smallest when the list lacks it).
  void fromLegacyParameter(const std::string& value, const std::wstring& key, const wchar_t* effectName,
                           bool isNumber) override;
  std::shared_ptr<Component::EffectItemBaseControl> createControl(EffectItemControlFactory& factory) override;
  const wchar_t* getFilePath() const override;
  // An empty path changes nothing.
  void setFilePath(const std::wstring& path) override;

  // The list value's translated name, else the file name part of the path.
  std::wstring getDisplayName() const;

  std::shared_ptr<const EffectItemSelect::SharedList> list;
  const wchar_t* filter;  // the file dialog's filter of the control
  int32_t index;
  std::wstring path;
};

// A figure of the figure list or an SVG file (code 15; 19 from scripts).
class EffectItemFigureSelect : public EffectItemComboFile {
 public:
  static constexpr uint8_t kBuiltin = 15;
  static constexpr uint8_t kScript = 19;

  // The named figure (an unknown name throws "invalid unordered_map<K, T> key"), or figure 1.
  EffectItemFigureSelect(EffectItemList& owner, std::wstring label, const wchar_t* defaultName,
                         uint8_t type = kBuiltin);

  // The names of the figure list, value = figure index. The graphics resource registry installs
  // it once at start-up (before any effect is built) and keeps it alive; without one the list is
  // empty.
  static void installFigureNames(const EffectItemSelect::SharedList* names);
  static const EffectItemSelect::SharedList& figureNames();
};

// A mask taken from a figure, a scene or an image file (code 17). At most one source is in use:
// the figure while figure >= 0 and scene < 0, the scene while scene >= 0, else the path.
class EffectItemMaskSelect : public EffectItem {
 public:
  // Figure 1, no scene, no path.
  EffectItemMaskSelect(EffectItemList& owner, std::wstring label);

  void copyValue(const EffectItem& other) override;
  bool equals(const EffectItem& other) const override;
  std::unique_ptr<EffectItem> clone() const override;
  std::string toString() const override;
  // A figure name, else a scene name, else a text with a "." or beginning with "*" (a path).
  void fromString(const std::string& text) override;
  std::shared_ptr<Component::EffectItemBaseControl> createControl(EffectItemControlFactory& factory) override;
  const wchar_t* getFilePath() const override;
  void setFilePath(const std::wstring& path) override;

  // The scene when the project has it, else the first figure; the path is cleared either way.
  void setScene(int32_t id);
  std::wstring getDisplayName() const;
  // The time in seconds at which a mask scene is shown for the context's frame: the object's age,
  // stretched over the whole scene while fitToObject is on.
  double getSceneTime(const EffectContext& context) const;
  // A new mask image for the context at width x height (an image file keeps its own size), owned by
  // the caller; null when there is none or it does not load. requestImage starts loading it.
  // Render workers.
  std::shared_ptr<Media::ResourceBuffer> getImage(const EffectContext& context, int32_t width, int32_t height) const;
  void requestImage(const EffectContext& context) const;

  int32_t figure = 1;
  int32_t scene = -1;
  std::wstring path;
  // A check of the same effect, or none; the row shows it only while a scene is the mask.
  EffectItemCheck* fitToObject = nullptr;
};

// A pattern image taken from an image or movie file, a scene, or a temporary image "*name"
// (code 22).
class EffectItemMediaFile : public EffectItem {
 public:
  EffectItemMediaFile(EffectItemList& owner, std::wstring label);

  // Copies the frame count too; compares only the source.
  void copyValue(const EffectItem& other) override;
  bool equals(const EffectItem& other) const override;
  std::unique_ptr<EffectItem> clone() const override;
  std::string toString() const override;
  // A scene name, else a text with a "." or beginning with "*" (a path).
  void fromString(const std::string& text) override;
  std::shared_ptr<Component::EffectItemBaseControl> createControl(EffectItemControlFactory& factory) override;
  const wchar_t* getFilePath() const override;
  // Stored even when empty; the scene is dropped.
  void setFilePath(const std::wstring& path) override;

  // The scene when it exists, else none; the path is cleared.
  void setScene(int32_t id);
  // Fills frameCount while it is unknown: 1 for a temporary image, the frames of a file's video,
  // the length of a scene. Render workers call it before they fetch the image.
  void refreshFrameCount();
  // The source time in seconds for the context's frame: the object's age, wrapped into the
  // source's length when loop is set and the source has more than one frame.
  double getSourceTime(const EffectContext& context, bool loop) const;
  // The pattern at the context's time (refreshing the frame count first); null when there is none
  // or it does not load. requestImage starts loading it. Render workers.
  std::shared_ptr<Media::ResourceBuffer> getImage(const EffectContext& context, bool loop);
  void requestImage(const EffectContext& context, bool loop);

  std::wstring filter;
  std::wstring path;
  int32_t scene = -1;
  int32_t frameCount = 0;  // 0 while not known
};

// A font of the system (code 18), from one process-wide list of the font manager's families.
class EffectItemFontSelect : public EffectItemSelect {
 public:
  // What the font list is built from: the family names in the font manager's order and the style's
  // "DefaultFamily".
  struct FontSource {
    std::vector<std::wstring> families;
    std::wstring defaultFamily;
  };

  // The named font (an unknown name throws "invalid unordered_map<K, T> key"), or the default font.
  EffectItemFontSelect(EffectItemList& owner, std::wstring label, const wchar_t* defaultName);

  std::unique_ptr<EffectItem> clone() const override;
  std::shared_ptr<Component::EffectItemBaseControl> createControl(EffectItemControlFactory& factory) override;

  // The graphics layer installs the source at start-up; the list is built from it at the first
  // call (UI thread) and stays as it is for the rest of the run.
  static void installFontSource(FontSource (*source)());
  static const SharedList& getFontList();
  // The family equal to "DefaultFamily" (the last of several), else font 0.
  static int32_t getDefaultFont();
};

// A scene id (code 13).
class EffectItemScene : public EffectItemInteger {
 public:
  EffectItemScene(EffectItemList& owner, std::wstring label, int32_t value);
};

// The number of layers an effect acts on (code 14).
class EffectItemLayerRange : public EffectItemInteger {
 public:
  EffectItemLayerRange(EffectItemList& owner, std::wstring label, int32_t value, int32_t minValue, int32_t maxValue);
};

// An entry of the YUV-to-RGB table and a range (code 20): "name[,range]", empty when both are 0.
class EffectItemYUV : public EffectItem {
 public:
  explicit EffectItemYUV(EffectItemList& owner, std::wstring label);

  void copyValue(const EffectItem& other) override;
  bool equals(const EffectItem& other) const override;
  std::unique_ptr<EffectItem> clone() const override;
  std::string toString() const override;
  // Unknown names give 0; a damaged range keeps what was read before it.
  void fromString(const std::string& text) override;

  // The names of the YUV-to-RGB table in order, installed by the graphics layer once its table is
  // built; without them every colour space reads as 0.
  static void installColorSpaceNames(const std::vector<std::wstring>* names);
  // The installed names; empty when none are.
  static const std::vector<std::wstring>& colorSpaceNames();

  int32_t colorSpace = 0;  // 0 automatic, n the n-th entry of the table
  int32_t range = 0;       // 0 limited, 1 full
};

}  // namespace Effect
