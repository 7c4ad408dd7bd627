/*
 * Keeps the docked clients as fractions of the docking area and turns each command into changes of
 * those fractions, from which pixelRect derives the pixels. normalize turns whatever the fractions
 * hold back into strips per area, and neighbouring clients then share exactly equal edge values,
 * which the separator walk relies on. A drag runs findSeparator, then collectSeparatorChain, then
 * dragSeparator for each pointer move; the three share selection, orientation and position. The
 * commands that show, hide, group and move clients meet in joinArea, takeGroupPlace and giveBack.
 * Of the commands, moveFirst and moveLast normalize by themselves; the show, hide and group
 * commands can leave gaps or overlaps until normalize runs.
 */
#include "ui/window/DockingLayout.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Window {

namespace {

// Counted as the extent of a client that has none, so the sums that extents are divided by stay
// above zero.
constexpr float kLeastExtent = 0.001f;
// Used just for picking the pair in findSeparator; the walk along the separator compares edges
// exactly.
constexpr float kPairTolerance = 0.0001f;

// The any flag tells "no client found" from "clients found, but without extent", which normalize
// treats differently.
struct Bounds {
  float left = 0, top = 0, right = 0, bottom = 0;
  bool any = false;
  float width() const { return right - left; }
  float height() const { return bottom - top; }
  // The negated comparisons make a NaN edge count as empty too.
  bool empty() const { return !(right > left) || !(bottom > top); }
};

// Hidden and floating clients are left out. A range with firstArea above lastArea matches nothing,
// which is how normalize finds no later area after area 4.
Bounds boundsOf(const std::vector<ClientLayout*>& clients, int32_t firstArea, int32_t lastArea) {
  Bounds b;
  for (const ClientLayout* c : clients) {
    if (!c->visibleDocked() || c->area < firstArea || c->area > lastArea) continue;
    if (!b.any) {
      b = {c->left, c->top, c->right, c->bottom, true};
      continue;
    }
    b.left = std::min(b.left, c->left);
    b.top = std::min(b.top, c->top);
    b.right = std::max(b.right, c->right);
    b.bottom = std::max(b.bottom, c->bottom);
  }
  return b;
}

// Areas 0 and 1 stack their clients top to bottom, the others side by side.
bool stacksVertically(int32_t area) { return area == 0 || area == 1; }
int32_t startEdge(int32_t area) { return stacksVertically(area) ? 1 : 0; }
int32_t endEdge(int32_t area) { return stacksVertically(area) ? 3 : 2; }

// Fills rect with the members, scaled along the area in proportion to their extents and stretched
// fully across it. In a rect from 0 to 1, extents of 0.2 and 0.6 add up to 0.8 and become 0 to
// 0.25 and 0.25 to 1.
void distributeArea(std::vector<ClientLayout*>& members, const Bounds& rect, int32_t area) {
  const int32_t s = startEdge(area), e = endEdge(area);
  // The sum of both edges orders the members by their middles, so an overlapping client goes where
  // its centre lies; equal middles keep the incoming order.
  std::stable_sort(members.begin(), members.end(), [&](const ClientLayout* a, const ClientLayout* b) {
    return a->edge(s) + a->edge(e) < b->edge(s) + b->edge(e);
  });
  float total = 0;
  for (const ClientLayout* c : members) total += std::max(c->edge(e) - c->edge(s), kLeastExtent);
  const float start = stacksVertically(area) ? rect.top : rect.left;
  const float end = stacksVertically(area) ? rect.bottom : rect.right;
  float pos = start;
  for (size_t i = 0; i < members.size(); ++i) {
    ClientLayout& c = *members[i];
    const float extent = std::max(c.edge(e) - c.edge(s), kLeastExtent);
    // The last member ends on the edge of rect itself, so rounding leaves no sliver there.
    const float next = i + 1 == members.size() ? end : pos + (end - start) * extent / total;
    if (stacksVertically(area)) {
      c.left = rect.left;
      c.right = rect.right;
    } else {
      c.top = rect.top;
      c.bottom = rect.bottom;
    }
    c.edge(s) = pos;
    c.edge(e) = next;
    pos = next;
  }
}

}  // namespace

