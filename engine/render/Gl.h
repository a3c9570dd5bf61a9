#pragma once
// The one place GL ES 3.0 is included. Only engine/render and engine/platform include this.
#include <GLES3/gl3.h>
