#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/SettingService.h"
#include "foundation/Singleton.h"
#include "graphics/BuiltinShaders.h"
#include "graphics/Direct3DService.h"
#include "graphics/PixelShader.h"
#include "graphics/ResourceBuffer.h"
#include "graphics/VertexShader.h"

namespace GpuTest {

namespace Gpu = Platform::Gpu;

struct LogLine {
  std::string type;
  std::string place;
  std::string text;
};

// Writes "%AppData%/system.conf" with the given lines in section "Config".
void writeSystemConf(const std::string& configLines);
std::string readUserSettings();
void removeUserSettings();

// Half-float bits to float and back (round to nearest).
float halfToFloat(uint16_t half);
uint16_t floatToHalf(float value);

// One RGBA pixel as floats.
using Pixel = std::array<float, 4>;

// An image in the frame format holding the pixels (rows top first); the values should be exact in
// half floats.
std::unique_ptr<Media::ResourceBuffer> makeImage(uint32_t width, uint32_t height, const std::vector<Pixel>& pixels);
std::unique_ptr<Media::ResourceBuffer> makeSolidImage(uint32_t width, uint32_t height, const Pixel& color);

// The device and the services of the graphics layer, with validation on; the log is captured and
// a test fails when the validation layer reports an error.
class GpuFixture : public testing::Test {
 protected:
  static constexpr const char* kDefaultConfig = "PixelFormat=10\nMaskFormat=65\nShadowBufferSize=64\n";

  void SetUp() override { startServices(kDefaultConfig); }
  void TearDown() override;

  void startServices(const std::string& configLines);
  void stopServices();

  Media::Direct3DService& d3d() { return Media::Direct3DService::Get(); }
  Gpu::DeviceContext& context() { return *d3d().context; }
  std::vector<LogLine> logLines();
  std::vector<std::string> linesOf(const std::string& place);

  // A vertex shader compiled from HLSL (entry point "main").
  static void compileVertexShader(Media::VertexShader& shader, const char* source);
  // Binds the pair, its input layout and no culling for a draw outside the full-screen draws; the
  // service's bound-state cache is cleared since the binds go past it.
  void bindPair(Media::VertexShader& vs, Media::PixelShader& ps);

  // The texture's pixels as the caller sees them, rows tightly packed.
  std::vector<uint8_t> readTexture(Gpu::Texture2D* texture);
  // RGBA16F and R32/RG32 float textures as floats, four per pixel for RGBA16F.
  std::vector<float> readFloats(Gpu::Texture2D* texture);
  // An RGBA16F texture as pixels, rows top first.
  std::vector<Pixel> readPixels(Gpu::Texture2D* texture);

 private:
  std::mutex logMutex_;
  std::vector<LogLine> log_;
  std::unique_ptr<System::Singleton<Setting::SettingService>> settings_;
  std::unique_ptr<System::Singleton<Media::Direct3DService>> service_;
  std::unique_ptr<Media::BuiltinShaderSet> builtins_;
};

}  // namespace GpuTest