// Returns a reference so that the same code can work along either axis; an index outside 0 to 2
// means bottom.
float& ClientLayout::edge(int32_t index) {
  switch (index) {
    case 0: return left;
    case 1: return top;
    case 2: return right;
    default: return bottom;
  }
}

// Copies the place alone: area, group, hide and lender stay as they are.
void ClientLayout::copyFractions(const ClientLayout& other) {
  left = other.left;
  top = other.top;
  right = other.right;
  bottom = other.bottom;
}

void ClientLayout::swapFractions(ClientLayout& other) {
  std::swap(left, other.left);
  std::swap(top, other.top);
  std::swap(right, other.right);
  std::swap(bottom, other.bottom);
}

// With a width of 1000 and a separator of 5, a client from 0 to 0.5 covers x 1 to 496 and its
// neighbour from 0.5 starts at 501, leaving 5 pixels for the separator. A client narrower than the
// separator gets a width of 0, never a negative one.
MouseRect DockingLayout::pixelRect(const ClientLayout& c) const {
  if (c.hide != 0) return {kHiddenPosition, kHiddenPosition, 0, 0};
  const auto w = static_cast<float>(width), h = static_cast<float>(height);
  const auto l = static_cast<int32_t>(w * c.left), t = static_cast<int32_t>(h * c.top);
  const int32_t r = static_cast<int32_t>(w * c.right) - separator;
  const int32_t b = static_cast<int32_t>(h * c.bottom) - separator;
  return {l + 1, t, std::max(l, r) - l, std::max(t, b) - t};
}

// Peels the areas off in the order left, right, top, bottom, centre: each takes a strip of what
// the earlier ones left. The strip's size is the area's old extent against that of all later
// areas, so proportions survive when a client appears or goes. With area 0 at 0 to 0.2 and the
// later areas at 0.2 to 0.8, the share is 0.2 / 0.8, so area 0 becomes 0 to 0.25 and the rest
// starts at 0.25.
void DockingLayout::normalize() {
  for (ClientLayout* c : clients) {
    // NaN from a damaged settings file counts as 0.
    c->left = std::clamp(std::isnan(c->left) ? 0.0f : c->left, 0.0f, 0.999f);
    c->top = std::clamp(std::isnan(c->top) ? 0.0f : c->top, 0.0f, 0.999f);
    c->right = std::clamp(std::isnan(c->right) ? 0.0f : c->right, c->left, 1.0f);
    c->bottom = std::clamp(std::isnan(c->bottom) ? 0.0f : c->bottom, c->top, 1.0f);
  }
  Bounds rest{0, 0, 1, 1, true};
  for (int32_t area = 0; area <= 4; ++area) {
    std::vector<ClientLayout*> members = visibleInArea(area);
    if (members.empty()) continue;
    Bounds a = boundsOf(members, area, area);
    // Keeps the divisors below above zero even when the later areas have no extent either.
    if (a.empty()) a = {0, 0, kLeastExtent, kLeastExtent, true};
    // These bounds still hold the old fractions, as do those in a, because an area is rewritten
    // only in its own turn; the two can therefore be compared.
    Bounds later = boundsOf(clients, area + 1, 4);
    // Later clients flat in one direction count as flat in both, so this area takes the whole rest
    // whichever way it is cut.
    if (later.any && later.empty()) later = {0, 0, 0, 0, true};
    Bounds rect = rest;
    // The last area with visible clients takes the whole rest, to the bit.
    if (!later.any) {
      distributeArea(members, rect, area);
      break;
    }
    if (area == 0 || area == 1) {
      const float share = rest.width() * a.width() / (a.width() + later.width());
      // Later areas of no width leave this one the whole rest, to the bit.
      const bool whole = !(later.width() > 0);
      if (area == 0) {
        rect.right = whole ? rest.right : rest.left + share;
        // The same float becomes the start of the rest, so clients on both sides of the border get
        // identical edges.
        rest.left = rect.right;
      } else {
        rect.left = whole ? rest.left : rest.right - share;
        rest.right = rect.left;
      }
    } else if (area == 2 || area == 3) {
      const float share = rest.height() * a.height() / (a.height() + later.height());
      const bool whole = !(later.height() > 0);
      if (area == 2) {
        rect.bottom = whole ? rest.bottom : rest.top + share;
        rest.top = rect.bottom;
      } else {
        rect.top = whole ? rest.top : rest.bottom - share;
        rest.bottom = rect.top;
      }
    }
    distributeArea(members, rect, area);
  }
}

