/*
 * Draws small vertex lists on the GPU device and checks both ends of the draw: the pixels read
 * back from a 32 x 32 frame, and the vertices left in the shared strip buffers of the shader list.
 * A list is filled, a shader pair is bound through it or by hand, and the list is drawn. The strip
 * buffers outlive a draw, so a strip has to be read before the next single quad replaces it.
 * Appending and the shared centred quad are checked on the vertex data alone, the binders by the
 * shaders they leave bound.
 */
#include "graphics/VertexList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <typeinfo>

#include "tests/graphics/gpu/Draw3DSupport.h"

namespace {

using Draw3D::Pixel;
namespace Gpu = Platform::Gpu;

class VertexListTest : public Draw3D::Draw3DFixture {
 protected:
  // The strip the last single-quad draw wrote into a shared buffer, as floats per vertex.
  template <size_t Floats>
  std::vector<std::array<float, Floats>> strip(const Media::VertexBufferCommon& quad) {
    // One quad is four vertices, so seven floats each make 112 bytes and ten make 160. The size
    // check catches a wrong Floats as well as a buffer holding another layout.
    std::vector<std::array<float, Floats>> out(4);
    EXPECT_EQ(quad.cpuData.size(), sizeof(float) * Floats * 4);
    std::memcpy(out.data(), quad.cpuData.data(), quad.cpuData.size());
    return out;
  }

