// The shortcut manager without menus: key names, registration, dispatch with the modifiers held,
// and "keyboard.ini".
#include "ui/window/ShortcutManager.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/EventService.h"
#include "foundation/File.h"
#include "foundation/SettingService.h"
#include "platform/window/WindowTypes.h"
#include "project/UndoService.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/window/MouseTestSupport.h"
#include "ui/window/WindowMouseService.h"

namespace {

namespace VK = Platform::VirtualKey;
using Window::Shortcut;
using Window::ShortcutManager;
namespace Code = Window::KeyCode;

// A file that can't be opened reads as an empty string.
std::string readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The temporary stream closes at the end of the statement, so the bytes are in the file before the
// next load().
void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Files of the process cannot grow beyond a size while it exists (writes past it fail with EFBIG
// instead of raising SIGXFSZ).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    // The signal is ignored before the limit drops; otherwise a write in between could end the
    // process.
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    // Only the soft limit is lowered. The hard limit stays, which lets the destructor raise the
    // soft one again without privileges.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    // The limit goes up before the old handler returns, the reverse of the constructor.
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }
  // A copy would restore the limit a second time, possibly while another object still needs it.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  void (*oldHandler_)(int) = nullptr;
};

class ShortcutManagerTest : public testing::Test {
 protected:
  // The mouse service takes ownership of the fake; "desktop" is just a way to reach it. The file
  // path is redirected before load(), so the bindings come from the scratch folder.
  ShortcutManagerTest() {
    auto fake = std::make_unique<MouseTest::FakeMouseSystem>(*mouse);
    desktop = fake.get();
    mouse->setSystem(std::move(fake));
    folder = TestSupport::makeScratchFolder("shortcuts");
    shortcuts->filePath = (folder / "keyboard.ini").wstring();
    shortcuts->load();
  }
  ~ShortcutManagerTest() override {
    // The registered commands capture this fixture, so they are removed while it still exists.
    shortcuts->removeShortcuts([](const Shortcut&) { return true; });
    mouse->setSystem(nullptr);
  }

  // A command without a menu item that counts its runs under its name.
  void add(const std::wstring& name, int32_t defaultCode) {
    // The same text serves as built-in and shown name; the null menu and id 0 stand for "no menu
    // item".
    shortcuts->registerShortcut(
        name, name, defaultCode, [this, name] { ran.push_back(name); }, nullptr, 0);
  }
  int32_t codeOf(const std::wstring& name) {
    for (const Shortcut& s : shortcuts->shortcuts()) {
      if (s.name == name) return s.code;
    }
    // -1 means that no such command is registered, as opposed to 0, a command without a key.
    return -1;
  }
  // Presses a key with the given modifiers held; the names of the commands that ran.
  std::vector<std::wstring> press(int32_t code, bool* answer = nullptr) {
    // Starts from no keys held, so modifiers of an earlier press don't leak into this one.
    desktop->keysDown.clear();
    if (code & Code::Ctrl) desktop->keysDown.insert(VK::Control);
    if (code & Code::Shift) desktop->keysDown.insert(VK::Shift);
    if (code & Code::Alt) desktop->keysDown.insert(VK::Menu);
    ran.clear();
    // The modifiers reach the manager only through the fake's held keys. For 0x6053, Ctrl and
    // Shift are held and 0x53 is dispatched.
    const bool handled = shortcuts->dispatchKey(static_cast<uint32_t>(code & Code::KeyMask));
    if (answer) *answer = handled;
    return ran;
  }
  std::vector<std::string> folderEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    // The directory iterator promises no order, so the names are sorted for comparison.
    std::sort(names.begin(), names.end());
    return names;
  }

  System::Singleton<Setting::SettingService> settings;
  System::Singleton<Event::EventService> events;
  System::Singleton<Undo::UndoService> undo;
  System::Singleton<Window::WindowMouseService> mouse;
  System::Singleton<ShortcutManager> shortcuts;
  // Owned by the mouse service; valid until the destructor calls setSystem(nullptr).
  MouseTest::FakeMouseSystem* desktop = nullptr;
  std::filesystem::path folder;
  std::vector<std::wstring> ran;
};