// The order comes from the fractions, not from the position in clients, so exchanging two clients'
// fractions is enough to reorder them.
std::vector<ClientLayout*> DockingLayout::visibleInArea(int32_t area) const {
  std::vector<ClientLayout*> members;
  for (ClientLayout* c : clients) {
    if (c->visibleDocked() && c->area == area) members.push_back(c);
  }
  const int32_t s = startEdge(area);
  std::stable_sort(members.begin(), members.end(),
                   [s](const ClientLayout* a, const ClientLayout* b) { return a->edge(s) < b->edge(s); });
  return members;
}

// ---- separators ----

bool DockingLayout::findSeparator(int32_t x, int32_t y) {
  selection.clear();
  std::vector<std::pair<int32_t, ClientLayout*>> near;
  near.reserve(clients.size());
  for (ClientLayout* c : clients) {
    int32_t distance = kHiddenPosition;
    if (c->hide == 0) {
      const MouseRect r = pixelRect(*c);
      // The largest of the four signed gaps is the distance to the rectangle; it is negative
      // inside.
      distance = std::max({r.left - x, x - (r.left + r.width), r.top - y, y - (r.top + r.height)});
    }
    near.emplace_back(distance, c);
  }
  std::stable_sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  if (near.size() < 2 || near[0].first > separator || near[1].first > separator) return false;
  ClientLayout* first = near[0].second;
  ClientLayout* second = near[1].second;
  const auto touches = [](float a, float b) { return std::fabs(a - b) <= kPairTolerance; };
  if (touches(first->right, second->left)) {
    selection = {first, second};
    orientation = 0;
  } else if (touches(first->bottom, second->top)) {
    selection = {first, second};
    orientation = 1;
  } else if (touches(second->right, first->left)) {
    selection = {second, first};
    orientation = 0;
  } else if (touches(second->bottom, first->top)) {
    selection = {second, first};
    orientation = 1;
  } else {
    return false;
  }
  // The edges may differ by the tolerance, so the client before the separator decides the
  // position.
  position = orientation == 0 ? selection[0]->right : selection[0]->bottom;
  return true;
}

// Finds the client that carries on the same side of the line: its near edge has the same value and
// it begins exactly where the given one ends, or, going backward, ends where that one begins.
ClientLayout* DockingLayout::neighbour(const ClientLayout& client, int32_t nearEdge, bool backward) const {
  // Along the line: x for a horizontal separator, y for a vertical one.
  const int32_t s = orientation == 0 ? 1 : 0, e = orientation == 0 ? 3 : 2;
  for (ClientLayout* c : clients) {
    if (c == &client || !c->visibleDocked() || c->edge(nearEdge) != client.edge(nearEdge)) continue;
    if (backward ? c->edge(e) == client.edge(s) : c->edge(s) == client.edge(e)) return c;
  }
  return nullptr;
}

