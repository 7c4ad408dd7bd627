#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "graphics/ModelBuffer.h"

namespace Media {

// Reads a Wavefront OBJ file and the MTL libraries it names into a ModelBuffer: the subset a
// model object needs (positions, texture coordinates, normals, faces with normals, groups,
// materials with a diffuse colour, alpha and texture); everything else is skipped, and a few
// constructs (texture options other than -o, -s and -t, lines of "d" and "T" keywords that do not
// start with a number) make the load fail. One load on one thread per loader object.
class ModelLoaderObj {
 public:
  // The bytes of a file the OBJ names (its MTL libraries); none when it cannot be read.
  using FileOpener = std::function<std::optional<std::string>(const std::wstring& path)>;

  // Throws the program's errors and the standard conversion errors of the file's numbers.
  std::shared_ptr<ModelBuffer> loadFromFile(const std::wstring& path, bool mirror);
  // The same from the OBJ's bytes: directory is its folder with a trailing '/', opener reads the
  // MTL files, sampler goes into every mesh.
  std::shared_ptr<ModelBuffer> loadFromMemory(std::string_view bytes, const std::wstring& directory, bool mirror,
                                              const FileOpener& opener, Platform::Gpu::SamplerState* sampler);

  // An OBJ line whose keyword begins with "m": "mtllib" reads that MTL file.
  void parseMaterial(std::string_view keyword, std::string_view rest);
  // At a "-" of a map statement: skips one texture option and its numbers; returns what follows.
  static std::string_view parseMaterialMapOption(std::string_view text);

  struct Index {
    int32_t position;
    int32_t texcoord;  // -1: none
    int32_t normal;
  };
  struct Group {
    std::string material;        // empty: none
    std::vector<Index> corners;  // three per triangle
  };
  struct Material {
    std::string mapKd;
    std::array<float, 3> kd{0.5f, 0.5f, 0.5f};
    float alpha = 1.0f;
  };

  std::wstring directory;
  std::vector<std::array<float, 3>> positions;  // (x, -y, z)
  std::vector<std::array<float, 2>> texcoords;
  std::vector<std::array<float, 3>> normals;  // (x, -y, z)
  std::vector<Group> groups;
  std::unordered_map<std::string, Material> materials;
  std::optional<size_t> currentGroup;
  Material* currentMaterial = nullptr;
  bool mirror = false;

 private:
  void parseObjLine(std::string_view keyword, std::string_view rest);
  void parseMtl(std::string_view bytes);
  void parseMtlLine(std::string_view keyword, std::string_view rest);
  Material& getCurrentMaterial();
  Group& newGroup();
  std::shared_ptr<ModelBuffer> buildModel(Platform::Gpu::SamplerState* sampler) const;

  const FileOpener* opener_ = nullptr;
  std::vector<std::string_view> tokens_;  // the corners of the face being read
};

// Whether the file's extension, in any letter case, is "obj".
bool isModelFile(const std::wstring& path);
// The model of an OBJ file, mirrored (z, the normals' z and v negated, winding reversed) when
// asked; empty when the file is no OBJ file or does not load (every error is caught here).
std::shared_ptr<ModelBuffer> loadModelFile(const std::wstring& path, bool mirror);

}  // namespace Media
