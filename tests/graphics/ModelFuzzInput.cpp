/*
 * Splits one byte string into OBJ text and MTL text at the marker line and loads both from memory,
 * turning a thrown std::exception into a null model.
 */
#include "tests/graphics/ModelFuzzInput.h"

#include <exception>
#include <string>
#include <string_view>

#include "graphics/ModelLoaderObj.h"

namespace ModelFuzz {

std::shared_ptr<Media::ModelBuffer> load(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string marker = std::string("\n") + kMarker + "\n";
  const size_t split = input.find(marker);
  // Without a marker, split is npos: substr then yields the whole input as OBJ text and the MTL
  // text stays empty.
  const std::string_view obj = input.substr(0, split);
  const std::string mtl(split == std::string_view::npos ? std::string_view() : input.substr(split + marker.size()));
  const Media::ModelLoaderObj::FileOpener opener = [&mtl](const std::wstring&) -> std::optional<std::string> {
    return mtl;
  };
  try {
    Media::ModelLoaderObj loader;
    return loader.loadFromMemory(obj, L"/nonexistent-model-folder/", false, opener, nullptr);
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace ModelFuzz
