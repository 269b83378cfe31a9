// OpenGL 3.3 core entry points for the window layer's own sources (no loader: Mesa exports
// them). Internal to platform/render; nothing outside this folder includes it.
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES
#endif
#include <GL/glcorearb.h>
