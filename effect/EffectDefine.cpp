/*
 * Keeps one prototype per effect kind, makes new instances from it and keeps its values in step
 * with the default-effect file. Loading goes through a cheap gate of defaultLoaded and the
 * recorded failure, then reads into copies and commits them; saving and deleting clear both, so
 * that the next load looks at the file again. For an input effect the file may also name an output
 * effect, which getOutputEffect prefers to the choice by media. Creating objects and applying
 * effects is passed to the edit host, which must be installed by then.
 */
#include "effect/EffectDefine.h"

#include <filesystem>

#include "effect/EffectBase.h"
#include "effect/EffectEditHost.h"
#include "effect/EffectService.h"
#include "foundation/Exception.h"
#include "foundation/File.h"
#include "foundation/FileName.h"
#include "foundation/IniFile.h"
#include "foundation/Log.h"
#include "foundation/SettingService.h"
#include "foundation/Text.h"

namespace Effect {

namespace {

constexpr const wchar_t* kFilterObjectName = L"フィルタオブジェクト";

// The shipped "PresetExclude" of system.conf for the effect; the user's value wins over it.
std::wstring systemPresetExclude(const wchar_t* name) {
  const Setting::SettingService* settings = Setting::SettingService::instance();
  // Without the settings service, or without an entry for this effect, the shipped value is empty.
  if (!settings) return {};
  const System::IniFile::VALUE* value = settings->presetExcludeSection.section().keys().find(System::toNarrow(name));
  return value ? value->toString() : std::wstring();
}

}  // namespace

// The base is initialised first and reads the parameter before it is moved from; later
// initialisers must use prototype_. The members that follow depend on declaration order:
// presetExclude_ takes presetGroup_ and the address of presetExclude, so both must be declared
// before it. Resources are created once here, for createEffect to share.
EffectDefine::EffectDefine(EffectService& service, std::shared_ptr<EffectBase> prototype, int32_t index)
    : EffectMenuDefine("Effect", prototype->name, index, prototype->label, true),
      service_(service),
      prototype_(std::move(prototype)),
      name_(prototype_->name),
      presetGroup_(section().c_str()),
      presetExclude_(presetGroup_, "PresetExclude", &presetExclude, systemPresetExclude(prototype_->name)),
      presetBinding_(presetGroup_, *System::Singleton<Setting::UserSettingFile>::instance()) {
  prototype_->createResource();
}

EffectDefine::~EffectDefine() = default;

// The kind's name: what an input shows of its file, text or figure belongs to an instance, and
// the prototype's figure would stand for the whole kind in the menus.
std::wstring EffectDefine::getDisplayName() const { return prototype_->EffectBase::getDisplayName(); }
EffectKind EffectDefine::getKind() const { return prototype_->kind; }
EffectMedia EffectDefine::getMedia() const { return prototype_->media; }
EffectMenuClass EffectDefine::getFlag() const { return prototype_->flag; }
bool EffectDefine::isFilterObject() const { return prototype_->filterObject; }

void EffectDefine::createObject(int32_t layer, int32_t frame, bool asFilterObject) const {
  EffectEditHost& host = EffectEditHost::get("Effect::EffectDefine::createObject");
  // Only a filter whose prototype is marked as a filter object takes this route, where this
  // definition travels along as the filter. In every other case the request is ignored and the
  // object is created under the effect's own name.
  if (asFilterObject && prototype_->kind == EffectKind::Filter && prototype_->filterObject) {
    host.createObject(kFilterObjectName, layer, frame, this);
  } else {
    host.createObject(name_, layer, frame, nullptr);
  }
}

void EffectDefine::applyToObject(EffectChain& object, const EffectBase* reference, int32_t placement) const {
  EffectEditHost::get("Effect::EffectDefine::applyToObject").setEffect(name_, object, reference, placement);
}

// Compares addresses, not text: an equal name held in another buffer does not match, and
// saveDefaultEffectFile would then write nothing.
bool EffectDefine::isDefineOf(const EffectBase& effect) const { return effect.name == prototype_->name; }

std::shared_ptr<EffectBase> EffectDefine::createEffect() const {
  std::shared_ptr<EffectBase> effect = prototype_->create();
  effect->shareResource(*prototype_);
  return effect;
}

std::wstring EffectDefine::getDefaultEffectPath() const {
  std::wstring path = L"%Default%/" + name_ + L".effect";
  System::FileName::expandVariable(path);
  return path;
}

std::optional<EffectDefine::FileStamp> EffectDefine::stampOf(const std::wstring& path) {
  std::error_code ec;
  const std::filesystem::path native(System::toNarrow(path));
  const auto modified = std::filesystem::last_write_time(native, ec);
  if (ec) return std::nullopt;  // nothing there
  // Something that is no regular file has no size; its time still tells when it changes.
  uint64_t size = std::filesystem::file_size(native, ec);
  if (ec) size = UINT64_MAX;
  return FileStamp{size, static_cast<int64_t>(modified.time_since_epoch().count())};
}

void EffectDefine::loadDefaultEffectFile() {
  if (defaultLoaded || prototype_->kind == EffectKind::Output) return;
  const std::wstring path = getDefaultEffectPath();
  // The stamp is taken before the read. If the file changes during a failing read, the recorded
  // stamp is the older one, so the next call sees a difference and tries again.
  const std::optional<FileStamp> stamp = stampOf(path);
  // A file that failed before is not read again until it changes; its error stands meanwhile.
  if (loadFailure_ && loadFailure_->stamp == stamp) std::rethrow_exception(loadFailure_->error);
  try {
    applyDefaultEffectFile(path);
    loadFailure_.reset();
    // Also reached when there is no file, since applyDefaultEffectFile then returns quietly. A
    // file that appears later is not noticed until a save or delete clears this flag.
    defaultLoaded = true;
  } catch (const std::exception&) {
    loadFailure_ = LoadFailure{stamp, std::current_exception()};
    throw;
  }
}

void EffectDefine::deleteDefaultEffectFile() {
  std::error_code ec;
  std::filesystem::remove(std::filesystem::path(System::toNarrow(getDefaultEffectPath())), ec);
  const std::shared_ptr<EffectBase> builtIn = prototype_->create();
  // The registration hook runs before the copy, so item values it sets on the fresh instance reach
  // the prototype too. The prototype object itself stays in place, and pointers to it remain
  // valid.
  builtIn->onRegister(*this);
  prototype_->setItemData(*builtIn);
  defaultOutput.reset();
  defaultOutputDefine = nullptr;
  defaultLoaded = false;
  loadFailure_.reset();
}

// Everything is read into copies first and only then committed, so a file that fails half way
// leaves the prototype and the default output as they were.
void EffectDefine::applyDefaultEffectFile(const std::wstring& path) {
  constexpr const char* place = "Effect::EffectDefine::loadDefaultEffectFile";
  if (!System::File::exists(path)) return;
  std::string bytes;
  // The bytes are not used further; this read turns an unreadable file into an exception before
  // parsing starts.
  if (!System::File::readBytes(path, bytes)) {
    throw System::makeException(place, "default effect file can't be read.", System::toNarrow(path).c_str());
  }
  System::IniFile ini;
  ini.loadFile(path);

  std::shared_ptr<EffectBase> values = prototype_->create();
  // Starting from the prototype's current values means that an item the section does not mention
  // keeps its value.
  values->setItemData(*prototype_);
  values->loadIniSectionParameter(ini.getIndexedSection("Effect", 0));

  std::shared_ptr<EffectBase> output;
  const EffectDefine* outputDefine = nullptr;
  if (prototype_->kind == EffectKind::Input) {
    const System::IniFile::SectionRef outputSection = ini.getIndexedSection("Effect", 1);
    if (!outputSection.keys().empty()) {
      const std::wstring outputName = outputSection.getValue("effect.name").toString();
      output = service_.getEffect(outputName);
      if (output && output->kind == EffectKind::Output) {
        outputDefine = &service_.findEffect(outputName);
        output->loadIniSectionParameter(outputSection);
      } else {
        // A name that gives no effect, or one of another kind, is dropped without an error, and
        // getOutputEffect falls back to the choice by media.
        output.reset();
      }
    }
  }

  // The copy that can throw comes first, while nothing has been changed yet. It leaves out the
  // header flags, so those follow one by one. A null output replaces any earlier default.
  prototype_->setItemData(*values);
  prototype_->disabled = values->disabled;
  prototype_->hidden = values->hidden;
  prototype_->locked = values->locked;
  defaultOutput = std::move(output);
  defaultOutputDefine = outputDefine;
}

void EffectDefine::saveDefaultEffectFile(const EffectBase& effect, const EffectBase* output) {
  if (!isDefineOf(effect)) return;
  // Cleared before writing, so the next load reads the file again even if the write below throws.
  defaultLoaded = false;
  loadFailure_.reset();
  const std::wstring path = getDefaultEffectPath();
  System::Log::info("System::IniFile::Save::Save", L"saveFile : %ls", path.c_str());
  System::File file;
  file.open(path, 1);
  file.write("[Effect.0]\r\n");
  effect.writeEffectSection(file);
  if (output && effect.kind == EffectKind::Input && output->kind == EffectKind::Output) {
    file.write("[Effect.1]\r\n");
    output->writeEffectSection(file);
  }
  file.close();
}

const EffectDefine& EffectDefine::getOutputEffect() {
  loadDefaultEffectFile();
  // Without a default output the media decides: an audio input gets 音声再生, for example. A default
  // file that fails to load throws above, before this choice.
  if (defaultOutputDefine) return *defaultOutputDefine;
  const wchar_t* outputName = nullptr;
  switch (prototype_->media) {
    case EffectMedia::VideoAudio: outputName = L"映像再生"; break;
    case EffectMedia::Video: outputName = name_ == L"フレームバッファ" ? L"基本出力" : L"標準描画"; break;
    case EffectMedia::Audio: outputName = L"音声再生"; break;
    default: throw System::makeException("Effect::EffectService::getOutputEffect", "invalid input effect type.");
  }
  return service_.findEffect(outputName);
}

}  // namespace Effect
