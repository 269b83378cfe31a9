// A linked GLSL program with its uniform locations looked up by name. Owned by the renderer
// that uses it; must be created and destroyed with its GL context current. Internal.
#pragma once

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
    /// The location of a uniform (-1 when the program has none of that name). Look each one
    /// up once, when the renderer is made, not while drawing.
    int uniform(const char* name) const;
    unsigned id() const { return program_; }

  private:
    unsigned program_ = 0;
};

}  // namespace fb::render
