// A real OBJ model with its MTL library and a PNG texture: loaded from files, then drawn mesh by
// mesh through the vertex lists with the lit pair and a perspective.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "effect/MediaFileProbe.h"
#include "foundation/Text.h"
#include "graphics/ImageBuffer.h"
#include "graphics/ImageService.h"
#include "graphics/ModelLoaderObj.h"
#include "tests/graphics/gpu/Draw3DSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using Draw3D::Pixel;
namespace Gpu = Platform::Gpu;
constexpr uint32_t kSize = 64;
constexpr float kFocal = 1024;

class PngProbe : public Effect::MediaFileProbe {
 public:
  bool opensAsSvg(const std::wstring&) override { return false; }
  bool loadsAsModel(const std::wstring& path) override { return Media::loadModelFile(path, false) != nullptr; }
  bool hasVideoReader(const std::wstring& extension) override { return extension == L"png"; }
  bool hasAudioReader(const std::wstring&) override { return false; }
  std::optional<MediaInfo> openVideo(const std::wstring&) override { return std::nullopt; }
  std::optional<MediaInfo> openAudio(const std::wstring&) override { return std::nullopt; }
};

// The scene's perspective for a kSize square frame: one unit one pixel on the plane z = 0, the
// eye kFocal in front of it.
System::Matrix4 scenePerspective() {
  System::Matrix4 view = System::Matrix4::identity();
  view.m[3][2] = kFocal;
  System::Matrix4 projection;
  projection.m = {
      {{2 * kFocal / kSize, 0, 0, 0}, {0, -2 * kFocal / kSize, 0, 0}, {0, 0, 0, 1}, {0, 0, kFocal / 20, 0}}};
  return view * projection;
}

// The render context's part in drawing a model: textures through the image service, each mesh
// with the lit pair into the frame, scaled by the mesh's scale.
class TestModelContext : public Media::ModelDrawContext {
 public:
  explicit TestModelContext(Gpu::DeviceContext& context) : context_(context) {}

  std::shared_ptr<Media::ResourceBuffer> getTexture(const std::wstring& path) override {
    requested.push_back(path);
    const std::shared_ptr<Media::ImageBuffer> image = images_.loadFromFile(path);
    if (!image) return nullptr;
    auto buffer = std::make_shared<Media::ResourceBuffer>(0, 0);
    buffer->uploadImage(*image);
    return buffer;
  }

  void drawMesh(const std::shared_ptr<Media::VertexList>& list, Media::ResourceBuffer* image,
                Gpu::SamplerState* sampler, const std::array<float, 3>& scale, float alpha) override {
    meshes.push_back({image != nullptr, sampler, scale, alpha});
    System::Matrix4 world = System::Matrix4::identity();
    for (int i = 0; i < 3; ++i) world.m[i][i] = scale[i];
    setConstant(world * scenePerspective(), alpha);
    if (image) {
      Gpu::ShaderResourceView* view = image->getShaderResourceView();
      context_.setShaderResources(Gpu::ShaderStage::Pixel, 0, 1, &view);
      context_.setSamplers(Gpu::ShaderStage::Pixel, 0, 1, &sampler);
    }
    list->bindLitPipeline();
    list->drawWithNormals();
  }

  void finishModel() override { ++finished; }

  struct Drawn {
    bool textured;
    Gpu::SamplerState* sampler;
    std::array<float, 3> scale;
    float alpha;
  };
  std::vector<Drawn> meshes;
  std::vector<std::wstring> requested;
  int finished = 0;
  std::function<void(const System::Matrix4&, float)> setConstant;

 private:
  Gpu::DeviceContext& context_;
  Media::ImageService images_;
};

