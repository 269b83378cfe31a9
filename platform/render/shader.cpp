/*
 * Turns a pair of GLSL sources into one linked program. Each stage is compiled on its own, the two
 * are linked, and the stage objects are then dropped, so a finished object holds just the
 * program's name. A failed compile or link leaves by exception with the driver's log in the
 * message.
 */
#include "platform/render/shader.h"

#include <stdexcept>
#include <string>

#include "platform/render/gl.h"

namespace fb::render {

namespace {
GLuint compile(GLenum kind, const char* source) {
    const GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        // The log has to be read while the shader still exists. GL cuts it to the buffer's size
        // and ends it with a null, so it can be appended as a C string.
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        glDeleteShader(s);
        throw std::runtime_error(std::string("shader compile failed: ") + log);
    }
    return s;
}
}  // namespace

ShaderProgram::ShaderProgram(const char* vertex_source, const char* fragment_source) {
    const GLuint vs = compile(GL_VERTEX_SHADER, vertex_source);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragment_source);
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    // A shader still attached is only marked for deletion: the driver would keep its compiled
    // form for as long as the program lives.
    glDetachShader(program_, vs);
    glDetachShader(program_, fs);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(program_, sizeof log, nullptr, log);
        // The destructor does not run for an object whose constructor throws, so the program has
        // to be deleted here.
        glDeleteProgram(program_);
        throw std::runtime_error(std::string("shader link failed: ") + log);
    }
}

ShaderProgram::~ShaderProgram() {
    glDeleteProgram(program_);
}

void ShaderProgram::use() const {
    glUseProgram(program_);
}

int ShaderProgram::uniform(const char* name) const {
    return glGetUniformLocation(program_, name);
}

}  // namespace fb::render
