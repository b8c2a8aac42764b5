/*
 * Makes triangle meshes in two ways: built-in shapes computed from formulas, and OBJ text parsed
 * line by line. The shape makers append vertices first and then call AddTriangle, which settles
 * the winding from the vertex normals; FromObj writes its indices directly. Both ways end in
 * RecalculateBounds. Primitives are kept in a fixed array by type and files in a cache by path, so
 * callers share one object.
 */
#include "platform/render/mesh.h"

#include <cmath>
#include <map>
#include <sstream>
#include <tuple>

#include "platform/data/assets.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

std::map<std::string, std::shared_ptr<Mesh>>& FileCache() { return AssetCache<Mesh>::Map(); }

uint32_t AddVertex(Mesh& m, Vector3 p, Vector3 n, Vector2 uv) {
  m.vertices.push_back({p, n, uv});
  return static_cast<uint32_t>(m.vertices.size() - 1);
}

// A flat quad from four corners in order around the face.
void AddQuad(Mesh& m, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 n) {
  // Each quad gets four vertices of its own, so neighbouring cube faces keep separate flat normals
  // and a full 0 to 1 uv range.
  uint32_t i0 = AddVertex(m, a, n, {0, 0});
  uint32_t i1 = AddVertex(m, b, n, {1, 0});
  uint32_t i2 = AddVertex(m, c, n, {1, 1});
  uint32_t i3 = AddVertex(m, d, n, {0, 1});
  m.AddTriangle(i0, i1, i2);
  m.AddTriangle(i0, i2, i3);
}

std::shared_ptr<Mesh> MakeCube() {
  auto m = std::make_shared<Mesh>();
  m->name = "cube";
  const float h = 0.5f;
  for (int axis = 0; axis < 3; ++axis) {
    for (int s = -1; s <= 1; s += 2) {
      Vector3 n(0.0f);
      n[axis] = static_cast<float>(s);
      Vector3 u(0.0f), v(0.0f);
      // The other two axes follow in cyclic order: for axis 2 (Z), u is X and v is Y. On the
      // negative side the corners then run the wrong way round, which AddTriangle corrects by
      // swapping.
      u[(axis + 1) % 3] = 1.0f;
      v[(axis + 2) % 3] = 1.0f;
      Vector3 c = n * h;
      AddQuad(*m, c - u * h - v * h, c + u * h - v * h, c + u * h + v * h, c - u * h + v * h, n);
    }
  }
  return m;
}

// A sphere-like surface of revolution: rings from top to bottom, each ring a radius at a height.
// `profile(t)` gives (radius, y, normal radial part, normal y) for t in [0, 1].
template <class Profile>
void AddLathe(Mesh& m, int rings, int segments, Profile profile) {
  // Indices are offset by the vertices already present, so several lathes can be added to one
  // mesh, as the capsule does.
  const uint32_t base = static_cast<uint32_t>(m.vertices.size());
  for (int i = 0; i <= rings; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(rings);
    auto [r, y, nr, ny] = profile(t);
    // The last column repeats the first one's place with u = 1 instead of 0, so the texture does
    // not run backwards across the seam. 24 segments therefore give 25 vertices a ring.
    for (int j = 0; j <= segments; ++j) {
      const float u = static_cast<float>(j) / static_cast<float>(segments);
      const float phi = u * 2.0f * kPi;
      const float cx = std::cos(phi), sz = std::sin(phi);
      AddVertex(m, {r * cx, y, r * sz}, Normalized(Vector3(nr * cx, ny, nr * sz)), {u, 1.0f - t});
    }
  }
  const uint32_t stride = static_cast<uint32_t>(segments + 1);
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < segments; ++j) {
      uint32_t a = base + i * stride + j, b = a + 1, c = a + stride, d = c + 1;
      // Where a ring shrinks to a point, as at the top of the sphere, a and b coincide and this
      // triangle would have no area, so only the other one is added.
      if (m.vertices[a].position != m.vertices[b].position) m.AddTriangle(a, b, d);
      if (m.vertices[c].position != m.vertices[d].position) m.AddTriangle(a, d, c);
    }
}