TEST_F(ShortcutManagerTest, CodeNamesShowTheModifiersAndTheKeyName) {
  TestSupport::LogCapture log;
  // The modifier bits are 0x4000 for Ctrl, 0x2000 for Shift and 0x1000 for Alt, and the names
  // appear in that order: 0x7041 has all three and key 0x41. Code 0 gives an empty name without a
  // warning.
  const struct {
    int32_t code;
    const wchar_t* text;
  } cases[] = {
      {0x7041, L"Ctrl+Shift+Alt+A"}, {0x6053, L"Ctrl+Shift+S"},   {0x4026, L"Ctrl+↑"},
      {0x0060, L"0 (NumPad)"},       {0x006E, L". (NumPad)"},     {0x007B, L"F12"},
      {0x0008, L"BackSpace"},        {0x2022, L"Shift+PageDown"}, {0, L""},
  };
  for (const auto& c : cases) EXPECT_EQ(Shortcut::getCodeName(c.code), c.text) << std::hex << c.code;
  EXPECT_TRUE(log.texts("WARN", "Window::Shortcut::getCodeName").empty());

  // The unnamed key empties the whole text, with no "Alt+" left over, and the warning shows the
  // full code with its modifier bit.
  EXPECT_EQ(Shortcut::getCodeName(0x107C), L"") << "F13 has no name";
  EXPECT_EQ(log.texts("WARN", "Window::Shortcut::getCodeName"),
            std::vector<std::string>{"invalid shortcut key code. 0000107c"});
}

TEST_F(ShortcutManagerTest, SystemConfNamesKeysAndReplacesNames) {
  Setting::SettingService& s = Setting::SettingService::get();
  // The section's keys are decimal key codes: 192 is 0xC0 and 65 is 0x41.
  s.keyCodeSection.get("192").text = "@";
  s.keyCodeSection.get("65").text = "Letter A";
  s.keyCodeSection.get("4286").text = "Wide";  // only the low 12 bits count: 0x10BE
  s.keyCodeSection.get("comma").text = "skipped";
  s.keyCodeSection.get("190").text = "";
  // The names are read when the manager is built, so a changed section needs a new instance.
  System::Singleton<ShortcutManager>::recreateInstance();
  EXPECT_EQ(Shortcut::getCodeName(0x40C0), L"Ctrl+@");
  EXPECT_EQ(Shortcut::getCodeName(0x41), L"Letter A");
  EXPECT_EQ(Shortcut::getCodeName(0xBE), L"Wide");
  s.keyCodeSection.get("65").text = "A";
  System::Singleton<ShortcutManager>::recreateInstance();
  EXPECT_EQ(Shortcut::getCodeName(0x41), L"A");
}

TEST_F(ShortcutManagerTest, TheFirstHolderOfADefaultKeyKeepsIt) {
  add(L"A", 0x4053);
  add(L"B", 0x4053);
  add(L"C", 0);
  EXPECT_EQ(codeOf(L"A"), 0x4053);
  // The later command is still registered, only without a key; its default is not moved to another
  // one.
  EXPECT_EQ(codeOf(L"B"), 0);
  EXPECT_EQ(codeOf(L"C"), 0);
  EXPECT_EQ(press(0x4053), std::vector<std::wstring>{L"A"});
}

