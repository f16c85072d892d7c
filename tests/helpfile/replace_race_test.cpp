// The safe replacement against the user who owns the directory it writes
// in, swapping names between its steps (replace_race.h); and the check,
// just before replacing, that the file resolved for the overwrite question
// is still the one under the name.
#include <gtest/gtest.h>

#ifndef _WIN32

#include "replace_race.h"

using namespace replacerace;

namespace {

constexpr const char* NEW_BYTES = "the new content\n";

ContentWriter writing(const std::string& text) {
    return [text](int fd) { return ::write(fd, text.data(), text.size()) == ssize_t(text.size()) ? 1 : 0; };
}

TEST(ReplaceRace, NoSwapAtAnyStepReachesAFileOutsideTheTarget) {
    if (::geteuid() != 0) GTEST_SKIP() << "the race needs root, to write in a directory that nobody owns";
    raceEverywhere(
        [](const std::string& name, const ReplaceStepHook& hook) {
            return replaceFileSafely(name, writing(NEW_BYTES), nullptr, hook);
        },
        NEW_BYTES, std::vector<ReplaceStep>(std::begin(STEPS), std::end(STEPS)));
}

// The question is asked about the file resolved; when another is under the
// name by the time of the save, nothing is written and the caller is told,
// so that it asks again.  Runs as any user.
TEST(ReplaceRace, AFileChangedAfterTheQuestionIsNotReplaced) {
    const std::string dir = makeTemporaryDirectory("dravik-asked-");
    const std::string name = dir + "/asked.txt", other = dir + "/other.txt";
    writeAll(name, OLD_BYTES, 0644, ::geteuid());
    writeAll(other, "another file\n", 0644, ::geteuid());
    struct Case {
        const char* what;
        std::function<void()> change;
        std::string written;  // where the save asked again writes
    };
    const Case cases[] = {
        {"a link to another file",
         [&] {
             ::unlink(name.c_str());
             EXPECT_EQ(::symlink(other.c_str(), name.c_str()), 0);
         },
         other},
        {"another file", [&] { ::unlink(name.c_str()), writeAll(name, "planted\n", 0644, ::geteuid()); }, name},
        {"nothing", [&] { ::unlink(name.c_str()); }, name},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::unlink(name.c_str()), ::unlink(other.c_str());
        writeAll(name, OLD_BYTES, 0644, ::geteuid());
        writeAll(other, "another file\n", 0644, ::geteuid());
        ReplaceTarget asked;
        std::string problem;
        ASSERT_EQ(resolveReplaceTarget(name, &asked, &problem), 1) << problem;
        EXPECT_TRUE(asked.overwrites);
        c.change();
        const Seen before = seen(name);
        bool changed = false;
        EXPECT_EQ(replaceResolvedFile(asked, writing(NEW_BYTES), &problem, &changed), 0);
        EXPECT_TRUE(changed);
        EXPECT_NE(problem.find("changed while"), std::string::npos) << problem;
        EXPECT_EQ(seen(name), before);
        EXPECT_EQ(readAll(other), "another file\n");
        // Asked again, the new state is what is written over.
        ASSERT_EQ(resolveReplaceTarget(name, &asked, &problem), 1) << problem;
        EXPECT_EQ(replaceResolvedFile(asked, writing(NEW_BYTES), &problem, &changed), 1) << problem;
        EXPECT_FALSE(changed);
        EXPECT_EQ(readAll(c.written), NEW_BYTES);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace

#endif  // !_WIN32
