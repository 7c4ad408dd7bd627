/*
 * Repacks CPU vertex lists into GPU vertex buffers and draws them through the Direct3D service. A
 * caller binds the shader pair of a mode first and then calls a draw method, which converts the
 * vertex records to a layout of 28 bytes, or of 40 bytes with a normal. Four vertices go as a
 * strip into a buffer shared through the shader list; other lists become a triangle list in a
 * buffer that lives for one draw. The binders compare with the service's record of bound shaders,
 * so that record and the shared buffers are state common to all lists.
 */
#include "graphics/VertexList.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include "graphics/BuiltinShaders.h"
#include "graphics/Direct3DService.h"

namespace Media {

namespace {

// A vertex as the two drawing layouts see it: position and the last 16 bytes (texture coordinate,
// alpha and spare, or the colour), with or without a normal between them.
struct NarrowVertex {
  float p[3];
  float tail[4];
};
struct WideVertex {
  float p[3];
  float n[3];
  float tail[4];
};
// The byte copies below and the stride given to the vertex buffer rely on structs without padding:
// 3 + 4 floats make 28 bytes, 3 + 3 + 4 make 40.
static_assert(sizeof(NarrowVertex) == 28 && sizeof(WideVertex) == 40);

struct Vec3 {
  float x, y, z;
};
Vec3 operator-(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator+(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The unit vector; an infinite squared length gives NaN, a zero one (0, 0, 0).
Vec3 normalized(const Vec3& v) {
  const float lengthSquared = dot(v, v);
  // Finite components can end here too, since 1e20 squared is beyond the float range. Without this
  // branch k would become 0 and such a vector would pass for a zero one.
  if (std::isinf(lengthSquared)) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    return {nan, nan, nan};
  }
  // A face without area has a zero cross product; dividing by its length would turn the normal
  // into NaN.
  if (lengthSquared == 0) return {0, 0, 0};
  const float k = 1 / std::sqrt(lengthSquared);
  return {v.x * k, v.y * k, v.z * k};
}

// A record is taken to have a normal by its size alone, so any record of 40 bytes must have nx, ny
// and nz between position and tail.
template <typename Vertex>
constexpr bool kHasNormal = sizeof(Vertex) == 40;
template <typename Vertex>
constexpr bool kTextured = std::is_same_v<Vertex, XYZ_UV> || std::is_same_v<Vertex, XYZ_UV_NORM>;

template <typename Vertex>
Vec3 positionOf(const Vertex& v) {
  return {v.x, v.y, v.z};
}

// Takes the first 12 and the last 16 bytes, so a normal in between falls out. The tail starts at
// byte 12 of a 28-byte record and at byte 24 of a 40-byte one.
template <typename Vertex>
NarrowVertex narrow(const Vertex& v) {
  NarrowVertex out;
  std::memcpy(out.p, &v, sizeof(out.p));
  std::memcpy(out.tail, reinterpret_cast<const uint8_t*>(&v) + sizeof(Vertex) - sizeof(out.tail), sizeof(out.tail));
  return out;
}

template <typename Vertex>
WideVertex widen(const Vertex& v, const Vec3& normal) {
  WideVertex out;
  std::memcpy(out.p, &v, sizeof(out.p));
  out.n[0] = normal.x;
  out.n[1] = normal.y;
  out.n[2] = normal.z;
  std::memcpy(out.tail, reinterpret_cast<const uint8_t*>(&v) + sizeof(Vertex) - sizeof(out.tail), sizeof(out.tail));
  return out;
}

template <typename Vertex>
WideVertex stored(const Vertex& v) {
  // Keeps the copy of 40 bytes from reading past the end of a smaller record.
  static_assert(kHasNormal<Vertex>);
  WideVertex out;
  std::memcpy(&out, &v, sizeof(out));
  return out;
}

float& alphaOf(XYZ_UV& v) { return v.alpha; }
float& alphaOf(XYZ_UV_NORM& v) { return v.alpha; }
float& alphaOf(XYZ_COL& v) { return v.a; }
float& alphaOf(XYZ_COL_NORM& v) { return v.a; }

// One quad's strip written into a shared buffer: created from its CPU copy on first use,
// rewritten afterwards.
template <typename Layout>
void drawSharedQuad(VertexBufferCommon& quad, const Layout (&strip)[4]) {
  static_assert(sizeof(strip) == 4 * sizeof(Layout));
  // The copy does not grow cpuData: the buffer passed in must already have room for four vertices
  // of this very layout, which is why narrow and wide quads use separate buffers.
  std::memcpy(quad.cpuData.data(), strip, sizeof(strip));
  quad.update();
  Direct3DService::Get().drawVertexBuffer(quad);
}

// A triangle list from a buffer made for this one draw. Without a whole primitive nothing is drawn:
// the device refuses a zero-size buffer.
template <typename Layout>
void drawTemporary(const std::vector<Layout>& vertices) {
  if (vertices.empty()) return;
  VertexBufferCommon buffer;
  buffer.create(vertices.data(), static_cast<uint32_t>(vertices.size()), sizeof(Layout));
  // The vertices come three to a triangle with none shared, unlike the strips of the shared quads.
  buffer.topology = Gpu::Topology::TriangleList;
  Direct3DService::Get().drawVertexBuffer(buffer);
}

// Sets what differs from the service's record and then notes it there. The comparison is by shader
// pointer, so code that sets shaders on the context directly must keep the record in step, or a
// needed change would be skipped here.
void bindPair(VertexShader& vertexShader, PixelShader& pixelShader) {
  Direct3DService& d3d = Direct3DService::Get();
  Direct3DService::BoundStates& bound = d3d.bound;
  if (bound.vertexShader != vertexShader.shader.get()) {
    d3d.context->setVertexShader(vertexShader.shader.get());
    // The layout has no record of its own and follows the vertex shader. It is not set again while
    // the same shader stays bound.
    d3d.context->setInputLayout(vertexShader.inputLayout.get());
    bound.vertexShader = vertexShader.shader.get();
  }
  if (bound.pixelShader != pixelShader.shader.get()) {
    d3d.context->setPixelShader(pixelShader.shader.get());
    bound.pixelShader = pixelShader.shader.get();
  }
}

Shader::ShaderList& shaders() { return *BuiltinShaders::get().shaders; }

// The quad's face normal from its two triangles (Q0, Q1, Q3) and (Q3, Q1, Q2), and the corner to
// start from: a quad folded across Q1-Q3 is split along the other diagonal, starting at Q1.
template <typename Vertex>
void quadWithNormal(const Vertex* q, WideVertex (&out)[4]) {
  const Vec3 p0 = positionOf(q[0]), p1 = positionOf(q[1]), p2 = positionOf(q[2]), p3 = positionOf(q[3]);
  // Both products take their factors in the same rotational order, so the normals of a flat quad
  // agree. For (0,0,0), (1,0,0), (1,1,0), (0,1,0) each is (0,0,-1). Their lengths grow with the
  // triangles' areas, so the larger triangle weighs more in the sum.
  const Vec3 n1 = cross(p3 - p0, p1 - p0);
  const Vec3 n2 = cross(p2 - p3, p1 - p3);
  const Vec3 normal = normalized(n1 + n2);
  // A negative dot product means that the two normals point more than 90 degrees apart. Starting
  // at Q1 gives Q1, Q2, Q3, Q0, which the index order 0, 1, 3, 3, 1, 2 turns into (Q1, Q2, Q0) and
  // (Q0, Q2, Q3), split along Q0-Q2 with the winding kept.
  const int start = dot(n1, n2) < 0 ? 1 : 0;
  for (int i = 0; i < 4; ++i) out[i] = widen(q[(start + i) % 4], normal);
}

}  // namespace

VertexList::~VertexList() = default;

// ---- binders ----

template <typename Vertex>
void VertexListTemplate<Vertex>::bindFlatPipeline() {
  Shader::ShaderList& list = shaders();
  if constexpr (kTextured<Vertex>) {
    bindPair(list.drawTextureVS, list.drawTexture);
  } else {
    bindPair(list.drawColorVS, list.drawColor);
  }
}

template <typename Vertex>
void VertexListTemplate<Vertex>::bindFlatNormalPipeline() {
  Shader::ShaderList& list = shaders();
  if constexpr (kTextured<Vertex>) {
    // The vertex shader is that of bindFlatPipeline, so a change between these modes replaces the
    // pixel shader alone.
    bindPair(list.drawTextureVS, list.drawTextureNormal);
  } else {
    bindPair(list.drawColorVS, list.drawColorNormal);
  }
}

template <typename Vertex>
void VertexListTemplate<Vertex>::bindFlatSinglePipeline() {
  Shader::ShaderList& list = shaders();
  if constexpr (kTextured<Vertex>) {
    bindPair(list.drawTextureVS, list.drawTextureSingle);
  } else {
    bindPair(list.drawColorVS, list.drawColorNormal);
  }
}

template <typename Vertex>
void VertexListTemplate<Vertex>::bindDepthPipeline() {
  Shader::ShaderList& list = shaders();
  if constexpr (kTextured<Vertex>) {
    bindPair(list.drawTextureDepthVS, list.drawTextureDepth);
  } else {
    bindPair(list.drawColorDepthVS, list.drawColorDepth);
  }
}

template <typename Vertex>
void VertexListTemplate<Vertex>::bindLitPipeline() {
  Shader::ShaderList& list = shaders();
  if constexpr (kTextured<Vertex>) {
    bindPair(list.drawTextureDepthNormalVS, list.drawTextureDepthNormal);
  } else {
    bindPair(list.drawColorDepthNormalVS, list.drawColorDepthNormal);
  }
}

template <typename Vertex>
void VertexListTemplate<Vertex>::bindShadowPipeline() {
  Shader::ShaderList& list = shaders();
  if constexpr (kTextured<Vertex>) {
    bindPair(list.shadowTextureVS, list.shadowTexture);
  } else {
    bindPair(list.shadowColorVS, list.shadowColor);
  }
}

// ---- appending ----

template <typename Vertex>
void VertexListTemplate<Vertex>::appendTransformed(const VertexList& other, const System::Matrix4& matrix,
                                                   float alphaFactor) {
  // The cast tests the vertex record, not the kind of primitive: a triangle list passes for a quad
  // list of the same record. The caller has to pair lists of the same kind, or the vertices would
  // be grouped wrongly when drawn.
  const auto* source = dynamic_cast<const VertexListTemplate<Vertex>*>(&other);
  if (!source || source->vertices.empty()) return;
  const size_t needed = vertices.size() + source->vertices.size();
  // Grown once per call, geometrically, so that many small appends stay linear (and a list appended
  // to itself is not moved while it is read).
  if (needed > vertices.capacity()) vertices.reserve(std::max(needed, vertices.capacity() * 2));
  // Dividing by w makes matrices with perspective work; where w comes out as 1 the division
  // changes nothing.
  auto project = [&matrix](float x, float y, float z) {
    const System::Vector4 p = System::transform({x, y, z, 1}, matrix);
    return Vec3{p.x / p.w, p.y / p.w, p.z / p.w};
  };
  for (const Vertex& v : source->vertices) {
    Vertex out = v;
    const Vec3 p = project(v.x, v.y, v.z);
    out.x = p.x;
    out.y = p.y;
    out.z = p.z;
    if constexpr (kHasNormal<Vertex>) {
      // The normal is the difference between its transformed tip and the transformed position, so
      // a translation cancels out. It is not brought back to unit length: a scale of 2 turns
      // (0,0,1) into (0,0,2).
      const Vec3 n = project(v.x + v.nx, v.y + v.ny, v.z + v.nz) - p;
      out.nx = n.x;
      out.ny = n.y;
      out.nz = n.z;
    }
    alphaOf(out) *= alphaFactor;
    vertices.push_back(out);
  }
}

// ---- quads ----

template <typename Vertex>
void VertexListQuadTemplate<Vertex>::draw() {
  const std::vector<Vertex>& v = this->vertices;
  if (v.size() == 4) {
    // A strip shares its middle two vertices, so the last two corners are swapped: Q0, Q1, Q3, Q2
    // gives the triangles (Q0, Q1, Q3) and (Q3, Q1, Q2), the same split as in the list below.
    const NarrowVertex strip[4] = {narrow(v[0]), narrow(v[1]), narrow(v[3]), narrow(v[2])};
    drawSharedQuad(shaders().quadBuffer, strip);
    return;
  }
  // Vertices left over after the last whole quad are dropped: 10 vertices make 2 quads and 12
  // output vertices. Fewer than four give an empty output, which drawTemporary skips.
  const size_t quads = v.size() / 4;
  std::vector<NarrowVertex> out;
  out.reserve(quads * 6);
  for (size_t i = 0; i < quads; ++i) {
    const Vertex* q = &v[i * 4];
    for (int k : {0, 1, 3, 3, 1, 2}) out.push_back(narrow(q[k]));
  }
  drawTemporary(out);
}

template <typename Vertex>
void VertexListQuadTemplate<Vertex>::drawWithNormals() {
  const std::vector<Vertex>& v = this->vertices;
  // Delivers four wide corners in order around the quad. Stored normals keep the record's order,
  // while a computed normal may come with the corners rotated, so the code after it must use r and
  // not go back to the source vertices.
  auto quadAt = [&v](size_t index, WideVertex(&r)[4]) {
    const Vertex* q = &v[index * 4];
    if constexpr (kHasNormal<Vertex>) {
      for (int i = 0; i < 4; ++i) r[i] = stored(q[i]);
    } else {
      quadWithNormal(q, r);
    }
  };
  // One array serves all quads, because each quadAt call overwrites all four corners.
  WideVertex r[4];
  if (v.size() == 4) {
    quadAt(0, r);
    const WideVertex strip[4] = {r[0], r[1], r[3], r[2]};
    drawSharedQuad(shaders().quadWideBuffer, strip);
    return;
  }
  const size_t quads = v.size() / 4;
  std::vector<WideVertex> out;
  out.reserve(quads * 6);
  for (size_t i = 0; i < quads; ++i) {
    quadAt(i, r);
    for (int k : {0, 1, 3, 3, 1, 2}) out.push_back(r[k]);
  }
  drawTemporary(out);
}

// ---- triangles ----

template <typename Vertex>
void VertexListTriangleTemplate<Vertex>::draw() {
  const std::vector<Vertex>& v = this->vertices;
  std::vector<NarrowVertex> out;
  // Rounds down to whole triangles: 8 vertices give 8 / 3 * 3 = 6. There is no shared buffer here,
  // so even a single triangle gets its own.
  const size_t count = v.size() / 3 * 3;
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) out.push_back(narrow(v[i]));
  drawTemporary(out);
}

template <typename Vertex>
void VertexListTriangleTemplate<Vertex>::drawWithNormals() {
  const std::vector<Vertex>& v = this->vertices;
  const size_t triangles = v.size() / 3;
  std::vector<WideVertex> out;
  out.reserve(triangles * 3);
  for (size_t i = 0; i < triangles; ++i) {
    const Vertex* t = &v[i * 3];
    if constexpr (kHasNormal<Vertex>) {
      for (int k = 0; k < 3; ++k) out.push_back(stored(t[k]));
    } else {
      const Vec3 p0 = positionOf(t[0]);
      // The factors are in the order used for quads, so a triangle and a quad of the same winding
      // face the same way. A triangle without area gets the normal (0, 0, 0).
      const Vec3 normal = normalized(cross(positionOf(t[2]) - p0, positionOf(t[1]) - p0));
      for (int k = 0; k < 3; ++k) out.push_back(widen(t[k], normal));
    }
  }
  drawTemporary(out);
}

// ---- the shared quad ----

namespace {

std::shared_ptr<VertexListQuadPosUvCommon> makeSharedQuad() {
  auto list = std::make_shared<VertexListQuadPosUvCommon>();
  list->vertices.resize(4);
  return list;
}

// Made at start-up; it holds CPU vertices only.
const std::shared_ptr<VertexListQuadPosUvCommon> g_sharedQuad = makeSharedQuad();

}  // namespace

// Each call refills and returns the same object, so a list obtained earlier changes with it. Draw
// it, or copy its vertices, before the next call.
std::shared_ptr<VertexListQuadPosUv> VertexListQuadPosUv::setSharedQuad(uint32_t width, uint32_t height) {
  // The conversion comes before the halving, so an odd size keeps its half: 5 gives 2.5, not 2.
  const float w = static_cast<float>(width) / 2;
  const float h = static_cast<float>(height) / 2;
  // The corners run top left, top right, bottom right, bottom left, with y growing downwards and
  // alpha 1. Exactly four vertices keep the list on the shared strip path of draw().
  g_sharedQuad->vertices = {
      {-w, -h, 0, 0, 0, 1, 0}, {w, -h, 0, 1, 0, 1, 0}, {w, h, 0, 1, 1, 1, 0}, {-w, h, 0, 0, 1, 1, 0}};
  return g_sharedQuad;
}

// The header declares these instantiations extern, so the members defined here are available to
// other sources for these records alone. A new vertex record needs its lines in both places.
template class VertexListTemplate<XYZ_UV>;
template class VertexListTemplate<XYZ_COL>;
template class VertexListTemplate<XYZ_UV_NORM>;
template class VertexListTemplate<XYZ_COL_NORM>;
template class VertexListQuadTemplate<XYZ_UV>;
template class VertexListQuadTemplate<XYZ_COL>;
template class VertexListQuadTemplate<XYZ_UV_NORM>;
template class VertexListQuadTemplate<XYZ_COL_NORM>;
template class VertexListTriangleTemplate<XYZ_UV>;
template class VertexListTriangleTemplate<XYZ_COL>;
template class VertexListTriangleTemplate<XYZ_UV_NORM>;
template class VertexListTriangleTemplate<XYZ_COL_NORM>;

}  // namespace Media