TEST_F(ShortcutManagerTest, StoredBindingsTakeKeysFromDefaultHoldersOnly) {
  writeBytes(folder / "keyboard.ini",
             "[shortcut.0]\r\nname=B\r\ncode=16467\r\n"  // Ctrl+S, held by A by default
             "[shortcut.1]\r\nname=D\r\ncode=89\r\n"     // Y, stored for D and E alike
             "[shortcut.2]\r\nname=E\r\ncode=89\r\n"
             "[shortcut.3]\r\nname=F\r\ncode=0\r\n");  // F's key removed
  // Must come before the add() calls: a stored binding is applied when its command registers.
  shortcuts->load();
  // Holds Ctrl+S only until B registers; B's stored binding then takes the key and leaves A with
  // 0.
  add(L"A", 0x4053);
  add(L"B", 0x4142);
  add(L"D", 0);
  add(L"E", 0);
  add(L"F", 0x46);
  // F's default would have blocked this key, but its stored 0 replaced the default before G
  // arrived.
  add(L"G", 0x46);
  EXPECT_EQ(codeOf(L"A"), 0);
  EXPECT_EQ(codeOf(L"B"), 0x4053);
  EXPECT_EQ(codeOf(L"D"), 0x59);
  EXPECT_EQ(codeOf(L"E"), 0x59) << "a stored binding takes no key from another stored one";
  EXPECT_EQ(codeOf(L"F"), 0);
  EXPECT_EQ(codeOf(L"G"), 0x46) << "F gave its default key away";
  EXPECT_EQ(press(0x4053), std::vector<std::wstring>{L"B"});
  EXPECT_EQ(press(0x59), std::vector<std::wstring>{L"D"}) << "the first registered runs";
}

TEST_F(ShortcutManagerTest, ShiftFallsAwayButCtrlAndAltDoNot) {
  add(L"Y", 0x59);
  add(L"AltZ", 0x105A);
  add(L"CtrlS", 0);  // the save command whose key the user removed
  add(L"S", 0x53);
  // When no command has the exact code, Shift is dropped and the search repeated: 0x305A finds
  // 0x105A. Ctrl and Alt are never dropped, so Ctrl+S doesn't fall back to the plain S command.
  const struct {
    int32_t code;
    const wchar_t* runs;  // null: nothing
  } cases[] = {
      {0x59, L"Y"},      {0x2059, L"Y"},    {0x4059, nullptr}, {0x6059, nullptr}, {0x1059, nullptr}, {0x5059, nullptr},
      {0x105A, L"AltZ"}, {0x305A, L"AltZ"}, {0x505A, nullptr}, {0x4053, nullptr}, {0x53, L"S"},
  };
  for (const auto& c : cases) {
    bool answer = false;
    const std::vector<std::wstring> runs = press(c.code, &answer);
    EXPECT_EQ(runs, c.runs ? std::vector<std::wstring>{c.runs} : std::vector<std::wstring>{}) << std::hex << c.code;
    // The answer tells the caller whether a command ran.
    EXPECT_EQ(answer, c.runs != nullptr) << std::hex << c.code;
  }
}

TEST_F(ShortcutManagerTest, FindCommandIdAnswersTheDefaultCodeOfTheExactKey) {
  writeBytes(folder / "keyboard.ini", "[shortcut.0]\r\nname=Left\r\ncode=65\r\n");
  shortcuts->load();
  add(L"Left", 0x25);
  add(L"Y", 0x59);
  desktop->keysDown = {};
  // The lookup uses the current key but returns the default code, so the caller recognises the
  // command however it was rebound. 65 is 0x41, and the old key 0x25 no longer answers.
  EXPECT_EQ(shortcuts->findCommandId(0x41), 0x25) << "rebound to A";
  EXPECT_EQ(shortcuts->findCommandId(0x25), 0);
  desktop->keysDown = {VK::Shift};
  // Unlike dispatchKey, this lookup doesn't retry without Shift.
  EXPECT_EQ(shortcuts->findCommandId(0x59), 0) << "no fallback";
}

TEST_F(ShortcutManagerTest, NothingRunsDuringAnEditAndADragIsInterrupted) {
  add(L"Y", 0x59);
  MouseTest::Log log;
  MouseTest::Probe probe("P", log, {0, 0, 10, 10}, 0, nullptr);
  mouse->pressTarget = &probe;
  // The drag is put together by hand, without messages, so the log holds only what dispatchKey
  // causes.
  mouse->dragging = true;
  mouse->requestedCursor = &Window::WindowMouseService::CursorHand;
  // An open undo group marks an edit in progress; until commit() no shortcut may run.
  undo->beginGroup();
  // Starts as true so that the false below must come from dispatchKey.
  bool answer = true;
  EXPECT_TRUE(press(0x59, &answer).empty());
  EXPECT_FALSE(answer);
  EXPECT_FALSE(mouse->dragging);
  EXPECT_EQ(mouse->requestedCursor, mouse->defaultCursor);
  EXPECT_EQ(log, MouseTest::Log{"P drag interrupted"});
  undo->commit();
  EXPECT_EQ(press(0x59, &answer), std::vector<std::wstring>{L"Y"});
  EXPECT_TRUE(answer);
  EXPECT_EQ(log.size(), 1u) << "no drag was running any more";
  // The probe dies with this test body while the service lives on in the fixture, so the pointer
  // must not stay behind.
  mouse->pressTarget = nullptr;
}