std::shared_ptr<Mesh> MakeSphere() {
  auto m = std::make_shared<Mesh>();
  m->name = "sphere";
  AddLathe(*m, 16, 24, [](float t) {
    // th is the angle down from the top: t = 0 gives y = 0.5, and t = 0.5 gives the equator with
    // radius 0.5.
    const float th = t * kPi;
    return std::tuple{0.5f * std::sin(th), 0.5f * std::cos(th), std::sin(th), std::cos(th)};
  });
  return m;
}

std::shared_ptr<Mesh> MakeCapsule() {
  auto m = std::make_shared<Mesh>();
  m->name = "capsule";
  // Height 2, radius 0.5: two half spheres joined by a straight band.
  AddLathe(*m, 8, 24, [](float t) {
    const float th = t * kPi * 0.5f;
    return std::tuple{0.5f * std::sin(th), 0.5f + 0.5f * std::cos(th), std::sin(th), std::cos(th)};
  });
  // The three parts cover y from 1 to 0.5, 0.5 to -0.5 and -0.5 to -1. Each has its own rings and
  // its own v range from 1 to 0; the normals agree at the joints, so the shading shows no edge
  // there.
  AddLathe(*m, 1, 24, [](float t) { return std::tuple{0.5f, 0.5f - t, 1.0f, 0.0f}; });
  AddLathe(*m, 8, 24, [](float t) {
    const float th = kPi * 0.5f + t * kPi * 0.5f;
    return std::tuple{0.5f * std::sin(th), -0.5f + 0.5f * std::cos(th), std::sin(th), std::cos(th)};
  });
  return m;
}

// The rim has its own vertices with normals along Y, so the edge against the cylinder's side stays
// sharp. The sign of ny chooses the side that the disc faces.
void AddDisc(Mesh& m, float y, float ny, int segments) {
  const uint32_t centre = AddVertex(m, {0, y, 0}, {0, ny, 0}, {0.5f, 0.5f});
  const uint32_t first = static_cast<uint32_t>(m.vertices.size());
  for (int j = 0; j <= segments; ++j) {
    const float phi = static_cast<float>(j) / static_cast<float>(segments) * 2.0f * kPi;
    AddVertex(m, {0.5f * std::cos(phi), y, 0.5f * std::sin(phi)}, {0, ny, 0},
              {0.5f + 0.5f * std::cos(phi), 0.5f + 0.5f * std::sin(phi)});
  }
  for (int j = 0; j < segments; ++j) m.AddTriangle(centre, first + j, first + j + 1);
}

std::shared_ptr<Mesh> MakeCylinder() {
  auto m = std::make_shared<Mesh>();
  m->name = "cylinder";
  AddLathe(*m, 1, 24, [](float t) { return std::tuple{0.5f, 1.0f - 2.0f * t, 1.0f, 0.0f}; });
  AddDisc(*m, 1.0f, 1.0f, 24);
  AddDisc(*m, -1.0f, -1.0f, 24);
  return m;
}

std::shared_ptr<Mesh> MakePlane() {
  auto m = std::make_shared<Mesh>();
  m->name = "plane";
  // 10 x 10 on XZ facing up, in 10 x 10 cells so fog and lighting vary smoothly.
  const int n = 10;
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j)
      AddVertex(*m, {-5.0f + j, 0.0f, -5.0f + i}, {0, 1, 0}, {j / 10.0f, i / 10.0f});
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      // A row holds n + 1 = 11 vertices: cell i = 2, j = 3 has a = 25, b = 26, c = 36 and d = 37.
      uint32_t a = i * (n + 1) + j, b = a + 1, c = a + n + 1, d = c + 1;
      m->AddTriangle(a, b, d);
      m->AddTriangle(a, d, c);
    }
  return m;
}

std::shared_ptr<Mesh> MakeQuad() {
  auto m = std::make_shared<Mesh>();
  m->name = "quad";
  // 1 x 1 on XY facing -Z: seen by a camera that looks along +Z.
  AddQuad(*m, {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0, 0, -1});
  return m;
}

