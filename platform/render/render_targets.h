// Offscreen pictures that cameras draw into by name (a camera's targetTexture) and widgets show
// (a RawImage of the same name): a colour texture and a depth buffer each, made on first use
// and resized when the camera asks for another size. Owned by the scene renderer; made and
// destroyed with its GL context current. Internal.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace fb {
class Log;
}

namespace fb::render {

class RenderTargets {
  public:
    RenderTargets() = default;
    ~RenderTargets();
    RenderTargets(const RenderTargets&) = delete;
    RenderTargets& operator=(const RenderTargets&) = delete;

    /// Binds target `name` as the framebuffer to draw into, made or resized to `width`×`height`
    /// (clamped to 1..4096). False (logged once per name) when the driver cannot make it.
    bool bind(std::string_view name, int width, int height, Log& log);
    /// The colour texture of a target (rows from the bottom, as OpenGL draws), or 0 when no
    /// camera has drawn into one of that name.
    unsigned texture(std::string_view name) const;
    std::size_t count() const { return targets_.size(); }

  private:
    struct Target {
        unsigned fbo = 0, colour = 0, depth = 0;
        int width = 0, height = 0;
        bool failed = false;
    };
    static void release(Target& t);
    std::map<std::string, Target, std::less<>> targets_;
};

}  // namespace fb::render
