/*
 * Exercises the Direct3D service from outside: it starts the service on a device, then reads its
 * public fields, its log lines, the saved settings text and the context's bind counters.
 * GpuFixture owns the start and stop of the services, and the tests reach the running service
 * through d3d(). Suites that need their own configuration override SetUp with an empty body and
 * call startServices themselves. Order matters throughout: settings reach the file when the
 * services stop, and buffers must be released while the device still exists.
 */
#include <gtest/gtest.h>

#include <regex>

#include "foundation/FileName.h"
#include "foundation/Log.h"
#include "graphics/BuiltinShaders.h"
#include "graphics/Direct3DService.h"
#include "graphics/RenderBuffer.h"
#include "graphics/ResourceBuffer.h"
#include "tests/graphics/gpu/GpuTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using GpuTest::GpuFixture;
namespace Gpu = Platform::Gpu;
// Log lines are selected by this exact place string, so it has to match the one the service's
// constructor logs under.
constexpr const char* kPlace = "Media::Direct3DService::Direct3DService";

using Direct3DServiceTest = GpuFixture;

TEST_F(Direct3DServiceTest, CreationLogsDeviceAndFormats) {
  const std::vector<std::string> lines = linesOf(kPlace);
  // Four fixed lines plus seven format lines make 11, at indices 0 to 10. The assertion ends the
  // test here if there are fewer, before the indexing below could run past the end.
  ASSERT_GE(lines.size(), 11u);
  EXPECT_EQ(lines[0], "D3D feature level : 0x0000b100");
  EXPECT_TRUE(std::regex_match(lines[1], std::regex("GPU: .+"))) << lines[1];
  EXPECT_EQ(lines[1], "GPU: " + std::string(d3d().gpuName.begin(), d3d().gpuName.end()));
  EXPECT_GT(d3d().gpuMemory, 0);
  EXPECT_EQ(lines[2], "GPU Memory: " + std::to_string(d3d().gpuMemory) + "MB");
  EXPECT_EQ(lines[3], "D3D ROVsSupported : " + std::string(d3d().device->rasterizerOrderedViews() ? "1" : "0"));
  const char* names[] = {"DXGI_FORMAT_R8G8B8A8_UNORM",    "DXGI_FORMAT_B8G8R8A8_UNORM",
                         "DXGI_FORMAT_A8_UNORM",          "DXGI_FORMAT_R16G16B16A16_FLOAT",
                         "DXGI_FORMAT_G8R8_G8B8_UNORM",   "DXGI_FORMAT_R16G16B16A16_UNORM",
                         "DXGI_FORMAT_R16G16B16A16_SNORM"};
  for (int i = 0; i < 7; ++i) {
    // Each format line must end in a single 0 or 1, since regex_match has to cover the whole line;
    // format i is at index 4 + i.
    const std::regex expected("D3D " + std::string(names[i]) + " Texture2D Supported : [01]");
    EXPECT_TRUE(std::regex_match(lines[4 + i], expected)) << lines[4 + i];
  }
  // The formats the program draws with are there on every device it runs on.
  for (int i : {0, 1, 2, 3}) EXPECT_EQ(lines[4 + i].back(), '1') << lines[4 + i];
  EXPECT_EQ(d3d().pixelFormat, Gpu::Format::R16G16B16A16_FLOAT);
  EXPECT_EQ(d3d().maskFormat, Gpu::Format::A8_UNORM);
  EXPECT_EQ(d3d().shadowBufferSize, 64);
  EXPECT_EQ(d3d().sampleDesc.count, 1u);
  EXPECT_EQ(d3d().sampleDesc.quality, 0u);
}

TEST_F(Direct3DServiceTest, LavapipeReportsOrderedViews) {
  // Only a software adapter has a fixed answer to check; on hardware either result is valid, so
  // the test is skipped.
  if (!d3d().device->adapter().software) GTEST_SKIP() << "a hardware device decides by its extensions";
  EXPECT_TRUE(d3d().device->rasterizerOrderedViews());
}

