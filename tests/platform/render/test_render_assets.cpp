// Meshes, materials, the environment section, the main camera rule and quality presets.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/data/json.h"
#include "platform/core/application.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/data/assets.h"
#include "platform/data/scene_loader.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/quality_settings.h"
#include "platform/render/render_settings.h"

namespace engine {
namespace {

// Checks meshes, materials, scene environment, cameras and quality presets through their data,
// without drawing a frame. Tests that read shipped files set the data path first. Those that
// create objects start from an empty world and shut it down at the end, because the world, the
// render settings and the quality level are shared by the whole process. Loaders report failure by
// their result and explain it in an error text, and several tests check that the text points to
// the faulty place.
TEST(RenderMesh, PrimitivesFaceOutwardWithTheirSizes) {
  struct Case {
    PrimitiveType type;
    Vector3 min, max;
  } cases[] = {{PrimitiveType::Cube, Vector3(-0.5f), Vector3(0.5f)},
               {PrimitiveType::Sphere, Vector3(-0.5f), Vector3(0.5f)},
               {PrimitiveType::Capsule, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
               {PrimitiveType::Cylinder, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
               {PrimitiveType::Plane, {-5, 0, -5}, {5, 0, 5}},
               {PrimitiveType::Quad, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}}};
  for (const Case& c : cases) {
    auto m = Mesh::Primitive(c.type);
    SCOPED_TRACE(m->name);
    EXPECT_EQ(m.get(), Mesh::Primitive(c.type).get()) << "shared";
    for (int a = 0; a < 3; ++a) {
      // The tolerance leaves room for round shapes built from flat pieces, which can fall slightly
      // short of the true radius.
      EXPECT_NEAR(m->boundsMin()[a], c.min[a], 0.02f);
      EXPECT_NEAR(m->boundsMax()[a], c.max[a], 0.02f);
    }
    ASSERT_GT(m->triangleCount(), 0);
    for (size_t i = 0; i < m->indices.size(); i += 3) {
      const auto& a = m->vertices[m->indices[i]];
      const auto& b = m->vertices[m->indices[i + 1]];
      const auto& d = m->vertices[m->indices[i + 2]];
      // The cross product shows which side the winding faces. With edges (0, 1, 0) and (1, 0, 0)
      // it is (0, 0, -1), which agrees with a normal along -Z. Requiring more than zero also
      // rejects triangles without area.
      const Vector3 face = glm::cross(b.position - a.position, d.position - a.position);
      ASSERT_GT(glm::dot(face, a.normal), 0.0f) << "triangle " << i / 3;
      // Closed shapes: normals point away from the centre.
      if (c.type != PrimitiveType::Plane && c.type != PrimitiveType::Quad) {
        // The primitives are centred on the origin, so a vertex position doubles as the outward
        // direction.
        ASSERT_GE(glm::dot(a.normal, a.position), 0.0f);
      }
    }
  }
  EXPECT_NEAR(Mesh::Primitive(PrimitiveType::Quad)->vertices[0].normal.z, -1.0f, 1e-6f) << "a quad faces -Z";
}

TEST(RenderMesh, ObjFacesIndicesAndErrors) {
  std::string error;
  // The first face has four corners and becomes two triangles; the second adds one, three in all.
  // Negative indices count back from the newest vertex, so with four vertices -4 -2 -1 means 1, 3
  // and 4.
  auto m = Mesh::FromObj("# square\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvn 0 0 -1\n"
                         "f 1/1/1 2/1/1 3/1/1 4/1/1\nf -4 -2 -1\n",
                         "square.obj", error);
  ASSERT_TRUE(m) << error;
  EXPECT_EQ(m->triangleCount(), 3);
  // The last vertex belongs to the face without normals. Its edges are (1, 1, 0) and (0, 1, 0),
  // whose cross product is (0, 0, 1).
  EXPECT_NEAR(m->vertices.back().normal.z, 1.0f, 1e-6f) << "faces without normals get (b - a) x (c - a)";
  EXPECT_FALSE(Mesh::FromObj("v 0 0 0\nv 1 0 0\nf 1 2 7\n", "bad.obj", error));
  EXPECT_EQ(error.rfind("bad.obj:3:", 0), 0u) << error;
  // Three more refusals: a vertex with two coordinates, a file without faces, and a face with two
  // corners.
  EXPECT_FALSE(Mesh::FromObj("v 0 0\n", "short.obj", error));
  EXPECT_FALSE(Mesh::FromObj("v 0 0 0\n", "empty.obj", error));
  EXPECT_FALSE(Mesh::FromObj("v 0 0 0\nv 1 0 0\nf 1 2\n", "line.obj", error));
}

TEST(RenderMesh, LoadsBuiltinsAndShippedMeshFiles) {
  Application::SetDataPath(SB_DATA_DIR);
  std::string error;
  // A built-in name gives the shared primitive itself, not a copy.
  EXPECT_EQ(Mesh::Load("capsule", error).get(), Mesh::Primitive(PrimitiveType::Capsule).get());
  auto ramp = Mesh::Load("meshes/Ramp.obj", error);
  ASSERT_TRUE(ramp) << error;
  EXPECT_EQ(ramp.get(), Mesh::Load("meshes/Ramp.obj", error).get());
  EXPECT_EQ(ramp->triangleCount(), 8);
  EXPECT_FALSE(Mesh::Load("meshes/Missing.obj", error));
}

TEST(RenderMaterial, SharedPerPathAndStrictAboutFields) {
  Application::SetDataPath(SB_DATA_DIR);
  Assets::ClearCaches();
  std::string error;
  auto a = Material::Load("materials/Glow.json", error);
  ASSERT_TRUE(a) << error;
  EXPECT_EQ(a.get(), Material::Load("materials/Glow.json", error).get());
  EXPECT_GT(a->emission.x + a->emission.y + a->emission.z, 0.5f);
  Material m;
  EXPECT_TRUE(m.ReadData(Json::parse(R"({"color": "#ff000080", "transparent": true, "blend": "additive"})"), "x", error));
  // The last two hex digits are the alpha: 0x80 is 128, and 128 / 255 is about 0.502.
  EXPECT_NEAR(m.color.w, 128.0f / 255.0f, 1e-3f);
  EXPECT_EQ(m.effectiveBlend(), BlendMode::Additive);
  EXPECT_FALSE(m.ReadData(Json::parse(R"({"colour": [1, 0, 0]})"), "materials/x.json", error));
  EXPECT_NE(error.find("colour"), std::string::npos) << error;
  // A texture that cannot be loaded leaves the material without one: the colour shows.
  EXPECT_TRUE(m.ReadData(Json::parse(R"({"texture": "textures/none.png"})"), "x", error)) << error;
  EXPECT_FALSE(m.texture);
  EXPECT_FALSE(m.ReadData(Json::parse(R"({"blend": "screen"})"), "x", error));
}

TEST(RenderEnvironment, SceneSectionSetsItAndUnloadResetsIt) {
  World::Get().ResetToEmptyScene();
  // Reset before the default is read, since an earlier test in the same process may have left its
  // own colours.
  RenderSettings::Reset();
  const Color defaultTop = RenderSettings::skyTop;
  std::string error;
  ASSERT_TRUE(SceneLoader::LoadSceneText(R"({"objects": [], "environment": {"ambient": "#808080",
      "fog": {"enabled": false, "start": 5, "end": 50}, "sky": {"top": [1, 0, 0]}}})",
                                         "env", *World::Get().activeScene(), error))
      << error;
  EXPECT_FALSE(RenderSettings::fog);
  EXPECT_FLOAT_EQ(RenderSettings::fogEnd, 50.0f);
  EXPECT_FLOAT_EQ(RenderSettings::skyTop.x, 1.0f);
  // A single ambient colour in the scene fills both the sky and the ground value.
  EXPECT_EQ(RenderSettings::ambientSky, RenderSettings::ambientGround);
  World::Get().ResetToEmptyScene();
  EXPECT_TRUE(RenderSettings::fog);
  EXPECT_EQ(RenderSettings::skyTop, defaultTop);
  EXPECT_FALSE(SceneLoader::LoadSceneText(R"({"objects": [], "environment": {"fog": {"density": 1}}})", "env",
                                          *World::Get().activeScene(), error));
  // The error gives the full path of the unknown field, so it can be found in a large scene file.
  EXPECT_NE(error.find("environment.fog.density"), std::string::npos) << error;
  World::Get().Shutdown();
}

TEST(RenderCamera, MainIsTheFirstEnabledTaggedCameraElseTheFirst) {
  World::Get().ResetToEmptyScene();
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* plain = GameObject::Create("A")->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), plain);
  GameObject* tagged = GameObject::Create("B");
  tagged->tag = "MainCamera";
  Camera* main = tagged->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), main);
  main->SetEnabled(false);
  EXPECT_EQ(Camera::main(), plain);
  // Enabled again first, so that the inactive object is the only reason for the next fallback.
  main->SetEnabled(true);
  tagged->SetActive(false);
  EXPECT_EQ(Camera::main(), plain);
  World::Get().Shutdown();
  EXPECT_EQ(Camera::main(), nullptr);
}

