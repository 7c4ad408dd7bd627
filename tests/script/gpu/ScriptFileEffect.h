#pragma once

#include <memory>
#include <string>
#include <vector>

#include "script/ScriptEffect.h"
#include "tests/script/ScriptTestSupport.h"

namespace ScriptGpuTest {

// An instance of a script file's effect of kind T holding the text, made as the registry makes
// one; its prototype goes into the keeper, which must outlive the instance.
template <typename T>
std::shared_ptr<T> scriptFileEffect(const wchar_t* name, const std::string& text,
                                    std::vector<std::shared_ptr<Effect::EffectBase>>& keeper) {
  auto prototype = std::make_shared<T>(name);
  prototype->createResource();
  ScriptTest::setScript(*prototype, {name, text}, L"/scripts");
  auto effect = std::dynamic_pointer_cast<T>(prototype->create());
  effect->shareResource(*prototype);
  keeper.push_back(std::move(prototype));
  return effect;
}

}  // namespace ScriptGpuTest
