/*
 * Starts and stops the settings, Direct3D and shader services around each GPU test and turns
 * textures into plain numbers the tests can compare. The configuration file and the log sink are
 * in place before the first service is built, and the services go down in reverse order once the
 * GPU is idle. Log lines gather under a mutex, and teardown fails the test on errors logged by the
 * GPU layer. Pixels travel both ways as half floats: makeImage encodes them into an image, and
 * readPixels gets them back through readFloats and readTexture.
 */
#include "tests/graphics/gpu/GpuTestSupport.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/FileName.h"
#include "foundation/Log.h"
#include "graphics/CpuAccessBuffer.h"
#include "graphics/ImageBuffer.h"

namespace GpuTest {

namespace {

std::filesystem::path appData() {
  std::wstring folder = L"%AppData%";
  System::FileName::expandVariable(folder);
  return std::filesystem::path(folder);
}

}  // namespace

void writeSystemConf(const std::string& configLines) {
  std::filesystem::create_directories(appData());
  // Truncation drops the lines of an earlier test, so configLines is the whole section.
  std::ofstream out(appData() / "system.conf", std::ios::binary | std::ios::trunc);
  out << "[Config]\n" << configLines;
}

std::string readUserSettings() {
  std::ifstream in(appData() / "kinelo2.ini", std::ios::binary);
  std::ostringstream text;
  // A file that can't be opened inserts nothing, so missing settings read as an empty string.
  text << in.rdbuf();
  return text.str();
}

void removeUserSettings() { std::filesystem::remove(appData() / "kinelo2.ini"); }

float halfToFloat(uint16_t half) {
  const int exponent = (half >> 10) & 0x1F;
  const int mantissa = half & 0x3FF;
  float value;
  if (exponent == 0) {
    // Zero and subnormals have no implicit leading bit; the smallest, bits 0x0001, is 2^-24.
    value = std::ldexp(static_cast<float>(mantissa), -24);
  } else if (exponent == 31) {
    value = mantissa ? NAN : INFINITY;
  } else {
    // Puts back the implicit bit 0x400; 25 is the bias 15 plus the 10 mantissa bits. 0x3C00 has
    // exponent 15 and mantissa 0, giving 1024 * 2^-10 = 1.
    value = std::ldexp(static_cast<float>(mantissa | 0x400), exponent - 25);
  }
  return (half & 0x8000) ? -value : value;
}

uint16_t floatToHalf(float value) {
  // Normal numbers only, which is all the tests use; round to nearest even.
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  const uint32_t sign = (bits >> 16) & 0x8000;
  if (value == 0) return static_cast<uint16_t>(sign);
  // Moves the exponent from bias 127 to bias 15. For 0.75f it goes from 126 to 14, the mantissa
  // 0x400000 shifts to 0x200, and the result is 0x3A00.
  const uint32_t exponent = static_cast<uint32_t>(static_cast<int>((bits >> 23) & 0xFF) - 127 + 15);
  const uint32_t mantissa = bits & 0x7FFFFF;
  uint32_t half = (exponent << 10) | (mantissa >> 13);
  const uint32_t rest = mantissa & 0x1FFF;
  // 0x1000 is exactly half of the 13 bits cut off, so a tie rounds up only when the last kept bit
  // is odd. A carry out of the mantissa runs into the exponent, which is the correct encoding of
  // the next power of two.
  if (rest > 0x1000 || (rest == 0x1000 && (half & 1))) ++half;
  return static_cast<uint16_t>(sign | half);
}

std::unique_ptr<Media::ResourceBuffer> makeImage(uint32_t width, uint32_t height, const std::vector<Pixel>& pixels) {
  auto image = Media::ImageBuffer::create(10, width, static_cast<int32_t>(height), 0);
  for (uint32_t y = 0; y < height; ++y) {
    // Rows are found through the pitch, which need not equal the packed row size.
    auto* row = reinterpret_cast<uint16_t*>(image->data() + y * image->pitch);
    for (uint32_t x = 0; x < width; ++x) {
      // at() throws when fewer than width * height pixels were passed.
      for (int c = 0; c < 4; ++c) row[x * 4 + c] = floatToHalf(pixels.at(y * width + x)[c]);
    }
  }
  return std::make_unique<Media::ResourceBuffer>(*image, Media::YUVParameters{});
}

std::unique_ptr<Media::ResourceBuffer> makeSolidImage(uint32_t width, uint32_t height, const Pixel& color) {
  return makeImage(width, height, std::vector<Pixel>(size_t{width} * height, color));
}

void GpuFixture::startServices(const std::string& configLines) {
  setenv("KINELO_GPU_VALIDATION", "1", 1);
  writeSystemConf(configLines);
  // Installed before the services are built, so that messages from their start are captured too.
  System::Log::setSink([this](const System::Log::Type& type, const char* place, const char* text) {
    std::lock_guard lock(logMutex_);
    log_.push_back({type.name, place, text});
  });
  settings_ = std::make_unique<System::Singleton<Setting::SettingService>>();
  service_ = std::make_unique<System::Singleton<Media::Direct3DService>>();
  builtins_ = std::make_unique<Media::BuiltinShaderSet>();
}

void GpuFixture::stopServices() {
  if (service_) {
    // Waits for submitted work while the device still exists; without a service there is nothing
    // to wait for.
    EXPECT_EQ(d3d().context->finish(), Platform::Gpu::kOk);
  }
  builtins_.reset();
  service_.reset();
  settings_.reset();
}

void GpuFixture::TearDown() {
  stopServices();
  // The sink captures this fixture, so it is removed before the fixture dies and before log_ is
  // read here without the lock.
  System::Log::setSink(nullptr);
  for (const LogLine& line : log_) {
    EXPECT_FALSE(line.place == "Platform::Gpu" && line.type == "ERROR") << line.text;
  }
}

std::vector<LogLine> GpuFixture::logLines() {
  // The copy is made under the lock, so callers can walk the lines while the sink keeps appending.
  std::lock_guard lock(logMutex_);
  return log_;
}

std::vector<std::string> GpuFixture::linesOf(const std::string& place) {
  std::vector<std::string> texts;
  for (const LogLine& line : logLines()) {
    if (line.place == place) texts.push_back(line.text);
  }
  return texts;
}

void GpuFixture::compileVertexShader(Media::VertexShader& shader, const char* source) {
  // The compiler returns 32-bit words, while loadFromMemory takes a size in bytes.
  const std::vector<uint32_t> code = Media::ShaderCompile::compileFromMemory("test", source, "main", "vs_5_0");
  shader.loadFromMemory(code.data(), code.size() * 4);
}

void GpuFixture::bindPair(Media::VertexShader& vs, Media::PixelShader& ps) {
  context().setVertexShader(vs.shader.get());
  context().setInputLayout(vs.inputLayout.get());
  context().setPixelShader(ps.shader.get());
  context().setRasterizerState((*Media::BuiltinShaders::get().rasterizers)[0].createResource());
  d3d().clearBoundStates();
}

std::vector<uint8_t> GpuFixture::readTexture(Gpu::Texture2D* texture) {
  const Gpu::Texture2DDesc& desc = texture->desc();
  Media::CpuAccessBuffer staging(desc.width, desc.height, desc.format);
  staging.copyFrom(texture);
  const Gpu::MappedSubresource mapped = staging.map();
  // Unmaps when the function exits, so it has to stay in scope until the rows are copied.
  Media::CpuAccessBuffer::unmap scope(staging);
  const size_t row = static_cast<size_t>(desc.width) * Gpu::formatBytesPerPixel(desc.format);
  std::vector<uint8_t> pixels(row * desc.height);
  for (uint32_t y = 0; y < desc.height; ++y) {
    // Copies row by row because the mapped pitch can be larger than a packed row.
    std::memcpy(pixels.data() + y * row, static_cast<const uint8_t*>(mapped.data) + y * mapped.rowPitch, row);
  }
  return pixels;
}

std::vector<float> GpuFixture::readFloats(Gpu::Texture2D* texture) {
  const std::vector<uint8_t> bytes = readTexture(texture);
  std::vector<float> values;
  if (texture->desc().format == Gpu::Format::R16G16B16A16_FLOAT) {
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
      uint16_t half;
      std::memcpy(&half, bytes.data() + i, 2);
      values.push_back(halfToFloat(half));
    }
  } else {
    // Other formats are taken as raw 32-bit floats, so this branch does not suit byte textures.
    values.resize(bytes.size() / 4);
    std::memcpy(values.data(), bytes.data(), values.size() * 4);
  }
  return values;
}

std::vector<Pixel> GpuFixture::readPixels(Gpu::Texture2D* texture) {
  const std::vector<float> values = readFloats(texture);
  std::vector<Pixel> pixels(values.size() / 4);
  // Relies on Pixel being four adjacent floats; values short of a full pixel at the end are
  // dropped.
  std::memcpy(pixels.data(), values.data(), pixels.size() * sizeof(Pixel));
  return pixels;
}

}  // namespace GpuTest
