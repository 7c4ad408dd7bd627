// The 3D drawing shaders on the device against per-pixel references: depth and the transparent
// layer, normals, the lighting pass with shadow maps, and the depth of field.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "graphics/ConstantBufferCommon.h"
#include "graphics/EmbeddedShaders.h"
#include "graphics/ShaderCompile.h"
#include "tests/graphics/gpu/Draw3DSupport.h"

namespace {

using Draw3D::Pixel;
namespace Gpu = Platform::Gpu;
// Frames are 32 x 32 pixels. Read-back images are flat arrays in row order, so pixel (x, y) is
// element y * kSize + x throughout the tests.
constexpr uint32_t kSize = 32;
constexpr float kTolerance = 2e-3f;

// The right and bottom edges are excluded, so neighbouring rectangles share no pixel. This matches
// a quad drawn on whole-pixel edges: Rect{8, 0, 16, 8} holds x = 8 but not x = 16.
struct Rect {
  int x0, y0, x1, y1;
  bool contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// One flat, axis-aligned polygon of the depth test: its premultiplied colour as the vertex shader
// gives it and its depth.
struct Layer {
  Rect rect;
  float z;
  Pixel color;  // straight colour and alpha, as in the vertices
};

// Alpha itself stays as it is, so {1, 1, 0, 0.5} becomes {0.5, 0.5, 0, 0.5}. Draw3D::over()
// expects colours in this form.
Pixel premultiplied(const Pixel& c) { return {c[0] * c[3], c[1] * c[3], c[2] * c[3], c[3]}; }

// The depth and transparency steps of one pixel, fragment by fragment in primitive order, then the
// resolve of the transparent layer, with the draw blended "over" the frame.
Pixel referenceDepthPixel(const std::vector<Layer>& layers, int x, int y, const Pixel& background) {
  // Larger z is nearer, and 0 means that nothing has been stored yet. The opaque surface and the
  // transparent layer keep separate depths.
  float depth = 0, transparentDepth = 0;
  Pixel transparent = {0, 0, 0, 0};
  Pixel frame = background;
  for (const Layer& layer : layers) {
    if (!layer.rect.contains(x, y)) continue;
    const float z = layer.z;
    float coverage = 1;
    if (depth > 0) {
      // Dividing ahead by depth * z gives 51.2 * (1 / depth - 1 / z) + 0.5, so coverage fades over
      // a small difference in 51.2 / z. Equal depths give 0.5; z = 0.2505 over 0.25 gives about
      // 0.0569 / 0.0626 = 0.91; z = 0.25 behind 0.5 gives a negative value and is dropped. The
      // division is only reached with depth > 0 and a positive ahead.
      const float ahead = (z - depth) * 51.2f + 0.5f * depth * z;
      if (ahead <= 0) continue;
      coverage = ahead / (depth * z);
    }
    const Pixel c = premultiplied(layer.color);
    // A fragment within the soft range goes straight into the frame, even a translucent one, and
    // updates neither depth. Later fragments are still tested against the old surface.
    if (depth > 0 && coverage < 1) {
      frame = Draw3D::over(Draw3D::scaled(c, coverage), frame);
      continue;
    }
    // The limit is strict: alpha 0.99 counts as opaque, 0.98 goes into the transparent layer, and
    // anything below 0.001 leaves no trace, not even a depth.
    if (c[3] < 0.99f) {
      if (c[3] < 0.001f) continue;
      // The layer is kept as one merged colour with the depth of its nearest part. A nearer or
      // equally near fragment goes on top, a farther one underneath. With half-transparent red at
      // 0.25 and then blue at 0.5, the layer becomes {0.25, 0, 0.5, 0.75}.
      if (z >= transparentDepth) {
        transparentDepth = z;
        transparent = Draw3D::over(c, transparent);
      } else {
        transparent = Draw3D::over(transparent, c);
      }
      continue;
    }
    // An opaque surface in front of the whole layer hides it, so the layer is emptied. Raising
    // transparentDepth to z also makes the final comparison fail, and nothing is resolved. If the
    // layer is nearer it stays and will cover this surface.
    if (transparentDepth < z) {
      transparentDepth = z;
      transparent = {0, 0, 0, 0};
    }
    depth = z;
    frame = Draw3D::over(c, frame);
  }
  // The layer is added only where it lies strictly in front of the opaque surface. Translucent
  // cyan at 0.5, followed by opaque red at 0.25, ends as {0.5, 0.5, 0.5, 1}.
  if (depth < transparentDepth) frame = Draw3D::over(transparent, frame);
  return frame;
}

// The helpers set state directly on the context, and that state stays until something replaces it.
// Each test therefore binds its target, states, textures and constants again before it draws.
class Draw3DTest : public Draw3D::Draw3DFixture {
 protected:
  std::vector<float> readR32(Media::ResourceBuffer& image) { return readFloats(image.texture.get()); }

  // The rows of data must be tightly packed, since the row pitch is computed as width *
  // bytesPerPixel. Callers pass 4 for one float per pixel and 8 for four half floats.
  void upload(Media::ResourceBuffer& image, const void* data, uint32_t bytesPerPixel) {
    context().updateTexture(image.texture.get(), nullptr, data, image.getWidth() * bytesPerPixel);
  }

