// The one translation unit that compiles the stb_vorbis decoder. Everywhere
// else, define STB_VORBIS_HEADER_ONLY before including <stb_vorbis.h>.
#include <stb_vorbis.h>
