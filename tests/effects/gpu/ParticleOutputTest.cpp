#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "effect/MovementCatalog.h"
#include "effects/objects/ParticleOutput.h"
#include "graphics/VertexList.h"
#include "tests/effects/gpu/ObjectDrawSupport.h"

namespace {

using ObjectDraw::Pixel;

struct Particle {
  double x, y;  // centre
  float alpha;
};

class ParticleOutputTest : public ObjectDraw::ObjectDrawFixture {
 protected:
  // Scenes of 30 frames a second.
  std::shared_ptr<Effect::ParticleOutput> particles(int32_t start = 0, int32_t end = 299, int32_t layer = 0) {
    auto out = std::make_shared<Effect::ParticleOutput>();
    makeObject(out, 256, 256, start, end, layer);
    return out;
  }
  // Emits at the time (seconds from the scene's start) and returns the particles in list order
  // (newest first) as the quads' centres.
  std::vector<Particle> emit(double seconds, uint32_t size = 4) {
    Render::RenderObject c = contextAt(static_cast<int32_t>(seconds * 30), seconds * 30);
    output(c, GpuTest::makeSolidImage(size, size, {1, 1, 1, 1}));
    EXPECT_TRUE(c.fixedSize);
    std::vector<Particle> out;
    const auto* list = dynamic_cast<const Media::VertexListQuadPosUv*>(c.vertexList.get());
    if (!list) return out;
    EXPECT_EQ(list->vertices.size() % 4, 0u);
    for (size_t i = 0; i + 3 < list->vertices.size(); i += 4) {
      Particle p{0, 0, list->vertices[i].alpha};
      for (size_t k = 0; k < 4; ++k) {
        p.x += list->vertices[i + k].x / 4;
        p.y += list->vertices[i + k].y / 4;
      }
      out.push_back(p);
    }
    return out;
  }
};

TEST_F(ParticleOutputTest, DefaultsAfterOneSecond) {
  auto out = particles();
  out->x.setValue(20, 0);
  const std::vector<Particle> p = emit(1);
  ASSERT_EQ(p.size(), 21u);
  for (size_t i = 0; i < p.size(); ++i) {
    // Age i / 20 seconds at 400 pixels a second from the emitter.
    const double distance = std::hypot(p[i].x - 20, p[i].y);
    EXPECT_NEAR(distance, 20.0 * i, 1e-3) << i;
    EXPECT_EQ(p[i].alpha, 1) << i;
    if (i > 0) {
      EXPECT_LE(std::abs(std::atan2(p[i].x - 20, p[i].y)), 15 * 3.14159265 / 180 + 1e-6) << i;
    }
  }
  // The oldest is particle 0 of layer 0 and start 0, whose first unit value is 0.14401069:
  // direction (0.14401069 - 0.5) x 30 degrees from +y.
  const double theta = (0.14401069283485413 - 0.5) * 30 * 3.14159265358979 / 180;
  EXPECT_NEAR(p.back().x, 20 - 400 * std::sin(theta), 1e-2);
  EXPECT_NEAR(p.back().y, 400 * std::cos(theta), 1e-2);
  // Drawn at the emitter: the newest particle covers the frame's centre moved by "X".
  expectPixel(at(pixels(), 128 + 20, 128), {1, 1, 1, 1}, "newest particle");
}

// Between two emissions each particle's age runs from its own emission: at 20 a second, frame 31
// (1.0333 s) is 20.667 emissions in, so the newest particle left 0.667 / 20 s ago and particle i
// (i + 0.667) / 20 s ago, 400 pixels a second from the emitter.
TEST_F(ParticleOutputTest, AgesCountFromEachParticlesOwnEmissionBetweenEmissions) {
  for (const int32_t frame : {31, 47}) {
    SCOPED_TRACE(frame);
    particles();
    const double seconds = frame / 30.0;
    const double emitted = seconds * 20;
    const double fraction = emitted - std::floor(emitted);
    const std::vector<Particle> p = emit(seconds);
    ASSERT_EQ(p.size(), static_cast<size_t>(std::floor(emitted)) + 1);
    for (size_t i = 0; i < p.size(); ++i) {
      EXPECT_NEAR(std::hypot(p[i].x, p[i].y), 400 * (static_cast<double>(i) + fraction) / 20, 1e-2) << i;
    }
  }
}

TEST_F(ParticleOutputTest, LifetimeTransparencyAndEmissionEnd) {
  {
    auto out = particles();
    out->frequency.setValue(10, 0);
    out->lifetime.setValue(0.5, 0);
    size_t most = 0;
    for (int frame = 0; frame < 90; ++frame) {
      const size_t n = emit(frame / 30.0).size();
      EXPECT_LE(n, 6u) << frame;
      most = std::max(most, n);
    }
    EXPECT_EQ(most, 6u);
  }
  {
    // From 20 % at 100 % a second: gone after 0.8 seconds.
    auto out = particles();
    out->transparency.setValue(20, 0);
    out->transparencySpeed.setValue(100, 0);
    const std::vector<Particle> p = emit(2);
    ASSERT_EQ(p.size(), 16u);  // ages 0 .. 0.75
    for (size_t i = 0; i < p.size(); ++i) EXPECT_NEAR(p[i].alpha, 0.8 - i * 0.05, 1e-6) << i;
  }
  {
    // A 10-second object that stops emitting a second before its end: at 9.5 s the newest
    // particle left at 9 s, and every earlier one still flies.
    auto out = particles(0, 299);
    out->endAdjust.setValue(1, 0);
    const std::vector<Particle> p = emit(9.5);
    ASSERT_EQ(p.size(), 181u);
    EXPECT_NEAR(std::hypot(p.front().x, p.front().y), 200, 1e-2);
    EXPECT_NEAR(std::hypot(p.back().x, p.back().y), 400 * 9.5, 0.5);
  }
}

TEST_F(ParticleOutputTest, TheSameSeedGivesTheSameDirections) {
  struct Case {
    int32_t layer;
    int32_t start;
  };
  std::vector<std::vector<Particle>> runs;
  for (const Case& k : {Case{0, 0}, Case{0, 0}, Case{1, 0}, Case{0, 3}}) {
    particles(k.start, 299, k.layer);
    runs.push_back(emit(2 + k.start / 30.0));
    ASSERT_EQ(runs.back().size(), 41u);
  }
  int sameLayerDiffers = 0, otherLayerDiffers = 0, otherStartDiffers = 0;
  for (size_t i = 1; i < 41; ++i) {
    sameLayerDiffers += runs[0][i].x != runs[1][i].x;
    otherLayerDiffers += std::abs(runs[0][i].x - runs[2][i].x) > 1e-3;
    otherStartDiffers += std::abs(runs[0][i].x - runs[3][i].x) > 1e-3;
  }
  EXPECT_EQ(sameLayerDiffers, 0);
  EXPECT_GT(otherLayerDiffers, 30);
  EXPECT_GT(otherStartDiffers, 30);
}

TEST_F(ParticleOutputTest, NothingToEmitDrawsNothing) {
  struct Case {
    const char* what;
    double frequency;
    int32_t start;
    double seconds;
  };
  for (const Case& k : {Case{"no frequency", 0, 0, 1}, Case{"before the start", 20, 60, 1}}) {
    auto out = particles(k.start);
    out->frequency.setValue(k.frequency, 0);
    EXPECT_TRUE(emit(k.seconds).empty()) << k.what;
    EXPECT_LT(coverage(pixels()).right, 0) << k.what;
  }
}

TEST_F(ParticleOutputTest, AtMostTheNewestTenThousand) {
  auto out = particles(0, 3000);
  out->frequency.setValue(500, 0);
  out->speed.setValue(0, 0);
  const std::vector<Particle> p = emit(30, 2);
  EXPECT_EQ(p.size(), 10000u);
}

// The matrix chain: each case sets a few items and checks the oldest (or newest) particle after
// one second against positions worked out by hand from the chain's steps.
TEST_F(ParticleOutputTest, MatrixChainOptions) {
  const Effect::MovementBase& linear = Effect::MovementCatalog::current().findMovement(L"直線移動");
  struct Case {
    const char* what;
    std::function<void(Effect::ParticleOutput&)> set;
    bool oldest;
    double x, y;
  };
  const Case cases[] = {
      {"direction 90 flies towards -x, gravity pulls down",
       [](Effect::ParticleOutput& p) {
         p.spread.setValue(0, 0);
         p.direction.setValue(90, 0);
         p.gravity.setValue(100, 0);
       },
       true, -400, 50},
      {"acceleration along the flight",
       [](Effect::ParticleOutput& p) {
         p.spread.setValue(0, 0);
         p.acceleration.setValue(200, 0);
       },
       true, 0, 500},
      {"against the movement",
       [&linear, this](Effect::ParticleOutput& p) {
         p.spread.setValue(0, 0);
         p.directionByMovement.value = true;
         p.x.setMovement(linear, *object);
         p.x.setValue(299, 1);
       },
       true, -400, 0},
      {"against the movement, turned by the direction",
       [&linear, this](Effect::ParticleOutput& p) {
         p.spread.setValue(0, 0);
         p.direction.setValue(90, 0);
         p.directionByMovement.value = true;
         p.x.setMovement(linear, *object);
         p.x.setValue(299, 1);
       },
       true, 0, -400},
      // The second unit value of particle 0 (layer 0, start 0) is 0.5676467: emitted from the
      // point the object passes at that share of its length.
      {"from a random point of the movement",
       [&linear, this](Effect::ParticleOutput& p) {
         p.spread.setValue(0, 0);
         p.randomOrigin.value = true;
         p.x.setMovement(linear, *object);
         p.x.setValue(299, 1);
       },
       true, 299 * 0.5676467418670654, 400},
  };
  for (const Case& k : cases) {
    auto out = particles();
    k.set(*out);
    const std::vector<Particle> p = emit(1);
    ASSERT_EQ(p.size(), 21u) << k.what;
    const Particle& which = k.oldest ? p.back() : p.front();
    EXPECT_NEAR(which.x, k.x, 0.05) << k.what;
    EXPECT_NEAR(which.y, k.y, 0.05) << k.what;
  }
}

TEST_F(ParticleOutputTest, ScaleAndRotationTurnTheQuad) {
  {
    // 200 % and 90 degrees: the top-left corner (-2, -2) of a 4 x 4 picture lands at (4, -4).
    auto out = particles();
    out->scale.setValue(200, 0);
    out->rotation.setValue(90, 0);
    Render::RenderObject c = contextAt(30, 30);
    output(c, GpuTest::makeSolidImage(4, 4, {1, 1, 1, 1}));
    const auto& v = dynamic_cast<const Media::VertexListQuadPosUv&>(*c.vertexList).vertices;
    ASSERT_EQ(v.size(), 84u);
    EXPECT_NEAR(v[0].x, 4, 1e-4);
    EXPECT_NEAR(v[0].y, -4, 1e-4);
    EXPECT_EQ(v[0].u, 0);
    EXPECT_EQ(v[0].v, 0);
  }
  {
    // A random turn in 3-D keeps the quad's shape and lifts it out of the plane.
    auto out = particles();
    out->randomRotation3D.value = true;
    Render::RenderObject c = contextAt(30, 30);
    output(c, GpuTest::makeSolidImage(4, 4, {1, 1, 1, 1}));
    const auto& v = dynamic_cast<const Media::VertexListQuadPosUv&>(*c.vertexList).vertices;
    ASSERT_EQ(v.size(), 84u);
    int lifted = 0;
    for (size_t q = 0; q < v.size(); q += 4) {
      for (size_t k = 0; k < 4; ++k) {
        const auto& a = v[q + k];
        const auto& b = v[q + (k + 1) % 4];
        EXPECT_NEAR(std::hypot(a.x - b.x, a.y - b.y, a.z - b.z), 4, 1e-3) << q / 4;
        lifted += std::abs(a.z) > 0.01f;
      }
    }
    EXPECT_GT(lifted, 40);
  }
}

}  // namespace
