/*
 * Fills the replay.html template with the page style and the replay text passed through
 * scriptSafeJson.
 */
#include "replay_page.h"

#include "html_page.h"

namespace arena {

std::string replayPage(const std::string &replayJson) {
    return fillTemplate(pageTemplate("replay.html"),
                        {{"@@STYLE@@", pageStyle()}, {"@@REPLAY@@", scriptSafeJson(replayJson)}});
}

}  // namespace arena
