/*
 * Builds GL programs from source text, giving both stages the same version line and prelude so
 * their defines agree. The vertex stage is compiled first, then the fragment stage, then the two
 * are linked. Each failure releases what was made so far, puts the log in `error` and returns 0.
 */
#include "engine/render/shaders.h"

namespace vel::render {

namespace {

// The version line: GLSL ES 3.00 on an ES context (the browser build), else 3.30 core.
const char* versionHeader() {
  return epoxy_is_desktop_gl() ? "#version 330 core\n"
                               : "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                                 "precision highp sampler2D;\n";
}

GLuint compile(GLenum kind, const char* source, const std::string& prelude, std::string& error) {
  const GLuint s = glCreateShader(kind);
  // The version line has to come first in GLSL, and the prelude before the source that tests its
  // defines.
  const char* parts[3] = {versionHeader(), prelude.c_str(), source};
  glShaderSource(s, 3, parts, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (ok == 0) {
    char log[2048];
    glGetShaderInfoLog(s, sizeof(log), nullptr, log);
    error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

GLuint compileProgram(const char* vertex, const char* fragment, std::string& error,
                      const std::string& prelude) {
  const GLuint vs = compile(GL_VERTEX_SHADER, vertex, prelude, error);
  if (vs == 0) return 0;
  const GLuint fs = compile(GL_FRAGMENT_SHADER, fragment, prelude, error);
  if (fs == 0) {
    glDeleteShader(vs);
    return 0;
  }
  const GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // Attached shaders are only marked here; GL frees them along with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (ok == 0) {
    char log[2048];
    glGetProgramInfoLog(p, sizeof(log), nullptr, log);
    error = std::string("link: ") + log;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

}  // namespace vel::render
