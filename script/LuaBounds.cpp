/*
 * Keeps script runs within a time limit and a memory limit, and thins out what scripts report.
 * RunDeadline registers each thread's outermost run with a watchdog thread, which marks a late run
 * as expired and sets a count hook on its Lua states; code that executes no Lua instructions, such
 * as the pattern matcher and the allocator, polls the same mark. MemoryBudget is the states'
 * allocator: it refuses growth past the limit and asks for a collection through the hook before
 * that point. The string functions at the end replace the engine's own and obey both limits, and
 * they find the engine through runningLuaModule, so they work only during a run. Enter and leave
 * must pair up on one thread.
 */
#include "script/LuaBounds.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/Text.h"
#include "script/LuaEngine.h"
#include "script/LuaModule.h"

namespace Plugin {

namespace {

// 256 MiB unless setMemoryLimit changes it; the limit is read anew at each check, so a change also
// reaches runs in progress.
std::atomic<size_t> memoryLimitBytes{size_t{256} << 20};
// One minute, in nanoseconds.
std::atomic<int64_t> failureRepeatNanoseconds{60'000'000'000};

// The watchdog turns these values back into steady_clock time points for its wait, so deadlines
// must come from this same clock.
int64_t steadyNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

struct Entered {
  LuaModule* lua;
  Lua::State* state;
};

// Later than any real deadline, since enter caps the limit at a quarter of the range; a scan that
// takes the nearest deadline therefore ignores idle threads.
constexpr int64_t kIdle = INT64_MAX;

class Watchdog;

// The outermost run of one thread, as the watchdog sees it. The thread registers it once and then
// starts and ends runs without the watchdog's mutex: it writes the deadline, and takes the run's
// own lock only to change the states entered, which the watchdog reads under that lock when it
// sets their hooks (a state that was left may be closed at once).
struct ThreadRun {
  // Atomic because the watchdog's scan reads it without the run's lock; expire reads it again
  // under the lock before acting on it.
  std::atomic<int64_t> deadline{kIdle};
  std::atomic<bool> expired{false};
  std::atomic<bool> locked{false};
  // The outermost run's hook, which expire sets on all states of the thread, nested ones included.
  Lua::Hook hook = nullptr;
  std::vector<Entered> states;  // guarded by locked
  bool registered = false;

  // Spinning is enough here because the holders do only a few steps: push or pop a state, or set
  // the hooks of the states entered.
  void lock() {
    while (locked.exchange(true, std::memory_order_acquire)) std::this_thread::yield();
  }
  void unlock() { locked.store(false, std::memory_order_release); }
  ~ThreadRun();
};

// One per thread, so nested runs on a thread share a deadline; the destructor takes it off the
// watchdog's list when the thread ends.
thread_local ThreadRun threadRun;

// One thread for the process, made on the first run and never ended: it only sleeps between
// deadlines, and a program that exits mid-run must not wait for it.
class Watchdog {
 public:
  static Watchdog& get() {
    // Allocated and not deleted: the detached thread may still be using the mutex and the list
    // while static objects are destroyed at exit.
    static Watchdog* watchdog = new Watchdog;
    return *watchdog;
  }

  // Pushes the state, and for the outermost run also sets the hook and the deadline. A nested run
  // keeps the outer deadline: with a 10 s limit, a script entered 9 s into the outer run has 1 s
  // left, whatever limit it brings.
  void enter(LuaModule& lua, Lua::State* state, int64_t limit, Lua::Hook hook) {
    ThreadRun& run = threadRun;
    if (!run.registered) add(run);
    run.lock();
    const bool outermost = run.states.empty();
    run.states.push_back({&lua, state});
    if (outermost) {
      run.hook = hook;
      // Once expireAll has run, new runs start out expired and so stop at their first instruction
      // instead of getting a full time limit.
      run.expired.store(ending_.load(std::memory_order_relaxed), std::memory_order_relaxed);
    }
    const bool expired = run.expired.load(std::memory_order_relaxed);
    run.unlock();
    // The watchdog passes over runs already marked, so a state entered after the expiry would get
    // no hook from it; this thread sets the hook itself.
    if (expired) lua.lua_sethook(state, hook, Lua::MaskCount, 1);
    if (!outermost) return;
    // The watchdog uses the latest limit as its idle sleep. Comparing first spares a write to
    // shared memory when the limit stays the same, as it does from run to run.
    if (limit_.load(std::memory_order_relaxed) != limit) limit_.store(limit, std::memory_order_relaxed);
    // The cap keeps a huge limit, such as INT64_MAX for no limit, from overflowing the sum.
    const int64_t deadline = steadyNow() + std::min<int64_t>(limit, INT64_MAX / 4);
    // Both orders are sequentially consistent: either the watchdog's scan sees this deadline, or
    // this load sees the time the scan chose (or its mark that a scan is under way) and wakes it.
    run.deadline.store(deadline);
    if (deadline < wakeAt_.load()) {
      std::lock_guard lock(mutex_);
      wake_.notify_one();
    }
  }

  // Popping under the run's lock means that expire is not in the middle of hooking this state, so
  // the caller may close it after this returns. The last pop also clears the mark, or the thread's
  // next run would begin with the old run's expiry.
  void leave() {
    ThreadRun& run = threadRun;
    run.lock();
    if (!run.states.empty()) run.states.pop_back();
    if (run.states.empty()) {
      run.deadline.store(kIdle, std::memory_order_relaxed);
      run.expired.store(false, std::memory_order_relaxed);
    }
    run.unlock();
  }

  // Stops the runs in progress on all registered threads and, through ending_, those that start
  // later. Passing kIdle as the time makes every deadline count as reached, even that of a run
  // that has pushed its state but not yet stored its deadline.
  void expireAll() {
    std::lock_guard lock(mutex_);
    // Must come before the loop: a thread that enters after the loop has passed it then finds the
    // flag set, and one that entered earlier is caught by the loop.
    ending_.store(true);
    for (ThreadRun* run : runs_) expire(*run, kIdle);
  }

  // The scan holds the same mutex and keeps no run pointer across its wait, so once this returns
  // the watchdog no longer touches the run.
  void remove(ThreadRun& run) {
    std::lock_guard lock(mutex_);
    auto found = std::find(runs_.begin(), runs_.end(), &run);
    if (found == runs_.end()) return;
    *found = runs_.back();
    // The order of the list carries no meaning, so the last entry fills the gap.
    runs_.pop_back();
  }

 private:
  // The thread starts in the constructor's body, when all members it uses are already initialised.
  Watchdog() {
    std::thread([this] { watch(); }).detach();
  }

  void add(ThreadRun& run) {
    // Makes room in advance, so that up to 16 nested states are pushed without allocating while
    // the spin lock is held.
    run.states.reserve(16);
    std::lock_guard lock(mutex_);
    runs_.push_back(&run);
    run.registered = true;
  }

  // Expires the run when one is in progress and its deadline is not after now (kIdle: whatever its
  // deadline). The mark comes first: a hook that fires between the two sees it.
  static void expire(ThreadRun& run, int64_t now) {
    // The run's lock is taken inside the watchdog's mutex. Enter and leave release the run's lock
    // before they touch that mutex, so the two cannot deadlock.
    run.lock();
    // Tested again under the lock: since the scan read the deadline the run may have ended, which
    // leaves no states, or a new one may have begun with a later deadline.
    if (!run.states.empty() && run.deadline.load() <= now) {
      run.expired.store(true, std::memory_order_relaxed);
      // A count of 1 makes the hook fire at the state's next instruction.
      for (const Entered& entered : run.states) entered.lua->lua_sethook(entered.state, run.hook, Lua::MaskCount, 1);
    }
    run.unlock();
  }

  void watch() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wakeAt_.store(INT64_MIN);
      // With no deadline pending the sleep is one limit long but at least 1 ms, so that a limit of
      // zero does not turn the loop into a busy one.
      const int64_t now = steadyNow();
      // Idle, it wakes once a limit later; a run that starts meanwhile with a nearer deadline wakes it.
      int64_t next = now + std::max<int64_t>(limit_.load(std::memory_order_relaxed), 1'000'000);
      for (ThreadRun* run : runs_) {
        // Already marked and hooked. The owner clears the mark when it leaves its outermost run,
        // and the next scan considers the thread again.
        if (run->expired.load(std::memory_order_relaxed)) continue;
        const int64_t deadline = run->deadline.load();
        if (deadline <= now) {
          expire(*run, now);
        } else {
          next = std::min(next, deadline);
        }
      }
      wakeAt_.store(next);
      // The wait releases the mutex, which lets threads register and unregister. A spurious wake
      // is harmless, as it only leads to another scan.
      wake_.wait_until(lock, std::chrono::steady_clock::time_point(std::chrono::nanoseconds(next)));
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<ThreadRun*> runs_;  // every thread that ran a script and still exists
  std::atomic<int64_t> wakeAt_{INT64_MIN};
  // Ten seconds, used for the idle sleep until the first run brings its own limit.
  std::atomic<int64_t> limit_{10'000'000'000};
  std::atomic<bool> ending_{false};
};

ThreadRun::~ThreadRun() {
  // A thread that ran no script was not registered, and asking here keeps its exit from creating
  // the watchdog.
  if (registered) Watchdog::get().remove(*this);
}

}  // namespace

namespace RunDeadline {

void enter(LuaModule& lua, Lua::State* state, int64_t limitNanoseconds, Lua::Hook hook) {
  Watchdog::get().enter(lua, state, limitNanoseconds, hook);
}

void leave() { Watchdog::get().leave(); }

// Reads the calling thread's own mark without a lock, which is cheap enough for inner loops. It is
// false outside a run.
bool expired() { return threadRun.expired.load(std::memory_order_relaxed); }

void expireAll() { Watchdog::get().expireAll(); }

}  // namespace RunDeadline

void setMemoryLimit(size_t bytes) { memoryLimitBytes.store(bytes); }

size_t memoryLimit() { return memoryLimitBytes.load(std::memory_order_relaxed); }

// Counts the bytes of a state and decides whether it may grow. Freeing and shrinking are not
// refused, and neither is growth while runs is zero. Returning null makes Lua raise its memory
// error; exceeded tells a refusal by the limit apart from one by the deadline.
void* MemoryBudget::allocate(void* context, void* block, size_t oldSize, size_t newSize) {
  auto& budget = *static_cast<MemoryBudget*>(context);
  if (newSize == 0) {
    std::free(block);
    budget.used -= oldSize;
    // Keeps live at or below used, on which the unsigned subtractions in the collection test below
    // depend.
    budget.live = std::min(budget.live, budget.used);
    return nullptr;
  }
  if (newSize > oldSize && budget.runs > 0) {
    const size_t limit = memoryLimit();
    // The old size comes off first, so that growing a block from 1 MB to 2 MB counts as 1 MB more.
    const size_t total = budget.used - oldSize + newSize;
    if (total > limit) {
      budget.exceeded = true;
      return nullptr;
    }
    // A long library call may execute no instruction at which the hook could fire; failing its
    // next growth ends it all the same.
    if (RunDeadline::expired()) return nullptr;
    // Asking is all the allocator may do: the hook collects at the next instruction.
    if (!budget.collectionDue && budget.state && total - budget.live > (limit - budget.live) / 2) {
      // Due once the growth since the last collection passes half of the room that was left then.
      // With a limit of 256 MiB and 56 MiB live, that is above 56 + 100 = 156 MiB. The flag keeps
      // further allocations from setting the hook again.
      budget.collectionDue = true;
      budget.lua->lua_sethook(budget.state, budget.hook, Lua::MaskCount, 1);
    }
  }
  void* moved = std::realloc(block, newSize);
  // A failed realloc leaves the old block in place, so the counts must stay as they are.
  if (!moved) return nullptr;
  budget.used = budget.used - oldSize + newSize;
  budget.live = std::min(budget.live, budget.used);
  return moved;
}

MemoryBudget* MemoryBudget::of(LuaModule& lua, Lua::State* state) {
  void* context = nullptr;
  // The allocator function identifies states that have a budget; for other states the context is
  // of an unknown type and the answer is null, which callers must expect.
  return lua.lua_getallocf(state, &context) == allocate ? static_cast<MemoryBudget*>(context) : nullptr;
}

// Runs a full collection and takes what survives as the new base for the next one. The request is
// cleared first, so that an allocation made by a finalizer during the collection can ask again.
void MemoryBudget::collect() {
  collectionDue = false;
  lua->lua_gc(state, Lua::GcCollect, 0);
  live = used;
}

void collectDueGarbage(LuaModule& lua, Lua::State* state) {
  MemoryBudget* budget = MemoryBudget::of(lua, state);
  if (budget && budget->collectionDue && budget->state) budget->collect();
}

void FailureReports::setRepeatInterval(std::chrono::nanoseconds interval) {
  failureRepeatNanoseconds.store(interval.count());
}

// True when the failure should be reported: at its first appearance and again once the interval
// has passed. Two failures are the same when name, place, message and chunk hash to the same key.
bool FailureReports::admit(const std::wstring& scriptName, std::string_view place, std::string_view message,
                           std::string_view chunk) {
  size_t key = std::hash<std::wstring>()(scriptName);
  for (const std::string_view part : {place, message, chunk}) {
    // Multiplying after each part makes the order count, so a swapped place and message give a
    // different key.
    key = (key ^ std::hash<std::string_view>()(part)) * 0x100000001b3ull;
  }
  const int64_t now = steadyNow();
  const int64_t interval = failureRepeatNanoseconds.load(std::memory_order_relaxed);
  std::lock_guard lock(mutex_);
  const auto found = reported_.find(key);
  if (found != reported_.end()) {
    // The stored time stays that of the last report. With 60 s, a failure reported at 0 s is
    // dropped at 30 s and 59 s and reported again at 60 s; were the time refreshed here, a failure
    // in each frame would not be reported again.
    if (now - found->second < interval) return false;
    found->second = now;
    return true;
  }
  // Bounds the table: entries past their interval go first, and if it is still full, all go. Some
  // failures may then be reported again early, which costs less than a table that grows without
  // end.
  if (reported_.size() >= kRemembered) {
    std::erase_if(reported_, [&](const auto& entry) { return now - entry.second >= interval; });
    if (reported_.size() >= kRemembered) reported_.clear();
  }
  reported_.emplace(key, now);
  return true;
}

// Limits the lines of all scripts and threads together, in windows of one second. The first line
// admitted in a window receives the number dropped since the last such report: after 50 refused
// lines it gets suppressed = 50, and the other admitted lines get 0.
bool admitScriptLine(uint64_t& suppressed) {
  static std::mutex mutex;
  static int64_t windowStart = 0;
  static int32_t admitted = 0;
  static uint64_t dropped = 0;
  const int64_t now = steadyNow();
  std::lock_guard lock(mutex);
  suppressed = 0;
  // A new window starts with the first line that comes a second or more after the last one began,
  // not at fixed times.
  if (now - windowStart >= 1'000'000'000) {
    windowStart = now;
    admitted = 0;
  }
  if (admitted >= kScriptLinesPerSecond) {
    ++dropped;
    return false;
  }
  ++admitted;
  // Since suppressed is 0 here, the swap also resets the count of dropped lines.
  if (admitted == 1) std::swap(suppressed, dropped);
  return true;
}

void cutScriptLine(std::string& line) {
  if (line.size() <= kScriptLineBytes) return;
  // Three bytes are held back for the dots, so that the cut line with them keeps to
  // kScriptLineBytes.
  line.resize(System::utf8PrefixLength(line, kScriptLineBytes - 3));
  line += "...";
}

// ---- the bounded string functions ----

namespace {

constexpr int kMaxCaptures = 32;
// These two marks are negative so that they cannot be confused with a real capture length, which
// is 0 or more.
constexpr ptrdiff_t kCaptureOpen = -1;
constexpr ptrdiff_t kCapturePosition = -2;
// Match recurses on the thread's own stack; this bounds how deep one pattern can take it.
constexpr int kMaxDepth = 1000;
// Must be a power of two, because tick uses it as a bit mask.
constexpr uint32_t kStepsPerCheck = 1024;
constexpr const char* kTimeLimit = "script time limit exceeded";
constexpr const char* kMemoryLimit = "script memory limit exceeded";
// A pattern without any of these characters means just its own text, so find can search for it
// plainly.
constexpr const char* kSpecials = "^$*+?.([%-";

const char* typeName(int type) {
  // Indexed by the Lua type constants, so the order matters; TypeNone (-1) falls outside and gives
  // "no value".
  static const char* const kNames[] = {"nil",   "boolean",  "userdata", "number", "string",
                                       "table", "function", "userdata", "thread"};
  return type >= 0 && type < static_cast<int>(std::size(kNames)) ? kNames[type] : "no value";
}

// One match in progress. Plain data only: a Lua error may leave through any frame that holds it.
struct Matcher {
  const char* source;
  const char* sourceEnd;
  const char* patternEnd;
  int level;
  int depth;
  uint32_t steps;
  const char* error;  // set: the match ends with this message
  // Left uninitialised; only the entries below level hold a capture.
  struct {
    const char* init;
    ptrdiff_t length;
  } capture[kMaxCaptures];

  // Prepares for an attempt at another position. The step count carries on, so that many short
  // attempts together still reach the deadline check.
  void reset() {
    level = 0;
    depth = 0;
  }

  bool fail(const char* message) {
    // The first message wins. Returning false lets callers fail and return in one statement.
    if (!error) error = message;
    return false;
  }

  // To be called in each loop whose length depends on the input. It looks at the deadline at steps
  // 1024, 2048 and so on, and also returns false once an error is set.
  bool tick() {
    if ((++steps & (kStepsPerCheck - 1)) == 0 && RunDeadline::expired()) return fail(kTimeLimit);
    return !error;
  }

  // The end of the single-character class at p; null after an error.
  const char* classEnd(const char* p) {
    const char c = *p++;
    if (c == '%') {
      if (p >= patternEnd) {
        fail("malformed pattern (ends with '%')");
        return nullptr;
      }
      return p + 1;
    }
    if (c == '[') {
      if (p < patternEnd && *p == '^') ++p;
      // Testing for ']' after the first character makes a leading one part of the set, as in
      // "[]]". A '%' takes the next character with it, so "[%]]" works too. Past the end of the
      // pattern the loop goes round once more to report the error.
      do {
        if (p >= patternEnd) {
          fail("malformed pattern (missing ']')");
          return nullptr;
        }
        if (*p++ == '%' && p < patternEnd) ++p;
      } while (p >= patternEnd || *p != ']');
      return p + 1;
    }
    return p;
  }

  // An upper-case class letter inverts the class, so %D is anything but a digit. Any character
  // that is not a class letter stands for itself, as in "%.". The value c must come from an
  // unsigned char, as the ctype functions require.
  static bool classMatches(int c, int letter) {
    bool result;
    switch (std::tolower(letter)) {
      case 'a': result = std::isalpha(c); break;
      case 'c': result = std::iscntrl(c); break;
      case 'd': result = std::isdigit(c); break;
      case 'l': result = std::islower(c); break;
      case 'p': result = std::ispunct(c); break;
      case 's': result = std::isspace(c); break;
      case 'u': result = std::isupper(c); break;
      case 'w': result = std::isalnum(c); break;
      case 'x': result = std::isxdigit(c); break;
      case 'z': result = c == 0; break;
      default: return letter == c;
    }
    return std::isupper(letter) ? !result : result;
  }

  // p at '[', last at its ']'.
  static bool setMatches(int c, const char* p, const char* last) {
    bool inside = true;
    if (p[1] == '^') {
      inside = false;
      ++p;
    }
    while (++p < last) {
      if (*p == '%') {
        ++p;
        if (classMatches(c, static_cast<unsigned char>(*p))) return inside;
      } else if (p[1] == '-' && p + 2 < last) {
        // A range needs an upper end before the ']'. In "[a-z]" p + 2 is the 'z'; in "[a-]" it is
        // the ']' itself, so the '-' is an ordinary character there.
        p += 2;
        if (static_cast<unsigned char>(p[-2]) <= c && c <= static_cast<unsigned char>(*p)) return inside;
      } else if (static_cast<unsigned char>(*p) == c) {
        return inside;
      }
    }
    return !inside;
  }

  bool singleMatches(const char* s, const char* p, const char* end) const {
    // At the end of the subject no item matches, not even '.'.
    if (s >= sourceEnd) return false;
    const int c = static_cast<unsigned char>(*s);
    switch (*p) {
      case '.': return true;
      case '%': return classMatches(c, static_cast<unsigned char>(p[1]));
      case '[': return setMatches(c, p, end - 1);
      default: return static_cast<unsigned char>(*p) == c;
    }
  }

  // The entry for each recursion: it counts the depth and turns any result into null once an error
  // is set, so that callers that backtrack must look at error before trying another way.
  const char* match(const char* s, const char* p) {
    if (++depth > kMaxDepth) {
      fail("pattern too complex");
      return nullptr;
    }
    const char* result = matchHere(s, p);
    --depth;
    return error ? nullptr : result;
  }

  const char* matchHere(const char* s, const char* p) {
    // Plain items advance within this loop; only captures and repetitions recurse. The length of a
    // literal pattern therefore does not count against the depth.
    for (;;) {
      if (!tick()) return nullptr;
      if (p == patternEnd) return s;
      switch (*p) {
        case '(':
          if (p + 1 < patternEnd && p[1] == ')') return startCapture(s, p + 2, kCapturePosition);
          return startCapture(s, p + 1, kCaptureOpen);
        case ')': return endCapture(s, p + 1);
        case '$':
          // A '$' is an anchor only as the last character; elsewhere it is matched as itself.
          if (p + 1 == patternEnd) return s == sourceEnd ? s : nullptr;
          break;
        case '%':
          // A lone '%' at the end goes on to classEnd, which reports it.
          if (p + 1 >= patternEnd) break;
          if (p[1] == 'b') {
            s = balance(s, p + 2);
            if (!s) return nullptr;
            // Past "%b" and its two delimiters, which balance has found to be there.
            p += 4;
            continue;
          }
          if (p[1] == 'f') {
            p += 2;
            if (p >= patternEnd || *p != '[') {
              fail("missing '[' after '%f' in pattern");
              return nullptr;
            }
            const char* end = classEnd(p);
            if (!end) return nullptr;
            // Both ends of the subject count as a zero byte, so "%f[%w]" finds a word at the very
            // start: in "the cat" it matches at offsets 0 and 4.
            const int previous = s == source ? 0 : static_cast<unsigned char>(s[-1]);
            const int current = s < sourceEnd ? static_cast<unsigned char>(*s) : 0;
            if (setMatches(previous, p, end - 1) || !setMatches(current, p, end - 1)) return nullptr;
            p = end;
            continue;
          }
          if (std::isdigit(static_cast<unsigned char>(p[1]))) {
            s = backReference(s, p[1]);
            if (!s) return nullptr;
            p += 2;
            continue;
          }
          break;
        default: break;
      }
      const char* end = classEnd(p);
      if (!end) return nullptr;
      const bool matched = singleMatches(s, p, end);
      if (end < patternEnd) {
        switch (*end) {
          case '?': {
            if (matched) {
              // Tries with the optional item first; without it the loop goes on at the same s and
              // needs no recursion.
              const char* result = match(s + 1, end + 1);
              if (result || error) return result;
            }
            p = end + 1;
            continue;
          }
          case '*': return maxExpand(s, p, end);
          case '+': return matched ? maxExpand(s + 1, p, end) : nullptr;
          case '-': return minExpand(s, p, end);
          default: break;
        }
      }
      if (!matched) return nullptr;
      ++s;
      p = end;
    }
  }

  // Takes as many characters as match, then gives them back one by one until the rest of the
  // pattern fits. For ".*b" on "abcb" the count is 4, the rest fails at offset 4 and fits at 3, so
  // the match ends at 4.
  const char* maxExpand(const char* s, const char* p, const char* end) {
    ptrdiff_t count = 0;
    while (singleMatches(s + count, p, end)) {
      ++count;
      // This loop does not go through match, so a long subject needs its own step count here.
      if (!tick()) return nullptr;
    }
    for (; count >= 0; --count) {
      const char* result = match(s + count, end + 1);
      if (result || error) return result;
    }
    return nullptr;
  }

  // The shortest repetition first: ".-b" on "abcb" ends at 2. Each round calls match, which counts
  // the steps.
  const char* minExpand(const char* s, const char* p, const char* end) {
    for (;;) {
      const char* result = match(s, end + 1);
      if (result || error) return result;
      if (!singleMatches(s, p, end)) return nullptr;
      ++s;
    }
  }

  const char* startCapture(const char* s, const char* p, ptrdiff_t what) {
    if (level >= kMaxCaptures) {
      fail("too many captures");
      return nullptr;
    }
    capture[level].init = s;
    capture[level].length = what;
    ++level;
    const char* result = match(s, p);
    // Backtracking must find the captures as they were before this attempt.
    if (!result) --level;
    return result;
  }

  // Closes the innermost capture still open. When the rest then fails, it is opened again, so that
  // a longer or shorter repetition inside it can close it elsewhere.
  const char* endCapture(const char* s, const char* p) {
    int open = level - 1;
    while (open >= 0 && capture[open].length != kCaptureOpen) --open;
    if (open < 0) {
      fail("invalid pattern capture");
      return nullptr;
    }
    capture[open].length = s - capture[open].init;
    const char* result = match(s, p);
    if (!result) capture[open].length = kCaptureOpen;
    return result;
  }

  const char* balance(const char* s, const char* p) {
    if (p + 1 >= patternEnd) {
      fail("unbalanced pattern");
      return nullptr;
    }
    if (s >= sourceEnd || *s != *p) return nullptr;
    const char open = p[0], close = p[1];
    int depthCount = 1;
    while (++s < sourceEnd) {
      if (!tick()) return nullptr;
      // The closing character is tested first, so that equal delimiters, as in "%b''", end at the
      // second one instead of nesting. For "%b()" on "(a(b)c)d" the result is offset 7.
      if (*s == close) {
        if (--depthCount == 0) return s + 1;
      } else if (*s == open) {
        ++depthCount;
      }
    }
    return nullptr;
  }

  const char* backReference(const char* s, char digit) {
    const int index = digit - '1';
    // "%0" gives index -1 and is an error, as is a capture that is still open.
    if (index < 0 || index >= level || capture[index].length == kCaptureOpen) {
      fail("invalid capture index");
      return nullptr;
    }
    const ptrdiff_t length = capture[index].length;
    // A position capture has a negative length and simply does not match.
    if (length < 0 || sourceEnd - s < length || std::memcmp(capture[index].init, s, static_cast<size_t>(length)) != 0) {
      return nullptr;
    }
    return s + length;
  }

  // Pushes capture i of the match [s, e); false with error set for a capture that is none.
  bool pushCapture(LuaModule& lua, Lua::State* state, int i, const char* s, const char* e) {
    if (i >= level) {
      // Without captures, index 0 means the whole match, so that "%1" in a gsub replacement works
      // for a pattern that has none.
      if (i != 0) return fail("invalid capture index");
      lua.lua_pushlstring(state, s, static_cast<size_t>(e - s));
      return true;
    }
    const ptrdiff_t length = capture[i].length;
    if (length == kCaptureOpen) return fail("unfinished capture");
    if (length == kCapturePosition) {
      // Lua positions count from 1.
      lua.lua_pushinteger(state, capture[i].init - source + 1);
    } else {
      lua.lua_pushlstring(state, capture[i].init, static_cast<size_t>(length));
    }
    return true;
  }

  // The captures of the match (the whole match when it has none, s non-null); -1 after an error.
  int pushCaptures(LuaModule& lua, Lua::State* state, const char* s, const char* e) {
    // Find passes a null s because it returns the positions itself and wants the explicit captures
    // alone.
    const int count = level == 0 && s ? 1 : level;
    if (!lua.lua_checkstack(state, count)) {
      fail("too many captures");
      return -1;
    }
    for (int i = 0; i < count; ++i) {
      if (!pushCapture(lua, state, i, s, e)) return -1;
    }
    return count;
  }
};

Matcher makeMatcher(const char* s, size_t sLength, const char* p, size_t pLength) {
  Matcher m;
  m.source = s;
  m.sourceEnd = s + sLength;
  m.patternEnd = p + pLength;
  m.level = 0;
  m.depth = 0;
  m.steps = 0;
  m.error = nullptr;
  return m;
}

// Dereferences without a test, so the functions below may be called only while a run is in
// progress.
LuaModule& module() { return *runningLuaModule(); }

// A start position as Lua gives it (negative from the end), as an offset into the subject.
size_t startOffset(LuaModule& lua, Lua::State* state, int index, size_t length) {
  // Nothing and nil both mean the start. With a length of 5, -2 becomes 4 and so offset 3, while
  // 100 is cut to offset 5. The result lies between 0 and length, the end included.
  Lua::Integer init = lua.lua_type(state, index) <= Lua::TypeNil ? 1 : lua.luaL_checkinteger(state, index);
  if (init < 0) init += static_cast<Lua::Integer>(length) + 1;
  if (init < 1) init = 1;
  if (static_cast<size_t>(init) > length + 1) init = static_cast<Lua::Integer>(length) + 1;
  return static_cast<size_t>(init - 1);
}

// A plain search for p in s from offset.
const char* findPlain(const char* s, size_t length, size_t offset, const char* p, size_t pLength) {
  if (pLength == 0) return s + offset;
  // Needs offset to be at most length, or the subtraction would wrap; startOffset sees to that.
  if (pLength > length - offset) return nullptr;
  const char* last = s + length - pLength;
  for (const char* at = s + offset; at <= last; ++at) {
    // Jumps to the next place where the first byte fits, then compares the others.
    at = static_cast<const char*>(std::memchr(at, *p, static_cast<size_t>(last - at) + 1));
    if (!at) return nullptr;
    if (std::memcmp(at + 1, p + 1, pLength - 1) == 0) return at;
  }
  return nullptr;
}

int findOrMatch(Lua::State* state, bool find) {
  LuaModule& lua = module();
  size_t length = 0, pLength = 0;
  const char* s = lua.luaL_checklstring(state, 1, &length);
  const char* p = lua.luaL_checklstring(state, 2, &pLength);
  const size_t offset = startOffset(lua, state, 3, length);
  if (find && (lua.lua_toboolean(state, 4) ||
               std::find_first_of(p, p + pLength, kSpecials, kSpecials + std::strlen(kSpecials)) == p + pLength)) {
    const char* at = findPlain(s, length, offset, p, pLength);
    if (!at) {
      lua.lua_pushnil(state);
      return 1;
    }
    // The end is inclusive: "ll" in "hello" is at offset 2, which gives 3 and 4.
    lua.lua_pushinteger(state, at - s + 1);
    lua.lua_pushinteger(state, static_cast<Lua::Integer>(at - s + pLength));
    return 2;
  }
  // The '^' is taken off the pattern and limits the search to a single attempt, at the start
  // offset.
  const bool anchor = pLength > 0 && *p == '^';
  if (anchor) {
    ++p;
    --pLength;
  }
  Matcher m = makeMatcher(s, length, p, pLength);
  // Attempts go up to and including the end of the subject, where a pattern such as "$" can still
  // match the empty string.
  const char* at = s + offset;
  do {
    m.reset();
    const char* end = m.match(at, p);
    // luaL_error does not return and may skip destructors, so these functions hold plain data
    // alone.
    if (m.error) return lua.luaL_error(state, "%s", m.error);
    if (end) {
      if (!find) {
        const int count = m.pushCaptures(lua, state, at, end);
        if (count < 0) return lua.luaL_error(state, "%s", m.error);
        return count;
      }
      lua.lua_pushinteger(state, at - s + 1);
      lua.lua_pushinteger(state, end - s);
      const int count = m.pushCaptures(lua, state, nullptr, nullptr);
      if (count < 0) return lua.luaL_error(state, "%s", m.error);
      return count + 2;
    }
  } while (at++ < m.sourceEnd && !anchor);
  lua.lua_pushnil(state);
  return 1;
}

int boundedFind(Lua::State* state) { return findOrMatch(state, true); }
int boundedMatch(Lua::State* state) { return findOrMatch(state, false); }

// The iterator gmatch returns: subject, pattern and the next offset as its upvalues.
int gmatchStep(Lua::State* state) {
  LuaModule& lua = module();
  size_t length = 0, pLength = 0;
  const char* s = lua.lua_tolstring(state, Lua::FirstUpvalueIndex, &length);
  const char* p = lua.lua_tolstring(state, Lua::FirstUpvalueIndex - 1, &pLength);
  const auto offset = static_cast<size_t>(lua.lua_tointeger(state, Lua::FirstUpvalueIndex - 2));
  // A '^' is not taken off here and so matches itself, since an anchor would make no sense in
  // repeated matching.
  Matcher m = makeMatcher(s, length, p, pLength);
  for (const char* at = s + std::min(offset, length + 1); at <= m.sourceEnd; ++at) {
    m.reset();
    const char* end = m.match(at, p);
    if (m.error) return lua.luaL_error(state, "%s", m.error);
    if (!end) continue;
    Lua::Integer next = end - s;
    // After an empty match the next search starts one further on, or the iteration would not end.
    // For "x*" on "ab" the stored offsets are 1, 2 and 3, and 3 lies past the end.
    if (end == at) ++next;
    lua.lua_pushinteger(state, next);
    lua.lua_replace(state, Lua::FirstUpvalueIndex - 2);
    const int count = m.pushCaptures(lua, state, at, end);
    if (count < 0) return lua.luaL_error(state, "%s", m.error);
    return count;
  }
  // No value ends the for loop.
  return 0;
}

int boundedGmatch(Lua::State* state) {
  LuaModule& lua = module();
  // The check also turns a number into a string on the stack, so the upvalues are strings when
  // gmatchStep reads them.
  lua.luaL_checklstring(state, 1, nullptr);
  lua.luaL_checklstring(state, 2, nullptr);
  lua.lua_settop(state, 2);
  lua.lua_pushinteger(state, 0);
  lua.lua_pushcclosure(state, gmatchStep, 3);
  return 1;
}

// gsub's result, built in a userdata at a fixed stack slot so that it counts against the state's
// budget and goes with the state's garbage if an error leaves.
struct Result {
  char* data;
  size_t size;
  size_t capacity;
  int slot;
};

// Collects the state first when bytes more would pass its memory limit.
void makeRoom(LuaModule& lua, Lua::State* state, size_t bytes) {
  MemoryBudget* budget = MemoryBudget::of(lua, state);
  // Taking the smaller of used and the limit keeps the subtraction from wrapping.
  if (budget && budget->state && bytes > memoryLimit() - std::min(budget->used, memoryLimit())) budget->collect();
}

// False with the message when the result would pass the memory limit or the run its deadline.
const char* append(LuaModule& lua, Lua::State* state, Result& out, const char* bytes, size_t count) {
  if (RunDeadline::expired()) return kTimeLimit;
  if (count > memoryLimit() - out.size) return kMemoryLimit;
  if (out.size + count > out.capacity) {
    // Doubling keeps the number of copies low, as 64 bytes become 128 when 70 are needed. The
    // limit caps the doubling, but not what is needed now.
    const size_t capacity = std::max(out.size + count, std::min(out.capacity * 2, memoryLimit()));
    makeRoom(lua, state, capacity);
    auto* grown = static_cast<char*>(lua.lua_newuserdata(state, capacity));
    std::memcpy(grown, out.data, out.size);
    // The old block stays in its slot, and so alive, until its contents are copied; from here on
    // the garbage collector may take it.
    lua.lua_replace(state, out.slot);
    out.data = grown;
    out.capacity = capacity;
  }
  std::memcpy(out.data + out.size, bytes, count);
  out.size += count;
  return nullptr;
}

// Appends the replacement of the match [s, e); the message of an error, or null.
const char* replace(LuaModule& lua, Lua::State* state, Matcher& m, Result& out, const char* s, const char* e) {
  const int type = lua.lua_type(state, 3);
  if (type == Lua::TypeNumber || type == Lua::TypeString) {
    size_t length = 0;
    const char* text = lua.lua_tolstring(state, 3, &length);
    for (size_t i = 0; i < length; ++i) {
      if (text[i] != '%' || i + 1 >= length) {
        const char* escape = static_cast<const char*>(std::memchr(text + i, '%', length - i));
        size_t run = escape ? static_cast<size_t>(escape - text) - i : length - i;
        // A '%' as the last character of the replacement text has nothing to escape and is copied
        // as itself.
        if (run == 0) run = 1;
        if (const char* error = append(lua, state, out, text + i, run)) return error;
        i += run - 1;
        continue;
      }
      const char c = text[++i];
      const char* error = nullptr;
      if (!std::isdigit(static_cast<unsigned char>(c))) {
        error = append(lua, state, out, &c, 1);
      } else if (c == '0') {
        error = append(lua, state, out, s, static_cast<size_t>(e - s));
      } else {
        if (!m.pushCapture(lua, state, c - '1', s, e)) return m.error;
        size_t pieceLength = 0;
        const char* piece = lua.lua_tolstring(state, -1, &pieceLength);
        error = append(lua, state, out, piece, pieceLength);
        // Popped only after the append, since piece points into the string on the stack.
        lua.lua_settop(state, -2);
      }
      if (error) return error;
    }
    return nullptr;
  }
  if (type == Lua::TypeFunction) {
    lua.lua_pushvalue(state, 3);
    const int count = m.pushCaptures(lua, state, s, e);
    if (count < 0) return m.error;
    // Unprotected, so an error in the function passes straight through gsub; the result so far is
    // left to the garbage collector.
    lua.lua_call(state, count, 1);
  } else {
    if (!m.pushCapture(lua, state, 0, s, e)) return m.error;
    lua.lua_gettable(state, 3);
  }
  // False or nil keeps the matched text unchanged.
  if (!lua.lua_toboolean(state, -1)) {
    lua.lua_settop(state, -2);
    return append(lua, state, out, s, static_cast<size_t>(e - s));
  }
  if (!lua.lua_isstring(state, -1)) {
    // Raised here because the text is formatted; the other messages are fixed strings handed back
    // to the caller.
    lua.luaL_error(state, "invalid replacement value (a %s)", typeName(lua.lua_type(state, -1)));
    return nullptr;
  }
  size_t length = 0;
  const char* text = lua.lua_tolstring(state, -1, &length);
  const char* error = append(lua, state, out, text, length);
  lua.lua_settop(state, -2);
  return error;
}

int boundedGsub(Lua::State* state) {
  LuaModule& lua = module();
  size_t length = 0, pLength = 0;
  const char* s = lua.luaL_checklstring(state, 1, &length);
  const char* p = lua.luaL_checklstring(state, 2, &pLength);
  const int type = lua.lua_type(state, 3);
  if (type != Lua::TypeNumber && type != Lua::TypeString && type != Lua::TypeTable && type != Lua::TypeFunction) {
    return lua.luaL_error(state, "bad argument #3 to 'gsub' (string/function/table expected)");
  }
  // An empty match is possible at each position and at the end, so length + 1 is as good as no
  // limit.
  const Lua::Integer most =
      lua.lua_type(state, 4) <= Lua::TypeNil ? static_cast<Lua::Integer>(length) + 1 : lua.luaL_checkinteger(state, 4);
  // Exactly four values, so that the userdata created below lands in slot 5, where append expects
  // it.
  lua.lua_settop(state, 4);
  const bool anchor = pLength > 0 && *p == '^';
  if (anchor) {
    ++p;
    --pLength;
  }
  Result out{nullptr, 0, std::min<size_t>(std::max<size_t>(length, 64), memoryLimit()), 5};
  out.data = static_cast<char*>(lua.lua_newuserdata(state, out.capacity));
  Matcher m = makeMatcher(s, length, p, pLength);
  Lua::Integer count = 0;
  const char* error = nullptr;
  while (count < most) {
    m.reset();
    const char* end = m.match(s, p);
    if (m.error) {
      error = m.error;
      break;
    }
    if (end) {
      ++count;
      if ((error = replace(lua, state, m, out, s, end))) break;
    }
    if (end && end > s) {
      s = end;
    } else if (s < m.sourceEnd) {
      // After an empty match or none, one character is copied and the search moves on. For "x*"
      // replaced by "-", "abc" becomes "-a-b-c-" with a count of 4.
      if ((error = append(lua, state, out, s++, 1))) break;
    } else {
      break;
    }
    if (anchor) break;
  }
  // The rest of the subject follows unchanged; with a limit of zero that is all of it.
  if (!error) error = append(lua, state, out, s, static_cast<size_t>(m.sourceEnd - s));
  if (error) return lua.luaL_error(state, "%s", error);
  lua.lua_pushlstring(state, out.data, out.size);
  lua.lua_pushinteger(state, count);
  return 2;
}

// string.rep refusing a result past the memory limit before it builds any. The result is built in
// a userdata, which counts against the budget, and copied into the string: twice its size at most
// (the engines' own rep builds through buffers that leave several times its size of garbage).
// Whether a third argument separates the pieces is the engine's own rep's answer (the upvalue).
int boundedRep(Lua::State* state) {
  LuaModule& lua = module();
  size_t length = 0, separatorLength = 0;
  const char* text = lua.luaL_checklstring(state, 1, &length);
  const Lua::Integer times = lua.luaL_checkinteger(state, 2);
  const char* separator = "";
  if (lua.lua_toboolean(state, Lua::FirstUpvalueIndex) && lua.lua_type(state, 3) > Lua::TypeNil) {
    separator = lua.luaL_checklstring(state, 3, &separatorLength);
  }
  const size_t piece = length + separatorLength;
  // Also keeps a piece of length zero from reaching the division below.
  if (times <= 0 || piece == 0) {
    lua.lua_pushstring(state, "");
    return 1;
  }
  const auto n = static_cast<unsigned long long>(times);
  // Dividing avoids the overflow that multiplying n by the piece could cause. The last separator
  // is not part of the result, hence its length on top of the limit.
  if (n > (memoryLimit() + separatorLength) / piece) return lua.luaL_error(state, "%s", kMemoryLimit);
  const size_t filled = static_cast<size_t>(n) * piece;
  // Room for the userdata and for the string copied from it.
  makeRoom(lua, state, 2 * filled);
  auto* out = static_cast<char*>(lua.lua_newuserdata(state, filled));
  std::memcpy(out, text, length);
  std::memcpy(out + length, separator, separatorLength);
  // Doubles the filled part on each pass: for a piece of 3 and 5 repetitions, 3, 6, 12 and 15
  // bytes are done. The step is at most done, so source and target do not overlap.
  for (size_t done = piece; done < filled;) {
    const size_t step = std::min(done, filled - done);
    std::memcpy(out + done, out, step);
    done += step;
  }
  // Leaves off the last separator: "ab" three times with "," fills 9 bytes and yields the 8 of
  // "ab,ab,ab".
  lua.lua_pushlstring(state, out, filled - separatorLength);
  return 1;
}

}  // namespace

// Needs the engine's string library to be open already, as it changes that table and calls its
// rep.
void registerBoundedStringFunctions(LuaModule& lua, Lua::State* state) {
  static const Lua::Reg kFunctions[] = {{"find", boundedFind},
                                        {"match", boundedMatch},
                                        {"gmatch", boundedGmatch},
                                        {"gsub", boundedGsub},
                                        {nullptr, nullptr}};
  lua.luaL_register(state, "string", kFunctions);
  // Asks the engine's own rep before replacing it: with separator support the result is "a,a", 3
  // characters, and otherwise "aa". The answer becomes the upvalue of boundedRep, so scripts see
  // the behaviour of their engine.
  lua.lua_getfield(state, -1, "rep");
  lua.lua_pushstring(state, "a");
  lua.lua_pushinteger(state, 2);
  lua.lua_pushstring(state, ",");
  lua.lua_call(state, 3, 1);
  const bool separated = lua.lua_objlen(state, -1) == 3;
  lua.lua_settop(state, -2);
  lua.lua_pushboolean(state, separated);
  lua.lua_pushcclosure(state, boundedRep, 1);
  lua.lua_setfield(state, -2, "rep");
  lua.lua_settop(state, -2);
}

}  // namespace Plugin
