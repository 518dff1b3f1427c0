// child_process_test.cpp -- the hand-over of descriptors every end-to-end
// test relies on: two descriptors handed over as each other's numbers,
// and a close-on-exec one handed over as its own number, all reach the
// program as asked.
#include "e2e/child_process.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

namespace e2e {
namespace {

std::string ReadToTheEnd(int fd) {
  std::string got;
  char buf[256];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
  return got;
}

TEST(ChildProcessTest, DescriptorsAreHandedOverInAnyOrderAndCloseOnExec) {
  int first[2], second[2], third[2];
  ASSERT_EQ(pipe2(first, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(second, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(third, O_CLOEXEC), 0);
  // The write ends at 41, 40 and 42, close-on-exec: handed over as 40, 41
  // and 42, each would overwrite or keep the other's number one by one.
  ASSERT_EQ(dup3(first[1], 41, O_CLOEXEC), 41);
  ASSERT_EQ(dup3(second[1], 40, O_CLOEXEC), 40);
  ASSERT_EQ(dup3(third[1], 42, O_CLOEXEC), 42);
  for (int fd : {first[1], second[1], third[1]}) close(fd);
  {
    ChildProcess child(Launch{"/bin/bash",
                              {"-c", "echo first >&40; echo second >&41; echo third >&42"},
                              "",
                              {},
                              {},
                              {{41, 40}, {40, 41}, {42, 42}}});
    for (int fd : {40, 41, 42}) close(fd);
    ASSERT_TRUE(child.Reap(true));
    EXPECT_EQ(child.ExitCode(), 0);
  }
  EXPECT_EQ(ReadToTheEnd(first[0]), "first\n");
  EXPECT_EQ(ReadToTheEnd(second[0]), "second\n");
  EXPECT_EQ(ReadToTheEnd(third[0]), "third\n");
  for (int fd : {first[0], second[0], third[0]}) close(fd);
}

}  // namespace
}  // namespace e2e
