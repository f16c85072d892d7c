#include "view/link_follow.h"

#include "helpfile/path_text.h"
#include "view/help_view.h"
#include "view/link_search.h"
#include "view/navigation.h"
#include "view/results_page.h"

#include <array>

namespace {

// The directory "*" links name their files in, with its separator at the end.
std::string textFileDirectory;

void followPageLink(HelpView* view, std::string_view target) {
    if (target.front() == '#') {
        findLinkForward(view, 0, target.substr(1));
    } else if (target.front() == '*') {
        // The name is page text; it joins the directory as a path.
        goToPage(view, textFilePage(textFileDirectory + pathFromPageText(target.substr(1))));
    } else {
        goToTopic(view, std::string(target));
    }
}

// How the links of each kind of page are followed.
using LinkFollower = void (*)(HelpView* view, std::string_view target);
constexpr std::array<LinkFollower, 3> LINK_FOLLOWERS = {followPageLink, followPageLink, followResultsLink};
static_assert(int(PageKind::Topic) == 0 && int(PageKind::TextFile) == 1 && int(PageKind::SearchResults) == 2);

}  // namespace

void setTextFileDirectory(const std::string& directory) { textFileDirectory = directory; }

void followLink(HelpView* view, std::string_view target) {
    if (view == nullptr || target.empty()) return;
    const auto kind = std::size_t(view->page.kind);
    if (kind < LINK_FOLLOWERS.size()) LINK_FOLLOWERS[kind](view, target);
}

void followLinkAtCursor(HelpView* view) {
    if (view == nullptr) return;
    // A copy: following may replace the document the target lies in.
    const std::string target = linkTargetAt(view, view->cursorColumn, view->cursorLine);
    followLink(view, target);
}
