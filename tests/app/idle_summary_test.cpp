// While no key waits, the main loop summarises the page shown, so that a
// search can pass over what cannot hold its text; a key typed meanwhile is
// taken first.
#include "main_screen_fixture.h"

#include "view/page_search.h"

namespace {

bool summarised(const HelpView& view) {
    return view.document.summary.complete(view.document.lines, std::size_t(view.document.lineCount));
}

TEST_F(MainScreenTest, TheLoopSummarisesThePageShownWhileNoKeyWaits) {
    build();
    EXPECT_FALSE(summarised(screen.view)) << "the load itself makes no summary";
    run({[&] { EXPECT_TRUE(summarised(screen.view)) << "made before the loop waits"; },
         keys({KEY_TAB, KEY_ENTER}),  // to the link, and on to Alpha
         [&] {
             EXPECT_EQ(screen.view.page.name, "Alpha");
             EXPECT_TRUE(summarised(screen.view)) << "the new page's, made before the next wait";
             EXPECT_FALSE(pageLacks(screen.view, makeSearchText("line 2")));
             EXPECT_TRUE(pageLacks(screen.view, makeSearchText("zebra")));
         },
         keys({KEY_CTRL_X})});
}

}  // namespace
