// The sound display object: a WAV file written here read through the input service and the audio
// cache, drawn on the device and compared with a CPU model of the waveform shader; presets; and the
// scene's own sound rendered by the audio worker inside a video frame.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "effects/objects/AudioOutput.h"
#include "effects/objects/WaveImageInput.h"
#include "foundation/EventService.h"
#include "graphics/AudioBuffer.h"
#include "render/RenderAudioWorker.h"
#include "render/RenderService.h"
#include "tests/effects/MediaFileFixture.h"
#include "tests/render/gpu/RenderTestSupport.h"
#include "tests/support/RiffBuilder.h"
#include "tests/support/TestSupport.h"

namespace {

using RenderTest::Pixel;

constexpr int16_t kSquare = 9830;    // about 0.3 in each channel
constexpr int32_t kHalfPeriod = 10;  // samples

int16_t squareSample(int64_t i) { return (i / kHalfPeriod) % 2 == 0 ? kSquare : static_cast<int16_t>(-kSquare); }

// One second of a 48 kHz stereo square wave, both channels alike.
std::string squareWav() {
  using TestSupport::RiffBuilder;
  RiffBuilder riff;
  riff.begin("RIFF", "WAVE");
  riff.chunk("fmt ", RiffBuilder::waveFormat(1, 2, 48000, 16).substr(0, 16));
  std::string data;
  for (int64_t i = 0; i < 48000; ++i) {
    for (int c = 0; c < 2; ++c) data += RiffBuilder::u16(static_cast<uint16_t>(squareSample(i)));
  }
  riff.chunk("data", data);
  riff.end();
  return riff.bytes();
}

// The waveform shader on the CPU: the coverage of every pixel of a w x h picture.
std::vector<float> waveReference(const std::vector<float>& s, int w, int h, int resX, int resY, float padX, float padY,
                                 float vol) {
  const auto row = [&](int k) {
    const float v = k < 0 || k >= static_cast<int>(s.size()) ? 0.0f : s[static_cast<size_t>(k)];
    return static_cast<int>(std::trunc((v * vol + 0.5f) * static_cast<float>(resY)));
  };
  std::vector<float> alpha(static_cast<size_t>(w) * h, 0.0f);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const float gx = static_cast<float>(resX) * (x + 0.5f) / static_cast<float>(w);
      const float gy = static_cast<float>(resY) * (y + 0.5f) / static_cast<float>(h);
      if (std::abs(gx - std::floor(gx) - 0.5f) > padX || std::abs(gy - std::floor(gy) - 0.5f) > padY) continue;
      const int i = static_cast<int>(gx);
      const int j = static_cast<int>(gy);
      const int h0 = row(i - 1), h1 = row(i), h2 = row(i + 1), h3 = row(i + 2);
      float a = 0;
      if ((j >= h1 && j <= h2 + 1) || (j >= h2 && j <= h1 + 1)) {
        a = 1;
      } else {
        const float fj = static_cast<float>(j);
        float a1 = 0;
        if (h0 <= j && j <= h1 + 1) {
          a1 = (fj - h0) / static_cast<float>(h1 + 1 - h0);
        } else if (h1 <= j && j <= h0 + 1) {
          a1 = (fj - h0 - 1) / static_cast<float>(h1 - h0 - 1);
        }
        a = a1;
        if (h2 <= j && j <= h3 + 1) {
          a = a1 + (fj - h3 - 1) / static_cast<float>(h2 - h3 - 1);
        } else if (h3 <= j && j <= h2 + 1) {
          a = a1 + (fj - h3) / static_cast<float>(h2 + 1 - h3);
        }
        a = a > 0 ? std::min(a, 1.0f) : 0.0f;
      }
      alpha[static_cast<size_t>(y) * w + x] = a;
    }
  }
  return alpha;
}