// Walks from the grabbed pair first towards the top or left, then the other way, extending
// whichever side is shorter until both end level. With A at the left over the full height and B
// above C at its right, grabbing A and B finds B ending at 0.5 and A at 1, so C is added; both
// sides then end at 1 and the walk stops. Needs the selection and orientation left by
// findSeparator.
bool DockingLayout::collectSeparatorChain() {
  if (selection.size() < 2) return false;
  selection.resize(2);
  const int32_t nearQ = orientation == 0 ? 2 : 3, nearP = orientation == 0 ? 0 : 1;
  const int32_t s = orientation == 0 ? 1 : 0, e = orientation == 0 ? 3 : 2;
  // Notes for each client which edge the drag moves and which one limits it; dragSeparator reads
  // both.
  const auto record = [&](ClientLayout* c, bool before) {
    c->nearEdge = before ? nearQ : nearP;
    c->farEdge = before ? nearP : nearQ;
  };
  for (const bool backward : {true, false}) {
    ClientLayout* q = selection[0];
    ClientLayout* p = selection[1];
    record(q, true);
    record(p, false);
    // Each step adds a client, so the walk ends within the number of clients.
    for (size_t steps = 0; steps <= clients.size(); ++steps) {
      const float endQ = backward ? q->edge(s) : q->edge(e);
      const float endP = backward ? p->edge(s) : p->edge(e);
      if (endQ == endP) {
        ClientLayout* r = neighbour(*q, nearQ, backward);
        ClientLayout* n = neighbour(*p, nearP, backward);
        // Past a level end the line goes on only when a client follows on both sides and at least
        // one of them belongs to the same area as before. Otherwise the separator is complete
        // here.
        if (!r || !n || (r->area != q->area && n->area != p->area)) break;
        if (backward) {
          p = n;
          record(p, false);
          selection.push_back(p);
        } else {
          // One side is extended here and now reaches further, so the next steps let the other
          // side catch up.
          q = r;
          record(q, true);
          selection.push_back(q);
        }
        continue;
      }
      // The side that ends sooner in the walking direction is the one to extend.
      const bool qEarlier = backward ? endQ > endP : endQ < endP;
      ClientLayout*& side = qEarlier ? q : p;
      ClientLayout* next = neighbour(*side, qEarlier ? nearQ : nearP, backward);
      if (!next) {
        // One side juts out with nothing beside it, so moving the line would tear the tiling; the
        // selection falls back to the grabbed pair.
        selection.resize(2);
        return false;
      }
      side = next;
      record(side, qEarlier);
      selection.push_back(side);
    }
  }
  return true;
}

// The offset counts from the start of the drag and position stays unchanged meanwhile, so each
// step sets the edges afresh instead of adding to the last one. In a docking width of 1000 the
// least client size is 24 / 1000 = 0.024.
DockingLayout::DragStep DockingLayout::dragSeparator(int32_t offset) {
  DragStep step;
  if (selection.size() < 2) return step;
  const float extent = static_cast<float>(orientation == 0 ? width : height);
  if (extent <= 0) return step;
  const float least = static_cast<float>(kMinimumDragSize) / extent;
  float wanted = position + static_cast<float>(offset) / extent;
  // Two clients of the same area can change places. With position 0.5 and the first one's far edge
  // at 0.2, an offset of -280 wants 0.22, which is within 0.024 of that edge: the cursor announces
  // a swap and nothing moves. At -310 the wanted 0.19 is past the edge and the pair is reordered.
  if (selection.size() == 2 && selection[0]->area == selection[1]->area) {
    const ClientLayout& towards = offset < 0 ? *selection[0] : *selection[1];
    const float far = towards.edge(towards.farEdge);
    const bool blocked = offset < 0 ? wanted <= far + least : wanted >= far - least;
    if (blocked) {
      const bool passed = offset < 0 ? wanted < far : wanted > far;
      if (passed) return swapAcrossSeparator(offset >= 0);
      step.cursor = DragCursor::Swap;
      return step;
    }
    step.cursor = DragCursor::Size;
  }
  for (const ClientLayout* c : selection) {
    const float far = c->edge(c->farEdge);
    // Every client on the side being squeezed limits the move, so the smallest one decides how far
    // the whole line goes.
    if (offset < 0 && far < position) wanted = std::max(wanted, far + least);
    if (offset > 0 && far > position) wanted = std::min(wanted, far - least);
  }
  float movement = wanted - position;
  // For a client already below the least size the limit lies behind the start; without this check
  // the separator would jump against the pointer.
  if ((offset < 0 && movement >= 0) || (offset > 0 && movement <= 0) || offset == 0) movement = 0;
  if (movement != 0) {
    for (ClientLayout* c : selection) c->edge(c->nearEdge) = position + movement;
    step.moved = true;
  }
  return step;
}

