// OpenGL 3.3 core entry points for the renderer's own sources: no loader, GLVND's libOpenGL
// exports them and dispatches to the context current on the thread (the window half makes it).
// Internal to platform/render; nothing outside this folder includes it.
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES
#endif
#include <GL/glcorearb.h>
