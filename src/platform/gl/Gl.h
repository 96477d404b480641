// The OpenGL 3.3 core entry points, linked from libOpenGL (GLVND), for the GL backend's own files.
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