class ModelDrawTest : public Draw3D::Draw3DFixture {
 protected:
  void SetUp() override {
    Draw3DFixture::SetUp();
    Effect::MediaFileProbe::install(&probe_);
    folder_ = TestSupport::makeScratchFolder("model-draw");
    // A 4 x 4 orange texture.
    std::vector<uint8_t> pixels(4 * 4 * 4);
    for (size_t i = 0; i < 16; ++i) {
      pixels[i * 4 + 0] = 255;
      pixels[i * 4 + 1] = 128;
      pixels[i * 4 + 2] = 0;
      pixels[i * 4 + 3] = 255;
    }
    Media::ImageService().saveToFile((folder_ / "skin.png").wstring(), pixels.data(), 4, 4, 16,
                                     Media::ImageService::PixelFormat::RGBA32,
                                     Media::ImageService::ContainerFormat::Png);
    // Two quads side by side, as one face each: the left one textured, the right one of its Kd
    // colour only. File y points up.
    std::ofstream(folder_ / "pair.obj") << "# two materials\n"
                                           "mtllib pair.mtl\n"
                                           "v -0.25 0.1 0\nv -0.05 0.1 0\nv -0.05 -0.1 0\nv -0.25 -0.1 0\n"
                                           "v 0.05 0.1 0\nv 0.25 0.1 0\nv 0.25 -0.1 0\nv 0.05 -0.1 0\n"
                                           "vt 0 1\nvt 1 1\nvt 1 0\nvt 0 0\n"
                                           "vn 0 0 -1\n"
                                           "g left\nusemtl skin\nf 1/1/1 2/2/1 3/3/1 4/4/1\n"
                                           "g right\nusemtl paint\nf 5//1 6//1 7//1 8//1\n";
    std::ofstream(folder_ / "pair.mtl") << "newmtl skin\nKd 1 1 1\nmap_Kd skin.png\n"
                                           "newmtl paint\nKd 0 0.5 1\nd 0.75\n";
  }
  void TearDown() override {
    Effect::MediaFileProbe::install(nullptr);
    Draw3DFixture::TearDown();
  }

  std::wstring path(const char* name) const { return (folder_ / name).wstring(); }

  PngProbe probe_;
  std::filesystem::path folder_;
};

TEST_F(ModelDrawTest, TheMeshesOfAFileKeepTheirMaterials) {
  const std::shared_ptr<Media::ModelBuffer> model = Media::loadModelFile(path("pair.obj"), false);
  ASSERT_NE(model, nullptr);
  ASSERT_EQ(model->meshes.size(), 2u);
  const Media::ModelBuffer::Mesh& left = model->meshes[0];
  const Media::ModelBuffer::Mesh& right = model->meshes[1];
  EXPECT_EQ(left.texturePath, path("skin.png"));
  EXPECT_TRUE(right.texturePath.empty());
  EXPECT_EQ(left.color, (std::array<float, 4>{1, 1, 1, 1}));
  EXPECT_EQ(right.color, (std::array<float, 4>{0, 0.5f, 1, 0.75f}));
  EXPECT_EQ(left.scale, (std::array<float, 3>{100, 100, 100}));
  Gpu::SamplerState* wrapping = (*Media::BuiltinShaders::get().samplers)[2].createResource();
  EXPECT_EQ(left.sampler, wrapping);
  EXPECT_EQ(right.sampler, wrapping);
  // The face of four corners is the fan (1, 2, 3), (1, 3, 4), y negated.
  ASSERT_EQ(left.vertices.size(), 6u);
  const float xs[6] = {-0.25f, -0.05f, -0.05f, -0.25f, -0.05f, -0.25f};
  const float ys[6] = {-0.1f, -0.1f, 0.1f, -0.1f, 0.1f, 0.1f};
  for (int i = 0; i < 6; ++i) {
    EXPECT_FLOAT_EQ(left.vertices[i].x, xs[i]) << i;
    EXPECT_FLOAT_EQ(left.vertices[i].y, ys[i]) << i;
  }
  EXPECT_EQ(left.vertices[2].u, 1);
  EXPECT_EQ(left.vertices[2].v, 0);
  EXPECT_EQ(left.vertices[0].nz, -1);

  // Mirrored: the triangles reversed, z, the normals' z and v mirrored.
  const auto mirrored = Media::loadModelFile(path("pair.obj"), true);
  ASSERT_NE(mirrored, nullptr);
  const auto& m = mirrored->meshes[0].vertices;
  EXPECT_FLOAT_EQ(m[5].x, xs[0]);
  EXPECT_EQ(m[5].v, 0);
  EXPECT_EQ(m[5].nz, 1);
  EXPECT_EQ(m[3].v, 1);  // the third corner, (1, 0) in the file

  // Only ".obj" files load; a file that does not load gives no model and is no model object.
  EXPECT_TRUE(Media::isModelFile(L"/a/B.OBJ"));
  EXPECT_FALSE(Media::isModelFile(path("pair.mtl")));
  EXPECT_EQ(Media::loadModelFile(path("pair.mtl"), false), nullptr);
  EXPECT_EQ(Media::loadModelFile(path("missing.obj"), false), nullptr);
  std::ofstream(folder_ / "bad.obj") << "v 0 0 0\nf 1 1 1\n";
  EXPECT_EQ(Media::loadModelFile(path("bad.obj"), false), nullptr);
  EXPECT_FALSE(probe_.loadsAsModel(path("bad.obj")));
  EXPECT_TRUE(probe_.loadsAsModel(path("pair.obj")));
}