  // Draws the coloured list flat over a cleared 32 x 32 frame (pixel coordinates).
  std::vector<Pixel> drawFlat(Media::VertexList& vertices) {
    Media::RenderBuffer frame;
    frame.createTexture2D(32, 32);
    clearFrame(frame, {0, 0, 0, 0});
    d3d().setRenderTarget(frame);
    setStates(0);
    setDrawConstant(Draw3D::pixelProjection(32, 32));
    // The list picks the pair for its vertex type, so it must bind before it draws. The result
    // runs row by row: the pixel at (x, y) is entry y * 32 + x.
    vertices.bindFlatPipeline();
    vertices.draw();
    return readPixels(frame.texture.get());
  }
};

const Pixel kRed = {1, 0, 0, 1};

TEST_F(VertexListTest, QuadListsDrawOneQuadThroughTheSharedStripAndMoreFromATemporaryBuffer) {
  // Exactly four vertices: the shared strip in the order Q0, Q1, Q3, Q2.
  auto one = std::make_shared<Media::VertexListQuadPosColor>();
  // The corners run clockwise from the top left: Q0 (0, 0), Q1 (16, 0), Q2 (16, 8), Q3 (0, 8). A
  // strip joins each vertex to the two before it, so the last two change places to cover the
  // rectangle.
  Draw3D::Draw3DFixture::addRect(one->vertices, 0, 0, 16, 8, 0.5f, kRed);
  std::vector<Pixel> out = drawFlat(*one);
  const auto written = strip<7>(list().quadBuffer);
  EXPECT_EQ(written[0][0], 0);
  EXPECT_EQ(written[1][0], 16);
  EXPECT_EQ(written[2][0], 0);  // Q3
  EXPECT_EQ(written[2][1], 8);
  EXPECT_EQ(written[3][0], 16);  // Q2
  EXPECT_EQ(written[3][1], 8);
  EXPECT_EQ(out[4 * 32 + 8], kRed);
  EXPECT_EQ(out[4 * 32 + 20], (Pixel{0, 0, 0, 0}));
  const Gpu::Buffer* shared = list().quadBuffer.buffer.get();
  ASSERT_NE(shared, nullptr);

  // Five vertices: one whole quad (six vertices) from a buffer of its own; the fifth is ignored
  // and the shared strip is left as it was.
  auto five = std::make_shared<Media::VertexListQuadPosColor>();
  Draw3D::Draw3DFixture::addRect(five->vertices, 16, 16, 32, 32, 0.5f, kRed);
  // The odd vertex is green and sits at (0, 0), away from the red square, so the pixel at (4, 4)
  // tells whether it was left out.
  five->vertices.push_back({0, 0, 0.5f, 0, 1, 0, 1});
  out = drawFlat(*five);
  EXPECT_EQ(out[20 * 32 + 20], kRed);
  EXPECT_EQ(out[4 * 32 + 4], (Pixel{0, 0, 0, 0}));
  EXPECT_EQ(list().quadBuffer.buffer.get(), shared);
  // Q1 of the first quad still has x = 16; the five-vertex list would have left its own 32 here.
  EXPECT_EQ(strip<7>(list().quadBuffer)[1][0], 16);

  // A triangle list draws whole triangles in order.
  auto triangles = std::make_shared<Media::VertexListTrianglePosColor>();
  // The first three vertices cover the half with x + y < 32, so (2, 2) turns green and (30, 30)
  // stays clear. The white fourth vertex has no partners for a second triangle.
  triangles->vertices = {
      {0, 0, 0.5f, 0, 1, 0, 1}, {32, 0, 0.5f, 0, 1, 0, 1}, {0, 32, 0.5f, 0, 1, 0, 1}, {31, 31, 0.5f, 1, 1, 1, 1}};
  out = drawFlat(*triangles);
  EXPECT_EQ(out[2 * 32 + 2], (Pixel{0, 1, 0, 1}));
  EXPECT_EQ(out[30 * 32 + 30], (Pixel{0, 0, 0, 0}));

  // Lists of fewer vertices than one primitive (an empty one too) draw nothing and ask the device
  // for no buffer.
  auto short_ = std::make_shared<Media::VertexListTrianglePosColor>();
  short_->vertices.resize(2);
  out = drawFlat(*short_);
  EXPECT_EQ(out[2 * 32 + 2], (Pixel{0, 0, 0, 0}));
  auto shortQuads = std::make_shared<Media::VertexListQuadPosColor>();
  shortQuads->vertices.resize(3);
  EXPECT_EQ(drawFlat(*shortQuads)[2 * 32 + 2], (Pixel{0, 0, 0, 0}));
  EXPECT_EQ(drawFlat(*std::make_shared<Media::VertexListQuadPosColor>())[2 * 32 + 2], (Pixel{0, 0, 0, 0}));
}

TEST_F(VertexListTest, TheSharedQuadIsCentredWithTheTextureFromTheTopLeft) {
  const std::shared_ptr<Media::VertexListQuadPosUv> quad = Media::VertexListQuadPosUv::setSharedQuad(100, 50);
  const Media::VertexList& shared = *quad;
  EXPECT_EQ(typeid(shared), typeid(Media::VertexListQuadPosUvCommon));
  // The same size gives the same object, not an equal copy, so a change to its vertices reaches
  // every holder.
  EXPECT_EQ(Media::VertexListQuadPosUv::setSharedQuad(100, 50), quad);
  ASSERT_EQ(quad->vertices.size(), 4u);
  // 100 x 50 reaches 50 and 25 to each side of the origin. Comparing bytes also demands a record
  // of exactly seven floats without padding.
  const float expected[4][7] = {
      {-50, -25, 0, 0, 0, 1, 0}, {50, -25, 0, 1, 0, 1, 0}, {50, 25, 0, 1, 1, 1, 0}, {-50, 25, 0, 0, 1, 1, 0}};
  EXPECT_EQ(std::memcmp(quad->vertices.data(), expected, sizeof(expected)), 0);
  // Its empty copies are plain textured quad lists.
  const auto empty = quad->createEmpty();
  const Media::VertexList& emptied = *empty;
  EXPECT_EQ(typeid(emptied), typeid(Media::VertexListQuadPosUv));
  EXPECT_TRUE(empty->isEmpty());
  const auto triangles = std::make_shared<Media::VertexListTrianglePosColorNorm>()->createEmpty();
  const Media::VertexList& emptiedTriangles = *triangles;
  EXPECT_EQ(typeid(emptiedTriangles), typeid(Media::VertexListTrianglePosColorNorm));
}

// The strip order shows which diagonal splits the quad: 0, 1, 3, 2 makes the triangles (0, 1, 3)
// and (1, 3, 2), split along Q1-Q3, while 1, 2, 0, 3 makes (1, 2, 0) and (2, 0, 3), split along
// Q0-Q2.
struct NormalCase {
  const char* name;
  float q[4][3];    // the quad's corners
  int order[4];     // the corners in the strip, by number
  float normal[3];  // NaN: not a number
};

TEST_F(VertexListTest, QuadsWithoutNormalsGetTheirFaceNormal) {
  const float nan = std::nanf("");
  // The finite normals point along (Q3 - Q0) x (Q1 - Q0). For the tilted quad that is (0, 8, 0) x
  // (8, 0, 8) = (64, 0, -64), of length 90.5, which scales to 0.7071. Collinear corners give a
  // zero product, and the normal stays zero. In the last case the product is 8e30 long; its square
  // passes the float limit near 3.4e38, and all three components are expected as NaN.
  const NormalCase cases[] = {
      // Clockwise on screen (y down): the normal faces the viewer (-z).
      {"flat square", {{0, 0, 0}, {8, 0, 0}, {8, 8, 0}, {0, 8, 0}}, {0, 1, 3, 2}, {0, 0, -1}},
      {"tilted", {{0, 0, 0}, {8, 0, 8}, {8, 8, 8}, {0, 8, 0}}, {0, 1, 3, 2}, {0.70710677f, 0, -0.70710677f}},
      // Q2 lies across the diagonal Q1-Q3: split along Q0-Q2, starting at Q1.
      {"folded", {{0, 0, 0}, {32, 0, 0}, {8, 8, 0}, {0, 32, 0}}, {1, 2, 0, 3}, {0, 0, -1}},
      {"collinear", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}}, {0, 1, 3, 2}, {0, 0, 0}},
      {"squared length past the float range",
       {{0, 0, 0}, {1e30f, 0, 0}, {8, 8, 0}, {0, 8, 0}},
       {0, 1, 3, 2},
       {nan, nan, nan}},
  };
  for (const NormalCase& c : cases) {
    auto quad = std::make_shared<Media::VertexListQuadPosUv>();
    // u carries the corner number as 0, 0.25, 0.5 or 0.75, which floats hold exactly, so the strip
    // reveals where each corner went.
    for (int i = 0; i < 4; ++i) quad->vertices.push_back({c.q[i][0], c.q[i][1], c.q[i][2], 0.25f * i, 0.5f, 0.75f, 3});
    quad->bindFlatPipeline();
    quad->drawWithNormals();
    const auto written = strip<10>(list().quadWideBuffer);
    for (int k = 0; k < 4; ++k) {
      const int corner = c.order[k];
      EXPECT_EQ(written[k][0], c.q[corner][0]) << c.name << " vertex " << k;
      EXPECT_EQ(written[k][6], 0.25f * corner) << c.name << " vertex " << k;
      EXPECT_EQ(written[k][9], 3) << c.name;
      for (int a = 0; a < 3; ++a) {
        // NaN equals no number, itself included, so a comparison with a tolerance could not accept
        // it.
        if (std::isnan(c.normal[a])) {
          EXPECT_TRUE(std::isnan(written[k][3 + a])) << c.name;
        } else {
          EXPECT_NEAR(written[k][3 + a], c.normal[a], 1e-6f) << c.name << " axis " << a;
        }
      }
    }
  }
}

