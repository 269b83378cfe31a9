// A renderer source that reaches for SDL: what the boundary check must refuse.
#pragma once

#include <SDL.h>
