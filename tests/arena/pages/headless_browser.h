#pragma once

#include <string>
#include <vector>

namespace pages_test {

// What the browser made of one page.
struct PageView {
    bool ok = false;
    std::string error;         // why not, when not ok
    std::string screenshot;    // the PNG file written
    std::string dom;           // the document after its scripts ran
    std::string scriptErrors;  // errors that the page's scripts raised, a line each
};

// Opens `url` in chromium-headless-shell, with a fresh profile and nothing
// that reaches out to the network, in a window of `width` x `height` CSS
// pixels at one device pixel each; keeps the screenshot in `pngPath`.
PageView openPage(const std::string &url, const std::string &pngPath, int width, int height);

// The browser's arguments that every page opened in it shares: headless,
// with the profile folder `profile`, nothing that reaches out to the
// network, a window of `width` x `height` CSS pixels at one device pixel
// each.
std::vector<std::string> browserArguments(const std::string &profile, int width, int height);

// The file: URL of an absolute path, with `fragment` ("turn=37") if any.
std::string fileUrl(const std::string &path, const std::string &fragment = "");

}  // namespace pages_test
