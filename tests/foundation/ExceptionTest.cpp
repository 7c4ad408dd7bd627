/*
 * Checks how errors are built, logged and raised. The builders return an error whose text is laid
 * out in sections and, as a side effect, write a one-line form to the log unless the thread's line
 * filter refuses it. The guard runs a callable and turns a memory fault inside it into such an
 * error, while C++ exceptions pass through. Log captures are installed before the calls whose
 * lines are compared.
 */
#include "foundation/Exception.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Log.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

namespace {

using TestSupport::LogCapture;

TEST(ExceptionTest, BuildersLogAndFormatTheirTexts) {
  struct Case {
    std::function<System::Error()> build;
    std::string log;
    std::string what;
  };
  // Each case pairs the single log line with the sectioned text. An absent detail leaves out the
  // bracketed part in the log and the [Note] section in the text.
  const Case cases[] = {
      {[] { return System::makeException("Dialog::DialogItem::create", "not implement."); },
       "not implement. in Dialog::DialogItem::create()", "not implement.\n\n[Place]\nDialog::DialogItem::create()"},
      {[] { return System::makeException("A::b", "failed to open file.", "x.txt"); },
       "failed to open file. in A::b() [x.txt]", "failed to open file.\n\n[Note]\nx.txt\n\n[Place]\nA::b()"},
      {[] { return System::makeFormatException("A::b", "bad value.", L"dxgi format = %d (%ls)", 10, L"\u3042"); },
       "bad value. in A::b() [dxgi format = 10 (\xE3\x81\x82)]",
       "bad value.\n\n[Note]\ndxgi format = 10 (\xE3\x81\x82)\n\n[Place]\nA::b()"},
      {[] { return System::makeWin32ErrorException("System::File::write", 29); },
       "The system cannot write to the specified device. in System::File::write()",
       "The system cannot write to the specified device.\n\n[Place]\nSystem::File::write()"},
      {[] { return System::makeFailedCallException("vkCreateDevice", "Media::X::y", -4); },
       "vkCreateDevice() failed in Media::X::y() [The logical or physical device has been lost.] (HRESULT: "
       "0xFFFFFFFC)",
       "vkCreateDevice() failed.\n\n[Note]\nHRESULT: 0xFFFFFFFC\nThe logical or physical device has been "
       "lost.\n\n[Place]\nMedia::X::y()"},
  };
  for (const Case& c : cases) {
    LogCapture capture;
    const System::Error e = c.build();
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0].type, "ERROR");
    EXPECT_EQ(capture.lines()[0].place, "Exception");
    EXPECT_EQ(capture.lines()[0].text, c.log);
    EXPECT_EQ(std::string(e.what()), c.what);
  }
}

// A filter that writes the lines it has not seen before.
class FirstLines final : public System::ErrorLineFilter {
 public:
  bool admit(const std::string& line) override {
    // The line is stored before it is counted, so a first sight gives 1 and a repeat gives 2.
    // Refused lines are stored too, which lets the test count what the filter was asked.
    seen.push_back(line);
    return std::count(seen.begin(), seen.end(), line) == 1;
  }
  std::vector<std::string> seen;
};

TEST(ExceptionTest, TheLineFilterOfAThreadDecidesItsLinesWhileItsScopeLasts) {
  LogCapture capture;
  auto build = [] { return System::makeException("A::b", "repeated."); };
  FirstLines outer;
  FirstLines inner;
  {
    System::ErrorLineScope outerScope(outer);
    const System::Error first = build();
    EXPECT_STREQ(first.what(), "repeated.\n\n[Place]\nA::b()");
    // Refused, the line is not written; the error is built all the same.
    EXPECT_STREQ(build().what(), first.what());
    {
      // While this scope lasts the inner filter is asked in place of the outer one, not in
      // addition to it; the outer takes over again afterwards.
      System::ErrorLineScope innerScope(inner);
      (void)build();
      (void)build();
    }
    // Another thread has no filter.
    std::thread([&] { (void)build(); }).join();
    (void)build();
  }
  (void)build();
  // The first error, its refused repeat and the one built after the inner scope; the last of these
  // is refused as well.
  EXPECT_EQ(outer.seen.size(), 3u);
  EXPECT_EQ(inner.seen.size(), 2u);
  // The outer filter's first, the inner's first, the other thread's, the one past both scopes.
  EXPECT_EQ(capture.texts("ERROR", "Exception").size(), 4u);
}

TEST(ExceptionTest, LastErrorBecomesHresult) {
  LogCapture capture;
  // Set right before the call, because the builder reads the current errno. ENOENT is 2, which
  // becomes 0x80070002.
  errno = ENOENT;
  const System::Error e = System::makeLastErrorException("CreateFileW", "System::File::open");
  const std::string what = e.what();
  EXPECT_EQ(what.rfind("CreateFileW() failed.", 0), 0u);
  EXPECT_NE(what.find("HRESULT: 0x80070002\nNo such file or directory"), std::string::npos);
  EXPECT_NE(capture.lines().at(0).text.find("(HRESULT: 0x80070002)"), std::string::npos);
}

TEST(ExceptionTest, HresultFromWin32Codes) {
  EXPECT_EQ(System::hresultFromWin32(0), 0);
  EXPECT_EQ(System::hresultFromWin32(-5), -5);
  // A positive code keeps its low 16 bits beneath 0x8007, so 0x12345 becomes 0x80072345. Zero and
  // negative values are returned as they are.
  EXPECT_EQ(static_cast<uint32_t>(System::hresultFromWin32(0x12345)), 0x80072345u);
  EXPECT_EQ(System::getSystemErrorText(0x7ABCDEF0), "unknown error");
}

