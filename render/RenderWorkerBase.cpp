/*
 * Sets up the scene key set, finds the edit service's model, and lets a thread count as a reader
 * without taking the lock.
 */
#include "render/RenderWorkerBase.h"

#include "project/EditService.h"
#include "project/ModelLock.h"

namespace Render {

RenderWorkerBase::RenderWorkerBase() {
  sceneKeys_.max_load_factor(1.0f);
  sceneKeys_.reserve(8);
}

RenderWorkerBase::Model RenderWorkerBase::editServiceModel() {
  Edit::EditService* edit = Edit::EditService::instance();
  // Both pointers stay null, so users must test the project.
  if (!edit) return {};
  return {&edit->project, &edit->modelLock};
}

RenderWorkerBase::BorrowedReadScope::BorrowedReadScope() { Edit::ModelLock::addThreadDepth(1); }
RenderWorkerBase::BorrowedReadScope::~BorrowedReadScope() { Edit::ModelLock::addThreadDepth(-1); }

}  // namespace Render
