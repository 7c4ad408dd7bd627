#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "effect/AnchorList.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemText.h"
#include "effect/ScriptRegistryHost.h"
#include "script/ScriptSource.h"

namespace Media {
class ComputeShader;
class PixelShader;
class ResourceBuffer;
class ShaderBase;
}  // namespace Media
namespace Render {
class RenderObject;
}
namespace Plugin {
class ScriptPlugin;
class ScriptService;
}  // namespace Plugin

namespace Effect {

class EffectItemNumber;
class ScriptEffect;

// Reads script files into named scripts and stores a script in its effect.
class ScriptFileParser {
 public:
  // The parsed script: its record as the runs read it (name, folder, text, engine key, generation,
  // origin), its information line and its engine.
  struct ScriptInfo : Plugin::ScriptRecord {
    std::wstring information;
    std::shared_ptr<Plugin::ScriptPlugin> plugin;
  };

  // The scripts of one file. A sectioned file (or one whose name begins with "@") holds several,
  // each after a line "@name"; any other file is one script named after the file. Legacy files are
  // converted from the legacy code page unless their bytes are valid UTF-8. A leading UTF-8
  // byte-order mark is dropped. Never throws: a failure is logged and ends the list.
  static std::vector<ScriptEntry> loadScriptFile(const std::wstring& path, bool convertFromLegacy, bool sectioned);
  // Stores the script in the effect's resource and reads its header (see makeScriptParams).
  static void setScript(ScriptEffect& effect, ScriptEntry entry, const std::wstring& folder, std::wstring* label,
                        const std::string* engineName);
  // A reload: the new text, and the compiled shaders dropped. Name, header items and engine stay.
  static void releaseScriptText(ScriptEffect& effect, ScriptEntry entry);

  // The line of text that starts at `start`, without its break ("\r\n", "\r" or "\n"), and where the
  // next line starts.
  struct Line {
    std::string_view text;
    size_t next;
  };
  static Line lineAt(std::string_view text, size_t start);
};

// The filter of the file items that script headers declare.
inline constexpr wchar_t kAllFilesFilter[] = L"AllFile (*.*)\0*.*\0";

// The base of every effect a script defines (script files and the built-in effects that run the
// user's script text). The registered prototype owns the items its script's header declares; every
// instance copies them from the shared resource's parameter list.
// Threads: construction, the header, shareResource and item events on the UI thread; script runs
// on the render threads under the script host's lock, reading the resource only.
class ScriptEffect : public EffectBase, public Plugin::ScriptSource {
 public:
  using ItemTable = std::unordered_map<std::string, std::unique_ptr<EffectItem>>;
  using ItemEntry = ItemTable::value_type;
  using ShaderTable = std::map<std::string, std::unique_ptr<Media::ShaderBase>>;

  // What the instances of one script share: the script, its parameters (entries of the
  // prototype's key table, in declaration order) and its compiled shader blocks.
  struct CommonResource {
    CommonResource();
    ~CommonResource();
    CommonResource(const CommonResource&) = delete;
    CommonResource& operator=(const CommonResource&) = delete;

    // The compiled block of that name and kind, or null; the first lookup compiles the blocks.
    Media::PixelShader* getPixelShader(const std::string& name);
    Media::ComputeShader* getComputeShader(const std::string& name);
    // Installs a new table and compiles the script's shader blocks into it; the first error ends
    // the walk with a WARN line.
    void createShaderList();

    ScriptFileParser::ScriptInfo info;
    std::vector<const ItemEntry*> params;
    std::shared_ptr<ShaderTable> shaders;
  };

  // What one run of the script gave back.
  struct RunResult {
    std::shared_ptr<Media::ResourceBuffer> image;
    std::wstring message;
    bool drawn = false;
  };

  ~ScriptEffect() override;

  void createResource() override;
  void shareResource(const EffectBase& prototype) override;
  bool anchorEvent(Anchor::AnchorDrag& event) override;

  // Runs text on the script's engine for the render object: the instance gets the image and the
  // scene-change ratio, and the run's image, message and drawn flag come back. A failed run throws
  // (the engine has logged the script error). Given a lease, the run is on its state.
  RunResult runEffectScript(Render::RenderObject& context, std::shared_ptr<Media::ResourceBuffer> image,
                            const std::string& text, float sceneChangeRatio = 0,
                            Plugin::LuaBase::Lease* shared = nullptr) const;

  // ---- the header directives ----
  // Reads the "--" lines of the stored text into items, information, engine and label; an error
  // ends the reading with a WARN line and keeps what was read.
  void makeScriptParams(std::wstring* label, const std::string* engineName);
  // A group over 2 or 3 number items; other counts throw "invalid track item name".
  const ItemEntry& createTrackGroupItem(const std::string& key, const std::wstring& label,
                                        const std::vector<EffectItemNumber*>& items);
  // "\"text\"" a string (8), "{...}" a table (102), anything else a Lua expression (100).
  const ItemEntry& createValueItem(const std::string& key, const std::wstring& label, const std::wstring& value);
  // The number items of the comma-separated variable names, up to the first one missing.
  std::vector<EffectItemNumber*> findVariableItems(std::string_view names) const;