// Moves the client after the separator one place: backward it changes places with the client
// before it, forward with the one following it. The drag goes on when a separator between clients
// of that area lies before its new place, and ends otherwise, for example when it has become the
// first.
DockingLayout::DragStep DockingLayout::swapAcrossSeparator(bool forward) {
  DragStep step;
  step.swapped = true;
  ClientLayout* p = selection[1];
  const std::vector<ClientLayout*> order = visibleInArea(p->area);
  auto at = std::find(order.begin(), order.end(), p);
  const bool last = at == order.end() || at + 1 == order.end();
  if (!forward || !last) {
    // Undoes the resizing of this drag first, so the clients exchange the extents they had when it
    // began.
    for (ClientLayout* c : selection) c->edge(c->nearEdge) = position;
    if (forward) selection[0] = *(at + 1);
    selection[0]->swapFractions(*selection[1]);
  }
  normalize();
  // The separator before p in its new place, half-way along it.
  const MouseRect r = pixelRect(*p);
  const int32_t half = separator / 2;
  // Aims at the middle of the gap: for a client starting at 501 and a separator of 5 that is 501 -
  // 1 - 2 = 498.
  const int32_t px = orientation == 0 ? r.left - 1 - half : r.left + r.width / 2;
  const int32_t py = orientation == 0 ? r.top + r.height / 2 : r.top - 1 - half;
  // The order matters: findSeparator renews selection and position, and collectSeparatorChain then
  // records the near and far edges the next drag step needs.
  if (findSeparator(px, py) && collectSeparatorChain() && selection.size() == 2 &&
      selection[0]->area == selection[1]->area) {
    step.originX = px;
    step.originY = py;
    step.cursor = DragCursor::Swap;
    return step;
  }
  selection.clear();
  step.continues = false;
  return step;
}

// ---- showing, joining, grouping, ordering ----

void DockingLayout::joinArea(ClientLayout& client) {
  const int32_t area = client.area;
  std::vector<ClientLayout*> others = visibleInArea(area);
  // A client that already shows would otherwise be able to lend room to itself.
  std::erase(others, &client);
  const int32_t s = startEdge(area), e = endEdge(area);
  if (!others.empty()) {
    const Bounds b = boundsOf(others, area, area);
    if (stacksVertically(area)) {
      client.left = b.left;
      client.right = b.right;
    } else {
      client.top = b.top;
      client.bottom = b.bottom;
    }
    // Only the largest neighbour gives room, so the area keeps its bounds and the other areas
    // their size, and the smaller neighbours stay as they were.
    const auto extentOf = [&](const ClientLayout* c) { return c->edge(e) - c->edge(s); };
    ClientLayout& lender =
        **std::max_element(others.begin(), others.end(),
                           [&](const ClientLayout* a, const ClientLayout* c) { return extentOf(a) < extentOf(c); });
    const float lent = extentOf(&lender);
    const int32_t pixels = stacksVertically(area) ? height : width;
    // The separator and the border pixel come off a client's fractions before its rectangle.
    const float least =
        pixels > 0
            ? std::min(static_cast<float>(kLeastLenderSize + separator + 1) / static_cast<float>(pixels), lent / 2)
            : lent / 2;
    const float extent = std::min(std::max(client.edge(e) - client.edge(s), kLeastExtent), lent - least);
    // Compares the middles to choose the side of the lender the client goes to; on a tie it goes
    // before.
    if (client.edge(s) + client.edge(e) > lender.edge(s) + lender.edge(e)) {
      client.edge(e) = lender.edge(e);
      client.edge(s) = lender.edge(e) - extent;
      lender.edge(e) = client.edge(s);
    } else {
      client.edge(s) = lender.edge(s);
      client.edge(e) = lender.edge(s) + extent;
      lender.edge(s) = client.edge(e);
    }
    client.lender = &lender;
    return;
  }
  client.lender = nullptr;
  // The centre cuts no strip off the others, so nothing has to be squeezed for it.
  if (area == 4) return;
  const float extent =
      std::max(stacksVertically(area) ? client.right - client.left : client.bottom - client.top, kLeastExtent);
  // The others shrink towards the edge opposite the new strip. For an extent of 0.2, an edge at
  // 0.5 moves to 0.6 when the strip is at the left and to 0.4 when it is at the right.
  const float keep = 1 - extent;
  for (ClientLayout* c : clients) {
    if (c == &client || !c->visibleDocked()) continue;
    switch (area) {
      case 0:
        c->left = 1 - (1 - c->left) * keep;
        c->right = 1 - (1 - c->right) * keep;
        break;
      case 1:
        c->left *= keep;
        c->right *= keep;
        break;
      case 2:
        c->top = 1 - (1 - c->top) * keep;
        c->bottom = 1 - (1 - c->bottom) * keep;
        break;
      default:
        c->top *= keep;
        c->bottom *= keep;
        break;
    }
  }
}

