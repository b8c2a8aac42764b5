// The one place the stb image reader and writer are compiled.
#define STB_IMAGE_IMPLEMENTATION
// Only the formats the game reads (PNG, JPEG, BMP, TGA): the others' readers (PNM, PSD, HDR, PIC,
// GIF) stay out, and with them their faults (the PNM header reader overflows an int on a long
// number, a fuzzing find).
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image.h>
#include <stb_image_write.h>
#pragma GCC diagnostic pop
