/*
 * Checks a counted holder: the first Singleton object builds the instance, later ones share it,
 * and the last to go destroys it. Access without an instance and a constructor that throws are
 * covered as well.
 */
#include "foundation/Singleton.h"

#include <gtest/gtest.h>

#include "foundation/Log.h"

namespace Component {
// Counts constructions and destructions in static members that are not reset, so the exact numbers
// expected below assume that no earlier test built one.
struct CountedThing {
  CountedThing() { ++constructed; }
  ~CountedThing() { ++destroyed; }
  static inline int constructed = 0;
  static inline int destroyed = 0;
};
struct FailingThing {
  FailingThing() { throw std::runtime_error("no"); }
};
}  // namespace Component

namespace {

using Holder = System::Singleton<Component::CountedThing>;

TEST(SingletonTest, HoldersShareOneInstance) {
  {
    Holder a;
    Component::CountedThing* first = Holder::instance();
    {
      Holder b;
      EXPECT_EQ(Holder::instance(), first);
      EXPECT_EQ(Holder::useCount(), 2);
    }
    EXPECT_EQ(Holder::useCount(), 1);
    EXPECT_EQ(Component::CountedThing::destroyed, 0);
    // Replaces the object while the holder stays, hence two constructions, one destruction and an
    // unchanged use count. The pointer in first is invalid from here on.
    Holder::recreateInstance();
    EXPECT_EQ(Component::CountedThing::constructed, 2);
    EXPECT_EQ(Component::CountedThing::destroyed, 1);
    EXPECT_EQ(Holder::useCount(), 1);
  }
  EXPECT_EQ(Holder::instance(), nullptr);
  EXPECT_EQ(Component::CountedThing::destroyed, 2);
}

TEST(SingletonTest, RecreateWithoutInstanceFails) {
  try {
    Holder::recreateInstance();
    FAIL();
  } catch (const std::exception& e) {
    // The whole text is compared, including the word class before the type name, although the type
    // is declared as a struct.
    EXPECT_STREQ(e.what(),
                 "singleton instance not created.\n\n[Place]\nSystem::Singleton<class "
                 "Component::CountedThing>::recreateInstance()");
  }
}

TEST(SingletonTest, GetThrowsWithoutInstance) {
  try {
    Holder::get();
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(),
                 "singleton instance not created.\n\n[Place]\nSystem::Singleton<class "
                 "Component::CountedThing>::get()");
  }
  Holder holder;
  EXPECT_EQ(&Holder::get(), Holder::instance());
}

TEST(SingletonTest, FailedConstructionCountsNothing) {
  using Failing = System::Singleton<Component::FailingThing>;
  EXPECT_THROW(Failing holder, std::runtime_error);
  EXPECT_EQ(Failing::instance(), nullptr);
  // The count may rise only after a successful build; otherwise a later holder would take the
  // instance as present.
  EXPECT_EQ(Failing::useCount(), 0);
}

}  // namespace

namespace Component {
struct BuiltFromArguments {
  BuiltFromArguments(int a, std::string b) : a(a), b(std::move(b)) {}
  int a;
  std::string b;
};
}  // namespace Component

namespace {

TEST(SingletonTest, ArgumentsBuildOnlyTheFirstInstance) {
  using Built = System::Singleton<Component::BuiltFromArguments>;
  Built first(1, "first");
  // An instance already exists, so these arguments are ignored and only the count rises.
  Built second(2, "second");
  EXPECT_EQ(Built::get().a, 1);
  EXPECT_EQ(Built::get().b, "first");
  EXPECT_EQ(Built::useCount(), 2);
}

}  // namespace
