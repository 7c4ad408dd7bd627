/*
 * Draws a picture or an incoming vertex list as a cloud of emitted copies. outputVideo turns the
 * object's time into particle numbers, walks from the newest backwards and lets addParticle append
 * a transformed copy for every one still alive to a single list, which drawObject then draws.
 * addParticle reads the settings as they stood at the particle's birth and takes its random values
 * from a chain of states seeded by layer, start frame and particle number. getOutputView adds the
 * emitter's position to the view; outputVideo takes it out again for the draw, since the vertices
 * already contain their origins.
 */
#include "effects/objects/ParticleOutput.h"

#include <algorithm>
#include <cmath>

#include "effect/EffectService.h"
#include "effect/RandomHash.h"
#include "effects/filters/BlendModes.h"
#include "graphics/ResourceBuffer.h"
#include "graphics/VertexList.h"
#include "project/Scene.h"
#include "render/RenderMatrices.h"
#include "render/RenderObject.h"

namespace Effect {

namespace ParticleRandom {

uint64_t seed(int32_t layer, int32_t startFrame, int64_t particle) {
  // Shifted as unsigned because a signed shift could overflow, then sign-extended to 64 bits.
  // Layer 2 with start frame 30 gives 131072 ^ 30 = 131102.
  const int32_t shifted = static_cast<int32_t>(static_cast<uint32_t>(layer) << 16);
  const uint64_t g =
      static_cast<uint64_t>(static_cast<int64_t>(shifted)) ^ static_cast<uint64_t>(static_cast<int64_t>(startFrame));
  return randomSeedState(g, static_cast<uint64_t>(particle));
}

uint64_t next(uint64_t state) { return randomNextState(state); }

// The remainder runs from 0 to 2^32 inclusive, so 1.0 itself can come out; a remainder of
// 2147483648 gives 0.5.
float unit(uint64_t s) { return static_cast<float>(s % 4294967297ull) * (1.0f / 4294967296.0f); }

}  // namespace ParticleRandom

namespace {

constexpr double kRadian = 3.14159265358979323846 / 180.0;

struct Vec3 {
  double x = 0, y = 0, z = 0;
};
Vec3 normalized(const Vec3& v) {
  const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  // A zero vector stays zero instead of becoming NaN, and isZero relies on that exact result to
  // detect that there is no direction.
  if (length == 0) return {};
  return {v.x / length, v.y / length, v.z / length};
}
bool isZero(const Vec3& v) { return v.x == 0 && v.y == 0 && v.z == 0; }

// The rotation about the unit axis by the angle in radians (row vectors; about (0, 0, 1) it is
// the rotation about Z of the drawing).
System::Matrix4 rotationAbout(const Vec3& a, double angle) {
  const float k = static_cast<float>(std::cos(angle));
  const float m = static_cast<float>(std::sin(angle));
  const float x = static_cast<float>(a.x), y = static_cast<float>(a.y), z = static_cast<float>(a.z);
  const float c = 1 - k;
  return Render::Matrices::rows({k + c * x * x, c * x * y + m * z, c * x * z - m * y, 0},
                                {c * x * y - m * z, k + c * y * y, c * y * z + m * x, 0},
                                {c * x * z + m * y, c * y * z - m * x, k + c * z * z, 0}, {0, 0, 0, 1});
}

Vec3 positionAt(const EffectItemNumber& x, const EffectItemNumber& y, const EffectItemNumber& z,
                const EffectContext& context, double frame) {
  return {x.getValueAtTime(context, frame), y.getValueAtTime(context, frame), z.getValueAtTime(context, frame)};
}

// A turn about an axis drawn uniformly from the sphere, by a random start angle and a random share of
// the turns made since birth; state is the particle's random state after its draws so far.
System::Matrix4 randomTurn(uint64_t state, double turnsPerSecond, double age) {
  const uint64_t r1 = ParticleRandom::next(state);
  const uint64_t r2 = ParticleRandom::next(r1);
  const uint64_t r3 = ParticleRandom::next(r2);
  const uint64_t r4 = ParticleRandom::next(r3);
  // A uniform height together with a uniform azimuth covers the sphere evenly; three uniform
  // coordinates would crowd the corners of the cube.
  const double az = 2.0 * ParticleRandom::unit(r3) - 1;
  const double q = std::sqrt(std::max(0.0, 1 - az * az));
  const double phi = (2.0 * ParticleRandom::unit(r4) - 1) * 3.14159265358979323846;
  const Vec3 axis = normalized({q * std::cos(phi), q * std::sin(phi), az});
  // In degrees: a share of 0.5 at 2 turns per second and age 1.5 gives 540, plus the start angle.
  const double angle = ParticleRandom::unit(r2) * turnsPerSecond * 360 * age + ParticleRandom::unit(r1) * 360.0;
  return rotationAbout(axis, angle * kRadian);
}

// The placement m carried on to where the particle has flown from its origin: distance along the
// emission angle theta (in the screen plane, or turned from the way the origin moves), and fall
// downwards.
System::Matrix4 flown(System::Matrix4 m, const Vec3& origin, bool byMovement, const Vec3& forward, const Vec3& side,
                      double theta, double distance, double fall) {
  // Angle 0 flies towards +y, the way fall also points; distance 100 at 90 degrees moves the
  // particle by -100 in x.
  if (!byMovement) {
    return m * Render::Matrices::translation(static_cast<float>(origin.x - distance * std::sin(theta)),
                                             static_cast<float>(origin.y + distance * std::cos(theta) + fall),
                                             static_cast<float>(origin.z));
  }
  // The flight is laid along forward first and swung by theta while the emission point is still at
  // zero. Moving to the origin earlier would swing the particle around the scene's zero point
  // instead.
  m = m * Render::Matrices::translation(static_cast<float>(distance * forward.x),
                                        static_cast<float>(distance * forward.y),
                                        static_cast<float>(distance * forward.z));
  // The sign keeps the sense of the turn the same on screen: -theta about (0, 0, -1) equals theta
  // about (0, 0, 1). Without a side axis, when the path is vertical or at rest, theta has no
  // effect.
  if (!isZero(side)) m = m * rotationAbout(side, side.z < 0 ? -theta : theta);
  return m * Render::Matrices::translation(static_cast<float>(origin.x), static_cast<float>(origin.y + fall),
                                           static_cast<float>(origin.z));
}

}  // namespace

ParticleOutput::ParticleOutput()
    : MoveEffect(L"パーティクル出力", EffectKind::Output, EffectMedia::Video, EffectMenuClass::Video),
      blendMode(items, L"合成モード", 0, BlendMode::choiceList()) {
  setMoveItems(&position, &scale, nullptr);
}

std::shared_ptr<EffectBase> ParticleOutput::create() const { return std::make_shared<ParticleOutput>(); }

const EffectDefine* ParticleOutput::getDefaultFigure() const {
  EffectService* service = EffectService::instance();
  if (!service) return nullptr;
  const auto found = service->effects().find(std::wstring_view(L"図形"));
  return found == service->effects().end() ? nullptr : &found->second;
}

OutputView ParticleOutput::getOutputView(EffectContext& context) {
  OutputView view = context.view;
  const bool placed = context.renderKind == EffectContext::RenderKind::Video && context.video().toTempBuffer;
  if (!placed) {
    view.x += static_cast<float>(x.getValue(context));
    view.y += static_cast<float>(y.getValue(context));
    view.z += static_cast<float>(z.getValue(context));
  }
  // Choice 0 keeps the blend mode the view came with.
  if (blendMode.value != 0) view.blendMode = std::clamp(blendMode.value, 0, 30);
  if (transparency.getValue(context) > 0) view.alpha *= 0.999999f;
  return view;
}

void ParticleOutput::outputVideo(EffectContext& context, Media::RenderBuffer& frame,
                                 const std::shared_ptr<Media::ResourceBuffer>& picture) {
  Render::RenderObject& c = context.video();
  c.fixedSize = true;
  const double f = frequency.getValue(c);
  // Written as a negation so that NaN is turned away too; f is a divisor further down.
  if (!(f > 0) || !c.object || !c.scene) return;

  std::shared_ptr<Media::VertexList> geometry = c.vertexList;
  if (!geometry) {
    if (!picture) return;
    auto quad = std::make_shared<Media::VertexListQuadPosUv>();
    const float w = static_cast<float>(picture->width) / 2;
    const float h = static_cast<float>(picture->height) / 2;
    quad->vertices = {{-w, -h, 0, 0, 0, 1, 0}, {w, -h, 0, 1, 0, 1, 0}, {w, h, 0, 1, 1, 1, 0}, {-w, h, 0, 0, 1, 1, 0}};
    geometry = std::move(quad);
  }
  // geometry keeps the source shape alive while the context is switched to the new list. The
  // context still holds that list after the call; the view position is what gets restored.
  const std::shared_ptr<Media::VertexList> particles = geometry->createEmpty();
  c.vertexList = particles;

  const double rate = c.scene->videoRate > 0 ? c.scene->videoRate : 1;
  const double frameScale = c.scene->videoScale > 0 ? c.scene->videoScale : 1;
  const int32_t start = c.object->start;
  // Seconds since the start. At rate 30, scale 1 and frequency 20, frame 16 gives 0.533 s and
  // 10.67 emissions: particle 10 is the newest, born at frame 15 and 0.667 / 20 = 0.033 s old.
  const double elapsed = (c.time - start) * frameScale / rate;
  const double emitted = elapsed * f;
  const double whole = std::floor(emitted);
  const double fraction = emitted - whole;
  // The adjustment is in seconds: an object ending at frame 299 with 2 s at 30 frames per second
  // stops emitting after frame 240.
  const double emissionEnd = c.object->end + 1 - rate * endAdjust.getValue(c) / frameScale;
  // Before the start there is nothing to draw, and the cap keeps the conversion within the range
  // of int64_t.
  int64_t n = whole < 0 ? -1 : static_cast<int64_t>(std::min(whole, 9.0e18));
  // Numbers past the emission end or already dead use up the limit as well, so at 500 per second
  // it reaches 20 seconds back.
  for (int32_t i = 0; i < kMaxParticles && n >= 0; ++i, --n) {
    const double tn = static_cast<double>(n) / f * rate / frameScale + start;
    if (tn <= emissionEnd) addParticle(c, *particles, *geometry, n, tn, (i + fraction) / f);
  }
  if (particles->isEmpty()) return;

  const float dx = static_cast<float>(x.getValue(c));
  const float dy = static_cast<float>(y.getValue(c));
  const float dz = static_cast<float>(z.getValue(c));
  const float savedX = c.view.x, savedY = c.view.y, savedZ = c.view.z;
  c.view.x -= dx;
  c.view.y -= dy;
  c.view.z -= dz;
  // Puts the view back on every way out, also when drawObject throws.
  struct Restore {
    Render::RenderObject& c;
    float x, y, z;
    ~Restore() {
      c.view.x = x;
      c.view.y = y;
      c.view.z = z;
    }
  } restore{c, savedX, savedY, savedZ};
  drawObject(c, frame, picture);
}

void ParticleOutput::addParticle(const EffectContext& c, Media::VertexList& particles,
                                 const Media::VertexList& geometry, int64_t n, double tn, double age) const {
  const double life = lifetime.getValueAtTime(c, tn);
  // A lifetime of 0 means no limit.
  if (life > 0 && age > life) return;
  uint64_t state = ParticleRandom::seed(c.layer, c.object->start, n);

  const double s = scale.getValueAtTime(c, tn) + scaleSpeed.getValueAtTime(c, tn) * age;
  if (s <= 0) return;
  // Transparency 20 rising by 30 per second reaches 80 at age 2, hence alpha 0.2; from 100 on the
  // particle is left out, and below 0 it counts as opaque.
  const double p = transparency.getValueAtTime(c, tn) + transparencySpeed.getValueAtTime(c, tn) * age;
  if (p >= 100) return;
  const float alpha = static_cast<float>(std::clamp(1 - p * 0.01, 0.0, 1.0));
  const double distance = speed.getValueAtTime(c, tn) * age + 0.5 * acceleration.getValueAtTime(c, tn) * age * age;
  const double fall = 0.5 * gravity.getValueAtTime(c, tn) * age * age;

  // The order of the draws is part of the look: angle first, then the optional origin, then
  // randomTurn from the state reached. An added or moved draw changes the ones after it.
  state = ParticleRandom::next(state);
  const double theta =
      (direction.getValueAtTime(c, tn) + (ParticleRandom::unit(state) - 0.5) * spread.getValueAtTime(c, tn)) * kRadian;
  const double turnsPerSecond = rotationSpeed.getValueAtTime(c, tn);
  const double rho = rotation.getValueAtTime(c, tn) + turnsPerSecond * 360 * age;

  double ts = tn;
  if (randomOrigin.value) {
    state = ParticleRandom::next(state);
    // Picks a moment of the object's span and uses the emitter's position there; the other
    // settings still come from tn.
    ts = c.object->start + (c.object->end - c.object->start) * static_cast<double>(ParticleRandom::unit(state));
  }
  const Vec3 origin = positionAt(x, y, z, c, ts);
  Vec3 forward, side;
  if (directionByMovement.value || rotationByMovement.value) {
    const Vec3 later = positionAt(x, y, z, c, ts + 1);
    // Points back along the path: an origin going from x 0 to 10 gives forward (-1, 0, 0) and side
    // (0, 0, -1).
    forward = normalized({origin.x - later.x, origin.y - later.y, origin.z - later.z});
    side = normalized({-forward.z, 0, forward.x});  // forward x (0, 1, 0)
  }

  const float k = static_cast<float>(s * 0.01);
  // With row vectors the factors act from left to right: size, own rotation, alignment to the
  // path, then flight.
  System::Matrix4 m = Render::Matrices::scaling(k, k, k);
  if (randomRotation3D.value) {
    m = m * randomTurn(state, turnsPerSecond, age);
  } else {
    m = m * Render::Matrices::rotationZ(static_cast<float>(rho * kRadian));
  }
  if (rotationByMovement.value && !isZero(side)) {
    // Turns the picture's +y axis onto forward. The clamp is needed because rounding can push
    // forward.y slightly past 1, where acos returns NaN.
    m = m * rotationAbout(side, -std::acos(std::clamp(forward.y, -1.0, 1.0)));
  }
  m = flown(m, origin, directionByMovement.value, forward, side, theta, distance, fall);
  particles.appendTransformed(geometry, m, alpha);
}

}  // namespace Effect
