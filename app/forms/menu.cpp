/*
 * Builds the item list of a menu and routes clicks. Each item adds its own address to the menu as
 * it is constructed, so construction order is list order; an array owns its items and sends their
 * clicks to its one shared handler.
 */
#include "app/forms/menu.h"

namespace forms {

Menu::Menu(Window&, const QString& caption) : caption_(caption) {}

MenuItem::MenuItem(Menu& menu, const QString& caption) : caption_(caption) { menu.items_.push_back(this); }

MenuItemArray::MenuItemArray(Menu& menu, std::initializer_list<QString> captions) {
    Int16 index = 0;
    for (const QString& caption : captions) {
        auto item = std::make_unique<MenuItem>(menu, caption);
        // The index is captured by value, so each item keeps its own number.
        item->Click = [this, index] { Click.call(index); };
        items_.push_back(std::move(item));
        index += 1;
    }
}

MenuItemArray::MenuItemArray(Menu& menu, int count) {
    for (int i = 0; i < count; ++i) {
        auto item = std::make_unique<MenuItem>(menu, QString());
        Int16 index = i;
        item->Click = [this, index] { Click.call(index); };
        items_.push_back(std::move(item));
    }
}

MenuItem& MenuItemArray::operator()(int index) const {
    // Checked before the cast, which would turn -1 into a huge index.
    if (index < 0 || index >= int(items_.size())) Raise(ErrNoSuchArrayElement);
    return *items_[size_t(index)];
}

}  // namespace forms