  // ---- anchors ----
  EffectItemNumber* getTrackItem(int32_t index) const;
  std::vector<float> getTrackAnchorValues(const Render::RenderObject& context, int32_t coordinates,
                                          int32_t count) const;
  std::vector<float> getVariableAnchorValues(const Render::RenderObject& context, std::string_view names,
                                             int32_t coordinates, int32_t count) const;
  std::vector<float> getTableAnchorValues(std::string_view name) const;
  void setTableAnchorValues(std::string_view name, const Anchor::AnchorItem::Param::SharedAnchor& data);
  void moveScriptAnchor(Anchor::AnchorDrag& event);

  // Runs text on the image with runEffectScript and gives what the script left: the image it was
  // handed, another one, or none. A failed run logs "script exception: %s" at the place (unless it
  // is a repeat that the log already holds) and gives none.
  std::shared_ptr<Media::ResourceBuffer> runOnImage(EffectContext& context,
                                                    std::shared_ptr<Media::ResourceBuffer> image,
                                                    const std::string& text, const char* place) const;

  // The item under the key, or null.
  EffectItem* findItem(const std::string& key) const;
  const std::shared_ptr<CommonResource>& resource() const { return resource_; }

  // Plugin::ScriptSource
  const Plugin::ScriptRecord& scriptRecord() const override;
  size_t itemCount() const override { return params_.size(); }
  const std::string& itemKey(size_t index) const override { return *params_[index].first; }
  const EffectItem& item(size_t index) const override { return *params_[index].second; }
  const EffectBase& effect() const override { return *this; }

 protected:
  ScriptEffect(const wchar_t* name, EffectKind kind, EffectMedia media, EffectMenuClass flag);
  // The built-in effects that run the project's own text: the script effects' resource with the
  // script host's default engine ("not found script plugin." when it has none). Without a script
  // host (tools and tests that run no script) the resource has no engine and every run fails.
  void createResourceWithDefaultEngine();

  // Adds an item the effect owns under key and appends it to the parameters. A taken key makes
  // no item: the parameter refers to the first one.
  template <typename T, typename... Args>
  EffectItem& addItem(const std::string& key, Args&&... args) {
    if (EffectItem* taken = findItem(key)) return appendParameter(key, *taken);
    return adoptItem(key, std::make_unique<T>(items, std::forward<Args>(args)...));
  }

 private:
  friend class ScriptFileParser;
  class DirectiveReader;

  EffectItem& adoptItem(const std::string& key, std::unique_ptr<EffectItem> item);
  EffectItem& appendParameter(const std::string& key, EffectItem& item);
  // A new item of this instance made like the prototype's parameter item (any kind but a group).
  std::unique_ptr<EffectItem> copyParameter(const EffectItem& from);
  // The item under the key as written, else under "@local " and the name.
  EffectItem* findNamedItem(std::string_view name) const;

  ItemTable keyTable_;
  bool readingHeader_ = false;                                      // new items join the shared parameter list
  std::vector<std::pair<const std::string*, EffectItem*>> params_;  // in parameter order
  std::shared_ptr<CommonResource> resource_;
};

// The script-file kinds: a dropped file fills the first file item, and the settings panel shows
// the path of the file and folder items when the pointer rests on them.
class ScriptEffectDropFile : public ScriptEffect {
 public:
  bool onItemEvent(EffectItemEvent& event) override;
  bool acceptDropFile(const std::wstring& path) override;
  void collectFiles(FileCollector& collector) override;

 protected:
  using ScriptEffect::ScriptEffect;
};

// A custom object (*.obj2, *.obj): the picture is the image its script leaves.
class ScriptInput : public ScriptEffectDropFile {
 public:
  explicit ScriptInput(const wchar_t* name);
  std::shared_ptr<EffectBase> create() const override;
  std::shared_ptr<Media::ResourceBuffer> inputVideo(EffectContext& context) override;
};

// An animation effect (*.anm2, *.anm): its script works on the object's image.
class ScriptFilter : public ScriptEffectDropFile {
 public:
  explicit ScriptFilter(const wchar_t* name);
  std::shared_ptr<EffectBase> create() const override;
  std::shared_ptr<Media::ResourceBuffer> filterVideo(EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override;
};

// "スクリプト制御": the script typed into its item works on the object's image.
class ScriptEdit final : public ScriptEffect {
 public:
  ScriptEdit();
  std::shared_ptr<EffectBase> create() const override;
  void createResource() override;
  std::shared_ptr<Media::ResourceBuffer> filterVideo(EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override;

  EffectItemText script;
};

// A camera effect (*.cam2, *.cam): its script runs before the objects are drawn.
class CameraScript : public ScriptEffectDropFile {
 public:
  explicit CameraScript(const wchar_t* name);
  std::shared_ptr<EffectBase> create() const override;
  // A failed run is logged; the frame goes on without it.
  void preInputVideo(EffectContext& context) override;
};

// A scene change (*.scn2, *.scn): its script mixes the picture the layers above showed before the
// object began (its object's image) into the frame, which holds the picture they show now.
class SceneChangeScript : public ScriptEffectDropFile {
 public:
  explicit SceneChangeScript(const wchar_t* name);
  std::shared_ptr<EffectBase> create() const override;
  // Renders the before picture on the walk's thread.
  void preInputVideo(EffectContext& context) override;
  // Runs the script with a copy of the before picture and the progress ("scenechange"); a failed
  // run is logged and the frame keeps what the script drew before it failed.
  void controlVideo(EffectContext& context) override;
  OutputView getOutputView(EffectContext& context) override;
};

}  // namespace Effect
