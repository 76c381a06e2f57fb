#include "platform/backends/web/browser_link.h"

#include <emscripten.h>

#include "platform/store/log.h"

namespace skyramp {

bool open_in_new_tab(const std::string& url) {
    if (!url.starts_with("http://") && !url.starts_with("https://")) return false;
    // The opened page gets no handle on the game's page ("noopener" would hide whether it opened).
    const bool opened = EM_ASM_INT(
        {
            var tab = window.open(UTF8ToString($0), '_blank');
            if (tab) tab.opener = null;
            return tab ? 1 : 0;
        },
        url.c_str());
    if (!opened) log::error("the browser did not open " + url);
    return opened;
}

}  // namespace skyramp
