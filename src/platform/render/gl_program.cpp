/*
 * Turns a pair of shader sources into a linked GL program and sets its uniforms. Building puts the
 * dialect's header before each source, compiles both stages and links them; the program is kept
 * only if all of that succeeds, otherwise the object stays empty and the error text says which
 * step failed. Use has to come before Set, because glUniform calls write to the program in use.
 * Uniform locations are cached by name until the program is released.
 */
#include "platform/render/gl_program.h"

#include <epoxy/gl.h>

#include <glm/gtc/type_ptr.hpp>
#include <vector>

#include "platform/render/window.h"

namespace engine {

// GLSL wants #version ahead of any other code, so sources passed to Build must not bring their
// own. ES fragment shaders have no default precision for floats or shadow samplers, hence the
// extra lines.
std::string ShaderPrelude(ShaderDialect dialect) {
  if (dialect == ShaderDialect::Es300)
    return "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;\n"
           "precision highp sampler2DShadow;\n";
  return "#version 330 core\n";
}

ShaderDialect ContextShaderDialect() {
  return Window::Get().isGles() ? ShaderDialect::Es300 : ShaderDialect::Core330;
}

namespace {
GLuint Compile(GLenum kind, const std::string& text, std::string& error) {
  GLuint s = glCreateShader(kind);
  const char* src = text.c_str();
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    // At least one zeroed byte, so an empty log still reads as a terminated string.
    std::vector<char> log(static_cast<size_t>(std::max(len, 1)));
    glGetShaderInfoLog(s, len, nullptr, log.data());
    error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
    glDeleteShader(s);
    return 0;
  }
  return s;
}
}  // namespace

GlProgram::~GlProgram() { Release(); }

// Locations hold only for the program they were asked from, so the cache goes with it.
void GlProgram::Release() {
  if (id_) glDeleteProgram(id_);
  id_ = 0;
  locations_.clear();
}

bool GlProgram::Build(const std::string& name, const std::string& vertex, const std::string& fragment,
                      std::string& error, ShaderDialect dialect) {
  Release();
  const std::string prelude = ShaderPrelude(dialect);
  GLuint vs = Compile(GL_VERTEX_SHADER, prelude + vertex, error);
  if (!vs) {
    error = name + ": " + error;
    return false;
  }
  GLuint fs = Compile(GL_FRAGMENT_SHADER, prelude + fragment, error);
  if (!fs) {
    glDeleteShader(vs);
    error = name + ": " + error;
    return false;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // A shader still attached is only marked here; GL frees it along with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {0};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    error = name + ": link: " + log;
    glDeleteProgram(p);
    return false;
  }
  id_ = p;
  return true;
}

void GlProgram::Use() const { glUseProgram(id_); }

int GlProgram::Location(const char* uniform) const {
  auto it = locations_.find(uniform);
  if (it != locations_.end()) return it->second;
  int loc = glGetUniformLocation(id_, uniform);
  // A missing uniform's -1 is cached as well; glUniform calls silently ignore that location.
  locations_[uniform] = loc;
  return loc;
}

void GlProgram::Set(const char* n, int v) const { glUniform1i(Location(n), v); }
void GlProgram::Set(const char* n, float v) const { glUniform1f(Location(n), v); }
void GlProgram::Set(const char* n, const Vector2& v) const { glUniform2fv(Location(n), 1, glm::value_ptr(v)); }
void GlProgram::Set(const char* n, const Vector3& v) const { glUniform3fv(Location(n), 1, glm::value_ptr(v)); }
void GlProgram::Set(const char* n, const Vector4& v) const { glUniform4fv(Location(n), 1, glm::value_ptr(v)); }
void GlProgram::Set(const char* n, const Matrix4& m) const {
  glUniformMatrix4fv(Location(n), 1, GL_FALSE, glm::value_ptr(m));
}

}  // namespace engine
