/*
 * Turns a pair of GLSL sources into a linked GL program and owns its id. Build compiles both
 * stages through Compile, links them, and on success stores the id with the current GPU
 * generation, which Release checks before deleting. Location and SetSampler need a successful
 * Build first, since they query the stored id.
 */
#include "engine/render/Shader.h"

#include <vector>

#include "engine/render/Gl.h"
#include "engine/render/GpuContext.h"

namespace engine {

namespace {
GLuint Compile(GLenum type, const char* source, std::string* log) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &length);
        // One zeroed byte at least, so a driver reporting length 0 still yields a valid empty
        // string.
        std::vector<char> text(static_cast<size_t>(length > 1 ? length : 1));
        glGetShaderInfoLog(s, length, nullptr, text.data());
        *log = std::string(type == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + text.data();
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

ShaderProgram::~ShaderProgram() { Release(); }

void ShaderProgram::Release() {
    if (_program && gpu::IsLive(_generation)) glDeleteProgram(_program);
    _program = 0;
}

bool ShaderProgram::Build(const char* name, const char* vs, const char* fs, std::string* error) {
    std::string log;
    GLuint v = Compile(GL_VERTEX_SHADER, vs, &log);
    GLuint f = v ? Compile(GL_FRAGMENT_SHADER, fs, &log) : 0;
    if (!v || !f) {
        if (v) glDeleteShader(v);
        if (error) *error = std::string("shader ") + name + ", " + log;
        return false;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Attached shaders are only flagged for deletion here; GL frees them with the program, so
    // neither path below has to.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> text(static_cast<size_t>(length > 1 ? length : 1));
        glGetProgramInfoLog(p, length, nullptr, text.data());
        if (error) *error = std::string("shader ") + name + ", link: " + text.data();
        glDeleteProgram(p);
        return false;
    }
    _program = p;
    _generation = gpu::CurrentGeneration();
    return true;
}

int ShaderProgram::Location(const char* uniform) const { return glGetUniformLocation(_program, uniform); }

void ShaderProgram::SetSampler(const char* uniform, int unit) const {
    // glUniform1i writes to the program in use, so this one becomes current and stays so; a cache
    // of the bound program must allow for it.
    glUseProgram(_program);
    glUniform1i(glGetUniformLocation(_program, uniform), unit);
}

}  // namespace engine
