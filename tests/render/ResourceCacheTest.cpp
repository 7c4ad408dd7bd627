/*
 * Checks that the store keeps its entries within a byte limit by evicting the least recently used
 * ones. Each row of a table runs a list of inserts and finds on a new store, then compares the
 * names left, the total size and the number of warnings logged. A find counts as a use, so the
 * order of the steps decides what is evicted.
 */
#include "render/ResourceCache.h"

#include <gtest/gtest.h>

#include "tests/support/LogCapture.h"

namespace {

// Distinct non-null images that the store only holds and compares; never drawn.
std::shared_ptr<Media::ResourceBuffer> image(int n) {
  // The addresses of these bytes serve as identities: the same n gives an equal pointer each time,
  // and n must stay within 0 to 15.
  static char tags[16];
  return std::shared_ptr<Media::ResourceBuffer>(std::shared_ptr<void>(),
                                                reinterpret_cast<Media::ResourceBuffer*>(&tags[n]));
}

struct Step {
  char op;  // 'i' insert, 'f' find
  const char* name;
  // Only insert steps use the image and the size; find steps pass 0 for both.
  int image;
  uint64_t size;
};

struct StoreCase {
  const char* what;
  uint64_t limit;
  std::vector<Step> steps;
  std::vector<const char*> kept;  // names still found afterwards
  uint64_t total;
  size_t warnings;
};

TEST(ResourceCacheTest, KeepsTheMostRecentlyUsedWithinTheLimit) {
  // In the second row a and b take 8 of 10, the find makes b the oldest, and c would bring the
  // total to 12, so b goes and 8 remain. In the last row the two halves add up to UINT64_MAX - 1,
  // which still fits; a signed comparison would read the limit as -1.
  const StoreCase cases[] = {
      {"a limit of 0 evicts every entry at once", 0, {{'i', "a", 1, 1}, {'i', "b", 2, 1}}, {}, 0, 1},
      {"the least recently used goes first",
       10,
       {{'i', "a", 1, 4}, {'i', "b", 2, 4}, {'f', "a", 0, 0}, {'i', "c", 3, 4}},
       {"a", "c"},
       8,
       0},
      {"a name stored again replaces its entry", 10, {{'i', "a", 1, 4}, {'i', "a", 2, 6}}, {"a"}, 6, 0},
      {"a picture over the limit is evicted by its own insert", 10, {{'i', "a", 1, 4}, {'i', "big", 2, 11}}, {}, 0, 1},
      {"a picture exactly at the limit is kept", 10, {{'i', "a", 1, 10}}, {"a"}, 10, 0},
      {"pictures that fill the limit exactly are all kept",
       10,
       {{'i', "a", 1, 4}, {'i', "b", 2, 6}},
       {"a", "b"},
       10,
       0},
      {"names are exact byte strings",
       10,
       {{'i', "tempbuffer", 1, 2}, {'i', "TempBuffer", 2, 2}},
       {"tempbuffer", "TempBuffer"},
       4,
       0},
      {"the limit compares unsigned 64-bit totals",
       UINT64_MAX,
       {{'i', "a", 1, UINT64_MAX / 2}, {'i', "b", 2, UINT64_MAX / 2}},
       {"a", "b"},
       UINT64_MAX - 1,
       0},
  };
  for (const StoreCase& c : cases) {
    // A new capture for each row keeps the warnings of one case out of the count of the next.
    TestSupport::LogCapture log;
    Render::ResourceCache store(c.limit);
    store.trim();
    for (const Step& s : c.steps) {
      if (s.op == 'i') {
        store.insert(s.name, image(s.image), s.size);
      } else {
        EXPECT_NE(store.find(s.name), nullptr) << c.what;
      }
    }
    for (const char* name : c.kept) EXPECT_NE(store.find(name), nullptr) << c.what << ": " << name;
    // With each kept name found above, an equal count proves that nothing else stayed in the
    // store.
    EXPECT_EQ(store.size(), c.kept.size()) << c.what;
    EXPECT_EQ(store.total(), c.total) << c.what;
    EXPECT_EQ(log.texts("WARN", "Render::ResourceCache::insert").size(), c.warnings) << c.what;
  }
}

TEST(ResourceCacheTest, ReplacedEntriesReturnTheirNewImage) {
  Render::ResourceCache store(100);
  store.insert("x", image(1), 10);
  store.insert("x", image(2), 10);
  EXPECT_EQ(store.find("x"), image(2));
  EXPECT_EQ(store.find("missing"), nullptr);
}

}  // namespace