TEST_F(Direct3DServiceTest, FirstStartWritesTheDefaultsBack) {
  // The running services are stopped before the file is removed, because stopping them writes the
  // settings and would bring the file back.
  stopServices();
  GpuTest::removeUserSettings();
  startServices(kDefaultConfig);
  EXPECT_EQ(d3d().HighDpiMode, 1);
  stopServices();
  const std::string ini = GpuTest::readUserSettings();
  EXPECT_NE(ini.find("[Direct3D]"), std::string::npos) << ini;
  // OutputYUVColorSpace is checked by key alone, so its default value may be anything; the other
  // entries include the value.
  for (const char* line :
       {"MultiSampleCount=8", "MaxAnisotropy=16", "HighDpiMode=1", "OutputYUVColorSpace=", "OutputYUVColorRange=0"}) {
    EXPECT_NE(ini.find(line), std::string::npos) << line << "\n" << ini;
  }
}

TEST_F(Direct3DServiceTest, StoredSettingsSurviveStartAndShutdown) {
  // All four values differ from what a fresh start gives (8, 16 and 0 for the numeric ones), so a
  // start that ignored the stored file would be noticed.
  d3d().MultiSampleCount = 4;
  d3d().MaxAnisotropy = 2;
  d3d().OutputYUVColorSpace = L"BT.709";
  d3d().OutputYUVColorRange = 1;
  stopServices();
  startServices(kDefaultConfig);
  EXPECT_EQ(d3d().MultiSampleCount, 4);
  EXPECT_EQ(d3d().MaxAnisotropy, 2);
  EXPECT_EQ(d3d().OutputYUVColorSpace, L"BT.709");
  EXPECT_EQ(d3d().OutputYUVColorRange, 1);
  stopServices();
  const std::string ini = GpuTest::readUserSettings();
  EXPECT_NE(ini.find("MultiSampleCount=4"), std::string::npos) << ini;
  EXPECT_NE(ini.find("MaxAnisotropy=2"), std::string::npos) << ini;
}

// One configuration and its expected outcome. The config text is put in front of another setting,
// so it must be empty or end with a newline.
struct FormatCase {
  const char* config;
  Gpu::Format pixel;
  Gpu::Format mask;
  bool warns;
};

class ConfiguredFormatTest : public GpuFixture, public testing::WithParamInterface<FormatCase> {
 protected:
  // Left empty so that GpuFixture doesn't start the services with its own configuration before the
  // test supplies one.
  void SetUp() override {}
};

TEST_P(ConfiguredFormatTest, UnusableFormatsFallBackToTheDefaults) {
  const FormatCase& c = GetParam();
  // ShadowBufferSize is appended because start-up throws without it, which would hide the format
  // result.
  startServices(std::string(c.config) + "ShadowBufferSize=32\n");
  EXPECT_EQ(d3d().pixelFormat, c.pixel);
  EXPECT_EQ(d3d().maskFormat, c.mask);
  bool warned = false;
  for (const GpuTest::LogLine& line : logLines()) {
    // A warning counts only if it comes from the service's constructor and says that something
    // else is used "instead", so unrelated warnings don't affect the case.
    warned |= line.type == "WARN" && line.place == kPlace && line.text.find("instead") != std::string::npos;
  }
  EXPECT_EQ(warned, c.warns);
  // Whatever was configured, frames can be rendered into and written by shaders.
  Media::ResourceBuffer frame(8, 8);
  const float color[4] = {0, 0, 0, 1};
  frame.clear(color);
  EXPECT_NE(frame.getUnorderedAccessView(), nullptr);
}

// A missing key and a bad value both end in the default, but only the bad value warns: the empty
// config is silent, while PixelFormat=0 warns. The two keys are judged separately, so
// MaskFormat=-5 leaves the pixel format alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfiguredFormatTest,
    testing::Values(FormatCase{"", Gpu::Format::R16G16B16A16_FLOAT, Gpu::Format::A8_UNORM, false},
                    FormatCase{"PixelFormat=10\nMaskFormat=28\n", Gpu::Format::R16G16B16A16_FLOAT,
                               Gpu::Format::R8G8B8A8_UNORM, false},
                    FormatCase{"PixelFormat=2\n", Gpu::Format::R32G32B32A32_FLOAT, Gpu::Format::A8_UNORM, false},
                    // Integer formats are loaded by shaders, never sampled.
                    FormatCase{"PixelFormat=3\n", Gpu::Format::R16G16B16A16_FLOAT, Gpu::Format::A8_UNORM, true},
                    FormatCase{"PixelFormat=69\n", Gpu::Format::R16G16B16A16_FLOAT, Gpu::Format::A8_UNORM, true},
                    FormatCase{"PixelFormat=999\n", Gpu::Format::R16G16B16A16_FLOAT, Gpu::Format::A8_UNORM, true},
                    FormatCase{"PixelFormat=0\n", Gpu::Format::R16G16B16A16_FLOAT, Gpu::Format::A8_UNORM, true},
                    FormatCase{"MaskFormat=-5\n", Gpu::Format::R16G16B16A16_FLOAT, Gpu::Format::A8_UNORM, true}));