TEST_F(ModelDrawTest, MeshesDrawWithTheirTextureOrColour) {
  const std::shared_ptr<Media::ModelBuffer> model = Media::loadModelFile(path("pair.obj"), false);
  ASSERT_NE(model, nullptr);
  Media::RenderBuffer frame;
  frame.createTexture2D(kSize, kSize);
  clearFrame(frame, {0, 0, 0, 1});
  bindDepthTargets(frame, true);
  setStates(0);
  TestModelContext context(this->context());
  context.setConstant = [this](const System::Matrix4& projection, float alpha) {
    setDrawConstant(projection, alpha, 0, System::Matrix4::identity(), 0.5f);
  };
  model->buildVertexLists(context);
  // The translucent mesh went into the transparent layer.
  list().resolveTransparent.drawFunction(list().resolveTransparent,
                                         (*Media::BuiltinShaders::get().blends)[0].createResource(), nullptr);

  ASSERT_EQ(context.meshes.size(), 2u);
  EXPECT_TRUE(context.meshes[0].textured);
  EXPECT_FALSE(context.meshes[1].textured);
  EXPECT_EQ(context.meshes[1].alpha, 0.75f);
  EXPECT_EQ(context.meshes[0].scale, (std::array<float, 3>{100, 100, 100}));
  EXPECT_EQ(context.requested, std::vector<std::wstring>{path("skin.png")});
  EXPECT_EQ(context.finished, 1);

  // The left quad covers pixels 7 .. 26 across and 22 .. 41 down; the right one 37 .. 56.
  const std::vector<Pixel> out = readPixels(frame.texture.get());
  Draw3D::expectPixelNear(out[32 * kSize + 16], {1, 128 / 255.0f, 0, 1}, 2e-3f, "the texture");
  // Kd (0, 0.5, 1) at alpha 0.75 from the list and again from the mesh's alpha factor: 0.5625.
  const float a = 0.75f * 0.75f;
  Draw3D::expectPixelNear(out[32 * kSize + 48], Draw3D::over({0, 0.5f * a, a, a}, {0, 0, 0, 1}), 2e-3f,
                          "the Kd colour");
  Draw3D::expectPixelNear(out[32 * kSize + 32], {0, 0, 0, 1}, 0, "between the quads");
  Draw3D::expectPixelNear(out[10 * kSize + 16], {0, 0, 0, 1}, 0, "above them");
  // The textured quad is opaque: its depth and normal are kept (z = 0 lies at 51.2 / 1024).
  const std::vector<float> depth = readFloats(frame.getDepthBuffer().texture.get());
  EXPECT_NEAR(depth[32 * kSize + 16], 0.05f, 1e-6f);
  const std::vector<Pixel> normals = readPixels(frame.getFloatBuffer().texture.get());
  Draw3D::expectPixelNear(normals[32 * kSize + 16], {0, 0, -1, 0.5f}, 2e-3f, "the normal");
}

}  // namespace