// Hides the visible member of the group in this area and copies its place; showing the client is
// left to the caller.
void DockingLayout::takeGroupPlace(ClientLayout& client) {
  bool took = false;
  for (ClientLayout* c : clients) {
    if (c == &client || c->group == 0 || !c->visibleDocked() || c->area != client.area) continue;
    c->hide = 1;
    client.copyFractions(*c);
    took = true;
  }
  if (!took) joinArea(client);
}

// Must run while the client still counts as visible, because its extent and the start of the area
// are read from the visible order. Without a usable lender nothing changes, and normalize later
// shares the gap among all.
void DockingLayout::giveBack(ClientLayout& client) {
  ClientLayout* lender = client.lender;
  client.lender = nullptr;
  // The lender may have gone since (a window destroyed), so it is only looked for among the docked.
  if (!lender || lender == &client || std::find(clients.begin(), clients.end(), lender) == clients.end() ||
      !lender->visibleDocked() || lender->area != client.area) {
    return;
  }
  const int32_t s = startEdge(client.area), e = endEdge(client.area);
  const std::vector<ClientLayout*> order = visibleInArea(client.area);
  // Packs the remaining clients from the start of the area, the lender enlarged. With the client
  // at 0 to 0.354 and the lender at 0.354 to 0.6, the lender returns to 0 to 0.6 and a client from
  // 0.6 to 1 keeps its place.
  float pos = order.front()->edge(s);
  for (ClientLayout* c : order) {
    if (c == &client) continue;
    float extent = c->edge(e) - c->edge(s);
    if (c == lender) extent += client.edge(e) - client.edge(s);
    c->edge(s) = pos;
    c->edge(e) = pos + extent;
    pos = c->edge(e);
  }
  // Whoever borrowed from the hidden client now owes the room to its lender.
  for (ClientLayout* c : clients) {
    // When two clients had borrowed from each other, this makes the lender its own lender, which
    // the check above treats as having none.
    if (c->lender == &client) c->lender = lender;
  }
}

void DockingLayout::switchVisible(ClientLayout& client) {
  if (client.floating == 0) {
    if (client.hide != 0) {
      if (client.group != 0) {
        takeGroupPlace(client);
      } else {
        joinArea(client);
      }
    } else if (client.group == 0) {
      giveBack(client);
    } else {
      // The hidden members take the place over now, so whichever is shown next appears where this
      // one was.
      for (ClientLayout* c : clients) {
        if (c != &client && c->group != 0 && c->hide != 0 && c->area == client.area) c->copyFractions(client);
      }
    }
  }
  // Flipped last, since the branches above depend on the old state. For a floating client this is
  // all that happens.
  client.hide = client.hide != 0 ? 0 : 1;
}

void DockingLayout::showFirstMemberWhenNoneVisible(int32_t area) {
  ClientLayout* first = nullptr;
  for (ClientLayout* c : clients) {
    if (c->group == 0 || c->floating != 0 || c->area != area) continue;
    if (c->hide == 0) return;
    if (!first) first = c;
  }
  if (first) {
    joinArea(*first);
    first->hide = 0;
  }
}

