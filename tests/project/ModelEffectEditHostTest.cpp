// The effect framework editing the model through the project's edit host.
#include "project/ModelEffectEditHost.h"

#include <gtest/gtest.h>

#include "project/ObjectEffectChain.h"
#include "tests/project/CommandTestSupport.h"

namespace {

using ProjectTest::chainNames;
using Names = std::vector<std::wstring>;

// The host under test is a plain member, and constructing it is the whole setup: the first test
// finds it already installed as EffectEditHost::current(), so the static openScope() and the
// direct calls on the member reach the same object.
class ModelEffectEditHostTest : public ProjectTest::CommandFixture {
 protected:
  Edit::ModelEffectEditHost host;
};

TEST_F(ModelEffectEditHostTest, ItsScopeIsOneUndoStepOfTheCurrentScene) {
  ASSERT_EQ(Effect::EffectEditHost::current(), &host);
  auto o = place(0, 0, 9);
  Edit::ObjectEffectChain chain(o);
  {
    // The inner braces close the scope before undo() runs. Two pushChainUndo() calls fall inside
    // it, yet one undo() has to take back both added effects.
    Effect::EffectEditHost::Refresh refresh;
    refresh.everything = true;
    const auto scope = Effect::EffectEditHost::openScope(refresh);
    ASSERT_NE(scope, nullptr);
    chain.pushChainUndo();
    o->replaceEffect(L"ぼかし", nullptr);
    chain.pushChainUndo();
    o->replaceEffect(L"汎用", nullptr);
  }
  EXPECT_EQ(chainNames(*o), (Names{L"図形", L"標準描画", L"ぼかし", L"汎用"}));
  undo->undo();
  EXPECT_EQ(chainNames(*o), (Names{L"図形", L"標準描画"}));
}

TEST_F(ModelEffectEditHostTest, MenuCommandsReachTheSelectedCompanions) {
  auto a = place(0, 0, 9), b = place(1, 0, 9), c = place(2, 0, 9);
  for (const auto& o : {a, b}) o->replaceEffect(L"ぼかし", nullptr);
  select({a, b, c});
  Edit::ObjectEffectChain chain(a);
  const auto companions = host.findEffectsWithSameDefine(chain, *a->effects[2]);
  // Index 2 is the added blur, behind the two effects a new object starts with. The reference
  // object itself is not reported, and c has no such effect.
  ASSERT_EQ(companions.size(), 1u);
  EXPECT_EQ(&companions[0]->effects(), &b->effects);
  // The placement argument replaces the reference effect.
  registry.add({L"縁取り", 3, 1, 1});
  host.setEffect(L"縁取り", chain, a->effects[2].get(), 1);
  EXPECT_EQ(chainNames(*a), (Names{L"図形", L"標準描画", L"縁取り"}));
  EXPECT_EQ(chainNames(*b), chainNames(*a));
  EXPECT_EQ(chainNames(*c), (Names{L"図形", L"標準描画"}));
  // Without a reference effect the new one is appended, so c, passed over by the call above, now
  // gets it too.
  host.setEffect(L"ぼかし", chain, nullptr, 0);
  EXPECT_EQ(chainNames(*c), (Names{L"図形", L"標準描画", L"ぼかし"}));
}

}  // namespace