  // The position in the vector is the register: views[0] goes to t0, views[1] to t1 and so on.
  void bindTextures(const std::vector<Gpu::ShaderResourceView*>& views) {
    context().setShaderResources(Gpu::ShaderStage::Pixel, 0, static_cast<uint32_t>(views.size()), views.data());
  }
  // Puts null views into slots 0 to count - 1, so that images read by one draw are not still bound
  // as inputs when a later pass writes to them.
  void unbindTextures(uint32_t count) {
    const std::vector<Gpu::ShaderResourceView*> none(count, nullptr);
    context().setShaderResources(Gpu::ShaderStage::Pixel, 0, count, none.data());
  }
  // The lighting pass over the target: replace blending, sampler entry 7, the normal and depth
  // images and the eight shadow maps at t0 .. t9, drawn as the quad of clip-space corners whose
  // normal is the direction towards the viewer.
  void drawLighting(Media::ResourceBuffer& target, Gpu::Buffer* constants,
                    const std::vector<Gpu::ShaderResourceView*>& views) {
    d3d().setRenderTarget(target);
    setStates(4);
    bindSampler(7);
    bindTextures(views);
    // This takes over pixel slot 0, where setDrawConstant() puts its own buffer. A draw that needs
    // the draw constants afterwards has to call setDrawConstant() again.
    context().setConstantBuffers(Gpu::ShaderStage::Pixel, 0, 1, &constants);
    const Media::XYZ_UV_NORM corners[4] = {{-1, -1, 0, 0, 0, -1, 0, 0, 1, 0},
                                           {1, -1, 0, 0, 0, -1, 0, 0, 1, 0},
                                           {-1, 1, 0, 0, 0, -1, 0, 0, 1, 0},
                                           {1, 1, 0, 0, 0, -1, 0, 0, 1, 0}};
    Media::VertexBufferCommon& quad = list().quadWideBuffer;
    // The vertices go into the CPU copy first and update() passes them on, so both must come
    // before the draw. The positions are already clip coordinates from -1 to 1, so the quad covers
    // the whole target.
    std::memcpy(quad.cpuData.data(), corners, sizeof(corners));
    quad.update();
    bindPair(list().lightingVS, list().lighting);
    d3d().drawVertexBuffer(quad);
    unbindTextures(static_cast<uint32_t>(views.size()));
  }