TEST_F(ShortcutManagerTest, SavingWritesOnlyTheRebindingsInRegistrationOrder) {
  add(L"ファイル:プロジェクトを保存", 0x4053);
  add(L"編集:元に戻す", 0x405A);
  // Code 0 differs from the default and is therefore saved, which is how a removed key survives a
  // restart. The untouched second command is left out.
  shortcuts->shortcuts()[0].code = 0;
  shortcuts->save();
  EXPECT_EQ(readBytes(folder / "keyboard.ini"), "[shortcut.0]\r\nname=ファイル:プロジェクトを保存\r\ncode=0\r\n");

  shortcuts->shortcuts()[1].code = 0x6053;
  shortcuts->save();
  EXPECT_EQ(readBytes(folder / "keyboard.ini"),
            "[shortcut.0]\r\nname=ファイル:プロジェクトを保存\r\ncode=0\r\n"
            "[shortcut.1]\r\nname=編集:元に戻す\r\ncode=24659\r\n");
}

TEST_F(ShortcutManagerTest, SavingKeepsTheStoredBindingsOfCommandsAbsentThisRun) {
  writeBytes(folder / "keyboard.ini",
             "[shortcut.0]\r\nname=Plugin:Absent\r\ncode=112\r\n"
             "[shortcut.1]\r\nname=A\r\ncode=66\r\n");
  shortcuts->load();
  // The stored 66 (0x42) replaces the default 0x41, so A counts as rebound without being touched
  // here.
  add(L"A", 0x41);
  add(L"C", 0x43);
  shortcuts->shortcuts()[1].code = 0;
  shortcuts->save();
  // Sections are renumbered: the registered commands come first, in their order, then the stored
  // binding that no command claimed, although it was first in the old file.
  EXPECT_EQ(readBytes(folder / "keyboard.ini"),
            "[shortcut.0]\r\nname=A\r\ncode=66\r\n"
            "[shortcut.1]\r\nname=C\r\ncode=0\r\n"
            "[shortcut.2]\r\nname=Plugin:Absent\r\ncode=112\r\n");
}

TEST_F(ShortcutManagerTest, ADamagedSectionIsSkippedAndReadingStopsAtAGap) {
  TestSupport::LogCapture log;
  writeBytes(folder / "keyboard.ini",
             "[shortcut.0]\r\ncode=65\r\n"             // no name
             "[shortcut.1]\r\nname=B\r\n"              // no code
             "[shortcut.2]\r\nname=C\r\ncode=abc\r\n"  // not a number
             "[shortcut.3]\r\nname=D\r\ncode=68\r\n"
             "[shortcut.5]\r\nname=E\r\ncode=69\r\n");  // after the gap
  shortcuts->load();
  // With default 0, a key found below can only come from the file.
  for (const wchar_t* name : {L"A", L"B", L"C", L"D", L"E"}) add(name, 0);
  EXPECT_EQ(codeOf(L"B"), 0);
  EXPECT_EQ(codeOf(L"C"), 0);
  EXPECT_EQ(codeOf(L"D"), 0x44);
  EXPECT_EQ(codeOf(L"E"), 0);
  // One warning for each of the sections 0 to 2. The missing section 4 ends the reading silently,
  // so section 5 is never looked at.
  EXPECT_EQ(log.texts("WARN", "System::ShortcutFile::read").size(), 3u);
}