// Every pixel format the start-up check accepts works for every buffer a frame makes.
class AcceptedFormatTest : public GpuFixture {
 protected:
  void SetUp() override {}
};

TEST_F(AcceptedFormatTest, EveryBufferOfAFrameWorksUnderEachAcceptedPixelFormat) {
  std::vector<int32_t> accepted;
  // This first start only provides a device to query; each accepted format then gets a start of
  // its own.
  startServices(kDefaultConfig);
  for (int32_t value = 1; value < 200; ++value) {
    const auto format = static_cast<Gpu::Format>(value);
    uint32_t support = 0;
    // Values without a pixel size are dropped before the device is asked about them, and a failed
    // query drops the value too.
    if (Gpu::formatBytesPerPixel(format) == 0 || d3d().device->checkFormatSupport(format, support) != Gpu::kOk)
      continue;
    const uint32_t needed = Gpu::SupportTexture2D | Gpu::SupportShaderSample | Gpu::SupportRenderTarget |
                            Gpu::SupportTypedUnorderedAccessView;
    // Comparing with the full mask demands all four capabilities; a plain non-zero test would let
    // in a format that has just one.
    if ((support & needed) == needed) accepted.push_back(value);
  }
  stopServices();
  // Keeps the loop below from passing without having tested anything.
  ASSERT_GE(accepted.size(), 2u);
  for (const int32_t value : accepted) {
    startServices("PixelFormat=" + std::to_string(value) + "\nMaskFormat=65\nShadowBufferSize=16\n");
    // If the service had fallen back to its default, the checks below would test that format under
    // the wrong number.
    ASSERT_EQ(static_cast<int32_t>(d3d().pixelFormat), value);
    {
      // The frame and its buffers go before the device does.
      Media::RenderBuffer frame;
      frame.createTexture2D(16, 8);
      frame.addLight({});
      EXPECT_NE(frame.createRenderTargetView(), nullptr) << value;
      EXPECT_NE(frame.createShaderResourceView(), nullptr) << value;
      EXPECT_NE(frame.createUnorderedAccessView(), nullptr) << value;
      // Pointers are listed because an initializer list of the buffers themselves would copy them.
      for (Media::ResourceBuffer* buffer :
           {&frame.getDepthBuffer(), &frame.getWorkBuffer(), &frame.getDepthBuffer2(), &frame.getFloatBuffer(),
            &frame.getFloatBuffer2(), &frame.getShadowBuffer(0)}) {
        EXPECT_NE(buffer->getRenderTargetView(), nullptr) << value;
        EXPECT_NE(buffer->getShaderResourceView(), nullptr) << value;
        EXPECT_NE(buffer->getUnorderedAccessView(), nullptr) << value;
      }
      EXPECT_NE(frame.createResourceBuffer(true)->getRenderTargetView(), nullptr) << value;
      EXPECT_NE(frame.createResourceBuffer(false)->getRenderTargetView(), nullptr) << value;
    }
    stopServices();
  }
}

class StartFailureTest : public GpuFixture {
 protected:
  void SetUp() override {}
};

TEST_F(StartFailureTest, MissingShadowSizeStopsStartUp) {
  // No installed settings file either, which would fill the key in.
  System::FileName::resetVariableList();
  // Points the program at a fresh scratch folder, so no settings file is found there.
  System::FileName::initializeVariableList(TestSupport::makeScratchFolder("no-install").wstring());
  // The destructor resets the variable list on every way out, including the return inside FAIL and
  // an exception of another type, so later tests don't inherit the scratch folder.
  struct Restore {
    ~Restore() { System::FileName::resetVariableList(); }
  } restore;
  try {
    startServices("PixelFormat=10\n");
    FAIL() << "the service started without ShadowBufferSize";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("ini file parameter invalid format(int) or undefined."), std::string::npos)
        << e.what();
  }
}

