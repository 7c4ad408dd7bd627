/*
 * Checks that a RenderVideoWorker picks up its image cache limit and clipping mask colour from the
 * configuration when it is constructed. The fixture writes the style file, then starts the
 * services with the case's limit line, and the test body builds a worker and compares its two
 * fields. The constructor's log lines are counted to tell a fallback from a value that was read.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/FileName.h"
#include "project/ModelLock.h"
#include "project/Project.h"
#include "render/RenderVideoWorker.h"
#include "tests/graphics/gpu/GpuTestSupport.h"

namespace {

std::filesystem::path styleCopy() {
  std::wstring folder = L"%AppData%";
  System::FileName::expandVariable(folder);
  return std::filesystem::path(folder) / "style.conf";
}

struct SettingCase {
  const char* limitLine;  // in section "Config" of the system settings
  const char* maskLine;   // in section "Color" of the style settings
  int32_t limit;
  std::array<float, 4> mask;
  size_t warnings;
};

// The byte 80 as a float. Mask colours are held premultiplied, so "ff000080" gives red 1 * 128 /
// 255, the same number as its alpha.
constexpr float kHalf = 128.0f / 255.0f;

class RenderWorkerSettingsTest : public GpuTest::GpuFixture, public testing::WithParamInterface<SettingCase> {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(styleCopy().parent_path());
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // services start.
    std::ofstream(styleCopy(), std::ios::binary | std::ios::trunc) << "[Color]\n" << GetParam().maskLine << "\n";
    // The line gets no section header of its own, so it lands in the section kDefaultConfig ends
    // with.
    startServices(std::string(kDefaultConfig) + GetParam().limitLine + "\n");
  }
  void TearDown() override {
    GpuFixture::TearDown();
    std::filesystem::remove(styleCopy());
  }
};

// A missing, broken or negative limit and a broken mask colour keep start-up going with the
// shipped values and one WARN each.
TEST_P(RenderWorkerSettingsTest, ReadsTheLimitAndTheMaskColourOrFallsBack) {
  const SettingCase& c = GetParam();
  Edit::Project project;
  Edit::ModelLock lock;
  Render::RenderVideoWorker worker(Render::RenderVideoWorker::Model{&project, &lock});
  EXPECT_EQ(worker.temporaryImageCacheSize, c.limit);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(worker.clippingObjectMaskColor[i], c.mask[i], 1e-6) << i;
  EXPECT_EQ(linesOf("Render::RenderVideoWorker::RenderVideoWorker").size(), c.warnings);
}

INSTANTIATE_TEST_SUITE_P(
    Values, RenderWorkerSettingsTest,
    testing::Values(
        SettingCase{"TemporaryImageCacheSize=1000", "ClippingObjectMask=ff000080", 1000, {kHalf, 0, 0, kHalf}, 0},
        SettingCase{"TemporaryImageCacheSize=0", "ClippingObjectMask=00000080", 0, {0, 0, 0, kHalf}, 0},
        SettingCase{"TemporaryImageCacheSize=", "ClippingObjectMask=", 16588800, {0, 0, 0, kHalf}, 2},
        SettingCase{"TemporaryImageCacheSize=big", "ClippingObjectMask=zz", 16588800, {0, 0, 0, kHalf}, 2},
        SettingCase{"TemporaryImageCacheSize=-1", "ClippingObjectMask=ffffffff", 16588800, {1, 1, 1, 1}, 1}));

}  // namespace