// Converts an OBJ index to a zero-based one. With a count of 8, "1" gives 0, "-1" gives 7 (the
// latest entry), and "0", "9" or "3x" fail. Empty text succeeds with -1, meaning absent, so a
// caller that needs the index must test for empty text itself.
bool ParseIndex(const std::string& s, int count, int& out) {
  if (s.empty()) {
    out = -1;
    return true;
  }
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  if (*end != '\0' || v == 0) return false;
  long idx = v > 0 ? v - 1 : count + v;
  if (idx < 0 || idx >= count) return false;
  out = static_cast<int>(idx);
  return true;
}

}  // namespace

// The three vertices must already be stored with their normals set, since the sum of the normals
// decides the winding. When the dot product is 0, the given order stays.
void Mesh::AddTriangle(uint32_t a, uint32_t b, uint32_t c) {
  const Vector3 pa = vertices[a].position, pb = vertices[b].position, pc = vertices[c].position;
  const Vector3 face = glm::cross(pb - pa, pc - pa);
  const Vector3 n = vertices[a].normal + vertices[b].normal + vertices[c].normal;
  // Front faces have (b - a) x (c - a) along the outward normal.
  if (glm::dot(face, n) < 0.0f) std::swap(b, c);
  indices.insert(indices.end(), {a, b, c});
}

// Leaves version_ alone; MarkModified raises it and then calls this.
void Mesh::RecalculateBounds() {
  if (vertices.empty()) {
    boundsMin_ = boundsMax_ = boundsCenter_ = Vector3(0.0f);
    boundsRadius_ = 0.0f;
    return;
  }
  boundsMin_ = boundsMax_ = vertices[0].position;
  for (const auto& v : vertices) {
    boundsMin_ = glm::min(boundsMin_, v.position);
    boundsMax_ = glm::max(boundsMax_, v.position);
  }
  boundsCenter_ = (boundsMin_ + boundsMax_) * 0.5f;
  // The sphere is centred on the box, with the farthest vertex as its radius: about 0.866 for the
  // unit cube.
  boundsRadius_ = 0.0f;
  for (const auto& v : vertices) boundsRadius_ = std::max(boundsRadius_, glm::length(v.position - boundsCenter_));
}

std::shared_ptr<Mesh> Mesh::Primitive(PrimitiveType type) {
  // One slot per PrimitiveType, indexed by its value. A new type needs a larger array and a case
  // below, or its slot would still be null when the bounds are computed.
  static std::shared_ptr<Mesh> cache[6];
  auto& slot = cache[static_cast<int>(type)];
  if (!slot) {
    switch (type) {
      case PrimitiveType::Cube: slot = MakeCube(); break;
      case PrimitiveType::Sphere: slot = MakeSphere(); break;
      case PrimitiveType::Capsule: slot = MakeCapsule(); break;
      case PrimitiveType::Cylinder: slot = MakeCylinder(); break;
      case PrimitiveType::Plane: slot = MakePlane(); break;
      case PrimitiveType::Quad: slot = MakeQuad(); break;
    }
    slot->RecalculateBounds();
  }
  return slot;
}

std::shared_ptr<Mesh> Mesh::Load(const std::string& dataPath, std::string& error) {
  static const std::pair<const char*, PrimitiveType> kPrimitives[] = {
      {"cube", PrimitiveType::Cube},         {"sphere", PrimitiveType::Sphere}, {"capsule", PrimitiveType::Capsule},
      {"cylinder", PrimitiveType::Cylinder}, {"plane", PrimitiveType::Plane},   {"quad", PrimitiveType::Quad}};
  // Primitive names are matched before the cache and the data folder, so a file with exactly such
  // a path cannot be reached.
  for (auto& [n, t] : kPrimitives)
    if (dataPath == n) return Primitive(t);
  auto& cache = FileCache();
  if (auto it = cache.find(dataPath); it != cache.end()) return it->second;
  std::string text;
  if (!Assets::ReadText(dataPath, text, error)) return nullptr;
  auto mesh = FromObj(text, dataPath, error);
  if (mesh) cache[dataPath] = mesh;
  return mesh;
}