// Numeric sizes are clamped to 1 through 16384 rather than rejected: -64 becomes 1, 100000 becomes
// 16384, and 2048 passes unchanged.
TEST_F(StartFailureTest, ShadowSizesOutsideTheTextureLimitsAreKeptInside) {
  for (auto [text, expected] :
       {std::pair{"0", 1}, std::pair{"-64", 1}, std::pair{"100000", 16384}, std::pair{"2048", 2048}}) {
    startServices(std::string("ShadowBufferSize=") + text + "\n");
    EXPECT_EQ(d3d().shadowBufferSize, expected) << text;
    stopServices();
  }
}

// Text that can't be read as a number has nothing to clamp, so start-up throws just as it does for
// a missing key.
TEST_F(StartFailureTest, ShadowSizeThatIsNoNumberStopsStartUp) {
  EXPECT_THROW(startServices("ShadowBufferSize=large\n"), std::runtime_error);
}

// Draws a full-screen pass and counts the binds the context saw.
class BoundStateCacheTest : public GpuFixture {
 protected:
  // The context's counters keep running, so the values from before the draw are subtracted to
  // leave this draw's share. Passing a factor selects the blending copy, and null the plain one.
  Gpu::ContextStatistics drawOnce(const float* factor = nullptr) {
    const Gpu::ContextStatistics before = context().statistics();
    Shader::ShaderList& builtins = *Media::BuiltinShaders::get().shaders;
    if (factor) {
      builtins.copy.drawRenderFromResourceBlend(*frame, *source, factor, nullptr);
    } else {
      builtins.copy.drawRenderFromResource(*frame, *source, nullptr, nullptr);
    }
    Gpu::ContextStatistics after = context().statistics();
    after.shaderBinds -= before.shaderBinds;
    after.stateBinds -= before.stateBinds;
    after.draws -= before.draws;
    return after;
  }
  void SetUp() override {
    // The base class goes first because the buffers created below need its running device.
    GpuFixture::SetUp();
    frame = std::make_unique<Media::RenderBuffer>();
    frame->createTexture2D(4, 4);
    source = std::make_unique<Media::ResourceBuffer>(4, 4);
  }
  void TearDown() override {
    // Both buffers are released before the base class takes the services down.
    frame.reset();
    source.reset();
    GpuFixture::TearDown();
  }
  // Held by pointer so that TearDown can release them early; plain members would live until the
  // fixture object is destroyed, after the device is gone.
  std::unique_ptr<Media::RenderBuffer> frame;
  std::unique_ptr<Media::ResourceBuffer> source;
};

TEST_F(BoundStateCacheTest, TwoIdenticalDrawsBindOnce) {
  const Gpu::ContextStatistics first = drawOnce();
  EXPECT_EQ(first.shaderBinds, 2u);  // vertex and pixel shader
  EXPECT_EQ(first.stateBinds, 2u);   // rasterizer and blend state
  EXPECT_EQ(first.draws, 1u);
  // Nothing changed since the first draw, so both bind counts drop from 2 to 0 while the draw
  // itself still counts as 1.
  const Gpu::ContextStatistics second = drawOnce();
  EXPECT_EQ(second.shaderBinds, 0u);
  EXPECT_EQ(second.stateBinds, 0u);
  EXPECT_EQ(second.draws, 1u);
}

TEST_F(BoundStateCacheTest, ClearingTheCacheBindsEverythingAgain) {
  drawOnce();
  // Once the service forgets what is bound, an identical draw costs the full 2 and 2 again instead
  // of 0 and 0.
  d3d().clearBoundStates();
  const Gpu::ContextStatistics again = drawOnce();
  EXPECT_EQ(again.shaderBinds, 2u);
  EXPECT_EQ(again.stateBinds, 2u);
}

TEST_F(BoundStateCacheTest, ABlendFactorSetsTheBlendStateEveryTime) {
  const float factor[4] = {0.5f, 0.5f, 0.5f, 0.5f};
  drawOnce(factor);
  const Gpu::ContextStatistics second = drawOnce(factor);
  EXPECT_EQ(second.shaderBinds, 0u);
  // The rasterizer state is still skipped, so the one remaining bind is the blend state, set again
  // although the factor is the same.
  EXPECT_EQ(second.stateBinds, 1u);
}

}  // namespace
