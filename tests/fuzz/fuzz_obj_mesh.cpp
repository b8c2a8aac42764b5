// OBJ mesh text.
#include "fuzz_support.h"
#include "platform/render/mesh.h"

// Parses arbitrary bytes as OBJ text and, if a mesh results, recomputes its bounds.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  auto mesh = engine::Mesh::FromObj(std::string(reinterpret_cast<const char*>(data), size), "fuzz.obj", error);
  if (mesh) mesh->RecalculateBounds();
  return 0;
}