TEST_F(VertexListTest, FoldedQuadsAreSplitAlongTheOtherDiagonal) {
  // Drawn with the flat pair from the 40-byte vertices: the split decides which pixels are covered.
  auto quad = std::make_shared<Media::VertexListQuadPosColor>();
  // Q2 at (8, 8) falls short of the line x + y = 32 from Q1 to Q3, on the same side as Q0. A split
  // along that line would fill the notch beyond Q2, where pixel (13, 13) lies.
  quad->vertices = {
      {0, 0, 0.5f, 1, 0, 0, 1}, {32, 0, 0.5f, 1, 0, 0, 1}, {8, 8, 0.5f, 1, 0, 0, 1}, {0, 32, 0.5f, 1, 0, 0, 1}};
  auto twice = std::make_shared<Media::VertexListQuadPosColor>();
  twice->vertices = quad->vertices;
  twice->vertices.insert(twice->vertices.end(), quad->vertices.begin(), quad->vertices.end());
  for (Media::VertexList* vertices :
       {static_cast<Media::VertexList*>(quad.get()), static_cast<Media::VertexList*>(twice.get())}) {
    Media::RenderBuffer frame;
    frame.createTexture2D(32, 32);
    clearFrame(frame, {0, 0, 0, 0});
    d3d().setRenderTarget(frame);
    setStates(4);
    setDrawConstant(Draw3D::pixelProjection(32, 32));
    // A pair that reads the 40-byte layout and draws the vertex colour.
    Media::VertexShader vs;
    // The shader maps pixels to clip space itself, x = 0 to -1 and x = 32 to 1 with y turned over,
    // so coverage does not depend on the draw constant.
    compileVertexShader(vs,
                        "struct Output { float4 position : SV_Position; float4 color : COLOR; };\n"
                        "Output main(float4 position : POSITION, float4 normal : NORMAL, float4 color : COLOR) {\n"
                        "  Output o; o.position = float4(position.x / 16 - 1, 1 - position.y / 16, 0.5, 1);\n"
                        "  o.color = color; return o;\n"
                        "}\n");
    bindPair(vs, list().drawColor);
    vertices->drawWithNormals();
    const std::vector<Pixel> out = readPixels(frame.texture.get());
    EXPECT_EQ(out[1 * 32 + 5], kRed);                   // inside (Q1, Q2, Q0)
    EXPECT_EQ(out[13 * 32 + 13], (Pixel{0, 0, 0, 0}));  // inside (Q1, Q3, Q2): only the usual split covers it
    EXPECT_EQ(out[20 * 32 + 2], kRed);                  // inside (Q0, Q2, Q3)
  }
}