TEST(RenderCamera, ViewportPointsFollowTheLeftHandedView) {
  World::Get().ResetToEmptyScene();
  GameObject* go = GameObject::Create("Cam");
  go->transform()->SetRotation(Euler(0, 90, 0));  // looking along +X
  Camera* cam = go->AddComponent<Camera>();
  // The third component is the distance along the view, 10 here; for a point behind the camera it
  // is negative.
  Vector3 ahead = cam->WorldToViewportPoint({10, 0, 0});
  EXPECT_NEAR(ahead.x, 0.5f, 1e-4f);
  EXPECT_NEAR(ahead.y, 0.5f, 1e-4f);
  EXPECT_NEAR(ahead.z, 10.0f, 1e-4f);
  EXPECT_GT(cam->WorldToViewportPoint({10, 0, -2}).x, 0.5f) << "-Z is on the right when facing +X";
  EXPECT_GT(cam->WorldToViewportPoint({10, 2, 0}).y, 0.5f);
  EXPECT_LT(cam->WorldToViewportPoint({-10, 0, 0}).z, 0.0f);
  World::Get().Shutdown();
}

// The field of view spans the picture's shorter side: a point at half the field of view off the
// axis lies on the top edge of a landscape picture and on the right edge of a portrait one.
TEST(RenderCamera, FieldOfViewSpansTheShorterSide) {
  Camera cam;
  cam.fieldOfView = 80.0f;
  // Half of the 80 degree field. The tangent, about 0.839, is the sideways or upward offset at
  // which a point 1 m ahead touches the edge.
  const float t = std::tan(40.0f * kDeg2Rad);
  const struct {
    float aspect;
    Vector4 point;  // camera space, 1 m ahead
    int axis;       // 0: x reaches the edge, 1: y does
  } cases[] = {
      {16.0f / 9.0f, {0, t, 1, 1}, 1},
      {1.0f, {0, t, 1, 1}, 1},
      {390.0f / 844.0f, {t, 0, 1, 1}, 0},
      {0.25f, {t, 0, 1, 1}, 0},
  };
  for (const auto& c : cases) {
    const Vector4 clip = cam.projectionMatrix(c.aspect) * c.point;
    // Dividing by w gives normalised coordinates, where the right and top edges lie at 1.
    EXPECT_NEAR(clip[c.axis] / clip.w, 1.0f, 1e-4f) << c.aspect;
    EXPECT_NEAR(cam.heldWeaponProjectionMatrix(c.aspect)[1][1], cam.projectionMatrix(c.aspect)[1][1], 1e-5f)
        << "the held weapon follows the same rule with the same field of view";
  }
  // In a landscape picture the height is the shorter side, so the given angle is already the
  // vertical one.
  EXPECT_NEAR(Camera::VerticalFieldOfView(80.0f, 16.0f / 9.0f), 80.0f, 1e-4f);
  // In this narrow picture the angle spans the width. The vertical half angle has the tangent
  // tan(75) / 0.1, about 37.3, which makes some 177 degrees; a perspective projection needs less
  // than 180.
  EXPECT_LE(Camera::VerticalFieldOfView(150.0f, 0.1f), 179.0f);
}

TEST(RenderQuality, PresetsFromData) {
  Application::SetDataPath(SB_DATA_DIR);
  std::string error;
  ASSERT_TRUE(QualitySettings::Load(error)) << error;
  QualitySettings::SetQualityLevel(0);
  EXPECT_FALSE(QualitySettings::current().shadows);
  EXPECT_FALSE(QualitySettings::current().ambientOcclusion);
  EXPECT_FALSE(QualitySettings::current().bloom);
  QualitySettings::SetQualityLevel(3);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 3);
  // The requested level is remembered as 3 while the settings come from level 0, the nearest
  // defined one below, so code that needs the real preset must read current().level.
  EXPECT_EQ(QualitySettings::current().level, 0) << "an undefined level uses the one below";
  QualitySettings::SetQualityLevel(9);
  // A level above the range is clamped to the highest, 5.
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 5);
  const QualityPreset& high = QualitySettings::current();
  EXPECT_TRUE(high.shadows && high.ambientOcclusion && high.bloom && high.motionBlur);
}

}  // namespace
}  // namespace engine
