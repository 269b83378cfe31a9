// A linked GLSL program with its uniform locations looked up by name. Owned by the renderer
// that uses it; must be created and destroyed with its GL context current. Internal.
#pragma once

#include <string>
#include <unordered_map>

namespace fb::render {

class ShaderProgram {
  public:
    /// Compiles and links; throws std::runtime_error with the driver's log on failure (the
    /// sources are ours, so a failure is a programming error).
    ShaderProgram(const char* vertex_source, const char* fragment_source);
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    void use() const;
    int uniform(const char* name);
    unsigned id() const { return program_; }

  private:
    unsigned program_ = 0;
    std::unordered_map<std::string, int> uniforms_;
};

}  // namespace fb::render
