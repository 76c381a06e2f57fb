/*
 * Defines the OpenGL function pointers and fills them at run time, expanding the same list once
 * for each job.
 */
#include "platform/backends/sdl_gl/gl_api.h"

#include <string>

#include "platform/store/log.h"

namespace skyramp::gl {

#define SKYRAMP_GL_DEFINE(type, name) type name = nullptr;
SKYRAMP_GL_FUNCTIONS(SKYRAMP_GL_DEFINE)
#undef SKYRAMP_GL_DEFINE

bool load(void* (*lookup)(const char* name)) {
    // Turns false at the first missing function, which keeps the log to one line while the
    // remaining pointers are still filled.
    bool complete = true;
#define SKYRAMP_GL_LOAD(type, name)                                            \
    name = reinterpret_cast<type>(lookup("gl" #name));                         \
    if (!name && complete) {                                                   \
        log::error(std::string("OpenGL function gl") + #name + " is missing"); \
        complete = false;                                                      \
    }
    SKYRAMP_GL_FUNCTIONS(SKYRAMP_GL_LOAD)
#undef SKYRAMP_GL_LOAD
    return complete;
}

}  // namespace skyramp::gl