  // The sampler is set on the context behind the service's back. Clearing the service's record of
  // bound states afterwards keeps it from relying on a sampler that is no longer the bound one.
  void bindSampler(size_t entry) {
    Gpu::SamplerState* sampler = (*Media::BuiltinShaders::get().samplers)[entry].createResource();
    context().setSamplers(Gpu::ShaderStage::Pixel, 0, 1, &sampler);
    d3d().clearBoundStates();
  }
};

// Draws every layer in a single call, resolves the transparent layer and compares all 1024 pixels
// with referenceDepthPixel(), which walks through the same list in the same order.
TEST_F(Draw3DTest, DepthAndTheTransparentLayerFollowPrimitiveOrder) {
  // The expected result depends on overlapping fragments of one pixel being handled in primitive
  // order. Without that guarantee from the device there is no single right answer to compare with.
  if (!d3d().device->rasterizerOrderedViews()) GTEST_SKIP() << "the device does not order fragments";
  const Pixel red = {1, 0, 0, 1}, green = {0, 1, 0, 1}, blue = {0, 0, 1, 1}, white = {1, 1, 1, 1};
  // The frame is a grid of 4 x 4 blocks of 8 pixels, one situation per block: block(3, 1) is
  // Rect{24, 8, 32, 16}. Block (2, 2) receives no layer and shows that an untouched pixel keeps
  // the background.
  auto block = [](int bx, int by) { return Rect{bx * 8, by * 8, bx * 8 + 8, by * 8 + 8}; };
  const std::vector<Layer> layers = {
      {block(0, 0), 0.25f, red},  // opaque, then nearer opaque
      {block(0, 0), 0.5f, green},
      {block(1, 0), 0.5f, green},  // nearer first: the farther one is hidden
      {block(1, 0), 0.25f, red},
      {block(2, 0), 0.25f, blue},  // translucent over opaque
      {block(2, 0), 0.5f, {1, 1, 0, 0.5f}},
      {block(3, 0), 0.25f, blue},  // the same depth: half strength
      {block(3, 0), 0.25f, white},
      {block(0, 1), 0.25f, red},  // alpha 0.99 is opaque
      {block(0, 1), 0.5f, {0, 1, 0, 0.99f}},
      {block(1, 1), 0.25f, red},  // alpha 0.98 joins the transparent layer
      {block(1, 1), 0.5f, {0, 1, 0, 0.98f}},
      {block(2, 1), 0.5f, {0, 1, 1, 0.5f}},  // translucent first, opaque behind it next
      {block(2, 1), 0.25f, red},
      {block(3, 1), 0.5f, red},  // translucent behind opaque: hidden
      {block(3, 1), 0.25f, {0, 1, 0, 0.5f}},
      {block(0, 2), 0.25f, {1, 0, 0, 0.5f}},  // two translucent layers, the nearer second
      {block(0, 2), 0.5f, {0, 0, 1, 0.5f}},
      {block(1, 2), 0.5f, {1, 0, 0, 0.5f}},  // two translucent layers, the nearer first
      {block(1, 2), 0.25f, {0, 0, 1, 0.5f}},
      {block(3, 2), 0.25f, blue},  // just in front of the surface: a soft edge
      {block(3, 2), 0.2505f, white},
      {block(0, 3), 0.5f, {0, 1, 0, 0.0005f}},            // too faint to count
      {Rect{8, 24, 32, 32}, 0.25f, {0.5f, 0.25f, 1, 1}},  // one polygon over a translucent one
      {Rect{16, 24, 32, 32}, 0.375f, {1, 1, 1, 0.25f}},
  };
  // All quads share one vertex list, so the order of the layers is the primitive order. A new case
  // must keep its layers in the intended drawing order.
  auto quads = std::make_shared<Media::VertexListQuadPosColor>();
  for (const Layer& l : layers) {
    addRect(quads->vertices, static_cast<float>(l.rect.x0), static_cast<float>(l.rect.y0),
            static_cast<float>(l.rect.x1), static_cast<float>(l.rect.y1), l.z, l.color);
  }
  // An alpha of 0.5 makes the blended alpha visible in the comparison too; an opaque background
  // would end at alpha 1 under every layer.
  const Pixel background = {0, 0.25f, 0, 0.5f};

  Media::RenderBuffer frame;
  frame.createTexture2D(kSize, kSize);
  clearFrame(frame, background);
  bindDepthTargets(frame, false);
  // Blend entry 0 must match the reference, which puts each opaque or soft fragment over the
  // frame. Entry 4, used by other tests here, replaces the frame instead.
  setStates(0);
  setDrawConstant(Draw3D::pixelProjection(kSize, kSize));
  quads->bindDepthPipeline();
  quads->draw();
  // The resolve has to follow the last polygon, because until then a later fragment may still join
  // the layer or clear it.
  list().resolveTransparent.drawFunction(list().resolveTransparent,
                                         (*Media::BuiltinShaders::get().blends)[0].createResource(), nullptr);

  const std::vector<Pixel> out = readPixels(frame.texture.get());
  for (int y = 0; y < static_cast<int>(kSize); ++y) {
    for (int x = 0; x < static_cast<int>(kSize); ++x) {
      Draw3D::expectPixelNear(out[y * kSize + x], referenceDepthPixel(layers, x, y, background), kTolerance,
                              "pixel " + std::to_string(x) + "," + std::to_string(y));
      // Stops at the first pixel that differs, since one wrong rule would otherwise report a whole
      // block of pixels.
      if (HasFailure()) return;
    }
  }
  // The stored depth is the nearest opaque surface.
  const std::vector<float> depth = readR32(frame.getDepthBuffer());
  // These samples are taken inside the blocks: 4 * kSize + 12 is pixel (12, 4) in block (1, 0).
  // The comparison is exact because 0.5 and 0.25 have exact float values and each quad has one
  // constant z.
  EXPECT_EQ(depth[4 * kSize + 4], 0.5f);
  EXPECT_EQ(depth[4 * kSize + 12], 0.5f);
  EXPECT_EQ(depth[4 * kSize + 28], 0.25f);   // the half-strength fragment wrote none
  EXPECT_EQ(depth[12 * kSize + 12], 0.25f);  // 0.98 wrote none
}

TEST_F(Draw3DTest, NormalsFaceTheViewerOnBothSides) {
  // A quad clockwise on screen and the same quad reversed: both store the normal towards the
  // viewer (-z), with the shine in w; where nothing was drawn the normal image keeps alpha -1.
  auto quads = std::make_shared<Media::VertexListQuadPosColor>();
  // This quad covers pixels x = 0 to 7 and the reversed one x = 8 to 15, so the samples at (4, 4)
  // and (12, 4) each see one winding.
  addRect(quads->vertices, 0, 0, 8, 8, 0.5f, {1, 1, 1, 1});
  const Media::XYZ_COL reversed[4] = {
      {8, 0, 0.5f, 1, 1, 1, 1}, {8, 8, 0.5f, 1, 1, 1, 1}, {16, 8, 0.5f, 1, 1, 1, 1}, {16, 0, 0.5f, 1, 1, 1, 1}};
  quads->vertices.insert(quads->vertices.end(), reversed, reversed + 4);
  // A tilted quad through the normal matrix: a rotation about y by 90 degrees turns -z into -x.
  System::Matrix4 rotation = System::Matrix4::identity();
  // For row vectors, (0, 0, -1) times this matrix is minus row 2, which is (-1, 0, 0).
  // setDrawConstant() transposes the projection but stores normalWorld as given, so the transpose
  // has to be done by the caller below.
  rotation.m[0] = {0, 0, -1, 0};
  rotation.m[2] = {1, 0, 0, 0};

  for (bool rotated : {false, true}) {
    // A new frame for each pass keeps the depths and normals of the first pass from affecting the
    // second.
    Media::RenderBuffer frame;
    frame.createTexture2D(kSize, kSize);
    clearFrame(frame, {0, 0, 0, 0});
    bindDepthTargets(frame, true);
    setStates(0);
    // Row i of the stored normalWorld weighs the normal into output i.
    setDrawConstant(Draw3D::pixelProjection(kSize, kSize), 1, 0,
                    rotated ? System::transpose(rotation) : System::Matrix4::identity(), 0.25f);
    quads->bindLitPipeline();
    quads->drawWithNormals();
    const std::vector<Pixel> normals = readPixels(frame.getFloatBuffer().texture.get());
    // The w component repeats the shine of 0.25 given to setDrawConstant(), which shows that the
    // value passes through beside the normal.
    const Pixel facing = rotated ? Pixel{-1, 0, 0, 0.25f} : Pixel{0, 0, -1, 0.25f};
    Draw3D::expectPixelNear(normals[4 * kSize + 4], facing, kTolerance, "front side");
    Draw3D::expectPixelNear(normals[4 * kSize + 12], facing, kTolerance, "back side");
    // Pixel (20, 20) lies outside both quads. The tolerance is 0 because the value must be exactly
    // what the image held before the draw; clearFrame() fills only the colour target with zeros,
    // not this image.
    Draw3D::expectPixelNear(normals[20 * kSize + 20], {0, 0, 0, -1}, 0, "nothing drawn");
  }
}

// The whole-pixel modes 20 to 22 against the frame copy, raw (replace blending): a polygon of
// opacity 0 over a transparent frame has no alpha to divide by and gives 0, never NaN.
Pixel wholePixelReference(int mode, const Pixel& s, const Pixel& d, float k) {
  Pixel t;
  // s is already premultiplied, so opacity k scales all four channels. Only mode 21 weakens the
  // frame by the polygon's alpha; modes 20 and 22 add the frame at full strength.
  for (int i = 0; i < 4; ++i) t[i] = s[i] * k + d[i] * (mode == 21 ? 1 - s[3] * k : 1);
  // The sum is rescaled so that its alpha becomes a. For s.a = 0.5, k = 0.5 and d.a = 0.75, mode
  // 20 has t.a = 1 and a = 1 and stays as it is; mode 21 has t.a = 0.8125 and a = 1 and grows by
  // 1.23; mode 22 has t.a = 1 and a = 0.75 and shrinks to three quarters.
  const float a = mode == 22 ? std::max(d[3], s[3] * k) : std::min(s[3] * k + d[3], 1.0f);
  return t[3] > 0 ? Draw3D::scaled(t, a / t[3]) : Pixel{0, 0, 0, 0};
}

// Runs each colour case through three modes, with the flat and the depth pipeline, and compares
// one pixel. Both images and the quad are uniform, so any pixel would serve.
TEST_F(Draw3DTest, WholePixelModesOfPolygonsNeverDivideByZero) {
  const Pixel s = {0.25f, 0.5f, 0.125f, 0.5f};
  const struct {
    const char* name;
    Pixel d;
    float k;
  } cases[] = {{"over a colour", {0.5f, 0.25f, 0.75f, 0.75f}, 0.5f},
               {"opacity 0 over a transparent frame", {0, 0, 0, 0}, 0},
               {"over a transparent frame", {0, 0, 0, 0}, 1}};
  auto texture = GpuTest::makeSolidImage(2, 2, s);
  auto quad = std::make_shared<Media::VertexListQuadPosUv>();
  const float side = static_cast<float>(kSize);
  quad->vertices = {{0, 0, 0.5f, 0, 0, 1, 0},
                    {side, 0, 0.5f, 1, 0, 1, 0},
                    {side, side, 0.5f, 1, 1, 1, 0},
                    {0, side, 0.5f, 0, 1, 1, 0}};
  for (const auto& c : cases) {
    // The shader takes the frame's colour from this second image at t1, so it must hold the same
    // colour that clearFrame() puts into the target.
    auto copy = GpuTest::makeSolidImage(kSize, kSize, c.d);
    for (int mode : {20, 21, 22}) {
      for (bool depth : {false, true}) {
        Media::RenderBuffer frame;
        frame.createTexture2D(kSize, kSize);
        clearFrame(frame, c.d);
        if (depth) {
          bindDepthTargets(frame, false);
          quad->bindDepthPipeline();
        } else {
          d3d().setRenderTarget(frame);
          quad->bindFlatPipeline();
        }
        // The shader's result already contains the frame, so it has to replace the target;
        // blending would count the frame twice. Setting the states after the pipeline is bound
        // lets no blend state from the bind remain.
        setStates(4);
        bindSampler(2);  // wrapping: the solid texture reads the same everywhere
        bindTextures({texture->getShaderResourceView(), copy->getShaderResourceView()});
        setDrawConstant(Draw3D::pixelProjection(kSize, kSize), c.k, mode);
        quad->draw();
        unbindTextures(2);
        const Pixel result = wholePixelReference(mode, s, c.d, c.k);
        const std::string what = std::string(c.name) + ", mode " + std::to_string(mode) + (depth ? ", depth" : "");
        // With depth a translucent result goes into the transparent layer (a too faint one
        // nowhere) and the frame stays.
        const bool opaque = !depth || result[3] >= 0.99f;
        const std::vector<Pixel> out = readPixels(frame.texture.get());
        // The first case in mode 22 ends with alpha 0.75: without depth it is written to the
        // frame, with depth the frame keeps c.d and the colour appears in the transparent layer.
        Draw3D::expectPixelNear(out[5 * kSize + 7], opaque ? result : c.d, kTolerance, what);
        if (depth) {
          // The limits 0.99 and 0.001 are those of referenceDepthPixel(). The layer starts empty,
          // so a single translucent fragment is stored unchanged.
          const Pixel layer = !opaque && result[3] >= 0.001f ? result : Pixel{0, 0, 0, 0};
          const std::vector<Pixel> transparent = readPixels(frame.getWorkBuffer().texture.get());
          Draw3D::expectPixelNear(transparent[5 * kSize + 7], layer, kTolerance, what + ", transparent layer");
        }
      }
    }
  }
}

// ---- lighting ----

struct Light {
  // In this reference type 1 is unshadowed and type 2 is multiplied by its shadow map; other types
  // add nothing.
  int32_t type;
  // Must have length 1, because lightReference() uses it in dot products without normalising it.
  float pos[3];  // the direction towards the light
  Pixel col;
};

// Each texel holds a depth and its square. The two are blurred and turned into an upper bound for
// the lit share at depth d, which gives soft shadow edges. Here smaller d is nearer to the light.
float shadowReference(const std::vector<std::array<float, 2>>& map, uint32_t mapSize, float u, float v, float d) {
  auto texel = [&](int x, int y) -> std::array<float, 2> {
    // Outside the map both values are 1, the farthest depth, so a surface beyond the edge counts
    // as lit.
    if (x < 0 || y < 0 || x >= static_cast<int>(mapSize) || y >= static_cast<int>(mapSize)) return {1, 1};
    return map[y * mapSize + x];
  };
  // Bilinear filtering with a white border.
  auto sample = [&](float su, float sv) {
    // Texel centres lie at half positions. With a map of 64, u = 0.5 gives tx = 31.5, an equal mix
    // of texels 31 and 32.
    const float tx = su * mapSize - 0.5f, ty = sv * mapSize - 0.5f;
    const int x0 = static_cast<int>(std::floor(tx)), y0 = static_cast<int>(std::floor(ty));
    const float fx = tx - x0, fy = ty - y0;
    std::array<float, 2> out{};
    for (int k = 0; k < 2; ++k) {
      out[k] = (texel(x0, y0)[k] * (1 - fx) + texel(x0 + 1, y0)[k] * fx) * (1 - fy) +
               (texel(x0, y0 + 1)[k] * (1 - fx) + texel(x0 + 1, y0 + 1)[k] * fx) * fy;
    }
    return out;
  };
  // The weights add up to 16 in each direction, so the 5 x 5 products add up to 256, the divisor
  // below. The taps lie one texel apart, from -2 to +2.
  const float weights[5] = {1, 4, 6, 4, 1};
  float m1 = 0, m2 = 0;
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 5; ++x) {
      const auto s = sample(u + (x - 2.0f) / mapSize, v + (y - 2.0f) / mapSize);
      m1 += s[0] * weights[x] * weights[y] / 256;
      m2 += s[1] * weights[x] * weights[y] / 256;
    }
  }
  // A surface nearer than the mean caster depth is fully lit. The added 0.0001 keeps the quotient
  // defined where the map is flat and d equals m1. Behind an even caster at 0.1, d = 0.25 gives
  // 0.0001 / (0.0001 + 0.0225), about 0.004.
  if (d < m1) return 1;
  const float variance = std::clamp(m2 - m1 * m1 + 0.0001f, 0.0f, 1.0f);
  return variance / (variance + (d - m1) * (d - m1));
}

