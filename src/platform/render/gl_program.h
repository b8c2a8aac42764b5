#pragma once
// A linked GLSL program built from sources written in the subset shared by GLSL 3.30 core and
// GLSL ES 3.00: the version line (and ES precision defaults) are prepended here.
#include <map>
#include <string>

#include "platform/math/mathf.h"

namespace engine {

enum class ShaderDialect { Core330, Es300 };

// The text a source becomes for a dialect (what is handed to the compiler).
std::string ShaderPrelude(ShaderDialect dialect);
// The dialect of the current window's context: GLSL ES 3.00 on an OpenGL ES context.
ShaderDialect ContextShaderDialect();

class GlProgram {
 public:
  GlProgram() = default;
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  // `dialect`: by default the current context's.
  bool Build(const std::string& name, const std::string& vertex, const std::string& fragment, std::string& error,
             ShaderDialect dialect = ContextShaderDialect());
  void Release();
  // Drops the name without deleting it (its context is gone).
  void Forget() {
    id_ = 0;
    locations_.clear();
  }
  bool valid() const { return id_ != 0; }
  void Use() const;
  int Location(const char* uniform) const;

  void Set(const char* n, int v) const;
  void Set(const char* n, float v) const;
  void Set(const char* n, const Vector2& v) const;
  void Set(const char* n, const Vector3& v) const;
  void Set(const char* n, const Vector4& v) const;
  void Set(const char* n, const Matrix4& m) const;

 private:
  unsigned id_ = 0;
  mutable std::map<std::string, int> locations_;
};

}  // namespace engine