// An audio input of one level in both channels.
class LevelInput final : public Effect::EffectBase {
 public:
  explicit LevelInput(float level)
      : EffectBase(L"level", Effect::EffectKind::Input, Effect::EffectMedia::Audio, Effect::EffectMenuClass::Audio),
        level_(level) {}
  std::shared_ptr<Effect::EffectBase> create() const override { return nullptr; }
  std::shared_ptr<Media::AudioBuffer> inputAudio(Effect::EffectContext& context) override {
    const int32_t n = context.audio().sampleCount;
    auto sound = std::make_shared<Media::AudioBuffer>();
    sound->resize(static_cast<uint32_t>(n), 2);
    for (int32_t i = 0; i < n; ++i) sound->getChannel(0)[i] = sound->getChannel(1)[i] = level_;
    return sound;
  }

 private:
  float level_;
};

class WaveImageTest : public RenderTest::RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    folder = TestSupport::makeScratchFolder("wave-image");
    wav = folder / "square.wav";
    MediaFixture::writeFile(wav, squareWav());
    services.emplace();
    renderService.emplace(Render::RenderVideoWorker::Model{&project, &lock});
  }
  void TearDown() override {
    worker.reset();
    project.clear();
    renderService.reset();
    services.reset();
    RenderFixture::TearDown();
  }

  Edit::Scene& scene160() {
    Edit::Scene& scene = makeScene(1);
    scene.width = 160;
    scene.height = 90;
    scene.videoRate = 30;
    scene.videoScale = 1;
    scene.audioRate = 48000;
    return scene;
  }
  // A display of the file (or of the scene's sound when the path is empty), w x h.
  std::shared_ptr<Effect::WaveImageInput> makeWave(const std::wstring& path, int w, int h) {
    auto wave = std::make_shared<Effect::WaveImageInput>();
    wave->createResource();
    wave->file.path = path;
    wave->width.setValue(w, 0);
    wave->height.setValue(h, 0);
    return wave;
  }
  // The picture of the file display at frame 0, drawn on this thread outside any walk.
  std::vector<Pixel> draw(const std::shared_ptr<Effect::WaveImageInput>& wave, uint32_t& w, uint32_t& h) {
    Edit::Scene& scene = scene160();
    const auto object = addObject(scene, 0, {wave, std::make_shared<RenderTest::OffsetOutput>()});
    Render::RenderObject c;
    c.scene = &scene;
    c.setCurrentObject(object);
    wave->preInputVideo(c);
    const std::shared_ptr<Media::ResourceBuffer> picture = wave->inputVideo(c);
    if (!picture) return {};
    w = picture->width;
    h = picture->height;
    return readPixels(picture->texture.get());
  }
  static int litCount(const std::vector<Pixel>& p) {
    int n = 0;
    for (const Pixel& q : p) n += q[3] > 0 ? 1 : 0;
    return n;
  }

  std::filesystem::path folder;
  std::filesystem::path wav;
  System::Singleton<Event::EventService> events;
  std::optional<MediaFixture::Services> services;
  std::optional<System::Singleton<Render::RenderService>> renderService;
};

TEST_F(WaveImageTest, TheWaveformOfAFileMatchesTheShaderModelPixelForPixel) {
  uint32_t w = 0, h = 0;
  const std::vector<Pixel> p = draw(makeWave(wav.wstring(), 160, 90), w, h);
  ASSERT_EQ(w, 160u);
  ASSERT_EQ(h, 90u);
  // The mono sum of both channels, one column per sample.
  std::vector<float> samples(1600);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = 2 * static_cast<float>(squareSample(static_cast<int64_t>(i))) / 32768;
  const std::vector<float> want = waveReference(samples, 160, 90, 160, 90, 0.5f, 0.5f, 0.25f);
  int wrong = 0;
  for (size_t k = 0; k < want.size(); ++k) {
    if (std::abs(p[k][3] - want[k]) > 1.0f / 256 || (p[k][3] > 0) != (want[k] > 0)) ++wrong;
    EXPECT_FLOAT_EQ(p[k][0], p[k][3]) << "white, premultiplied";
  }
  EXPECT_EQ(wrong, 0);
  // A positive sample of 0.6 lies at row trunc(0.65 x 90) = 58 counted from the top, a negative
  // one at trunc(0.35 x 90) = 31: column 3 joins two positive samples.
  for (uint32_t y = 0; y < h; ++y) {
    EXPECT_EQ(p[y * w + 3][3] > 0, y == 58 || y == 59) << "row " << y;
  }
  EXPECT_GT(p[31 * w + 13][3], 0) << "the negative half";
}

