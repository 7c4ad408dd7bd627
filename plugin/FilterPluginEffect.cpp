/*
 * Turns the item records of a plug-in's table into effect items and carries their values back and
 * forth. The records are read once into declarations, which create shares with each new instance,
 * and buildItems makes one item per declaration. Before a processing call or a button callback,
 * updateTableItems writes the current values into the plug-in's records; after a processing call,
 * postDataChanges sends altered data bytes to the UI thread. One index selects the same item in
 * declarations_, owned_, plugin_->texts and plugin_->bytes, so their order must agree. The records
 * and scratch copies are used under the plug-in's callMutex.
 */
#include "plugin/FilterPluginEffect.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

#include "effect/EffectItemButton.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemData.h"
#include "effect/EffectItemFile.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemText.h"
#include "effect/MessageHost.h"
#include "foundation/Exception.h"
#include "foundation/FileName.h"
#include "foundation/Text.h"
#include "graphics/AudioBuffer.h"
#include "graphics/ResourceBuffer.h"
#include "plugin/FilterPlugin.h"
#include "plugin/PluginGuard.h"
#include "plugin/PluginTableText.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/UndoService.h"
#include "project/UpdateSection.h"
#include "render/RenderAudioWorker.h"
#include "render/RenderObject.h"

namespace Plugin {

namespace {

using Kind = FilterItemDeclaration::Kind;

constexpr const char* kConstructPlace = "Plugin::FilterPluginEffect::FilterPluginEffect";
constexpr const char* kUpdatePlace = "Plugin::FilterPluginEffect::updateTableItems";

// Guards the two slots below. Users copy a slot under the lock and call the copy after releasing
// it, so the called function may set a slot again without a deadlock.
std::mutex gSlotMutex;
FilterPluginEffect::ButtonCall gButtonCall;
FilterPluginEffect::UiPost gUiPost;

struct TypeName {
  const char16_t* text;
  Kind kind;
};
// The type texts a record may carry, compared exactly, including case. A new kind needs an entry
// here and a case in the switches of readDeclarations, buildItems and updateTableItems.
constexpr TypeName kTypes[] = {
    {u"track", Kind::Track}, {u"check", Kind::Check},   {u"color", Kind::Color},   {u"select", Kind::Select},
    {u"text", Kind::Text},   {u"string", Kind::String}, {u"file", Kind::File},     {u"folder", Kind::Folder},
    {u"data", Kind::Data},   {u"group", Kind::Group},   {u"button", Kind::Button},
};

// The plug-in's bytes at address, copied where a fault is caught.
template <typename Record>
Record readRecord(const void* address, const std::wstring& pluginText) {
  // Record must be trivially copyable, as it is filled byte by byte.
  Record record{};
  callPluginGuarded([&record, address] { std::memcpy(&record, address, sizeof(Record)); }, "memcpy", kConstructPlace,
                    pluginText);
  return record;
}

// Reads the item records of the table once: the registry builds the prototype from them, and every
// instance starts from what they declared (the host overwrites their values before each call).
std::vector<FilterItemDeclaration> readDeclarations(const FilterPlugin& plugin) {
  std::vector<FilterItemDeclaration> declarations;
  // An array of record pointers ended by a null pointer; a table without the array declares no
  // items.
  void** items = plugin.table.items;
  if (!items) return declarations;
  const std::wstring& label = plugin.information;
  // Keyed by item name: items with the same name within one table share the list or filter read
  // for the first of them.
  std::map<std::wstring, std::shared_ptr<const Effect::EffectItemSelect::SharedList>> lists;
  std::map<std::wstring, std::shared_ptr<const std::wstring>> filters;
  for (size_t i = 0;; ++i) {
    void* record = readRecord<void*>(items + i, label);
    if (!record) break;
    const std::string field = "FILTER_PLUGIN_TABLE.items[" + std::to_string(i) + "]";
    // The real record type is not known yet, so the common beginning is read through
    // FILTER_ITEM_TEXT. This needs type and name at the same offsets in every record.
    const auto head = readRecord<FILTER_ITEM_TEXT>(record, label);
    const std::wstring type = copyPluginText(head.type, (field + ".type").c_str(), kConstructPlace, label);
    const auto found = std::find_if(std::begin(kTypes), std::end(kTypes),
                                    [&](const TypeName& t) { return type == System::fromUtf16(t.text); });
    if (found == std::end(kTypes)) throw System::makeException(kConstructPlace, "invalid item type");

    FilterItemDeclaration d;
    d.kind = found->kind;
    // The plug-in's own address, not a copy: updateTableItems writes through it later, so the
    // record must stay in place and writable while effects of the plug-in exist.
    d.record = record;
    d.name = copyPluginText(head.name, (field + ".name").c_str(), kConstructPlace, label);
    const std::string valueField = field + ".value";
    switch (d.kind) {
      case Kind::Track: {
        const auto r = readRecord<FILTER_ITEM_TRACK>(record, label);
        d.value = r.value;
        d.minimum = r.min;
        d.maximum = r.max;
        d.step = r.step;
        break;
      }
      case Kind::Check: d.flag = readRecord<FILTER_ITEM_CHECK>(record, label).value; break;
      case Kind::Group: d.flag = readRecord<FILTER_ITEM_GROUP>(record, label).value; break;
      case Kind::Color: d.color = readRecord<FILTER_ITEM_COLOR>(record, label).value; break;
      case Kind::Select: {
        const auto r = readRecord<FILTER_ITEM_SELECT>(record, label);
        d.choice = r.value;
        auto& list = lists[d.name];
        if (!list) {
          if (!r.list)
            throw System::makeException(kConstructPlace, "invalid plugin table.", (field + ".list is null").c_str());
          auto made = std::make_shared<Effect::EffectItemSelect::SharedList>();
          made->translationContext = plugin.name.c_str();
          for (size_t k = 0;; ++k) {
            // The list has no count; an entry with a null name ends it and is not added.
            const auto entry = readRecord<FILTER_ITEM_SELECT_ITEM>(r.list + k, label);
            if (!entry.name) break;
            made->add(entry.value, copyOptionalPluginText(entry.name, kConstructPlace, label));
          }
          list = std::move(made);
        }
        d.list = list;
        break;
      }
      case Kind::Text:
      case Kind::String:
      case Kind::Folder: d.text = copyPluginText(head.value, valueField.c_str(), kConstructPlace, label); break;
      case Kind::File: {
        const auto r = readRecord<FILTER_ITEM_FILE>(record, label);
        d.text = copyPluginText(r.value, valueField.c_str(), kConstructPlace, label);
        auto& filter = filters[d.name];
        if (!filter) {
          filter = std::make_shared<const std::wstring>(
              copyPluginFilter(r.filter, (field + ".filter").c_str(), kConstructPlace, label));
        }
        d.filter = filter;
        break;
      }
      case Kind::Data: {
        const auto r = readRecord<FILTER_ITEM_DATA>(record, label);
        // Checked before the buffer is made, so the plug-in's number cannot ask for more than an
        // EffectItemData may hold.
        if (r.size < 0 || static_cast<size_t>(r.size) > Effect::EffectItemData::kMaxSize) {
          throw System::makeException(kConstructPlace, "invalid data size");
        }
        d.bytes.assign(static_cast<size_t>(r.size), 0);
        // The bytes are zero already, so a size of 16 with a null value declares 16 zero bytes.
        if (r.value && r.size > 0) {
          uint8_t* out = d.bytes.data();
          const void* in = r.value;
          const size_t n = d.bytes.size();
          callPluginGuarded([out, in, n] { std::memcpy(out, in, n); }, "memcpy", kConstructPlace, label);
        }
        break;
      }
      case Kind::Button: d.callback = readRecord<FILTER_ITEM_BUTTON>(record, label).callback; break;
    }
    declarations.push_back(std::move(d));
  }
  return declarations;
}

}  // namespace

// An empty function is allowed and makes button presses do nothing.
void FilterPluginEffect::setButtonCall(ButtonCall call) {
  std::lock_guard lock(gSlotMutex);
  gButtonCall = std::move(call);
}

// While no function is set, postDataChanges drops the bytes a plug-in changed.
void FilterPluginEffect::setUiPost(UiPost post) {
  std::lock_guard lock(gSlotMutex);
  gUiPost = std::move(post);
}

// plugin is copied into the first argument, not moved: the order in which arguments are evaluated
// is unspecified, and readDeclarations still dereferences it in the second.
FilterPluginEffect::FilterPluginEffect(std::shared_ptr<FilterPlugin> plugin)
    : FilterPluginEffect(plugin,
                         std::make_shared<const std::vector<FilterItemDeclaration>>(readDeclarations(*plugin))) {}

// The base class is initialised first and reads plugin, before plugin_ takes the pointer over.
// From there on only plugin_ may be used.
FilterPluginEffect::FilterPluginEffect(std::shared_ptr<FilterPlugin> plugin,
                                       std::shared_ptr<const std::vector<FilterItemDeclaration>> declarations)
    : EffectBase(plugin->name.c_str(), plugin->kind, plugin->media,
                 static_cast<Effect::EffectMenuClass>(plugin->media)),
      plugin_(std::move(plugin)),
      declarations_(std::move(declarations)) {
  // The list flag counts for filters only; an input plug-in that sets it gets no filterObject.
  if (plugin_->kind == Effect::EffectKind::Filter && (plugin_->table.flag & FILTER_PLUGIN_FLAG_LIST)) {
    filterObject = true;
  }
  buildItems();
}

FilterPluginEffect::~FilterPluginEffect() = default;

// Makes the items in the order of the declarations and adds one to owned_ for each, with no kind
// skipped. The other methods rely on this when they take owned_[i] for declaration i and cast it
// by the declared kind.
void FilterPluginEffect::buildItems() {
  for (size_t i = 0; i < declarations_->size(); ++i) {
    const FilterItemDeclaration& d = (*declarations_)[i];
    std::unique_ptr<Effect::EffectItem> item;
    switch (d.kind) {
      case Kind::Track:
        item = std::make_unique<Effect::EffectItemNumber>(items, d.name, d.value, d.minimum, d.maximum, d.step);
        break;
      case Kind::Check: item = std::make_unique<Effect::EffectItemCheck>(items, d.name, d.flag); break;
      // Only the lower 24 bits are the colour: 0xFF123456 becomes 0x123456.
      case Kind::Color: item = std::make_unique<Effect::EffectItemColor>(items, d.name, d.color & 0xFFFFFF); break;
      case Kind::Select: item = std::make_unique<Effect::EffectItemSelect>(items, d.name, d.choice, d.list); break;
      case Kind::Text: item = std::make_unique<Effect::EffectItemText>(items, d.name, d.text); break;
      case Kind::String: item = std::make_unique<Effect::EffectItemString>(items, d.name, d.text); break;
      case Kind::File: item = std::make_unique<Effect::EffectItemFile>(items, d.name, d.text, d.filter->c_str()); break;
      case Kind::Folder: item = std::make_unique<Effect::EffectItemFolder>(items, d.name, d.text); break;
      case Kind::Data:
        item = std::make_unique<Effect::EffectItemData>(items, d.name, d.bytes.size(), d.bytes.data());
        break;
      case Kind::Group: item = std::make_unique<Effect::EffectItemGroupLabel>(items, d.name, !d.flag); break;
      case Kind::Button:
        // The handler keeps this and the index, which stay valid because the effect owns the item
        // and the declarations do not change.
        item = std::make_unique<Effect::EffectItemButton>(
            items, d.name, [this, i](Component::EffectItemBaseControl&) { pressButton(i); }, 0.0f, 1.0f);
        break;
    }
    owned_.push_back(std::move(item));
  }
}

// Passes the declarations on instead of reading the table again, since updateTableItems has by
// then put the values of some other instance into the records. The new effect starts from the
// declared defaults.
std::shared_ptr<Effect::EffectBase> FilterPluginEffect::create() const {
  return std::make_shared<FilterPluginEffect>(plugin_, declarations_);
}

// Needs callMutex held by the caller, from here until the plug-in has finished with the records.
// The items are evaluated for the given context, and the values are copied into the records at
// their fixed offsets.
void FilterPluginEffect::updateTableItems(Effect::EffectContext& context) {
  const std::vector<FilterItemDeclaration>& declarations = *declarations_;
  FilterPlugin& plugin = *plugin_;
  // Sized before any pointer is taken: a short string may keep its characters inside the object,
  // so a later growth of the vector would leave the records pointing to old places.
  plugin.texts.resize(declarations.size());
  plugin.bytes.resize(declarations.size());
  // What each record receives, gathered first: the records are written in one guarded pass.
  struct Write {
    void* at;
    // Room for a double or a 64-bit pointer; a wider value passed to write would overflow it.
    uint8_t value[8];
    size_t size;
  };
  std::vector<Write> writes;
  writes.reserve(declarations.size());
  auto write = [&writes](void* record, size_t offset, const auto& value) {
    Write w{static_cast<uint8_t*>(record) + offset, {}, sizeof(value)};
    std::memcpy(w.value, &value, sizeof(value));
    writes.push_back(w);
  };
  for (size_t i = 0; i < declarations.size(); ++i) {
    const FilterItemDeclaration& d = declarations[i];
    Effect::EffectItem& item = *owned_[i];
    switch (d.kind) {
      case Kind::Track: {
        // Goes through float before it is widened again, so a track at 0.1 reaches the plug-in as
        // about 0.1000000015.
        const double value = static_cast<float>(item.to<Effect::EffectItemNumber>().getValue(context));
        write(d.record, offsetof(FILTER_ITEM_TRACK, value), value);
        break;
      }
      case Kind::Check:
        write(d.record, offsetof(FILTER_ITEM_CHECK, value), item.to<Effect::EffectItemCheck>().value);
        break;
      case Kind::Color: {
        const auto& color = item.to<Effect::EffectItemColor>();
        // Red 0x12, green 0x34 and blue 0x56 give 0x123456, the same layout that buildItems takes
        // from the declaration.
        const uint32_t packed = uint32_t{color.red} << 16 | uint32_t{color.green} << 8 | color.blue;
        write(d.record, offsetof(FILTER_ITEM_COLOR, value), packed);
        break;
      }
      case Kind::Select:
        write(d.record, offsetof(FILTER_ITEM_SELECT, value), item.to<Effect::EffectItemSelect>().value);
        break;
      case Kind::Text:
      case Kind::String:
      case Kind::File:
      case Kind::Folder: {
        const std::wstring& text = d.kind == Kind::Text     ? item.to<Effect::EffectItemText>().text
                                   : d.kind == Kind::String ? item.to<Effect::EffectItemString>().text
                                   : d.kind == Kind::File   ? item.to<Effect::EffectItemFile>().path
                                                            : item.to<Effect::EffectItemFolder>().path;
        plugin.texts[i] = System::toUtf16(text);
        // Points into the plug-in's shared scratch text, valid until the next updateTableItems for
        // any effect of this plug-in.
        const KCHAR* pointer = plugin.texts[i].c_str();
        // One offset serves all four kinds, so their records must keep value where
        // FILTER_ITEM_TEXT has it.
        write(d.record, offsetof(FILTER_ITEM_TEXT, value), pointer);
        break;
      }
      case Kind::Data: {
        // The plug-in gets a copy to write into, not the item's bytes. postDataChanges finds its
        // changes by comparing the two.
        plugin.bytes[i] = item.to<Effect::EffectItemData>().bytes;
        void* pointer = plugin.bytes[i].data();
        write(d.record, offsetof(FILTER_ITEM_DATA, value), pointer);
        break;
      }
      // Neither kind has a value to hand over: the group's flag only sets up its label, and the
      // callback is read from the declaration.
      case Kind::Group:
      case Kind::Button: break;
    }
  }
  // The records lie in the plug-in's memory, so the writes run under the guard. An error leaves
  // this method as an exception, and the plug-in is then not called with half-written records.
  callPluginGuarded(
      [&writes] {
        for (const Write& w : writes) std::memcpy(w.at, w.value, w.size);
      },
      "memcpy", kUpdatePlace, plugin.information);
}

// Collects the data items whose scratch bytes differ from the stored ones and posts them as one
// change. Must run after updateTableItems for the same effect and under the same hold of
// callMutex; otherwise the scratch bytes could belong to another effect.
void FilterPluginEffect::postDataChanges(const Effect::EffectContext& context) {
  const std::vector<FilterItemDeclaration>& declarations = *declarations_;
  struct Change {
    size_t index;
    std::vector<uint8_t> bytes;
  };
  std::vector<Change> changes;
  for (size_t i = 0; i < declarations.size(); ++i) {
    if (declarations[i].kind != Kind::Data) continue;
    if (plugin_->bytes[i] != static_cast<const Effect::EffectItemData&>(*owned_[i]).bytes) {
      // Copied, because the scratch bytes are reused by the next call, possibly before the posted
      // function runs.
      changes.push_back({i, plugin_->bytes[i]});
    }
  }
  if (changes.empty()) return;
  UiPost post;
  {
    std::lock_guard lock(gSlotMutex);
    post = gUiPost;
  }
  if (!post) return;
  // Rendering reads the model under the shared lock: the bytes are stored on the UI thread, in an
  // update scope, into this effect only while its object still carries it.
  std::weak_ptr<Effect::TimelineObject> object = context.object;
  // A plain address that may be stale by the time the function runs. It is only compared with the
  // object's effects and is not dereferenced.
  const FilterPluginEffect* effect = this;
  post([object, effect, changes = std::move(changes)] {
    const auto owner = std::dynamic_pointer_cast<Edit::Object>(object.lock());
    Edit::EditService* edit = Edit::EditService::instance();
    // The object was deleted in the meantime, or no edit service exists: the change is dropped.
    if (!owner || !edit) return;
    const auto found = std::find_if(owner->effects.begin(), owner->effects.end(),
                                    [effect](const auto& e) { return e.get() == effect; });
    if (found == owner->effects.end()) return;
    auto& target = static_cast<FilterPluginEffect&>(**found);
    Edit::UpdateSection scope = edit->beginEdit();
    for (const Change& change : changes) {
      // The index still fits, because target is the effect the change came from and its items are
      // not rebuilt after construction.
      static_cast<Effect::EffectItemData&>(*target.owned_[change.index]).bytes = change.bytes;
    }
    if (edit->undoService) edit->undoService->setModified(true);
  });
}

// Answers 1 for query 0 when the plug-in handles both video and audio, and 0 in all other cases.
int32_t FilterPluginEffect::getTrackInfo(int32_t query) {
  return query == 0 && media == Effect::EffectMedia::VideoAudio ? 1 : 0;
}

// Searches by declared kind, so callers may cast the result to that kind's item class. Null when
// the plug-in declared none.
Effect::EffectItem* FilterPluginEffect::firstItem(FilterItemDeclaration::Kind kind) const {
  for (size_t i = 0; i < declarations_->size(); ++i) {
    if ((*declarations_)[i].kind == kind) return owned_[i].get();
  }
  return nullptr;
}

bool FilterPluginEffect::onItemEvent(Effect::EffectItemEvent& event) {
  if (event.kind == Effect::ItemEventKind::FileHover) {
    // The pointer rests on a path item's control: its current path as the hint.
    if (const auto* file = dynamic_cast<const Effect::EffectItemFile*>(event.item)) {
      Effect::showToolTip(file->path);
      return true;
    }
    if (const auto* folder = dynamic_cast<const Effect::EffectItemFolder*>(event.item)) {
      Effect::showToolTip(folder->path);
      return true;
    }
    return false;
  }
  // Events of other kinds are left to the caller by returning false.
  if (event.kind != Effect::ItemEventKind::FileGiven) return false;
  Effect::EffectItem* file = firstItem(Kind::File);
  // A given file goes to the first file item, the same one whose filter acceptDropFile asked.
  // Without such an item the event still counts as handled.
  if (file) file->setFilePath(event.filePath);
  return true;
}

// Reports the path of the first file item and of the first folder item; further items of these
// kinds are not reported.
void FilterPluginEffect::collectFiles(Effect::FileCollector& collector) {
  if (const Effect::EffectItem* file = firstItem(Kind::File)) collector.addFile(file->getFilePath());
  if (const Effect::EffectItem* folder = firstItem(Kind::Folder)) {
    collector.addFile(static_cast<const Effect::EffectItemFolder&>(*folder).path);
  }
}

// Accepts a path when its extension is in the filter of the first file item. A plug-in without a
// file item accepts nothing.
bool FilterPluginEffect::acceptDropFile(const std::wstring& path) {
  const Effect::EffectItem* file = firstItem(Kind::File);
  if (!file) return false;
  const std::vector<std::wstring> extensions =
      System::FileName::getFilterExtensions(static_cast<const Effect::EffectItemFile&>(*file).filter);
  const std::wstring extension = System::FileName::getExtension(path);
  return std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}

// Runs the callback of a button inside an edit scope, after the records were filled from this
// effect's items. Nothing happens when no call function is set, the edit service is missing or the
// record's callback is null.
void FilterPluginEffect::pressButton(size_t index) {
  ButtonCall call;
  {
    std::lock_guard lock(gSlotMutex);
    call = gButtonCall;
  }
  Edit::EditService* edit = Edit::EditService::instance();
  const auto callback = (*declarations_)[index].callback;
  if (!call || !edit || !callback) return;
  // Stays open until the method returns, so it also covers the plug-in's callback, which receives
  // it through call.
  Edit::UpdateSection scope = edit->beginEdit();
  Edit::Scene* scene = scope.scene.get();
  const std::shared_ptr<Edit::Object> focus = scene ? scene->focusObject() : nullptr;
  // The values are evaluated for the focused object, so without one there is no context to fill
  // the records from.
  if (!focus) return;
  Render::RenderObject context;
  context.scene = scene;
  // Frame and time are those of the cursor, so a track that changes over time gives the callback
  // its value at that place.
  context.frame = scene->cursorFrame;
  context.time = scene->cursorFrame;
  context.setCurrentObject(focus);
  {
    // Keeps a processing call on another thread from using the records while they are rewritten.
    // The block ends before the callback, since std::mutex is not recursive and a processing call
    // started by the callback on this thread would lock it again.
    std::lock_guard lock(plugin_->callMutex);
    updateTableItems(context);
  }
  call(scope, callback);
}

}  // namespace Plugin