// One light's share at a surface facing the viewer head-on (N = V = (0, 0, -1)).
Pixel lightReference(const Light& light, float shine, float shadow) {
  const float N[3] = {0, 0, -1}, V[3] = {0, 0, -1};
  const float* L = light.pos;
  auto dot = [](const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
  auto saturate = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
  // H is the half vector between view and light. It would be zero for a light exactly behind the
  // surface, so the lights tested need a direction on the viewer's side.
  float H[3] = {V[0] + L[0], V[1] + L[1], V[2] + L[2]};
  const float length = std::sqrt(dot(H, H));
  for (float& h : H) h /= length;
  // For shine 0.5, a is 0.25 and a2 is 0.0625. With the light head-on, D = 16, G = 0.25 and F =
  // 0.04, so the factor is 0.16 + 0.96 = 1.12 and a light colour of 0.5 adds 0.56.
  const float a = (1 - shine) * (1 - shine);
  const float a2 = a * a;
  const float F = 0.04f + 0.96f * std::pow(1 - saturate(dot(H, L)), 5.0f);
  const float nh = saturate(dot(N, H));
  const float spread = nh * nh * (a2 - 1) + 1;
  const float D = a2 / (spread * spread);
  const float nl = saturate(dot(N, L)), nv = saturate(dot(N, V));
  // The small constant keeps the denominator above zero. A light from behind has nl = 0, which
  // also makes the final product zero.
  const float G = 0.5f / (nl * std::sqrt(nv * nv * (1 - a2) + a2) + nv * std::sqrt(nl * nl * (1 - a2) + a2) + 0.00001f);
  return Draw3D::scaled(light.col, (D * G * F + (1 - F)) * nl * shadow);
}

// Builds the normal and depth images and one real shadow map with the drawing shaders, then runs
// the lighting pass with 0 to 3 lights and compares it with the sum of ambient and
// lightReference().
TEST_F(Draw3DTest, LightingSumsAmbientAndShadowedLights) {
  constexpr float kDepth = 0.25f, kShine = 0.5f;
  constexpr uint32_t kMap = 64;  // ShadowBufferSize of the fixture
  Media::RenderBuffer frame;
  frame.createTexture2D(kSize, kSize);
  clearFrame(frame, {0, 0, 0, 0});
  // The surface: the left three quarters, its normals from the lit coloured pair.
  auto surface = std::make_shared<Media::VertexListQuadPosColor>();
  // Columns 24 to 31 stay uncovered, which lets the test check that the pass leaves pixels without
  // a surface alone.
  addRect(surface->vertices, 0, 0, 24, 32, kDepth, {1, 1, 1, 1});
  bindDepthTargets(frame, true);
  setStates(0);
  setDrawConstant(Draw3D::pixelProjection(kSize, kSize), 1, 0, System::Matrix4::identity(), kShine);
  surface->bindLitPipeline();
  surface->drawWithNormals();

  // Light 1 casts shadows: an opaque caster over the left half of its map at depth 0.1, and a
  // caster of alpha 0.4 over the right half, which casts nothing.
  Media::RenderBuffer::LightRecord record{};
  record[0] = 2;
  // Two lights are added so that index 1 exists, as its shadow map is fetched next.
  frame.addLight(record);
  frame.addLight(record);
  Media::ResourceBuffer& shadowMap = frame.getShadowBuffer(1);
  auto casters = std::make_shared<Media::VertexListQuadPosColor>();
  // Both matrices are the identity in this pass, so the coordinates are clip space: x from -1 to 0
  // is the left half of the map, texels 0 to 31.
  addRect(casters->vertices, -1, -1, 0, 1, 0.1f, {0, 0, 0, 1});
  addRect(casters->vertices, 0, -1, 1, 1, 0.1f, {0, 0, 0, 0.4f});
  {
    Gpu::UnorderedAccessView* view = shadowMap.getUnorderedAccessView();
    // The shadow pass has no render target and writes only through the unordered access view. No
    // target sets the size, so the viewport is given explicitly and must match the 64 x 64 map.
    context().setRenderTargetAndUnorderedAccessViews(nullptr, 0, 1, &view);
    context().setViewport({0, 0, static_cast<float>(kMap), static_cast<float>(kMap), 0, 1});
    setDrawConstant(System::Matrix4::identity());
    auto& light = list().lightConstant;
    light.set(0, System::Matrix4::identity().m);
    light.upload();
    Gpu::Buffer* buffer = light.buffer.get();
    context().setConstantBuffers(Gpu::ShaderStage::Vertex, 1, 1, &buffer);
    casters->bindShadowPipeline();
    casters->draw();
  }
  // The reference filters the map that the device produced. The casters are checked separately by
  // the samples below, so a later mismatch points to the lighting pass.
  std::vector<std::array<float, 2>> map(kMap * kMap);
  {
    const std::vector<float> values = readFloats(shadowMap.texture.get());
    // Two floats per texel are expected. The check must stop the test, because the copy that
    // follows writes values.size() floats into map.
    ASSERT_EQ(values.size(), map.size() * 2);
    std::memcpy(map.data(), values.data(), values.size() * sizeof(float));
  }
  EXPECT_FLOAT_EQ(map[10 * kMap + 5][0], 0.1f);
  EXPECT_FLOAT_EQ(map[10 * kMap + 5][1], 0.1f * 0.1f);
  EXPECT_EQ(map[10 * kMap + 40][0], 1);  // the half-transparent caster left it white

  // The third light has an unknown type and a colour of 9, so any contribution from it would be
  // far above the tolerance.
  const Light lights[] = {{1, {0.6f, 0, -0.8f}, {1, 0.5f, 0.25f, 1}},
                          {2, {0, 0, -1}, {0.5f, 0.5f, 1, 0.5f}},
                          {7, {0, 0, -1}, {9, 9, 9, 9}}};
  const float ambient[3] = {0.125f, 0.25f, 0.0625f};
  // Light 1 looks at the frame through a projection that doubles x and y: the outer pixels fall
  // outside its map and read the white border.
  System::Matrix4 lightView = System::Matrix4::identity();
  lightView.m[0][0] = 2;
  lightView.m[1][1] = 2;

  // Fills the shadow slots of lights that have no map. White means that nothing casts a shadow.
  Media::ResourceBuffer dummy(1, 1, Gpu::Format::R32G32_FLOAT);
  const float white[4] = {1, 1, 1, 1};
  dummy.clear(white);
  struct Case {
    const char* name;
    int32_t lightNum;
  } cases[] = {{"ambient only", 0}, {"a directional light", 1}, {"and a shadowed one", 2}, {"an unknown type", 3}};
  for (const Case& c : cases) {
    // The block holds eight 64-byte matrices (0 to 511), eight 48-byte lights (512 to 895), the
    // light count at 896 and the ambient colour at 900, 912 bytes in all.
    // ConstantLayoutsAreWhereTheDrawingCodeWritesThem checks the same offsets against the shader.
    std::array<uint8_t, 912> constant{};
    auto put = [&constant](size_t offset, const void* data, size_t size) {
      std::memcpy(constant.data() + offset, data, size);
    };
    for (int i = 0; i < 3; ++i) {
      const System::Matrix4 projection = i == 1 ? lightView : System::Matrix4::identity();
      put(i * 64, System::transpose(projection).m.data(), 64);
      put(512 + i * 48, &lights[i].type, 4);
      put(512 + i * 48 + 4, lights[i].pos, 12);
      put(512 + i * 48 + 16, lights[i].col.data(), 16);
    }
    put(896, &c.lightNum, 4);
    put(900, ambient, 12);
    Gpu::BufferPtr buffer;
    Media::ConstantBufferCommon::create(buffer, constant.data(), constant.size());

    Media::ResourceBuffer lit(kSize, kSize);
    // Pixels without a surface must still show this value after the pass, so it differs from both
    // zero and the ambient colour.
    const float marker[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    lit.clear(marker);
    // Light i reads its shadow map from t(2 + i) after the normals at t0 and the depth at t1. The
    // real map therefore has to be fourth in the list, at t3 for light 1.
    drawLighting(lit, buffer.get(),
                 {frame.getFloatBuffer().getShaderResourceView(), frame.getDepthBuffer().getShaderResourceView(),
                  dummy.getShaderResourceView(), shadowMap.getShaderResourceView(), dummy.getShaderResourceView(),
                  dummy.getShaderResourceView(), dummy.getShaderResourceView(), dummy.getShaderResourceView(),
                  dummy.getShaderResourceView(), dummy.getShaderResourceView()});

    const std::vector<Pixel> out = readPixels(lit.texture.get());
    for (int y = 0; y < static_cast<int>(kSize); y += 3) {
      for (int x = 0; x < static_cast<int>(kSize); ++x) {
        Pixel expected = {marker[0], marker[1], marker[2], marker[3]};
        if (x < 24) {
          // The ambient light adds no alpha; alpha comes from the lights alone.
          expected = {ambient[0], ambient[1], ambient[2], 0};
          for (int i = 0; i < std::min(c.lightNum, 3); ++i) {
            if (lights[i].type != 1 && lights[i].type != 2) continue;
            float shadow = 1;
            if (lights[i].type == 2) {
              // Takes the pixel centre to clip space and doubles it as lightView does. Column 7
              // gives ndcX = -0.53 and u = -0.03, just outside the map; column 8 gives u = 0.03.
              // Columns 8 to 15 fall on the opaque caster's half and columns 16 to 23 on the
              // other.
              const float ndcX = (x + 0.5f) / kSize * 2 - 1, ndcY = 1 - (y + 0.5f) / kSize * 2;
              shadow = shadowReference(map, kMap, ndcX * 2 * 0.5f + 0.5f, ndcY * 2 * 0.5f + 0.5f, kDepth);
            }
            const Pixel share = lightReference(lights[i], kShine, shadow);
            for (int k = 0; k < 4; ++k) expected[k] += share[k];
          }
        }
        Draw3D::expectPixelNear(out[y * kSize + x], expected, kTolerance,
                                std::string(c.name) + " at " + std::to_string(x) + "," + std::to_string(y));
        if (HasFailure()) return;
      }
    }
  }
}

TEST_F(Draw3DTest, TheLightingPassTreatsADegenerateNormalAsFacingTheViewer) {
  // A zero normal (a degenerate face) and a NaN one light like a face towards the viewer.
  Media::ResourceBuffer normals(kSize, kSize);
  Media::ResourceBuffer depth(kSize, kSize, Gpu::Format::R32_FLOAT);
  const float zeroNormal[4] = {0, 0, 0, 0.5f};
  normals.clear(zeroNormal);
  std::vector<uint16_t> halfs(kSize * kSize * 4);
  for (uint32_t i = 0; i < kSize * kSize; ++i) {
    // Only x becomes NaN; y and z stay 0. The width is even, so odd columns hold NaN and even
    // columns a zero normal, and pixels 0 and 1 show one of each.
    halfs[i * 4 + 0] = i % 2 ? 0x7E00 : 0;  // NaN in every other pixel
    halfs[i * 4 + 3] = GpuTest::floatToHalf(0.5f);
  }
  upload(normals, halfs.data(), 8);
  const float quarter[4] = {0.25f, 0, 0, 0};
  depth.clear(quarter);
  const Light light = {1, {0.6f, 0, -0.8f}, {1, 1, 1, 1}};
  // The offsets are those of light 0 and the light count. The ambient colour stays zero, so the
  // result is this one light's share.
  std::array<uint8_t, 912> constant{};
  std::memcpy(constant.data() + 512, &light.type, 4);
  std::memcpy(constant.data() + 516, light.pos, 12);
  std::memcpy(constant.data() + 528, light.col.data(), 16);
  const int32_t one = 1;
  std::memcpy(constant.data() + 896, &one, 4);
  Gpu::BufferPtr buffer;
  Media::ConstantBufferCommon::create(buffer, constant.data(), constant.size());

  Media::ResourceBuffer lit(kSize, kSize);
  // All ten slots receive a view, and the normals then take slot 0. The single light has type 1
  // and is expected unshadowed, so what slots 2 to 9 hold should not show.
  std::vector<Gpu::ShaderResourceView*> views(10, depth.getShaderResourceView());
  views[0] = normals.getShaderResourceView();
  drawLighting(lit, buffer.get(), views);

  // The shine of 0.5 is the w component written above, and the shadow factor is 1. Both pixels
  // must match a normal of (0, 0, -1), the one lightReference() assumes.
  const Pixel expected = lightReference(light, 0.5f, 1);
  const std::vector<Pixel> out = readPixels(lit.texture.get());
  Draw3D::expectPixelNear(out[0], expected, kTolerance, "zero normal");
  Draw3D::expectPixelNear(out[1], expected, kTolerance, "NaN normal");
}

// Compares the reflected layouts with the byte offsets that the tests write by hand. A changed
// member in a shader fails here by name instead of only giving wrong pixels elsewhere.
TEST_F(Draw3DTest, ConstantLayoutsAreWhereTheDrawingCodeWritesThem) {
  auto reflect = [](const char* name) {
    const Media::EmbeddedShaders::Entry* entry = Media::EmbeddedShaders::find(name);
    EXPECT_NE(entry, nullptr) << name;
    return Media::ShaderCompile::getShaderReflection(entry->code, entry->size);
  };
  const Gpu::ShaderReflection lighting = reflect("lighting");
  const Gpu::ConstantBufferInfo* light = lighting.constantBuffer("Constant");
  ASSERT_NE(light, nullptr);
  EXPECT_EQ(light->size, 912u);
  const struct {
    const char* name;
    uint32_t offset, size;
  } lightVariables[] = {{"projection", 0, 512}, {"source", 512, 8 * 48}, {"lightNum", 896, 4}, {"ambient", 900, 12}};
  for (const auto& v : lightVariables) {
    const Gpu::ShaderVariable* variable = light->variable(v.name);
    ASSERT_NE(variable, nullptr) << v.name;
    EXPECT_EQ(variable->startOffset, v.offset) << v.name;
    EXPECT_EQ(variable->size, v.size) << v.name;
  }
  // These shaders share the block that setDrawConstant() fills. alpha and blend end at 72, the
  // matrix starts on the next multiple of 16, which is 80, and ends at 144; shine ends at 148 and
  // the size rounds up to 160.
  for (const char* shader : {"drawTextureDepthNormal", "drawColorDepthNormalVS", "drawTextureVS"}) {
    const Gpu::ShaderReflection reflection = reflect(shader);
    const Gpu::ConstantBufferInfo* draw = reflection.constantBuffer("Constant");
    ASSERT_NE(draw, nullptr) << shader;
    EXPECT_EQ(draw->size, 160u) << shader;
    const struct {
      const char* name;
      uint32_t offset;
    } drawVariables[] = {{"projection", 0}, {"alpha", 64}, {"blend", 68}, {"normalWorld", 80}, {"shine", 144}};
    for (const auto& v : drawVariables) {
      const Gpu::ShaderVariable* variable = draw->variable(v.name);
      ASSERT_NE(variable, nullptr) << shader << " " << v.name;
      EXPECT_EQ(variable->startOffset, v.offset) << shader << " " << v.name;
    }
  }
}

// ---- depth of field ----

TEST_F(Draw3DTest, FocusRadiusFromTheNearerDepth) {
  // The three inputs stand for the opaque depth, the transparent depth and the transparent colour,
  // of which only alpha is filled in here.
  Media::ResourceBuffer depth(kSize, kSize, Gpu::Format::R32_FLOAT);
  Media::ResourceBuffer transparentDepth(kSize, kSize, Gpu::Format::R32_FLOAT);
  Media::ResourceBuffer transparent(kSize, kSize);
  std::vector<float> d(kSize * kSize), td(kSize * kSize, 0);
  std::vector<uint16_t> t(kSize * kSize * 4, 0);
  for (uint32_t y = 0; y < kSize; ++y) {
    for (uint32_t x = 0; x < kSize; ++x) {
      const uint32_t i = y * kSize + x;
      d[i] = x * 0.01f;  // a ramp; column 0 is background
      // Rows 8..15: a transparent layer in front, mostly opaque on even columns.
      if (y >= 8 && y < 16) {
        // The layer is 0.05 nearer than the ramp. Alpha 0.75 on even columns is enough to set the
        // focus depth, 0.25 on odd columns is not, so neighbouring pixels take different branches.
        td[i] = x * 0.01f + 0.05f;
        t[i * 4 + 3] = GpuTest::floatToHalf(x % 2 ? 0.25f : 0.75f);
      }
    }
  }
  upload(depth, d.data(), 4);
  upload(transparentDepth, td.data(), 4);
  upload(transparent, t.data(), 8);
  Media::ResourceBuffer radius(kSize, kSize, Gpu::Format::R32_FLOAT);
  const float focus[4] = {1024, 40, 0, 0};  // focusDepth, level
  auto& constant = list().constant16;
  std::memcpy(constant.data.data(), focus, sizeof(focus));
  constant.upload();
  d3d().setRenderTarget(radius);
  bindTextures(
      {depth.getShaderResourceView(), transparentDepth.getShaderResourceView(), transparent.getShaderResourceView()});
  Gpu::Buffer* buffer = constant.buffer.get();
  context().setConstantBuffers(Gpu::ShaderStage::Pixel, 0, 1, &buffer);
  list().focusRadius.drawFunction(list().focusRadius, nullptr, nullptr);
  unbindTextures(3);

  const std::vector<float> out = readR32(radius);
  for (uint32_t i = 0; i < kSize * kSize; ++i) {
    float used = d[i];
    // The transparent depth counts only if it is nearer, and then only over empty background or
    // with alpha above 0.5.
    if (td[i] > used && (!(used > 0) || GpuTest::halfToFloat(t[i * 4 + 3]) > 0.5f)) used = td[i];
    // 65 marks background. Real surfaces are capped at 64, so the two remain distinct, which
    // BlurReference relies on.
    float expected = 65;
    if (used > 0) {
      // Depth is turned back into a distance. Depth 0.05 gives 1024, exactly in focus, so radius
      // 0; depth 0.1 gives 512 and |512 - 1024| / 512 * 40 = 40.
      const float distance = 51.2f / used;
      expected = std::min(std::fabs((distance - focus[0]) / distance) * focus[1], 64.0f);
    }
    // The tolerance grows with the expected radius, as float error does, but never falls below
    // 1e-4.
    EXPECT_NEAR(out[i], expected, 1e-4f * std::max(1.0f, expected)) << "pixel " << i % kSize << "," << i / kSize;
    EXPECT_LE(out[i], 65);
  }
  EXPECT_EQ(out[0], 65);
  EXPECT_EQ(out[3 * kSize + 31], 64);  // far from the focus: capped
}

// Computes the blur on the CPU. It keeps references only, so both vectors must outlive it, and
// later changes to them are seen.
struct BlurReference {
  const std::vector<Pixel>& image;
  const std::vector<float>& radius;
  int size;

  Pixel at(int x, int y) const {
    x = std::clamp(x, 0, size - 1);
    y = std::clamp(y, 0, size - 1);
    return image[y * size + x];
  }
  // Bilinear, clamped to the edge (sampler entry 1), at a position in pixels.
  Pixel sample(float px, float py) const {
    const float tx = px - 0.5f, ty = py - 0.5f;
    const int x0 = static_cast<int>(std::floor(tx)), y0 = static_cast<int>(std::floor(ty));
    const float fx = tx - x0, fy = ty - y0;
    Pixel out;
    for (int k = 0; k < 4; ++k) {
      out[k] = (at(x0, y0)[k] * (1 - fx) + at(x0 + 1, y0)[k] * fx) * (1 - fy) +
               (at(x0, y0 + 1)[k] * (1 - fx) + at(x0 + 1, y0 + 1)[k] * fx) * fy;
    }
    return out;
  }
  // The gather of one pixel; total receives the sum of the weights.
  Pixel blur(int x, int y, float& total) const {
    const float cx = x + 0.5f, cy = y + 0.5f;
    const Pixel centre = sample(cx, cy);
    const float r = radius[y * size + x];
    total = 1;
    // Such a pixel is sharp and is returned unchanged. The comparison is strict, so a radius of
    // exactly 1.05 already gathers, with n = 2.
    if (r < 1.05f) return centre;
    // The pixel is gathered from n x n taps: radius 3 gives n = 3, 6.5 gives 4, 12 gives 7, and
    // the number stops at 16 for large radii.
    const int n = std::clamp(static_cast<int>(r * 0.5f + 1.5f), 1, 16);
    // Radii reach at most 65, so a pixel with r <= 64 accepts the colour of every tap. A
    // background pixel (65) accepts only surfaces, and its background taps count with the centre
    // colour instead.
    const float threshold = r <= 64 ? 66 : 64;
    // Distances are measured in taps, not pixels. Radius 3 has a spacing of 1 and offsets -1, 0
    // and 1.
    const float half = n * 0.5f, middle = (n - 1) * 0.5f, spacing = r / n;
    Pixel sum = Draw3D::scaled(centre, half);
    total = half;
    for (int j = 0; j < n; ++j) {
      for (int i = 0; i < n; ++i) {
        const float tx = i - middle, ty = j - middle;
        const float px = cx + tx * spacing, py = cy + ty * spacing;
        const int rx = std::clamp(static_cast<int>(std::floor(px)), 0, size - 1);
        const int ry = std::clamp(static_cast<int>(std::floor(py)), 0, size - 1);
        const float rt = radius[ry * size + rx];
        // The weight falls to 0 at n / 2 taps from the centre and is negative beyond, in the
        // corners of larger grids: for n = 16 the corner lies at 10.6 and gets 8 - 10.6 = -2.6.
        // Multiplying by the smaller radius keeps sharp neighbours from spreading into a blurred
        // pixel.
        const float weight = (half - std::sqrt(tx * tx + ty * ty)) * std::min(r, rt);
        const Pixel c = rt <= threshold ? sample(px, py) : centre;
        for (int k = 0; k < 4; ++k) sum[k] += c[k] * weight;
        total += weight;
      }
    }
    // Negative weights can outweigh the others. Dividing by such a sum would give a meaningless
    // colour, so the centre is used.
    return total > 0 ? Draw3D::scaled(sum, 1 / total) : centre;
  }
};

TEST_F(Draw3DTest, FocusBlurGathersByRadius) {
  constexpr uint32_t kBlurSize = 64;
  std::vector<Pixel> image(kBlurSize * kBlurSize);
  std::vector<float> radius(kBlurSize * kBlurSize);
  for (uint32_t y = 0; y < kBlurSize; ++y) {
    for (uint32_t x = 0; x < kBlurSize; ++x) {
      image[y * kBlurSize + x] = {x / 64.0f, y / 64.0f, 0.5f, 1};
      // Bands of radius: sharp, the limit, small, medium, background, large.
      const float bands[] = {0.5f, 1.05f, 3, 6.5f, 65, 12};
      // Bands are 4 pixels wide and shift by one every 8 rows, so pixels of very different radius
      // lie within each other's reach.
      radius[y * kBlurSize + x] = bands[(x / 4 + y / 8) % 6];
    }
  }
  // A large radius whose near taps see almost no blur while the taps beyond the ring of weight 0
  // do: the weights sum to less than 0 there, and the pixel keeps its own colour.
  const int cx = 32, cy = 32;
  for (uint32_t y = 0; y < kBlurSize; ++y) {
    for (uint32_t x = 0; x < kBlurSize; ++x) {
      const float dx = static_cast<float>(static_cast<int>(x) - cx), dy = static_cast<float>(static_cast<int>(y) - cy);
      const float distance = std::sqrt(dx * dx + dy * dy);
      // With radius 40 there are 16 taps, 2.5 pixels apart, and the weight is 0 at 8 * 2.5 = 20
      // pixels. Inside that ring the radius is almost 0 and adds nearly nothing; outside it is 40
      // and adds only negative weights. The farthest tap is about 26.5 pixels away, within the
      // limit of 27.
      if (distance < 27) radius[y * kBlurSize + x] = distance < 20 ? 0.0001f : 40;
    }
  }
  // The loop above gave the centre a tiny radius as well. It needs 40, or it would count as sharp
  // and skip the gather altogether.
  radius[cy * kBlurSize + cx] = 40;
  const BlurReference reference{image, radius, static_cast<int>(kBlurSize)};
  float centreTotal = 0;
  reference.blur(cx, cy, centreTotal);
  // Confirms that the constructed radii really reach the fallback. Otherwise the last check of
  // this test would prove nothing about it.
  ASSERT_LE(centreTotal, 0) << "the fixture should make the weights sum to 0 or less";

  std::unique_ptr<Media::ResourceBuffer> source = GpuTest::makeImage(kBlurSize, kBlurSize, image);
  Media::ResourceBuffer blur(kBlurSize, kBlurSize, Gpu::Format::R32_FLOAT);
  upload(blur, radius.data(), 4);
  Media::ResourceBuffer out(kBlurSize, kBlurSize);
  d3d().setRenderTarget(out);
  // Entry 1 clamps to the edge and filters linearly, as sample() does; another sampler would
  // differ wherever taps leave the image or fall between pixels.
  bindSampler(1);
  bindTextures({source->getShaderResourceView(), blur.getShaderResourceView()});
  list().focusBlur.drawFunction(list().focusBlur, nullptr, nullptr);
  unbindTextures(2);

  const std::vector<Pixel> result = readPixels(out.texture.get());
  for (int y = 0; y < static_cast<int>(kBlurSize); ++y) {
    for (int x = 0; x < static_cast<int>(kBlurSize); ++x) {
      float total = 0;
      const Pixel expected = reference.blur(x, y, total);
      Draw3D::expectPixelNear(result[y * kBlurSize + x], expected, kTolerance,
                              "pixel " + std::to_string(x) + "," + std::to_string(y) + " radius " +
                                  std::to_string(radius[y * kBlurSize + x]));
      if (HasFailure()) return;
    }
  }
  Draw3D::expectPixelNear(result[cy * kBlurSize + cx], image[cy * kBlurSize + cx], kTolerance, "centre kept");
}

}  // namespace