TEST(ExceptionTest, LongTextsAreCutAt1023) {
  LogCapture capture;
  const std::wstring detail(1500, L'd');
  const System::Error e = System::makeFormatException("P::q", "m.", L"%ls", detail.c_str());
  // The limit covers the whole text: "m." and the [Note] heading with its line breaks take 11
  // characters, which leaves 1012 for the detail.
  EXPECT_EQ(std::string(e.what()).size(), 1023u);
  // The detail itself was cut to 1023 before it entered the texts.
  EXPECT_EQ(std::string(e.what()).find(std::string(1023, 'd')), std::string::npos);
  EXPECT_NE(std::string(e.what()).find(std::string(1000, 'd')), std::string::npos);
}

TEST(ExceptionTest, StructuredTextsDifferInTheAddressColon) {
  LogCapture capture;
  System::StructuredExceptionInfo info;
  // A short address shows the padding to 16 hexadecimal digits in both texts.
  info.address = reinterpret_cast<void*>(0x1234ABCDull);
  info.code = 0xC0000005;
  std::strcpy(info.module, "plugin.kni2");
  const System::Error e =
      System::makePluginStructuredException("table.func_open", "Plugin::X::open", info, L"/p/a.kni2");
  EXPECT_EQ(std::string(e.what()),
            "table.func_open() structured exception\n\n[Note]\nCode: 0xC0000005\nAddress 0x000000001234ABCD\nModule: "
            "plugin.kni2\n\n[Place]\nPlugin::X::open()\n\n[Plugin]\n/p/a.kni2");
  EXPECT_EQ(capture.lines().at(0).text,
            "table.func_open() structured exception in Plugin::X::open() [Code: 0xC0000005 Address: "
            "0x000000001234ABCD Module: plugin.kni2 Plugin: /p/a.kni2]");
}

// The fault the guard turns into an error. Left out of the undefined-behaviour checks, which would
// stop the test at the write before the guard sees the fault.
__attribute__((no_sanitize("undefined"))) void writeThroughNull(volatile int* nowhere, int value) { *nowhere = value; }

TEST(ExceptionTest, GuardTurnsAFaultIntoAnError) {
  LogCapture capture;
  // Pointing to a volatile int keeps the compiler from dropping the faulting write.
  volatile int* bad = nullptr;
  try {
    System::guardStructured("callback", "Plugin::CommonPluginService::callEditSection",
                            [&] { writeThroughNull(bad, 1); });
    FAIL() << "the fault was not caught";
  } catch (const std::exception& e) {
    const std::string what = e.what();
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the text.
    EXPECT_EQ(what.rfind("callback() structured exception\n\n[Note]\nCode: 0xC0000005\n", 0), 0u);
    // The fault lies in the test program itself, so this text depends on the name of its
    // executable.
    EXPECT_NE(what.find("Module: foundation_tests"), std::string::npos) << what;
  }
  // The guard is left cleanly: a second guarded call that does not fault returns normally.
  int value = 0;
  System::guardStructured("callback", "X::y", [&] { value = 7; });
  EXPECT_EQ(value, 7);
}

TEST(ExceptionTest, GuardPassesCppExceptionsThrough) {
  EXPECT_THROW(System::guardStructured("c", "X::y", [] { throw std::runtime_error("inner"); }), std::runtime_error);
  volatile int* bad = nullptr;
  // Follows an exception that unwound through the guard: a fault must still be caught afterwards,
  // so the guard has to restore its state on that path too.
  EXPECT_THROW(System::guardStructured("c", "X::y", [&] { writeThroughNull(bad, 2); }), std::runtime_error);
}

TEST(ExceptionTest, ABusErrorIsAnInPageError) {
  LogCapture capture;
  // A page of a mapped file that has since shrunk to nothing: reading it raises SIGBUS.
  const std::string path = (TestSupport::makeScratchFolder("bus") / "mapped").string();
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  // The file needs a full page when it is mapped. Cutting it to nothing afterwards leaves the
  // mapping in place with no data behind it, so the access raises SIGBUS and not SIGSEGV.
  ASSERT_EQ(::ftruncate(fd, 4096), 0);
  void* map = ::mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0);
  ASSERT_NE(map, MAP_FAILED);
  ASSERT_EQ(::ftruncate(fd, 0), 0);
  volatile const char* bytes = static_cast<const char*>(map);
  try {
    // The volatile read must really happen, although its value is discarded.
    System::guardStructured("read", "X::y", [&] { (void)bytes[0]; });
    ADD_FAILURE() << "the bus error was not caught";
  } catch (const std::exception& e) {
    // This code ends in 6, which tells a bus error from the access violation ending in 5.
    EXPECT_NE(std::string(e.what()).find("Code: 0xC0000006"), std::string::npos) << e.what();
  }
  ::munmap(map, 4096);
  ::close(fd);
}

TEST(ExceptionTest, AddressOutsideModulesIsUnknown) {
  System::StructuredExceptionInfo info;
  // No module is loaded at so low an address, so the lookup must still fill in a name.
  Platform::FaultGuard::describeAddress(reinterpret_cast<void*>(0x10), 0xC0000005, info);
  EXPECT_STREQ(info.module, "unknown");
}

}  // namespace