// An ungrouped or floating client just changes its area number. A docked group member also leaves
// its old group in order and joins the group of the new area as its visible member.
void DockingLayout::setArea(ClientLayout& client, int32_t area) {
  if (client.group == 0 || client.floating != 0) {
    client.area = area;
    return;
  }
  if (client.hide == 0) {
    // The first other member of the old group inherits the place; this has to happen before the
    // area changes, as the search goes by the old one.
    for (ClientLayout* c : clients) {
      if (c == &client || c->group == 0 || c->floating != 0 || c->area != client.area) continue;
      c->copyFractions(client);
      c->hide = 0;
      break;
    }
  }
  client.area = area;
  client.group = kJoinedGroup;
  client.hide = 1;
  takeGroupPlace(client);
  client.hide = 0;
}

// A docked client that joins becomes the visible member and the others hide; one that leaves is
// shown beside the rest, whose first member appears if none was visible.
void DockingLayout::setGroup(ClientLayout& client, bool grouped) {
  if (grouped) {
    // Adding keeps the number above zero and behind tab positions below 10000.
    client.group += kJoinedGroup;
  } else {
    client.group = 0;
    if (client.hide != 0) {
      joinArea(client);
      client.hide = 0;
    }
  }
  if (client.floating != 0) return;
  if (grouped) {
    if (client.hide != 0) {
      client.hide = 0;
      for (ClientLayout* c : clients) {
        if (c != &client && c->group != 0 && c->visibleDocked() && c->area == client.area) {
          client.copyFractions(*c);
          break;
        }
      }
    }
    for (ClientLayout* c : clients) {
      if (c != &client && c->group != 0 && c->visibleDocked() && c->area == client.area) c->hide = 1;
    }
  } else {
    showFirstMemberWhenNoneVisible(client.area);
  }
}

void DockingLayout::leaveGroup(ClientLayout& client) {
  if (client.group == 0) return;
  setGroup(client, false);
}

void DockingLayout::moveFirst(ClientLayout& client) {
  std::vector<ClientLayout*> order = visibleInArea(client.area);
  if (order.size() < 2 || std::find(order.begin(), order.end(), &client) == order.end()) return;
  const int32_t s = startEdge(client.area), e = endEdge(client.area);
  const float size = client.edge(e) - client.edge(s);
  const float start = order.front()->edge(s);
  for (ClientLayout* c : order) {
    if (c == &client || !(c->edge(s) < client.edge(s))) continue;
    c->edge(s) += size;
    c->edge(e) += size;
  }
  client.edge(s) = start;
  client.edge(e) = start + size;
  // Sums of floats may differ in the last bits; this makes adjoining edges equal again for the
  // separator walk.
  normalize();
}

void DockingLayout::moveLast(ClientLayout& client) {
  std::vector<ClientLayout*> order = visibleInArea(client.area);
  if (order.size() < 2 || std::find(order.begin(), order.end(), &client) == order.end()) return;
  const int32_t s = startEdge(client.area), e = endEdge(client.area);
  const float size = client.edge(e) - client.edge(s);
  float end = order.front()->edge(e);
  for (const ClientLayout* c : order) end = std::max(end, c->edge(e));
  for (ClientLayout* c : order) {
    if (c == &client || !(c->edge(e) > client.edge(e))) continue;
    c->edge(s) -= size;
    c->edge(e) -= size;
  }
  client.edge(s) = end - size;
  client.edge(e) = end;
  normalize();
}

// Exchanges whole places with the client before it, sizes included, so the tiling stays intact
// without normalize. The first client and a hidden one stay put.
void DockingLayout::moveUp(ClientLayout& client) {
  std::vector<ClientLayout*> order = visibleInArea(client.area);
  auto at = std::find(order.begin(), order.end(), &client);
  if (at == order.end() || at == order.begin()) return;
  client.swapFractions(**(at - 1));
}

void DockingLayout::moveDown(ClientLayout& client) {
  std::vector<ClientLayout*> order = visibleInArea(client.area);
  auto at = std::find(order.begin(), order.end(), &client);
  if (at == order.end() || at + 1 == order.end()) return;
  client.swapFractions(**(at + 1));
}

}  // namespace Window