TEST_F(ShortcutManagerTest, OnlyAWholeDecimalCodeInTheKeyRangeIsRead) {
  // The whole text must be decimal digits, so a trailing space or a "0x" is refused. 32767
  // (0x7FFF) is the highest code taken and 32768 the first one too large.
  const struct {
    const char* text;
    int32_t expected;  // -1: skipped with a warning, the default stays
  } cases[] = {
      {"0", 0},    {"16421", 0x4025}, {"32767", 0x7FFF}, {"0x4025", -1}, {"-5", -1},          {"12px", -1},
      {"37 ", -1}, {"3.5", -1},       {"1e3", -1},       {"32768", -1},  {"99999999999", -1}, {"--37", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The second section shows that a bad code skips only its own section; B's default is 65, so
    // 66 must come from the file.
    writeBytes(folder / "keyboard.ini", std::string("[shortcut.0]\r\nname=Left\r\ncode=") + c.text +
                                            "\r\n[shortcut.1]\r\nname=B\r\ncode=66\r\n");
    TestSupport::LogCapture log;
    shortcuts->load();
    add(L"Left", 37);
    add(L"B", 0x41);
    EXPECT_EQ(codeOf(L"Left"), c.expected < 0 ? 37 : c.expected);
    EXPECT_EQ(codeOf(L"B"), 66) << "the next section is read";
    const std::vector<std::string> warnings = log.texts("WARN", "System::ShortcutFile::read");
    if (c.expected < 0) {
      ASSERT_EQ(warnings.size(), 1u);
      // The warning names the line of the bad code and, below, its text, so a user can find it in
      // the file.
      EXPECT_NE(warnings[0].find("(line 3)"), std::string::npos) << warnings[0];
      EXPECT_NE(warnings[0].find(std::string("code=") + c.text), std::string::npos) << warnings[0];
      EXPECT_EQ(press(37), std::vector<std::wstring>{L"Left"}) << "the key keeps its command";
    } else {
      EXPECT_TRUE(warnings.empty());
    }
    // The next case registers the same names again and must start from an empty list.
    shortcuts->removeShortcuts([](const Shortcut&) { return true; });
  }
}

TEST_F(ShortcutManagerTest, AFailedSaveWarnsAndKeepsTheOldFile) {
  add(L"A", 0x41);
  shortcuts->shortcuts()[0].code = 0x42;
  // Makes a good file first, so that the failures below have something to damage.
  shortcuts->save();
  const std::string before = readBytes(folder / "keyboard.ini");
  ASSERT_EQ(before, "[shortcut.0]\r\nname=A\r\ncode=66\r\n");
  shortcuts->shortcuts()[0].code = 0x43;

  // The new file cannot grow past a few bytes: writing it fails on the way.
  {
    // Four bytes are less than the first section header, so writing fails partway. The block ends
    // the limit before the next files are written.
    FileSizeLimit limit(4);
    TestSupport::LogCapture log;
    EXPECT_NO_THROW(shortcuts->save());
    EXPECT_EQ(log.texts("WARN", "Window::ShortcutManager::save").size(), 1u);
  }
  // The old file is intact because the new contents go to a temporary file first and replace it
  // only when complete.
  EXPECT_EQ(readBytes(folder / "keyboard.ini"), before);
  EXPECT_EQ(folderEntries(), std::vector<std::string>{"keyboard.ini"}) << "no temporary file is left";

  // The temporary file cannot be made beside a target whose folder is a plain file.
  writeBytes(folder / "plain", "x");
  // A path that leads through a plain file can't be created, so this save fails on opening and not
  // on writing.
  shortcuts->filePath = (folder / "plain" / "keyboard.ini").wstring();
  {
    TestSupport::LogCapture log;
    EXPECT_NO_THROW(shortcuts->save());
    EXPECT_EQ(log.texts("WARN", "Window::ShortcutManager::save").size(), 1u);
  }
  EXPECT_EQ(readBytes(folder / "keyboard.ini"), before);

  // The binding was not lost with the failures: the next save writes it.
  shortcuts->filePath = (folder / "keyboard.ini").wstring();
  // 67 is 0x43, the code set before both failures.
  shortcuts->save();
  EXPECT_EQ(readBytes(folder / "keyboard.ini"), "[shortcut.0]\r\nname=A\r\ncode=67\r\n");
}

}  // namespace
