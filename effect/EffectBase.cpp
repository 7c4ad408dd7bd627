/*
 * Gives each effect its id and the behaviour it has where a concrete class overrides nothing.
 * Optional hooks do nothing or return a neutral value such as null, 0, false or -1, while
 * operations without a sensible neutral result throw through notImplemented, so a class must
 * override those that will be called on it. Item changes reach an effect through notifyItemEvent,
 * which fills an event and passes it to the virtual onItemEvent.
 */
#include "effect/EffectBase.h"

#include <atomic>

#include "effect/EffectItemFile.h"
#include "effect/TextTranslator.h"
#include "foundation/Exception.h"

namespace Effect {

namespace {

// One counter for effects of every origin; ids start at 1 and are never reused.
std::atomic<int64_t> g_lastId{0};

// Being [[noreturn]], it lets callers with a return type end without a return statement. The place
// names the method in the exception.
[[noreturn]] void notImplemented(const char* place) { throw System::makeException(place, "not implement."); }

}  // namespace

// The atomic increment keeps ids distinct even when instances are built on different threads;
// short-lived instances use up ids too. Only the name's pointer is stored, and
// EffectDefine::isDefineOf later compares that pointer.
EffectBase::EffectBase(const wchar_t* name, EffectKind kind, EffectMedia media, EffectMenuClass flag)
    : id(++g_lastId), name(name), kind(kind), media(media), flag(flag) {}

std::shared_ptr<Media::ResourceBuffer> EffectBase::inputVideo(EffectContext&) {
  notImplemented("Effect::EffectBase::inputVideo");
}

void EffectBase::preInputVideo(EffectContext&) {}

void EffectBase::outputVideo(EffectContext&, Media::RenderBuffer&, const std::shared_ptr<Media::ResourceBuffer>&) {
  notImplemented("Effect::EffectBase::outputVideo");
}

void EffectBase::outputAnchor(EffectContext&, int32_t, int32_t) {}

OutputView EffectBase::getOutputView(EffectContext&) { notImplemented("Effect::EffectBase::getOutputView"); }

std::shared_ptr<Media::ResourceBuffer> EffectBase::filterVideo(EffectContext&,
                                                               std::shared_ptr<Media::ResourceBuffer> picture) {
  picture.reset();
  notImplemented("Effect::EffectBase::filterVideo");
}

void EffectBase::controlVideo(EffectContext&) {}

std::shared_ptr<Media::AudioBuffer> EffectBase::inputAudio(EffectContext&) {
  notImplemented("Effect::EffectBase::inputAudio");
}

void EffectBase::preInputAudio(EffectContext&) {}

void EffectBase::outputAudio(EffectContext&, Media::AudioBuffer&, const std::shared_ptr<Media::AudioBuffer>&) {
  notImplemented("Effect::EffectBase::outputAudio");
}

std::shared_ptr<Media::AudioBuffer> EffectBase::filterAudio(EffectContext&, std::shared_ptr<Media::AudioBuffer> sound) {
  // Gives up this reference before the throw rather than when the parameter is destroyed.
  sound.reset();
  notImplemented("Effect::EffectBase::filterAudio");
}

void EffectBase::controlAudio(EffectContext&) {}

const EffectDefine* EffectBase::getDefaultFigure() const { return nullptr; }

std::wstring EffectBase::getDisplayName() { return translateName(name, name); }

int32_t EffectBase::getTrackInfo(int32_t) { return 0; }

EffectItemInteger& EffectBase::getLayerRange() { notImplemented("Effect::EffectBase::getLayerRange"); }

uint32_t EffectBase::getSourceSize() { return 0; }

EffectItemTimeRangeConverter* EffectBase::getInputMovieEffect() { return nullptr; }

void EffectBase::setupItemControl(ItemControlSetup&) {}

void EffectBase::setupSettingControls(Component::EffectSetting&) {}

std::shared_ptr<Media::WaveformBuffer> EffectBase::getWaveform(EffectContext&) { return nullptr; }

float EffectBase::getWaveformPosition(EffectContext&) { notImplemented("Effect::EffectBase::getWaveformPosition"); }

bool EffectBase::isReferenceScene(const Edit::Scene&) { return false; }

// The default isReferenceScene answers false and this one throws, so a class that answers true
// there must override both.
bool EffectBase::getReferenceSceneTime(const Edit::Scene&, int32_t, double&) {
  notImplemented("Effect::EffectBase::getReferenceSceneTime");
}

int32_t EffectBase::getReferenceScene() { return -1; }

bool EffectBase::anchorEvent(Anchor::AnchorDrag&) { notImplemented("Effect::EffectBase::anchorEvent"); }

bool EffectBase::onItemEvent(EffectItemEvent&) { return false; }

void EffectBase::notifyItemEvent(EffectItem& item, Edit::UpdateSection& scope,
                                 const std::shared_ptr<TimelineObject>& object,
                                 const std::shared_ptr<EffectBase>& effect) {
  if (!item.reportsEvents || !effect) return;
  EffectItemEvent event;
  event.kind = ItemEventKind::Changed;
  // Scope and item are borrowed from the caller, so a handler must not use them after it returns;
  // object and effect are counted references. The handler's result is not passed on.
  event.scope = &scope;
  event.object = object;
  event.effect = effect;
  event.item = &item;
  effect->onItemEvent(event);
}

bool EffectBase::acceptDropFile(const std::wstring&) { return false; }

void EffectBase::onRegister(EffectDefine&) {}

void EffectBase::updateItemState() {}

void FileCollector::addFileItem(EffectItem& item) {
  // A non-null path wins, even an empty one. Only an item without a path is tried as a folder, and
  // other items add nothing.
  if (const wchar_t* path = item.getFilePath()) {
    addFile(path);
  } else if (const auto* folder = dynamic_cast<const EffectItemFolder*>(&item)) {
    addFile(folder->path);
  }
}

void EffectBase::collectFiles(FileCollector&) {}

void EffectBase::createResource() {}

void EffectBase::shareResource(const EffectBase&) {}

}  // namespace Effect