TEST_F(WaveImageTest, AFullHorizontalGapLightsNothing) {
  auto wave = makeWave(wav.wstring(), 160, 90);
  wave->columns.value = 64;
  uint32_t w = 0, h = 0;
  EXPECT_GT(litCount(draw(wave, w, h)), 0);
  project.clear();
  wave->horizontalSpace.value = 100;
  EXPECT_EQ(litCount(draw(wave, w, h)), 0);
}

TEST_F(WaveImageTest, TheFifthPresetGivesFortyMirroredBars) {
  auto wave = makeWave(wav.wstring(), 400, 90);
  ASSERT_EQ(Effect::WaveImageInput::presets()[4].name, std::wstring(L"Type5"));
  wave->applyPreset(Effect::WaveImageInput::presets()[4]);
  EXPECT_EQ(wave->columns.value, 40);
  EXPECT_EQ(wave->rows.value, 40);
  EXPECT_EQ(wave->horizontalSpace.value, 80);
  EXPECT_EQ(wave->verticalSpace.value, 0);
  EXPECT_TRUE(wave->spectrum.value);
  EXPECT_TRUE(wave->mirror.value);
  uint32_t w = 0, h = 0;
  const std::vector<Pixel> p = draw(wave, w, h);
  ASSERT_EQ(w, 400u);
  // The centre row is lit in every bar: 40 runs of 2 pixels, the middle fifth of each 10-pixel cell.
  std::vector<int> runs;
  for (uint32_t x = 0; x < w; ++x) {
    const bool lit = p[44 * w + x][3] > 0;
    if (lit && (x == 0 || p[44 * w + x - 1][3] == 0)) runs.push_back(0);
    if (lit) ++runs.back();
  }
  EXPECT_EQ(runs, std::vector<int>(40, 2));
  int asymmetric = 0;
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) asymmetric += p[y * w + x][3] != p[(h - 1 - y) * w + x][3] ? 1 : 0;
  }
  EXPECT_EQ(asymmetric, 0) << "mirrored about the centre line";
}

TEST_F(WaveImageTest, WithoutAFileItShowsTheScenesOwnSoundOfTheFrame) {
  Edit::Scene& scene = scene160();
  const auto sound =
      addObject(scene, 0, {std::make_shared<LevelInput>(0.25f), std::make_shared<Effect::AudioOutput>()});
  addObject(scene, 1, {makeWave(L"", 160, 90), std::make_shared<RenderTest::OffsetOutput>()});
  const auto litRows = [&] {
    const RenderTest::FrameResult f = render(Render::RenderTaskType::OneOff, 1, 0);
    std::vector<uint32_t> rows;
    for (uint32_t y = 0; y < f.height; ++y) {
      if (f.at(80, y)[3] > 0) rows.push_back(y);
    }
    return rows;
  };
  // 0.25 in each channel sums to 0.5: row trunc((0.5 x 0.25 + 0.5) x 90) = 56.
  EXPECT_EQ(litRows(), (std::vector<uint32_t>{56, 57}));
  scene.layers[0]->objects.clear();
  scene.layers[0]->orderDirty = true;
  scene.layers[0]->rangesDirty = true;
  scene.relayoutObjects();
  EXPECT_EQ(litRows(), (std::vector<uint32_t>{45, 46})) << "silence sits in the middle row";
}

}  // namespace
