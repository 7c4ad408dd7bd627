#pragma once

#include <cstdint>
#include <vector>

#include "ui/window/WindowMouse.h"

namespace Window {

// The layout settings of one window client: its place in the docking area as fractions of the
// docking width and height, its area, whether it is hidden, grouped or floating, and the screen
// rectangle of its floating window. Edge indices: 0 left, 1 top, 2 right, 3 bottom.
struct ClientLayout {
  float left = 0, top = 0, right = 1, bottom = 1;
  int32_t area = 4;  // 0 left, 1 right, 2 top, 3 bottom, 4 centre
  int32_t hide = 0;
  int32_t group = 0;  // 0 alone, else the tab position in its area's group
  int32_t floating = 0;
  int32_t x = 0, y = 0, w = 0, h = 0, zoom = 0;
  // The edges that lie on the dragged separator (near) and opposite it (far).
  int32_t nearEdge = 0, farEdge = 0;
  // The client of the same area whose room this one took when it was last shown, to have it back
  // when this one is hidden (not stored: after a restart hiding shares the room out).
  ClientLayout* lender = nullptr;

  float& edge(int32_t index);
  float edge(int32_t index) const { return const_cast<ClientLayout*>(this)->edge(index); }
  bool visibleDocked() const { return hide == 0 && floating == 0; }
  void copyFractions(const ClientLayout& other);
  void swapFractions(ClientLayout& other);
};

// The docking rules over the docked clients' layouts: keeping the fractions a tiling of the
// docking area, mapping them to pixels, finding and dragging separators, and the commands that
// move, join, group, show and hide clients. It holds no window: the window service gives it the
// docked list and the docking size and applies what it changes.
// UI thread only.
class DockingLayout {
 public:
  static constexpr int32_t kHiddenPosition = 65536;
  static constexpr int32_t kMinimumDragSize = 24;
  static constexpr int32_t kJoinedGroup = 10000;
  // A client shown beside others leaves the neighbour it takes its room from this many pixels
  // along the area (or half of what that neighbour had, when it had less than twice as much).
  static constexpr int32_t kLeastLenderSize = 240;

  enum class DragCursor { Unchanged, Size, Swap };

  // What one drag move did.
  struct DragStep {
    bool moved = false;  // edges changed: relayout and repaint
    DragCursor cursor = DragCursor::Unchanged;
    bool swapped = false;   // the pair was reordered (relayout and repaint)
    bool continues = true;  // false: the drag ended on a reorder
    // After a reorder that goes on: the point later offsets count from.
    int32_t originX = 0, originY = 0;
  };

  // The docked clients in their docked order (hidden ones included, floating ones never).
  std::vector<ClientLayout*> clients;
  int32_t width = 0, height = 0, separator = 5;

  // The separator drag: the selected clients (the grabbed pair first, before and after the
  // separator), 0 a vertical separator (dragged sideways), 1 a horizontal one, and its fraction.
  std::vector<ClientLayout*> selection;
  int32_t orientation = 0;
  float position = 0;

  // The client rectangle of a docked client from its fractions; a hidden one lies off-screen.
  MouseRect pixelRect(const ClientLayout& client) const;

  void normalize();
  // The visible docked clients of an area in their order (by top in areas 0 and 1, else by left).
  std::vector<ClientLayout*> visibleInArea(int32_t area) const;

  // Selects the pair of clients on either side of a separator at a window point.
  bool findSeparator(int32_t x, int32_t y);
  // Extends the selection along the whole straight run of the separator; false when its line ends
  // unevenly (it cannot be dragged).
  bool collectSeparatorChain();
  // The pointer moved offset pixels along the drag axis from where the drag began.
  DragStep dragSeparator(int32_t offset);
  // Reorders the pair after the pointer passed a far edge (forward: towards the right or bottom).
  DragStep swapAcrossSeparator(bool forward);

  // The client about to be shown takes its place: in an area with visible clients it keeps its own
  // extent along the area, taken from the largest of them and placed beside it; in an empty one
  // every other client makes room for it.
  void joinArea(ClientLayout& client);
  // Takes the place of the visible member of the client's group; joins the area when none is.
  void takeGroupPlace(ClientLayout& client);
  // Shows a hidden client in its place or hides a visible one (its group's hidden members take
  // over its fractions).
  void switchVisible(ClientLayout& client);
  void setArea(ClientLayout& client, int32_t area);
  void setGroup(ClientLayout& client, bool grouped);
  // A grouped client leaves its group, shown; a group with no visible member left shows its first.
  void leaveGroup(ClientLayout& client);
  void moveFirst(ClientLayout& client);
  void moveLast(ClientLayout& client);
  void moveUp(ClientLayout& client);
  void moveDown(ClientLayout& client);

 private:
  ClientLayout* neighbour(const ClientLayout& client, int32_t nearEdge, bool backward) const;
  // The visible client about to be hidden hands its extent back to the client it took it from,
  // when that one still shows in the same area; the others keep theirs.
  void giveBack(ClientLayout& client);
  void showFirstMemberWhenNoneVisible(int32_t area);
};

}  // namespace Window
