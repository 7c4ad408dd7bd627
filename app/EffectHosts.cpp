/*
 * Plugs the program's dialogs, translation tables, built-in effects and popup menu into the effect
 * framework and the project commands, and unplugs them when the returned holders are destroyed.
 * Start-up holds the result of makeEffectHosts before it acquires the effect registry and that of
 * makeModelEffectLookup after it, so release runs the other way round. The framework receives
 * plain pointers to members of these holders, which therefore have to outlive every call made
 * through them.
 */
#include "app/EffectHosts.h"

#include "effect/EffectService.h"
#include "effect/MessageHost.h"
#include "effect/TextTranslator.h"
#include "effects/anchor/AnchorEffects.h"
#include "effects/filters/FilterEffects.h"
#include "effects/objects/MediaObjectHooks.h"
#include "effects/objects/ObjectEffects.h"
#include "foundation/MessageBox.h"
#include "foundation/TranslateService.h"
#include "platform/window/Menu.h"
#include "project/CommandHooks.h"
#include "project/EffectServiceLookup.h"
#include "project/ModelEffectEditHost.h"
#include "script/BuiltinScriptEffects.h"
#include "ui/window/PopupMenu.h"
#include "ui/window/ToolTips.h"

namespace App {

namespace {

class DialogMessageHost final : public Effect::MessageHost {
 public:
  // The text is passed as an argument to "%ls" and not as the format itself, so a message such as
  // "50%d" is shown literally.
  void showError(const std::wstring& text) override { Dialog::showError(L"%ls", text.c_str()); }
  void showException(const std::exception& error) override { Dialog::showException(error); }
  bool showConfirm(const std::wstring& text) override { return Dialog::showConfirm(text); }
  void showToolTip(const std::wstring& text) override { Window::ToolTips::showAtCursor(text, 0); }
};

class LanguageTranslator final : public Effect::TextTranslator {
 public:
  bool isActive() const override { return Translate::TranslateService::isActive(); }
  // A null section selects the general Effect table; otherwise the lookup goes to the named
  // section. While no translation is active the text comes back unchanged.
  std::wstring translate(const std::wstring& text, const wchar_t* section) const override {
    if (!isActive()) return text;
    const Translate::TranslateService* service = Translate::TranslateService::instance();
    if (!section) return service->translateText(Translate::TranslateService::Table::Effect, text.c_str());
    return service->translate(text.c_str(), section);
  }
  std::wstring translateText(const std::wstring& text) const override {
    if (!isActive()) return text;
    return Translate::TranslateService::get().translateText(Translate::TranslateService::Table::Effect, text.c_str());
  }
};

void appendMediaMenu(Window::BaseMenu& menu, const std::vector<Effect::MediaMenuEntry>& entries) {
  for (const Effect::MediaMenuEntry& entry : entries) {
    // An entry with children becomes a submenu even if it also has a choose callback, which is
    // then not used. An entry with neither becomes an empty submenu. The checked flag counts for
    // leaf items only.
    if (!entry.children.empty() || !entry.choose) {
      Window::BaseMenu sub(menu, entry.text.c_str());
      appendMediaMenu(sub, entry.children);
      // The submenu is addressed by its position in the parent, while the leaf items below are
      // addressed by their command id.
      if (entry.disabled) Platform::enableMenuItemByPosition(menu.menu(), menu.getSubMenuPosition(sub), false);
      continue;
    }
    const Window::MenuItem item = menu.insertItem(entry.text.c_str(), entry.choose);
    if (entry.checked) Platform::checkMenuItem(item.menu, static_cast<uint32_t>(item.id), true);
    if (entry.disabled) Platform::enableMenuItem(item.menu, static_cast<uint32_t>(item.id), false);
  }
}

// Also gives the registry the built-in effect classes and the commands their hooks.
struct EffectHosts final : HolderStack::Held {
  // Both member objects are already constructed when this body runs, so the installed addresses
  // are valid at once.
  EffectHosts() {
    Effect::MessageHost::install(&messages);
    Effect::TextTranslator::install(&translator);
    Effect::provideObjectEffects();
    Effect::provideFilterEffects();
    Effect::provideScriptEffects();
    Edit::CommandHooks::instance().isBasicOutput = &Effect::isBasicOutput;
    Edit::CommandHooks::instance().getPositionItems = &Effect::getPositionItems;
    // Captures nothing and builds a new menu for each call, so the check marks and disabled states
    // come from the entries just passed in.
    Effect::MediaObjectHooks::instance().showPopupMenu = [](const std::vector<Effect::MediaMenuEntry>& entries) {
      Window::PopupMenu menu;
      appendMediaMenu(menu, entries);
      menu.show();
    };
  }
  // Clears the slots before the members they point to are destroyed, which happens after this
  // body. The provided effect classes are not withdrawn.
  ~EffectHosts() override {
    Effect::MediaObjectHooks::instance().showPopupMenu = nullptr;
    Edit::CommandHooks::instance().getPositionItems = nullptr;
    Edit::CommandHooks::instance().isBasicOutput = nullptr;
    Effect::TextTranslator::install(nullptr);
    Effect::MessageHost::install(nullptr);
  }
  DialogMessageHost messages;
  LanguageTranslator translator;
};

}  // namespace

// The project model finds effect definitions through the registry, and the effect menus edit the
// model through its commands, while it lives.
struct ModelEffectLookup final : HolderStack::Held {
  // The registry is kept through the lookup, so it must outlive this holder.
  explicit ModelEffectLookup(Effect::EffectService& registry) : lookup(registry) {
    Edit::EffectLookup::install(&lookup);
  }
  ~ModelEffectLookup() override { Edit::EffectLookup::install(nullptr); }
  Edit::EffectServiceLookup lookup;
  // Destroyed before lookup, as members go in reverse order of declaration, but after the
  // destructor body has uninstalled the lookup.
  Edit::ModelEffectEditHost editHost;
};

std::unique_ptr<HolderStack::Held> makeEffectHosts() { return std::make_unique<EffectHosts>(); }

std::unique_ptr<HolderStack::Held> makeModelEffectLookup() {
  return std::make_unique<ModelEffectLookup>(Effect::EffectService::get());
}

}  // namespace App
