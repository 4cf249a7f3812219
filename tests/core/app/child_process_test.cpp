/*
 * Runs real programs through runChildProcess and checks its outcome. A normal exit reports its
 * code. A timeout sets timedOut and leaves exited clear. A name not on the search path, or an
 * absolute path that does not exist, gives kProgramNotFound. The child must also inherit no open
 * descriptor and read its standard input from /dev/null.
 */
#include "core/app/child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace ambrelo::app {
namespace {

// The 30-second limit is far longer than any script here needs, so only the case with its own 200
// ms limit times out.
Result<ChildOutcome> shell(const std::string& script) {
    return runChildProcess({"/bin/sh", "-c", script}, std::chrono::seconds(30));
}

TEST(ChildProcess, ReportsHowTheProgramEnded) {
    const Result<ChildOutcome> three = shell("exit 3");
    ASSERT_TRUE(three.ok());
    EXPECT_TRUE(three->exited);
    EXPECT_FALSE(three->timedOut);
    EXPECT_EQ(three->exitCode, 3);

    const Result<ChildOutcome> slow =
        runChildProcess({"/bin/sh", "-c", "sleep 30"}, std::chrono::milliseconds(200));
    ASSERT_TRUE(slow.ok());
    EXPECT_TRUE(slow->timedOut);
    EXPECT_FALSE(slow->exited);

    for (const char* missing : {"ambrelo-no-such-program", "/nonexistent/program"}) {
        const Result<ChildOutcome> none = runChildProcess({missing}, std::chrono::seconds(1));
        ASSERT_FALSE(none.ok()) << missing;
        EXPECT_EQ(none.error().code, kProgramNotFound) << missing;
    }
}

// The program sees none of our open files and cannot read our input.
TEST(ChildProcess, InheritsNoDescriptors) {
    const int fd = ::open("/dev/null", O_RDONLY);  // deliberately without O_CLOEXEC
    // Descriptors 0 to 2 are already open, so a new one is at least 3.
    ASSERT_GE(fd, 3);
    const Result<ChildOutcome> seen = shell("test -e /proc/self/fd/" + std::to_string(fd));
    ::close(fd);
    ASSERT_TRUE(seen.ok());
    // test -e exits with 1 when the path is missing, so 1 means the child did not have that
    // descriptor.
    EXPECT_EQ(seen->exitCode, 1);
    const Result<ChildOutcome> input = shell("test \"$(readlink /proc/self/fd/0)\" = /dev/null");
    ASSERT_TRUE(input.ok());
    EXPECT_EQ(input->exitCode, 0);
}

}  // namespace
}  // namespace ambrelo::app
