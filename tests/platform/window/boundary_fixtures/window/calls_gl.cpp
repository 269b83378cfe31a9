// A window source that calls OpenGL itself: what the boundary check must refuse.
#include "platform/render/gl.h"
