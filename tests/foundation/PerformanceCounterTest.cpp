/*
 * Checks that time() gives the milliseconds between start and stop, and that restart takes its
 * starting point in seconds.
 */
#include "foundation/PerformanceCounter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/LogCapture.h"

namespace {

TEST(PerformanceCounterTest, AnUntakenStartOrStopGivesZeroWithAnError) {
  struct Case {
    bool start;
    bool stop;
  };
  // Every combination except the complete one. Each needs a new counter, since a start or stop
  // taken earlier would still count.
  const Case cases[] = {{false, false}, {true, false}, {false, true}};
  for (const Case& c : cases) {
    TestSupport::LogCapture log;
    System::PerformanceCounter counter;
    if (c.start) counter.start();
    if (c.stop) counter.stop();
    EXPECT_EQ(counter.time(), 0.0) << c.start << c.stop;
    EXPECT_EQ(log.texts("ERROR", "System::PerformanceCounter::time"),
              std::vector<std::string>{"[PerformanceCounter] not started or stoped"})
        << c.start << c.stop;
  }
}

TEST(PerformanceCounterTest, MeasuresMillisecondsAndRestartsAtAGivenElapsedTime) {
  TestSupport::LogCapture log;
  System::PerformanceCounter counter;
  counter.start();
  counter.stop();
  EXPECT_GE(counter.time(), 0.0);

  // The player resumes its clock 2.5 s into playback: the elapsed time starts there.
  counter.restart(2.5);
  counter.stop();
  EXPECT_GE(counter.time(), 2500.0);
  EXPECT_LT(counter.time(), 2500.0 + 60000.0);  // milliseconds, not seconds or microseconds
  EXPECT_GE(counter.elapsed(), counter.time());
  EXPECT_TRUE(log.lines().empty());
}

}  // namespace
