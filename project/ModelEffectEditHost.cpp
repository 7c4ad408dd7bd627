/*
 * Carries out the effect framework's edit requests on the project model. Scopes and searches go to
 * the edit service and its current scene, and give null or an empty list when either is absent;
 * the other requests are passed on to the EditCommand functions. Chains coming in are turned into
 * model objects by objectOf, and objects going out are wrapped in new chains.
 */
#include "project/ModelEffectEditHost.h"

#include "effect/EffectBase.h"
#include "effect/EffectDefine.h"
#include "foundation/Exception.h"
#include "project/EditCommandAlias.h"
#include "project/EditCommandAttributes.h"
#include "project/EditCommandSections.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/ObjectEffectChain.h"
#include "project/Scene.h"
#include "project/UpdateSection.h"

namespace Edit {

namespace {

// Holds the edit's UpdateSection as a member, so the section lives exactly as long as the scope
// the caller owns.
class HostScope final : public Effect::EffectEditHost::Scope {
 public:
  explicit HostScope(EditService& service) : section(service.beginEdit()) {}
  UpdateSection section;
};

// The object behind a chain the effect framework hands back; any other chain is a caller's fault.
const std::shared_ptr<Object>& objectOf(Effect::EffectChain& chain, const char* place) {
  auto* own = dynamic_cast<ObjectEffectChain*>(&chain);
  if (!own) throw System::makeException(place, "invalid effect chain.");
  return own->object();
}

}  // namespace

ModelEffectEditHost::ModelEffectEditHost() { install(this); }

ModelEffectEditHost::~ModelEffectEditHost() {
  // If another host has been installed in the meantime, it stays in place.
  if (current() == this) install(nullptr);
}

std::unique_ptr<Effect::EffectEditHost::Scope> ModelEffectEditHost::openUpdateScope(const Refresh& refresh) {
  EditService* service = EditService::instance();
  // Callers must expect a null scope; in that case no edit is begun.
  if (!service || !service->currentScene) return nullptr;
  auto scope = std::make_unique<HostScope>(*service);
  UpdateSection& section = scope->section;
  // These two flags are assigned from the request, with everything implying both: a request with
  // only timeCurve set turns on updateTimeSetting and leaves notifyObjectChanged false. The flags
  // in the block below are touched only for everything.
  section.updateTimeSetting = refresh.timeCurve || refresh.everything;
  section.notifyObjectChanged = refresh.objectChanged || refresh.everything;
  if (refresh.everything) {
    section.resetSettingPanel = true;
    section.updateColorSetting = true;
    section.updateTextSetting = true;
    section.notifyChanged = true;
  }
  section.beginUndo();
  return scope;
}

std::vector<std::shared_ptr<Effect::EffectChain>> ModelEffectEditHost::findEffectsWithSameDefine(
    Effect::EffectChain& object, const Effect::EffectBase& effect) {
  std::vector<std::shared_ptr<Effect::EffectChain>> chains;
  const EditService* service = EditService::instance();
  if (!service || !service->currentScene) return chains;
  // Checked after the scene test, so a chain of another type gives an empty list when no scene is
  // open and an error otherwise.
  const auto& own = objectOf(object, "Edit::ModelEffectEditHost::findEffectsWithSameDefine");
  for (const auto& match : service->currentScene->selection.findEffectsWithSameDefine(*own, effect)) {
    // Each match gets a newly made chain, so results must be compared by the object behind them
    // and not by chain address. Only the match's first part is kept.
    chains.push_back(std::make_shared<ObjectEffectChain>(match.first));
  }
  return chains;
}

void ModelEffectEditHost::createObject(const std::wstring& effectName, int32_t layer, int32_t frame,
                                       const Effect::EffectDefine* filter) {
  if (!filter) {
    EditCommand::createObject(effectName, layer, frame);
    return;
  }
  // A filter object: the filter goes into the new object before it is recorded.
  const std::wstring filterName = filter->getName();
  // The callback holds its own copy of the name, so it does not depend on the filter definition
  // staying alive.
  EditCommand::createObject(effectName, layer, frame,
                            [filterName](const std::shared_ptr<Object>& object, UpdateSection&) {
                              object->replaceEffect(filterName, nullptr);
                            });
}

void ModelEffectEditHost::setEffect(const std::wstring& effectName, Effect::EffectChain& object,
                                    const Effect::EffectBase* reference, int32_t placement) {
  // Placement shrinks to a yes or no here: 1 and 2 have the same effect.
  EditCommand::setEffect(objectOf(object, "Edit::ModelEffectEditHost::setEffect"), effectName, reference,
                         placement != 0);
}

void ModelEffectEditHost::loadObjectAlias(const std::wstring& path, int32_t layer, int32_t frame) {
  EditCommand::loadObjectAlias(path, layer, frame);
}

void ModelEffectEditHost::loadEffectAlias(Effect::EffectChain& object, const std::wstring& path,
                                          const Effect::EffectBase* reference, int32_t placement) {
  const std::shared_ptr<Object>& own = objectOf(object, "Edit::ModelEffectEditHost::loadEffectAlias");
  // The reference is first looked up in the object itself, because this command takes what
  // findSharedEffect returns, whereas setEffect passes the raw pointer on.
  EditCommand::loadEffectAlias(own, path, own->findSharedEffect(reference), placement != 0);
}

}  // namespace Edit