TEST_F(VertexListTest, AppendingTransformsPositionsAndNormalsAndScalesAlpha) {
  System::Matrix4 move = System::Matrix4::identity();
  // Points are row vectors: the last row translates, and the fourth column feeds w.
  move.m[3] = {10, 20, 30, 1};
  System::Matrix4 perspective = System::Matrix4::identity();
  perspective.m[2][3] = 1;  // w = z + 1
  struct Case {
    const char* name;
    System::Matrix4 matrix;
    float alpha;
    float expected[3];  // the position of (1, 2, 3)
  } cases[] = {{"identity", System::Matrix4::identity(), 0.5f, {1, 2, 3}},
               {"translation", move, 1, {11, 22, 33}},
               {"perspective", perspective, 0.25f, {0.25f, 0.5f, 0.75f}}};
  // In the perspective case z = 3 gives w = 4, hence (1, 2, 3) / 4 = (0.25, 0.5, 0.75).
  for (const Case& c : cases) {
    auto source = std::make_shared<Media::VertexListTrianglePosUvNorm>();
    source->vertices.push_back({1, 2, 3, 0, 0, 1, 0.25f, 0.75f, 0.8f, 5});
    auto target = std::make_shared<Media::VertexListTrianglePosUvNorm>();
    target->vertices.push_back({9, 9, 9, 0, 0, 1, 0, 0, 1, 0});
    target->appendTransformed(*source, c.matrix, c.alpha);
    ASSERT_EQ(target->vertices.size(), 2u) << c.name;
    const Media::XYZ_UV_NORM& v = target->vertices[1];
    EXPECT_FLOAT_EQ(v.x, c.expected[0]) << c.name;
    EXPECT_FLOAT_EQ(v.y, c.expected[1]) << c.name;
    EXPECT_FLOAT_EQ(v.z, c.expected[2]) << c.name;
    EXPECT_FLOAT_EQ(v.alpha, 0.8f * c.alpha) << c.name;
    EXPECT_EQ(v.u, 0.25f);
    EXPECT_EQ(v.v, 0.75f);
    EXPECT_EQ(v.extra, 5);
    // The normal is the transformed tip minus the transformed point, not normalised.
    const System::Vector4 tip = System::transform({1, 2, 4, 1}, c.matrix);
    EXPECT_FLOAT_EQ(v.nz, tip.z / tip.w - c.expected[2]) << c.name;
    EXPECT_FLOAT_EQ(v.nx, tip.x / tip.w - c.expected[0]) << c.name;
  }

  // Another record type, or an empty list, adds nothing.
  auto textured = std::make_shared<Media::VertexListQuadPosUv>();
  auto coloured = std::make_shared<Media::VertexListQuadPosColor>();
  Draw3D::Draw3DFixture::addRect(coloured->vertices, 0, 0, 1, 1, 0, kRed);
  textured->appendTransformed(*coloured, System::Matrix4::identity(), 1);
  textured->appendTransformed(*std::make_shared<Media::VertexListTrianglePosUv>(), System::Matrix4::identity(), 1);
  EXPECT_TRUE(textured->isEmpty());
  // Colours keep rgb and scale a; a list may be appended to itself.
  coloured->appendTransformed(*coloured, System::Matrix4::identity(), 0.5f);
  ASSERT_EQ(coloured->vertices.size(), 8u);
  EXPECT_EQ(coloured->vertices[5].r, 1);
  EXPECT_EQ(coloured->vertices[5].a, 0.5f);
  EXPECT_EQ(coloured->vertices[1].a, 1);
}