std::shared_ptr<Mesh> Mesh::FromObj(const std::string& text, const std::string& label, std::string& error) {
  std::vector<Vector3> positions, normals;
  std::vector<Vector2> uvs;
  auto mesh = std::make_shared<Mesh>();
  mesh->name = label;
  // Maps a corner's position, uv and normal indices to the vertex made for it, so faces can share
  // vertices.
  std::map<std::tuple<int, int, int>, uint32_t> unique;
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  auto fail = [&](const std::string& why) {
    error = label + ":" + std::to_string(lineNo) + ": " + why;
    return nullptr;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream ls(line);
    std::string kind;
    if (!(ls >> kind) || kind[0] == '#') continue;
    if (kind == "v" || kind == "vn") {
      Vector3 p;
      if (!(ls >> p.x >> p.y >> p.z)) return fail("expected three numbers");
      (kind == "v" ? positions : normals).push_back(p);
    } else if (kind == "vt") {
      Vector2 t;
      if (!(ls >> t.x >> t.y)) return fail("expected two numbers");
      uvs.push_back(t);
    } else if (kind == "f") {
      std::vector<uint32_t> poly;
      std::vector<bool> hasNormal;
      std::string corner;
      while (ls >> corner) {
        std::string parts[3];
        int part = 0;
        // Splits a corner at its slashes: "7//3" gives "7", "" and "3", and "7" alone leaves the
        // last two empty. A third slash is an error.
        for (char ch : corner) {
          if (ch == '/') {
            if (++part > 2) return fail("bad face corner \"" + corner + "\"");
          } else {
            parts[part] += ch;
          }
        }
        int vi, ti, ni;
        // The counts are those read so far, so a face can only refer to data on earlier lines, and
        // negative indices count back from this point.
        if (parts[0].empty() || !ParseIndex(parts[0], static_cast<int>(positions.size()), vi) ||
            !ParseIndex(parts[1], static_cast<int>(uvs.size()), ti) ||
            !ParseIndex(parts[2], static_cast<int>(normals.size()), ni))
          return fail("face index out of range in \"" + corner + "\"");
        auto key = std::make_tuple(vi, ti, ni);
        auto it = unique.find(key);
        uint32_t index;
        // Only corners with a normal are shared. One without gets a vertex of its own, because the
        // face normal is written into it below and a shared vertex would take the normal of the
        // last face.
        if (it != unique.end() && ni >= 0) {
          index = it->second;
        } else {
          index = AddVertex(*mesh, positions[vi], ni >= 0 ? normals[ni] : Vector3(0.0f),
                            ti >= 0 ? uvs[ti] : Vector2(0.0f));
          if (ni >= 0) unique[key] = index;
        }
        poly.push_back(index);
        hasNormal.push_back(ni >= 0);
      }
      if (poly.size() < 3) return fail("a face needs at least three corners");
      // Corners without normals get the face normal (flat shading); faces keep the file's winding.
      const Vector3 fn = Normalized(glm::cross(mesh->vertices[poly[1]].position - mesh->vertices[poly[0]].position,
                                               mesh->vertices[poly[2]].position - mesh->vertices[poly[0]].position));
      for (size_t i = 0; i < poly.size(); ++i)
        if (!hasNormal[i]) mesh->vertices[poly[i]].normal = fn;
      // A fan around the first corner: a quad 0 1 2 3 becomes 0 1 2 and 0 2 3. This suits convex
      // polygons.
      for (size_t i = 1; i + 1 < poly.size(); ++i)
        mesh->indices.insert(mesh->indices.end(), {poly[0], poly[i], poly[i + 1]});
    }
    // o, g, s, usemtl, mtllib and other statements carry nothing the game uses.
  }
  if (mesh->indices.empty()) {
    error = label + ": no faces";
    return nullptr;
  }
  mesh->RecalculateBounds();
  return mesh;
}

}  // namespace engine
