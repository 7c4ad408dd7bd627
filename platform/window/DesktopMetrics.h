#pragma once

#include <cstdint>

// The user's input settings and the screen as the desktop reports them (GTK settings, the X
// keyboard extension and the X resource database). Without a reachable display every field stays
// unknown and the caller keeps its defaults. Call on the UI thread.
namespace Platform::DesktopMetrics {

struct Metrics {
  bool display = false;            // an X display was reachable
  int32_t doubleClickTime = -1;    // milliseconds between the clicks of a double click
  int32_t dragThreshold = -1;      // pixels a press may move before it becomes a drag
  int32_t caretBlinkTime = -1;     // milliseconds the caret stays shown (or hidden): half a blink cycle
  int32_t keyRepeatDelay = -1;     // milliseconds before a held key repeats
  int32_t keyRepeatInterval = -1;  // milliseconds between repeats
  int32_t screenWidth = -1;        // device pixels of the primary monitor
  int32_t screenHeight = -1;
  double dpi = 0;  // "Xft.dpi" (or the desktop's font DPI); 0 when unknown
};

// -1 (or 0 for dpi) marks a value the desktop did not give.
Metrics query();

// "Xft.dpi" of an X resource database in its text form; 0 when it holds no usable value.
double dpiFromResources(const char* resources);

}  // namespace Platform::DesktopMetrics
