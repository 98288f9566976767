#pragma once
// OpenGL 3.3 core entry points straight from the system library (Mesa exports them all), and
// GLFW without its own GL header.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