TEST_F(VertexListTest, BindersSetEachPairOnceThroughTheCache) {
  Shader::ShaderList& shaders = list();
  auto textured = std::make_shared<Media::VertexListQuadPosUvNorm>();
  auto coloured = std::make_shared<Media::VertexListTrianglePosColor>();
  // The same member pointers are called on both lists and have to reach the pair of each list's
  // own vertex type. For coloured vertices the single and the normal binder share one pixel
  // shader.
  struct Case {
    Media::VertexList* vertices;
    void (Media::VertexList::*bind)();
    const Media::VertexShader* vs;
    const Media::PixelShader* ps;
  } cases[] = {
      {textured.get(), &Media::VertexList::bindFlatPipeline, &shaders.drawTextureVS, &shaders.drawTexture},
      {textured.get(), &Media::VertexList::bindFlatNormalPipeline, &shaders.drawTextureVS, &shaders.drawTextureNormal},
      {textured.get(), &Media::VertexList::bindFlatSinglePipeline, &shaders.drawTextureVS, &shaders.drawTextureSingle},
      {textured.get(), &Media::VertexList::bindDepthPipeline, &shaders.drawTextureDepthVS, &shaders.drawTextureDepth},
      {textured.get(), &Media::VertexList::bindLitPipeline, &shaders.drawTextureDepthNormalVS,
       &shaders.drawTextureDepthNormal},
      {textured.get(), &Media::VertexList::bindShadowPipeline, &shaders.shadowTextureVS, &shaders.shadowTexture},
      {coloured.get(), &Media::VertexList::bindFlatPipeline, &shaders.drawColorVS, &shaders.drawColor},
      {coloured.get(), &Media::VertexList::bindFlatNormalPipeline, &shaders.drawColorVS, &shaders.drawColorNormal},
      {coloured.get(), &Media::VertexList::bindFlatSinglePipeline, &shaders.drawColorVS, &shaders.drawColorNormal},
      {coloured.get(), &Media::VertexList::bindDepthPipeline, &shaders.drawColorDepthVS, &shaders.drawColorDepth},
      {coloured.get(), &Media::VertexList::bindLitPipeline, &shaders.drawColorDepthNormalVS,
       &shaders.drawColorDepthNormal},
      {coloured.get(), &Media::VertexList::bindShadowPipeline, &shaders.shadowColorVS, &shaders.shadowColor},
  };
  for (const Case& c : cases) {
    // Neighbouring rows share shaders, so one left over from the row before could satisfy the
    // checks without this.
    d3d().clearBoundStates();
    (c.vertices->*c.bind)();
    EXPECT_EQ(d3d().bound.vertexShader, c.vs->shader.get());
    EXPECT_EQ(d3d().bound.pixelShader, c.ps->shader.get());
    // Counted after the first bind: the repeated one must add nothing.
    const uint64_t binds = context().statistics().shaderBinds;
    (c.vertices->*c.bind)();
    EXPECT_EQ(context().statistics().shaderBinds, binds);
  }
}

}  // namespace
