/*
 * Keeps a map from name to framebuffer, whose entries are added on the first bind and stay until
 * the object dies. bind() reuses an entry of the right size or builds its GL objects anew, so the
 * id from texture() may change after a resize and has to be looked up again rather than kept.
 */
#include "platform/render/render_targets.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/render/gl.h"

namespace fb::render {

RenderTargets::~RenderTargets() {
    for (auto& [name, t] : targets_) release(t);
}

void RenderTargets::release(Target& t) {
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.colour) glDeleteTextures(1, &t.colour);
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    t.fbo = t.colour = t.depth = 0;
    t.width = t.height = 0;
}

bool RenderTargets::bind(std::string_view name, int width, int height, Log& log) {
    // Clamped before the size test below: a request for 5000x0 is stored as 4096x1, so the same
    // request matches next time instead of rebuilding the target.
    width = std::clamp(width, 1, 4096);
    height = std::clamp(height, 1, 4096);
    auto it = targets_.find(name);
    if (it == targets_.end()) it = targets_.emplace(std::string(name), Target{}).first;
    Target& t = it->second;
    if (t.fbo && t.width == width && t.height == height) {
        glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        return true;
    }
    // A name that failed once is not tried again at any size, which spares a rebuild and a log
    // line per frame.
    if (t.failed) return false;
    release(t);
    glGenTextures(1, &t.colour);
    glBindTexture(GL_TEXTURE_2D, t.colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter needs mipmaps; with only level 0 given, the texture would be
    // incomplete and could not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.colour, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        log.error("render target \"" + std::string(name) + "\" cannot be made at " +
                  std::to_string(width) + "x" + std::to_string(height));
        // Deleting the bound framebuffer drops the binding to 0, so the caller has to bind its own
        // again.
        release(t);
        t.failed = true;
        return false;
    }
    t.width = width;
    t.height = height;
    return true;
}

unsigned RenderTargets::texture(std::string_view name) const {
    const auto it = targets_.find(name);
    return it == targets_.end() ? 0 : it->second.colour;
}

}  // namespace fb::render
