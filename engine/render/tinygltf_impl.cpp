// The one translation unit holding tinygltf's and stb_image's implementations.
#define TINYGLTF_IMPLEMENTATION
#define STB_IMAGE_IMPLEMENTATION
#include "engine/render/tinygltf_include.h"
