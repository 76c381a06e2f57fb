#include "platform/backends/sdl_gl/link_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <thread>

#include "platform/store/log.h"

extern char** environ;

namespace skyramp {

bool open_with_desktop(const std::string& url) {
    std::string program = "xdg-open";
    std::string address = url;
    char* argv[] = {program.data(), address.data(), nullptr};
    pid_t pid = 0;
    if (const int error = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ); error != 0) {
        log::error("cannot open " + url + ": xdg-open: " + std::strerror(error));
        return false;
    }
    // The opener may wait for the browser; it is reaped off the main loop so that no zombie is left.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
}

}  // namespace skyramp
